# The monitor's library on fixtures of the old entries formats and on real working copies, which
# need the client component and libsvn itself.
set(ZARNIK_TEST_LIBS zarnik_monitor zarnik_components svn)
