# The monitor's library on fixtures of the old entries formats and on real working copies, which
# need the client component and libsvn itself; the program's lifecycle runs the built `tillet`,
# and `driven_tillet` (driven_tillet/), which building the test program builds first (their paths
# are compiled in).
add_library(monitor_test_inputs INTERFACE)
add_dependencies(monitor_test_inputs tillet driven_tillet)
target_compile_definitions(monitor_test_inputs INTERFACE TILLET_PROGRAM="$<TARGET_FILE:tillet>"
  DRIVEN_TILLET_PROGRAM="$<TARGET_FILE:driven_tillet>")
set(ZARNIK_TEST_LIBS zarnik_monitor zarnik_components svn monitor_test_inputs)
