# The web build's executable: sneakhouse.js and .wasm, the packed assets (sneakhouse.data, the
# assets folder the build uses and the game's font) and the page of our own, all in build/web/.
# Debian's emscripten crashes in its minifier on "-o sneakhouse.html" at -O1 and above, so the
# page is ours, copied beside the program.
add_executable(sneakhouse WebMain.cpp)
# The catalogues are packed, so they are built first.
add_dependencies(sneakhouse sh_catalogues)
sh_link_whole(sneakhouse sh_frontend sh_game ${SH_PLATFORM_LIBS})
set_target_properties(sneakhouse PROPERTIES SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
set(SH_WEB_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
if(NOT EXISTS "${SH_WEB_FONT}")
  message(FATAL_ERROR "the web build packs ${SH_WEB_FONT}: install fonts-noto-cjk (scripts/setup)")
endif()
set(SH_WEB_PACKED "${SH_ASSETS_DIR}" "${SH_WEB_FONT}")
target_link_options(sneakhouse PRIVATE
  -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js -lnodefs.js
  "SHELL:--preload-file ${SH_ASSETS_DIR}@${SH_WEB_ASSETS_DIR}"
  "SHELL:--preload-file ${SH_WEB_FONT}@${SH_WEB_FONT}"
  "SHELL:--preload-file ${SH_LOCALE_DIR}@/locale"
  "SHELL:--extern-pre-js ${PROJECT_SOURCE_DIR}/packaging/web/node-pre.js")
# Relinked (and repacked) when an asset or the page's helpers change.
file(GLOB_RECURSE SH_WEB_ASSET_FILES CONFIGURE_DEPENDS ${SH_ASSETS_DIR}/*)
set_property(TARGET sneakhouse APPEND PROPERTY LINK_DEPENDS
  ${SH_WEB_ASSET_FILES} ${PROJECT_SOURCE_DIR}/packaging/web/node-pre.js)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/web/index.html
    ${CMAKE_BINARY_DIR}/index.html
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/web/index.html)
add_custom_target(sh_web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)

# The number texts' digests, which the default preset's web.number-texts compares with its own.
add_executable(number_texts ${PROJECT_SOURCE_DIR}/tests/web/NumberTexts.cpp)
sh_link_whole(number_texts sh_core)
set_target_properties(number_texts PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(number_texts PRIVATE -sEXIT_RUNTIME=1
  "SHELL:--extern-pre-js ${PROJECT_SOURCE_DIR}/packaging/web/node-pre.js")
