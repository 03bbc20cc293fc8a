# Source-control operations: end to end through the host library on a fresh copy of liborbel.so,
# and in-process against orbel_inprocess where no export reaches the behaviour alone.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host svn cutting_tunnel_path)
cmake_language(DEFER CALL add_dependencies test_provider_operations orbel)
# The dying-server check-in runs scc-host as the environment's process.
cmake_language(DEFER CALL add_dependencies test_provider_operations scc-host)
# The read-only flag monitor runs beside the environment as its own process.
cmake_language(DEFER CALL add_dependencies test_provider_operations tillet)
cmake_language(DEFER CALL target_compile_definitions test_provider_operations
  PRIVATE "TILLET_PROGRAM=\"$<TARGET_FILE:tillet>\"")
