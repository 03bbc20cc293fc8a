# The header's C view, compiled by the C compiler as strict C11 and compared by the C++ test.
add_library(scc_header_c STATIC ${CMAKE_CURRENT_LIST_DIR}/scc_header_c.c)
set_target_properties(scc_header_c PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(scc_header_c PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(scc_header_c PRIVATE zarnik_warnings)
set(ZARNIK_TEST_LIBS scc_header_c)
