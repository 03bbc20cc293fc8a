# The session's tests: its inner classes (client calls, status cache and flags, watcher, check-out
# list, listings, working-copy preparation) in-process against orbel_inprocess on real working copies,
# which need libsvn itself (svn), and the status flags, events, letter case and on-line state end to
# end through the host library on fresh copies of liborbel.so.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host svn)
cmake_language(DEFER CALL add_dependencies test_provider_session orbel)
