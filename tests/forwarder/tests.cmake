# Pellum's tests: Pellum forwarding to the fake provider (tests/support/fake_provider) and its partial
# build (a library that lacks some exports), and Pellum in front of the real provider, loaded through
# the host library as an environment loads it.
add_library(pellum_test_inputs INTERFACE)
add_dependencies(pellum_test_inputs pellum orbel)
set(ZARNIK_TEST_LIBS fake_provider_paths zarnik_host pellum_test_inputs)
