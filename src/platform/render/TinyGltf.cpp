// Debian's libtinygltf is built against libstdc++, so under another standard library (the libcxx
// preset) its functions come from Debian's own header, compiled here; otherwise this is empty.
#ifdef SH_TINYGLTF_FROM_HEADER
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
#endif
