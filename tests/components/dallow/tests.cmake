set(ZARNIK_TEST_LIBS zarnik_components svn)
