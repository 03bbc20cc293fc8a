# Whether folders are controlled, end to end through the host library on a fresh copy of liborbel.so.
set(ZARNIK_TEST_LIBS zarnik_host)
cmake_language(DEFER CALL add_dependencies test_provider_controlled orbel)
