# The core's tests: its inner classes in-process against orbel_inprocess (with a stand-in session where
# an export calls operations of later folders), and its exports, frame and boxes end to end through
# the host library on fresh copies of liborbel.so. Building the test program builds the library first.
set(ZARNIK_TEST_LIBS orbel_inprocess zarnik_host)
cmake_language(DEFER CALL add_dependencies test_provider_core orbel)
