// Debian links stb's Vorbis decoder as part of its stb library; the web build compiles it here
// from Debian's header instead.
#include <stb_vorbis.h>
