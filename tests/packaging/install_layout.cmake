# Installs the build into a fresh folder as `cmake --install` (and so CPack)
# does, and checks that every file a release needs is where the README and
# the program look for it.
#   cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -DWINDOWS=<ON|OFF> -P install_layout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

if(WINDOWS)
  set(expected
      README.md
      bin/316_Orlix_Config.exe bin/316_Orlix_Config.ini bin/mdbtool.exe bin/sample_project.exe
      bin/set_limit.exe
      docs/program.md docs/mdbtool.md docs/images/cancel-question.png)
else()
  set(expected
      bin/316_Orlix_Config bin/mdbtool bin/sample_project bin/set_limit
      share/doc/orlix-config/README.md share/doc/orlix-config/program.md
      share/doc/orlix-config/mdbtool.md share/doc/orlix-config/images/cancel-question.png)
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed_lines}\nexpected:\n  ${expected_lines}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
