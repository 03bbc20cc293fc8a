# The host library on the fake provider (tests/support/fake_provider) and its partial build (a library
# that lacks some exports), scc-host, and liborbel.so for the smoke and boxes tests. Building the test
# program builds them first; scc-host's path is compiled in.
add_library(host_test_inputs INTERFACE)
add_dependencies(host_test_inputs scc-host)
if(TARGET orbel)
  add_dependencies(host_test_inputs orbel)
endif()
target_compile_definitions(host_test_inputs INTERFACE HOST_SCC_HOST_PROGRAM="$<TARGET_FILE:scc-host>")
set(ZARNIK_TEST_LIBS zarnik_host fake_provider_paths host_test_inputs)
