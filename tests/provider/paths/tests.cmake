# The provider's core, with the path helpers under test.
set(ZARNIK_TEST_LIBS orbel_inprocess)
