# The exports' tests: end to end through the host library on fresh copies of liborbel.so (and
# libpellum.so beside its link), and in-process against orbel_inprocess with a stand-in session where
# the operations an export calls are not built yet.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host)
cmake_language(DEFER CALL add_dependencies test_provider_exports orbel pellum)
