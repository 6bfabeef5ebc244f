# Read by ctest after the discovered test_host cases (sanitizer builds only). The JVM relies on
# its own SIGSEGV handler for null checks and safepoints, and never frees what it allocates.
if(DEFINED test_host_TESTS)
  set_tests_properties(${test_host_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=set:handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:abort_on_error=1")
endif()
