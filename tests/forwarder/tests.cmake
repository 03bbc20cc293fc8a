# Stand-ins for the provider library "ZarnikBrindle.so" that Pellum forwards to: the recorder with all
# 43 exports, and a partial one that lacks some. Their source is C (not *.cpp), so it stays out of the
# test program; they are built into the tests folder, never beside the real libraries.
foreach(_variant recording partial)
  add_library(pellum_${_variant}_provider SHARED ${CMAKE_CURRENT_LIST_DIR}/recording_provider.c)
  target_include_directories(pellum_${_variant}_provider PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(pellum_${_variant}_provider PRIVATE Threads::Threads zarnik_warnings)
  set_target_properties(pellum_${_variant}_provider PROPERTIES
    C_STANDARD 11 C_STANDARD_REQUIRED ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endforeach()
target_compile_definitions(pellum_partial_provider PRIVATE RECORDING_PROVIDER_PARTIAL)

# Linked by the test program only for what it carries: the build order (Pellum and both providers
# first) and where the providers are.
add_library(pellum_test_inputs INTERFACE)
add_dependencies(pellum_test_inputs pellum pellum_recording_provider pellum_partial_provider)
target_compile_definitions(pellum_test_inputs INTERFACE
  PELLUM_RECORDING_PROVIDER="$<TARGET_FILE:pellum_recording_provider>"
  PELLUM_PARTIAL_PROVIDER="$<TARGET_FILE:pellum_partial_provider>")
set(ZARNIK_TEST_LIBS pellum_test_inputs)

# The real provider behind Pellum, loaded through the host library as an environment loads it.
target_link_libraries(pellum_test_inputs INTERFACE zarnik_host)
add_dependencies(pellum_test_inputs orbel)
