# The provider's message boxes and background thread seen end to end: liborbel.so loaded through
# the host library on real working copies, the boxes shown by a scripted headless driver.
set(ZARNIK_TEST_LIBS zarnik_host)
cmake_language(DEFER CALL add_dependencies test_provider_boxes orbel)
