include(${CMAKE_CURRENT_LIST_DIR}/LayerRule.cmake)

# The build refuses an include that breaks the layering (cmake/CheckLayer.cmake): every folder that
# is a layer checks its files whenever one of them changes, before its code is built.
function(zarnik_layer_check folder)
  string(REPLACE "/" "_" _name "layering_${folder}")
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  set(_stamp ${CMAKE_BINARY_DIR}/layering/${_name}.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder} -DSTAMP=${_stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake
    DEPENDS ${_files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake
    COMMENT "Checking the includes of ${folder}"
    VERBATIM)
  add_custom_target(${_name} ALL DEPENDS ${_stamp})
  # Code of a layer is built only once its includes are checked.
  foreach(_target ${ARGN})
    add_dependencies(${_target} ${_name})
  endforeach()
endfunction()
