# The real-window driver on Qt's offscreen platform: every registered dialog (the provider's, put
# together by orbel_inprocess, Brask's and Tillet's) rendered to PNG files in the build folder, the main
# dialogs also filled by their own code on real working copies (libsvn in-process), a person's
# clicks and typing through the widgets, and a get through liborbel.so cancelled from its progress
# window. Built only when Qt is there.
if(TARGET zarnik_ui_qt)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set(ZARNIK_TEST_LIBS zarnik_ui_qt Qt6::Test orbel_inprocess brask_core zarnik_monitor svn zarnik_host)
  # A get cancelled from the progress window loads liborbel.so as an environment does.
  cmake_language(DEFER CALL add_dependencies test_platform_ui_qt orbel)
  # The offscreen platform's one screen: a laptop's 1280 x 800.
  file(WRITE "${CMAKE_BINARY_DIR}/qt-offscreen-screen.json"
    "{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 800}]}\n")
  cmake_language(DEFER CALL target_compile_definitions test_platform_ui_qt
    PRIVATE "DIALOG_PICTURES=\"${CMAKE_BINARY_DIR}/dialog-pictures\""
            "OFFSCREEN_SCREEN=\"${CMAKE_BINARY_DIR}/qt-offscreen-screen.json\"")
else()
  set(ZARNIK_TEST_SKIP ON)
endif()
