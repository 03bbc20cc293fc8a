# The provider's core, with the output object and the session it belongs to.
set(ZARNIK_TEST_LIBS orbel_inprocess)
