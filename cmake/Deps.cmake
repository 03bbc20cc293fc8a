find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(APR REQUIRED IMPORTED_TARGET apr-1)
pkg_check_modules(APRUTIL REQUIRED IMPORTED_TARGET apr-util-1)

# libsvn ships no pkg-config file on Debian: find its headers and libraries.
find_path(SVN_INCLUDE_DIR svn_client.h PATH_SUFFIXES subversion-1 REQUIRED)
set(SVN_LIBS)
foreach(lib svn_client-1 svn_wc-1 svn_ra-1 svn_repos-1 svn_fs-1 svn_delta-1 svn_diff-1 svn_subr-1)
  find_library(SVN_LIB_${lib} ${lib} REQUIRED)
  list(APPEND SVN_LIBS ${SVN_LIB_${lib}})
endforeach()
add_library(svn INTERFACE)
target_include_directories(svn SYSTEM INTERFACE ${SVN_INCLUDE_DIR})
target_link_libraries(svn INTERFACE ${SVN_LIBS} PkgConfig::APR PkgConfig::APRUTIL)

if(ORBEL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORBEL_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Add one source file per C++ file under a folder (CONFIGURE_DEPENDS: new files are picked up).
function(zarnik_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()
