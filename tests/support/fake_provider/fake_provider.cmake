# The fake provider for the host's and the forwarder's tests (fake_provider.h): its exports generated
# from scc/scc.h at build time, built complete and partial into the tests folder, never beside the
# real libraries. Test programs link fake_provider_paths for the build order and the two paths.
set(_fake_dir ${CMAKE_CURRENT_LIST_DIR})
set(_fake_gen ${CMAKE_CURRENT_BINARY_DIR}/fake_provider)
set(_fake_partial_lacks PSccProperties,SccGetVersion,SccInitialize,SccQueryInfoEx,TestSetOptions)
add_custom_command(
  OUTPUT ${_fake_gen}/fake_exports.c ${_fake_gen}/fake_answers.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_fake_gen}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/include/scc/scc.h -DANSWERS=${_fake_dir}/answers.c
          -DPARTIAL_LACKS=${_fake_partial_lacks} -DOUT_C=${_fake_gen}/fake_exports.c
          -DOUT_H=${_fake_gen}/fake_answers.h -P ${_fake_dir}/generate.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/include/scc/scc.h ${_fake_dir}/answers.c ${_fake_dir}/generate.cmake
  COMMENT "Generating the fake provider's exports from scc/scc.h"
  VERBATIM)

foreach(_variant fake_provider fake_provider_partial)
  add_library(${_variant} SHARED ${_fake_gen}/fake_exports.c ${_fake_dir}/fake_line.c ${_fake_dir}/answers.c)
  target_include_directories(${_variant} PRIVATE ${_fake_gen} ${_fake_dir} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${_variant} PRIVATE Threads::Threads zarnik_warnings)
  # Only what scc.h and fake_provider.h mark SCC_EXPORT leaves the library.
  set_target_properties(${_variant} PROPERTIES
    C_STANDARD 11 C_STANDARD_REQUIRED ON C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endforeach()
target_compile_definitions(fake_provider_partial PRIVATE FAKE_PROVIDER_PARTIAL)

add_library(fake_provider_paths INTERFACE)
add_dependencies(fake_provider_paths fake_provider fake_provider_partial)
target_include_directories(fake_provider_paths INTERFACE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(fake_provider_paths INTERFACE
  FAKE_PROVIDER="$<TARGET_FILE:fake_provider>"
  FAKE_PROVIDER_PARTIAL="$<TARGET_FILE:fake_provider_partial>")
