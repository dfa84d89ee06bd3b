# Registers a GoogleTest executable with CTest as one test per suite instead of one per case.
#
# A test process pays about a second and a half before its first case (the loader maps and
# relocates the sanitizer build of the app library), which one process per case multiplied by
# the number of cases. A suite's cases share one process, as GoogleTest itself runs them; a
# suite stays the unit that fails, times out and reruns.
#
#   belmiq_add_suite_tests(<target> [RUN_SERIAL] [PROCESS_PER_CASE <suite>...])
#
# PROCESS_PER_CASE names suites whose cases each need a fresh process (what the app does once per
# process, such as its boot); their cases are registered one by one, as Suite.Case.
# After the target links, its suites are listed into <target>_suites.cmake, which CTest reads.

set(BELMIQ_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(belmiq_add_suite_tests target)
  cmake_parse_arguments(arg "RUN_SERIAL" "" "PROCESS_PER_CASE" ${ARGN})
  set(serial FALSE)
  if(arg_RUN_SERIAL)
    set(serial TRUE)
  endif()
  # A list would be split into separate arguments on its way to the script.
  list(JOIN arg_PROCESS_PER_CASE "," per_case)
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${prefix}_suites.cmake
    COMMAND ${CMAKE_COMMAND} -D BELMIQ_LIST_SUITES=ON -D TEST_TARGET=${target}
      -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D SUITES_FILE=${prefix}_suites.cmake
      -D RUN_SERIAL=${serial} -D PROCESS_PER_CASE=${per_case} -P ${BELMIQ_GTEST_SUITES_SCRIPT}
    VERBATIM)
  # CTest reads the list only once it exists; until then the target shows as not built.
  file(WRITE ${prefix}_include.cmake
    "if(EXISTS \"${prefix}_suites.cmake\")\n"
    "  include(\"${prefix}_suites.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${prefix}_include.cmake)
endfunction()

if(NOT BELMIQ_LIST_SUITES)
  return()
endif()

# Script mode, run after each link.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()
# Parameter comments ("# GetParam() = ...") may hold list separators and brackets.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

string(REPLACE "," ";" PROCESS_PER_CASE "${PROCESS_PER_CASE}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.[ ]*$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(cases_${suite})
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    list(APPEND cases_${suite} ${CMAKE_MATCH_1})
  endif()
endforeach()

set(content "")
macro(register name filter timeout)
  string(APPEND content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen"
    " TIMEOUT ${timeout} RUN_SERIAL ${RUN_SERIAL} LABELS ${TEST_TARGET})\n")
endmacro()
foreach(suite IN LISTS suites)
  if(suite IN_LIST PROCESS_PER_CASE)
    foreach(case IN LISTS cases_${suite})
      register(${suite}.${case} ${suite}.${case} 120)
    endforeach()
  else()
    # The two minutes one case has, and half a minute more for each further case.
    list(LENGTH cases_${suite} count)
    math(EXPR timeout "120 + 30 * (${count} - 1)")
    register(${suite} ${suite}.* ${timeout})
  endif()
endforeach()
file(WRITE ${SUITES_FILE} "${content}")
