# Runs the include-direction check on a fixture tree and requires it to fail with exactly the
# refusals the fixture's expected.txt lists, one per line: a refusal it misses and a line it
# refuses wrongly both fail the test.
#   cmake -DCHECK=<CheckIncludeDirection.cmake> -DSOURCE_DIR=<fixture> -P IncludeDirectionRefusalTest.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed ${SOURCE_DIR}, which it must refuse:\n${out}${err}")
endif()
string(REGEX MATCHALL "\n  +src/[^\n]*" found "${err}")
list(TRANSFORM found REPLACE "^\n +" "")
file(STRINGS ${SOURCE_DIR}/expected.txt expected)
set(missed ${expected})
list(REMOVE_ITEM missed ${found})
set(wrong ${found})
list(REMOVE_ITEM wrong ${expected})
if(missed OR wrong)
  list(JOIN missed "\n  " missed)
  list(JOIN wrong "\n  " wrong)
  message(FATAL_ERROR "not refused:\n  ${missed}\nrefused but fine:\n  ${wrong}\nfull output:\n${err}")
endif()
list(LENGTH found count)
message(STATUS "refused exactly the ${count} lines expected")
