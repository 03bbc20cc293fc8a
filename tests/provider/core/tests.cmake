# The provider's tests load liborbel.so as an environment does, and link orbel_inprocess for the inner
# classes. Building the test program builds the library first.
set(ZARNIK_TEST_LIBS orbel_inprocess)
cmake_language(DEFER CALL add_dependencies test_provider_core orbel)
