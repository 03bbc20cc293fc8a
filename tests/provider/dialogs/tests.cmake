# The provider's dialogs in-process through the dialog layer's headless driver, and end to end
# through the host library on a fresh copy of liborbel.so.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host svn)
cmake_language(DEFER CALL add_dependencies test_provider_dialogs orbel)
