// Debian links stb's image reader and writer as a library of its own; the web build compiles
// them here from Debian's headers instead.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
