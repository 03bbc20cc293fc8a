# The cutting tunnel's program (cutting_tunnel.h), built into the tests folder. Test programs link
# cutting_tunnel_path for the build order and the program's path.
add_executable(cutting-tunnel ${CMAKE_CURRENT_LIST_DIR}/cutting_tunnel_main.cpp)
target_include_directories(cutting-tunnel PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(cutting-tunnel PRIVATE zarnik_warnings)
set_target_properties(cutting-tunnel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_library(cutting_tunnel_path INTERFACE)
add_dependencies(cutting_tunnel_path cutting-tunnel)
target_compile_definitions(cutting_tunnel_path INTERFACE CUTTING_TUNNEL="$<TARGET_FILE:cutting-tunnel>")
