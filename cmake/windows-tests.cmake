# The headless suite built for Windows, run under Wine (the toolchain's
# emulator). GoogleTest is built from the sources Debian ships, for the
# target; each test program is one ctest entry (discovering the cases would
# start Wine once per program at build time).
set(SUMIBARA_GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${SUMIBARA_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t} AND NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()
foreach(t gtest gtest_main gmock gmock_main)
  # Warnings of GoogleTest's own code are not ours to fix.
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()

# Folders whose tests need the Linux desktop: the SDL sound kit, the SDL
# window under Xvfb, cmake --install and the fuzzers. The Windows program has
# its own real-window test under Wine (tests/wine/).
set(SUMIBARA_NOT_ON_WINDOWS ezsound realwindow realgame realhostile ime message_box_font install
  fuzz_bmp fuzz_ranking)

function(gtest_discover_tests target)
  cmake_parse_arguments(A "NO_PRETTY_VALUES" "WORKING_DIRECTORY;TEST_PREFIX;DISCOVERY_TIMEOUT"
                        "PROPERTIES" ${ARGN})
  set(_name ${A_TEST_PREFIX})
  string(REGEX REPLACE "\\.$" "" _name "${_name}")
  if(NOT _name)
    set(_name ${target})
  endif()
  add_test(NAME ${_name} COMMAND ${target} WORKING_DIRECTORY ${A_WORKING_DIRECTORY})
  set_tests_properties(${_name} PROPERTIES TIMEOUT 600 LABELS windows)
endfunction()
