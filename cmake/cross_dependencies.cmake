# What a cross build takes from the build machine: GoogleTest built from its
# sources for the target, and the header-only libraries (nlohmann-json, CLI11)
# through a folder that holds only them, so that the build machine's own system
# headers never reach the target compiler.
set(ORLIX_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources for a cross build")
set(ORLIX_HOST_INCLUDE "/usr/include" CACHE PATH "Where the header-only libraries are installed")

if(ORLIX_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ORLIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

set(_header_dir ${CMAKE_BINARY_DIR}/header_libraries)
file(MAKE_DIRECTORY ${_header_dir})
foreach(pair "nlohmann_json::nlohmann_json=nlohmann" "CLI11::CLI11=CLI")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 _target)
  list(GET pair 1 _folder)
  if(NOT EXISTS ${ORLIX_HOST_INCLUDE}/${_folder})
    message(FATAL_ERROR "${ORLIX_HOST_INCLUDE}/${_folder} not found (scripts/deps installs it)")
  endif()
  file(CREATE_LINK ${ORLIX_HOST_INCLUDE}/${_folder} ${_header_dir}/${_folder} SYMBOLIC)
  add_library(${_target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${_target} SYSTEM INTERFACE ${_header_dir})
endforeach()
