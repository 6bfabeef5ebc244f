# The web build (the `web` preset, emscripten): its libraries come from the cache scripts/web-deps
# builds from Debian's source packages, its header-only libraries from links to Debian's headers
# there. Included by the top-level list before anything looks for a library.
set(SH_WEB_CACHE "$ENV{HOME}/.cache/sneakhouse-web" CACHE PATH
  "The web build's library cache (scripts/web-deps)")
if(NOT EXISTS "${SH_WEB_CACHE}/prefixes.cmake")
  message(FATAL_ERROR "no web libraries in ${SH_WEB_CACHE}: run scripts/setup --web first")
endif()
include("${SH_WEB_CACHE}/prefixes.cmake")
# A rebuilt library lands in a new folder: what an earlier configure found in the old ones
# (pkg-config's answers, found libraries) is looked up again.
if(DEFINED SH_WEB_PREFIXES_FOUND AND NOT SH_WEB_PREFIXES_FOUND STREQUAL "${SH_WEB_PREFIXES}")
  get_cmake_property(sh_cached CACHE_VARIABLES)
  foreach(var ${sh_cached})
    if(var MATCHES "^__pkg_config_checked_" OR "${${var}}" MATCHES "^${SH_WEB_CACHE}/")
      unset(${var} CACHE)
    endif()
  endforeach()
endif()
set(SH_WEB_PREFIXES_FOUND "${SH_WEB_PREFIXES}" CACHE INTERNAL "")
list(APPEND CMAKE_FIND_ROOT_PATH ${SH_WEB_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${SH_WEB_PREFIXES})
set(sh_pc_dirs "")
foreach(prefix ${SH_WEB_PREFIXES})
  list(APPEND sh_pc_dirs "${prefix}/lib/pkgconfig")
endforeach()
string(JOIN ":" sh_pc_dirs ${sh_pc_dirs})
# Only the cache's pkg-config files: the machine's own describe libraries for another target.
set(ENV{PKG_CONFIG_LIBDIR} "${sh_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

set(SH_WEB_HEADERS "${SH_WEB_CACHE}/headers/include")
foreach(lib nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SH_WEB_HEADERS}")
endforeach()

# Wasm exceptions, not JavaScript's emulation: through an emulated throw a float loses a
# signalling NaN's payload, and the store's exact round trip of every float fails.
add_compile_options(-fwasm-exceptions)
# emscripten's libc++ 13 has coroutines only under std::experimental, which its clang 14 calls
# deprecated; Routine.h takes <coroutine> wherever there is one.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
set(SH_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SH_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(SH_TINYGLTF_FROM_HEADER ON CACHE BOOL "" FORCE)
# The packed assets live at this path inside the page's file system.
set(SH_WEB_ASSETS_DIR "/assets")
