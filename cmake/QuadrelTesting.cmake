# Test programs are most of what the test command compiles: their own sources and
# GoogleTest are built without optimisation or debug information (the code they test
# keeps the build's own flags).
set(QUADREL_TEST_COMPILE_OPTIONS -O0 -g0)

# GoogleTest: Debian's built library for the native build; for the Windows build its
# source package, built with the project's own compiler.
if(QUADREL_WINDOWS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE ${QUADREL_TEST_COMPILE_OPTIONS})
  target_compile_options(gtest_main PRIVATE ${QUADREL_TEST_COMPILE_OPTIONS})

  # Every Windows test program runs on a desktop of its own, so tests running at the same
  # time do not take the foreground, the focus or the cursor clip from each other.
  add_executable(TestDesktop ${CMAKE_SOURCE_DIR}/tests/support/TestDesktop.cpp)
  set(QUADREL_TEST_LAUNCHER ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:TestDesktop>)
else()
  find_package(GTest REQUIRED)
endif()

# The precompiled header of what nearly all test programs include, compiled once per build
# and used by all of them.
add_library(quadrel_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/TestPrecompiled.cpp)
target_link_libraries(quadrel_test_pch PRIVATE GTest::gtest)
target_compile_options(quadrel_test_pch PRIVATE ${QUADREL_TEST_COMPILE_OPTIONS})
target_precompile_headers(quadrel_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/TestPrecompiled.h)

# quadrel_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [COST <s>])
# One executable and one CTest entry per test file group, run by cmake/run-test.sh (under
# Wine for the Windows build, on a desktop of the test's own). The test passes only when the program exited with 0 after
# GoogleTest printed its summary with no failure: a binary that silently did not run (a
# Wine without its 32-bit part exits 0 and prints nothing) fails, and so does one that
# crashes after its summary or whose sanitizers report a leak at exit. Each run's output
# stays in Testing/logs/<name>.log of the build folder. COST ranks a long test for CTest,
# which starts the costliest first; a fresh build has no timings of its own and would start
# them in the order they were added. Give about the test's seconds on 2 cores, more to a
# test that others wait for (it holds a lock they need).
function(quadrel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_options(${T_NAME} PRIVATE ${QUADREL_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${T_NAME} REUSE_FROM quadrel_test_pch)
  # Up to eight test files compile as one: each file's own time is mostly GoogleTest's and
  # the tested headers' templates, made once per unit (a fifth off the native build on 2
  # cores). So names at file scope, even in an unnamed namespace, are unique in a program;
  # helpers that files share live in their folder's support header. GCC takes a file
  # included into a unit for a header and would warn of each fixture in an unnamed namespace.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${T_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_compile_options(${T_NAME} PRIVATE -Winvalid-pch)
  if(QUADREL_WINDOWS)
    add_dependencies(${T_NAME} TestDesktop)
    set(launcher ${QUADREL_TEST_LAUNCHER} ${T_NAME})
  else()
    set(launcher "")
  endif()
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${CMAKE_BINARY_DIR}/Testing/logs/${T_NAME}.log
      ${launcher} $<TARGET_FILE:${T_NAME}> --gtest_color=no)
  if(QUADREL_WINDOWS)
    set(kind windows)
  else()
    set(kind native)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${kind} TIMEOUT ${T_TIMEOUT})
  if(T_COST)
    set_tests_properties(${T_NAME} PROPERTIES COST ${T_COST})
  endif()
endfunction()
