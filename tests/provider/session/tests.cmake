# The session part's tests link orbel_inprocess for its inner classes; the client component comes with
# it (zarnik_components).
set(ZARNIK_TEST_LIBS orbel_inprocess svn)
