# Listings and working-copy preparation: in-process against orbel_inprocess for the session's inner
# operations, and end to end through the host library on a fresh copy of liborbel.so.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host svn)
cmake_language(DEFER CALL add_dependencies test_provider_wcprep orbel)
