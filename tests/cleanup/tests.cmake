# The wizard's code, and the built `brask` for the program's own end (its path is compiled in;
# building the test program builds it first).
add_library(cleanup_test_inputs INTERFACE)
add_dependencies(cleanup_test_inputs brask)
target_compile_definitions(cleanup_test_inputs INTERFACE BRASK_PROGRAM="$<TARGET_FILE:brask>")
set(ZARNIK_TEST_LIBS brask_core zarnik_components svn cleanup_test_inputs)
