# Installs the build into a fresh prefix and plays the installed game from an unrelated folder,
# with nothing pointing it at the source tree.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P InstallTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()
foreach(f bin/sneakhouse share/sneakhouse/scenes/build.json share/sneakhouse/settings.json
    share/sneakhouse/java/sneakhouse-host.jar share/applications/sneakhouse.desktop
    share/icons/hicolor/256x256/apps/sneakhouse.png)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

set(run ${CMAKE_COMMAND} -E env --unset=SH_ASSETS_DIR XDG_STATE_HOME=${WORK_DIR}/state
  XDG_DATA_HOME=${WORK_DIR}/data ${prefix}/bin/sneakhouse)
function(play expect_text)
  execute_process(COMMAND ${run} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/elsewhere
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installed sneakhouse ${ARGN} exited ${rc}:\n${out}\n${err}")
  endif()
  string(FIND "${out}" "${expect_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "installed sneakhouse ${ARGN} did not print '${expect_text}':\n${out}")
  endif()
endfunction()
file(REAL_PATH ${prefix}/share/sneakhouse assets)
play("Assets: ${assets}" --help)
play("problem(s)" --check-scenes)
play("" --headless --quiet --frames 240)
if(NOT EXISTS ${WORK_DIR}/state/sneakhouse/sneakhouse.log)
  message(FATAL_ERROR "the installed game wrote no log under XDG_STATE_HOME")
endif()
message(STATUS "installed under ${prefix} and played from ${WORK_DIR}/elsewhere")
