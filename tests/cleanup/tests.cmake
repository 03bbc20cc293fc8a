set(ZARNIK_TEST_LIBS brask_core zarnik_components svn)
