# The host's provider stand-in: every export of scc/scc.h, writing a log of its calls (C, so it stays out
# of the test program). Built into the tests folder, never beside the real libraries.
add_library(host_recorder_provider SHARED ${CMAKE_CURRENT_LIST_DIR}/host_recorder.c)
target_include_directories(host_recorder_provider PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(host_recorder_provider PRIVATE Threads::Threads zarnik_warnings)
set_target_properties(host_recorder_provider PROPERTIES
  C_STANDARD 11 C_STANDARD_REQUIRED ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# What the test program needs built first and where it is: the stand-in, the forwarder tests' partial
# provider (a library that lacks some exports), scc-host, and liborbel.so for the smoke test.
add_library(host_test_inputs INTERFACE)
add_dependencies(host_test_inputs host_recorder_provider pellum_partial_provider scc-host)
if(TARGET orbel)
  add_dependencies(host_test_inputs orbel)
endif()
target_compile_definitions(host_test_inputs INTERFACE
  HOST_RECORDER_PROVIDER="$<TARGET_FILE:host_recorder_provider>"
  HOST_PARTIAL_PROVIDER="$<TARGET_FILE:pellum_partial_provider>"
  HOST_SCC_HOST_PROGRAM="$<TARGET_FILE:scc-host>")
set(ZARNIK_TEST_LIBS zarnik_host host_test_inputs)
