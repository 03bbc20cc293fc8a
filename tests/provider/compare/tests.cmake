# Repository queries: in-process against orbel_inprocess for the session's operations, and end to end
# through the host library on a fresh copy of liborbel.so.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host svn)
cmake_language(DEFER CALL add_dependencies test_provider_compare orbel)

# A small library whose copy, loaded from a test's folder, stands for the provider's own file: the
# tools a test puts beside it are where the provider looks for its tools.
add_library(compare_tool_module SHARED ${CMAKE_CURRENT_LIST_DIR}/tool_module/tool_module.c)
target_link_libraries(compare_tool_module PRIVATE zarnik_warnings)
cmake_language(DEFER CALL add_dependencies test_provider_compare compare_tool_module)
cmake_language(DEFER CALL target_compile_definitions test_provider_compare
  PRIVATE "COMPARE_TOOL_MODULE=\"$<TARGET_FILE:compare_tool_module>\"")
