# Not a test program: `tillet` with a driver the program tests talk to (driven_tillet.cpp says how).
add_executable(driven_tillet ${CMAKE_CURRENT_LIST_DIR}/driven_tillet.cpp)
target_link_libraries(driven_tillet PRIVATE zarnik_monitor zarnik_warnings)
set(ZARNIK_TEST_SKIP ON)
