# Refuses an include that breaks the layering. Run as a script:
#   cmake -DROOT=<source root> -DFOLDER=<folder relative to root> -DSTAMP=<file> -P CheckLayer.cmake
# The folder's main header (<folder>/<last name>.h) holds one line "// May use: a b/c ..." naming the
# folders it may include from; a folder always may include its own files and those of its
# sub-folders, and every folder may include the SCC API header (include/). Sub-folders that are
# layers of their own (they have a main header with such a line) are checked on their own.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/LayerRule.cmake)

zarnik_layer_uses(${FOLDER} uses)
if(uses STREQUAL "NOTFOUND")
  get_filename_component(_name ${FOLDER} NAME)
  message(FATAL_ERROR "${FOLDER}/${_name}.h: a layer's main header must say what it may use (\"// May use: ...\")")
endif()
list(REMOVE_ITEM uses "nothing")
list(APPEND uses ${FOLDER})

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp ${ROOT}/${FOLDER}/*.c)
set(failures)
foreach(file ${files})
  # Files of a sub-folder that is a layer of its own belong to that layer.
  get_filename_component(dir ${file} DIRECTORY)
  set(own TRUE)
  while(NOT dir STREQUAL FOLDER AND NOT dir STREQUAL "")
    zarnik_layer_uses(${dir} sub_uses)
    if(NOT sub_uses STREQUAL "NOTFOUND")
      set(own FALSE)
      break()
    endif()
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  if(NOT own)
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    get_filename_component(target_dir ${target} DIRECTORY)
    if(target_dir STREQUAL "" OR EXISTS ${ROOT}/include/${target})
      continue() # a neighbour, or the SCC API header
    endif()
    set(allowed FALSE)
    foreach(use ${uses})
      if(target_dir STREQUAL use OR target_dir MATCHES "^${use}/")
        set(allowed TRUE)
        break()
      endif()
    endforeach()
    if(NOT allowed)
      string(REPLACE ";" " " uses_text "${uses}")
      list(APPEND failures "${file}: includes \"${target}\", but ${FOLDER} may use only: ${uses_text}")
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "Layering broken:\n${text}\n(The folders and what each may use: each folder's main header.)")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
