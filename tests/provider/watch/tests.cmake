# The session's watcher, monitor worker and check-out list, with the provider's code linked in.
set(ZARNIK_TEST_LIBS orbel_inprocess)
