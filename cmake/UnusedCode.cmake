# The unused-code check (scripts/unused-code): every product is linked once more as one image of all
# the objects it is made of (its own, the layers' and the components', which it otherwise takes from
# shared libraries), with only its real entry points as roots and the linker's garbage collection
# on. A function that every such image drops is code no product reaches. cmake/unused_code.py reads
# the linker's list of dropped sections and the objects' symbols and prints those functions.

set(_unused_dir ${CMAKE_BINARY_DIR}/unused)

# The object files of a target, by the names the generator gives them. The image names the files
# themselves, not the target: only they are built, never the libraries and programs they make.
function(_zarnik_unused_objects target out_var)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  get_target_property(_binary_dir ${target} BINARY_DIR)
  get_target_property(_sources ${target} SOURCES)
  set(_objects)
  foreach(_source ${_sources})
    if(_source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
      _zarnik_unused_objects(${CMAKE_MATCH_1} _more)
      list(APPEND _objects ${_more})
    elseif(_source MATCHES "\\.(c|cpp)$")
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir})
      cmake_path(RELATIVE_PATH _source BASE_DIRECTORY ${_source_dir})
      list(APPEND _objects ${_binary_dir}/CMakeFiles/${target}.dir/${_source}.o)
    endif()
  endforeach()
  set(${out_var} ${_objects} PARENT_SCOPE)
endfunction()

# Objects and outside link items of a target, following our own libraries down.
function(_zarnik_unused_collect target objects_var libs_var)
  set(_objects ${${objects_var}})
  set(_libs ${${libs_var}})
  _zarnik_unused_objects(${target} _own)
  list(APPEND _objects ${_own})
  get_target_property(_links ${target} LINK_LIBRARIES)
  if(_links)
    foreach(_link ${_links})
      if(_link MATCHES "^::@")
        continue()
      endif()
      if(TARGET ${_link})
        get_target_property(_imported ${_link} IMPORTED)
        get_target_property(_link_type ${_link} TYPE)
        if(NOT _imported AND _link_type MATCHES "^(SHARED|STATIC|OBJECT)_LIBRARY$")
          _zarnik_unused_collect(${_link} _objects _libs)
          continue()
        endif()
      endif()
      list(APPEND _libs ${_link})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES _objects)
  list(REMOVE_DUPLICATES _libs)
  set(${objects_var} ${_objects} PARENT_SCOPE)
  set(${libs_var} ${_libs} PARENT_SCOPE)
endfunction()

# zarnik_unused_product(TARGET [EXPORTS version-script]): a library keeps what its version script
# exports, a program what main reaches.
function(zarnik_unused_product target)
  cmake_parse_arguments(_arg "" "EXPORTS" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  set(_objects)
  set(_libs)
  _zarnik_unused_collect(${target} _objects _libs)
  set_source_files_properties(${_objects} PROPERTIES GENERATED TRUE EXTERNAL_OBJECT TRUE)
  set(_image unused_${target})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    add_executable(${_image} ${_objects})
  else()
    add_library(${_image} SHARED ${_objects})
    target_link_options(${_image} PRIVATE -Wl,--version-script=${_arg_EXPORTS})
  endif()
  target_link_libraries(${_image} PRIVATE ${_libs})
  target_link_options(${_image} PRIVATE -Wl,--gc-sections -Wl,--print-gc-sections)
  set_target_properties(${_image} PROPERTIES
    LINKER_LANGUAGE CXX
    OUTPUT_NAME ${target}
    RUNTIME_OUTPUT_DIRECTORY ${_unused_dir}/images
    LIBRARY_OUTPUT_DIRECTORY ${_unused_dir}/images
    RULE_LAUNCH_LINK "${PROJECT_SOURCE_DIR}/cmake/unused-link ${_unused_dir}/${target}.gc")
  file(GENERATE OUTPUT ${_unused_dir}/${target}.objects CONTENT "$<JOIN:${_objects},\n>\n")
  set_property(GLOBAL APPEND PROPERTY ZARNIK_UNUSED_IMAGES ${_image})
endfunction()

zarnik_unused_product(orbel EXPORTS ${PROJECT_SOURCE_DIR}/provider/orbel.map)
zarnik_unused_product(pellum EXPORTS ${PROJECT_SOURCE_DIR}/forwarder/pellum.map)
if(TARGET zarnik_ui_qt)
  find_package(Qt6 6.2 QUIET COMPONENTS Widgets) # its imported targets are seen in its own folder only
endif()
file(WRITE ${_unused_dir}/zarnik_ui_qt.map "{ global: zarnik_ui_qt_make_driver; local: *; };\n")
zarnik_unused_product(zarnik_ui_qt EXPORTS ${_unused_dir}/zarnik_ui_qt.map)
zarnik_unused_product(tillet)
zarnik_unused_product(brask)
zarnik_unused_product(scc-host)

get_property(_images GLOBAL PROPERTY ZARNIK_UNUSED_IMAGES)
add_custom_target(unused_images DEPENDS ${_images})
add_custom_target(unused_code
  COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/unused_code.py ${CMAKE_BINARY_DIR}
  DEPENDS unused_images
  USES_TERMINAL
  VERBATIM)
