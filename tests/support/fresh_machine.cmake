# The set-up on a machine that has a C++ compiler, CMake and make and
# nothing else: the project configured with GoogleTest out of reach, and the
# Makefile's targets run on that folder.
#
#   cmake -DCASE=NAME -DSOURCE=DIR -DWORK=DIR -DMAKE=PROGRAM -P fresh_machine.cmake
#
# CASE is one of
#   without-googletest  the configure succeeds with the korvale target and
#                       no test target, and every target that runs tests
#                       stops before building, naming GoogleTest and how to
#                       get it;
#   installed-since     GoogleTest's sources appear after the first
#                       configure: the next make finds them;
#   failed-configure    a configure that failed shows its error again at
#                       the next make.
# WORK is emptied first and holds the build folders.

foreach(var CASE SOURCE WORK MAKE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fresh_machine.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(build ${WORK}/build)
# GoogleTest's sources are looked for here: not there at first.
set(later_sources ${WORK}/googletest-later)

set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# Runs the Makefile with TARGET and ARGN as its arguments, from outside any
# make that started the tests; OUT gets what it printed, STATUS its status.
function(run_make target out status)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
            ${MAKE} --no-print-directory -C ${SOURCE} ${target} ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out} "${text}" PARENT_SCOPE)
  set(${status} "${result}" PARENT_SCOPE)
endfunction()

# The targets the folder's Makefile offers, as `cmake --build --target help`
# lists them.
function(build_targets folder out)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${folder} --target help
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "the targets of ${folder} could not be listed:\n${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The first configure, as the Makefile does it, with no GoogleTest (neither
# installed nor as sources) and no Google Benchmark.
function(configure_without_googletest)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
            -DKVL_GTEST_SOURCE_DIR=${later_sources} -DKVL_WINDOWS_CHECK=OFF
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the configure without GoogleTest failed (${result}):\n${text}")
  endif()
  if(NOT text MATCHES "GoogleTest not found")
    message(SEND_ERROR "the configure does not say that GoogleTest was not found:\n${text}")
  endif()
endfunction()

if(CASE STREQUAL "without-googletest")
  configure_without_googletest()
  build_targets(${build} targets)
  if(NOT targets MATCHES "\\.\\.\\. korvale\n")
    fail("no korvale target:\n${targets}")
  endif()
  if(targets MATCHES "_tests|gtest")
    fail("test targets without GoogleTest:\n${targets}")
  endif()
  # Each of them on this folder: a status that is not 0 and the reason,
  # before anything is built.
  foreach(target test test-slow check sanitize)
    run_make(${target} text status BUILD=${build} CHECK_BUILD=${build} SANITIZE_BUILD=${build})
    if(status EQUAL 0)
      fail("make ${target} passed without GoogleTest:\n${text}")
    endif()
    if(NOT text MATCHES "GoogleTest not found" OR NOT text MATCHES "apt-get install libgtest-dev"
       OR NOT text MATCHES "\\.ci/run")
      fail("make ${target} does not name GoogleTest and how to get it:\n${text}")
    endif()
    if(text MATCHES "Building CXX|Linking CXX")
      fail("make ${target} built before it stopped:\n${text}")
    endif()
  endforeach()
elseif(CASE STREQUAL "installed-since")
  configure_without_googletest()
  # A stand-in for the sources, enough for the configure: the two targets
  # the tests link.
  file(WRITE ${later_sources}/CMakeLists.txt
       "add_library(gtest INTERFACE)\nadd_library(GTest::gtest ALIAS gtest)\n"
       "add_library(gtest_main INTERFACE)\nadd_library(GTest::gtest_main ALIAS gtest_main)\n")
  run_make(configure text status BUILD=${build})
  if(NOT status EQUAL 0)
    fail("make configure failed once GoogleTest's sources were there:\n${text}")
  endif()
  build_targets(${build} targets)
  if(NOT targets MATCHES "support_tests")
    fail("the next make did not find GoogleTest's sources:\n${targets}")
  endif()
  if(EXISTS ${build}/why-no-tests.txt)
    fail("why-no-tests.txt is still there once the tests are configured")
  endif()
elseif(CASE STREQUAL "failed-configure")
  # A compiler that is not there: the first make's configure fails, and so
  # does the next one's, with the same error, not with a Makefile missing.
  set(failing ${WORK}/failing)
  run_make(program first status BUILD=${failing} CMAKE_FLAGS=-DCMAKE_CXX_COMPILER=${WORK}/no-such-c++)
  if(status EQUAL 0 OR NOT first MATCHES "no-such-c\\+\\+")
    fail("the configure with a missing compiler did not fail as expected:\n${first}")
  endif()
  run_make(program again status BUILD=${failing})
  if(status EQUAL 0)
    fail("the next make passed:\n${again}")
  endif()
  if(NOT again MATCHES "no-such-c\\+\\+" OR again MATCHES "No rule to make target|No such file")
    fail("the next make does not show the configure's error:\n${again}")
  endif()
else()
  message(FATAL_ERROR "fresh_machine.cmake: unknown CASE '${CASE}'")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed checks")
endif()
