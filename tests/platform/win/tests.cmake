# A small child program for the process tests (tests/platform/win/proc_helper). The test program
# gets its path compiled in, and building the tests builds it.
add_executable(zarnik_proc_helper ${CMAKE_CURRENT_LIST_DIR}/proc_helper/zarnik_proc_helper.c)
target_link_libraries(zarnik_proc_helper PRIVATE zarnik_warnings)
# The test target is made after this file is read: attach to it at the end of the folder.
cmake_language(DEFER CALL add_dependencies test_platform_win zarnik_proc_helper)
cmake_language(DEFER CALL target_compile_definitions test_platform_win
  PRIVATE "ZARNIK_PROC_HELPER=\"$<TARGET_FILE:zarnik_proc_helper>\"")

# A library the thread tests load and unload (tests/platform/win/unload_probe).
add_library(zarnik_unload_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/unload_probe/unload_probe.cc)
target_link_libraries(zarnik_unload_probe PRIVATE zarnik_platform zarnik_warnings)
cmake_language(DEFER CALL add_dependencies test_platform_win zarnik_unload_probe)
cmake_language(DEFER CALL target_compile_definitions test_platform_win
  PRIVATE "ZARNIK_UNLOAD_PROBE=\"$<TARGET_FILE:zarnik_unload_probe>\"")
