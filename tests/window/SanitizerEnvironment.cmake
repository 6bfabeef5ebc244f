# Read by ctest after the discovered test_window cases (sanitizer builds only). Mesa's driver and
# the sound libraries leak from modules they unload at exit, which LeakSanitizer can neither
# name nor suppress; address and undefined-behaviour checks stay on.
if(DEFINED test_window_TESTS)
  set_tests_properties(${test_window_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1")
endif()
