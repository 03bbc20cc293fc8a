# A library the user-interface thread tests load and unload (tests/platform/ui/unload_probe).
add_library(zarnik_ui_unload_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/unload_probe/ui_unload_probe.cc)
target_link_libraries(zarnik_ui_unload_probe PRIVATE zarnik_platform zarnik_warnings)
# The test target is made after this file is read: attach to it at the end of the folder.
cmake_language(DEFER CALL add_dependencies test_platform_ui zarnik_ui_unload_probe)
cmake_language(DEFER CALL target_compile_definitions test_platform_ui
  PRIVATE "ZARNIK_UI_UNLOAD_PROBE=\"$<TARGET_FILE:zarnik_ui_unload_probe>\"")
