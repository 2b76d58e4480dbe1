# Run by CTest (through the TEST_INCLUDE_FILES script korvel_add_test_executable writes):
# lists a GoogleTest executable's tests and adds one CTest test per few suites, which runs
# those suites' tests in one process (--gtest_filter=A.*:B.*:...). Starting a Qt test
# program costs 0.1-0.5 s (most of it the dynamic loader binding the 150-odd libraries the
# media and Qt libraries pull in), more than most suites take: a process per suite spent
# some 145 s of CPU on starting programs, and the whole run on two cores took half as long
# again as with eight suites a process. The suites of a test are neighbours in the
# program's own order, so they run as in a run of the whole program. A failing test still
# names itself in the output (GoogleTest's "[  FAILED  ]" lines), and the CTest name lists
# the suites, so `ctest -R Suite` still finds a suite's test.
#
# korvel_write_test_suites(EXECUTABLE exe WORKING_DIR dir CTEST_FILE file LABEL label
#                          [SUITES_PER_TEST n] PROPERTIES prop value ... TIMEOUT seconds)
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)

function(korvel_write_test_suites)
  cmake_parse_arguments(ARG "" "EXECUTABLE;WORKING_DIR;CTEST_FILE;LABEL;TIMEOUT;SUITES_PER_TEST" "PROPERTIES" ${ARGN})
  if(NOT ARG_SUITES_PER_TEST OR ARG_SUITES_PER_TEST LESS 1)
    set(ARG_SUITES_PER_TEST 1)
  endif()
  # The tests run on the offscreen platform (their ENVIRONMENT property); the listing starts
  # the same Qt program, which without a display aborts on any other, so that a plain
  # `ctest` from a terminal without one would fail before running anything.
  if(DEFINED ENV{QT_QPA_PLATFORM})
    set(platform_before "$ENV{QT_QPA_PLATFORM}")
  endif()
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${ARG_WORKING_DIR}"
    TIMEOUT ${ARG_TIMEOUT}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(DEFINED platform_before)
    set(ENV{QT_QPA_PLATFORM} "${platform_before}")
  else()
    unset(ENV{QT_QPA_PLATFORM})
  endif()
  if(NOT result EQUAL 0)
    string(REPLACE "\n" "\n    " listing "${listing}${errors}")
    message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n    ${listing}")
  endif()

  # The listing names a suite on a line of its own ("Suite." or "Prefix/Suite/0.", perhaps
  # followed by "  # TypeParam = ..."), then its tests indented by two spaces.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ #]+)")
      set(test ${CMAKE_MATCH_1})
      # A disabled test does not run, so a suite of disabled tests alone is not added.
      if(suite AND NOT test MATCHES "^DISABLED_" AND NOT suite IN_LIST suites)
        list(APPEND suites ${suite})
      endif()
    elseif(line MATCHES "^([^ #]+)\\.")
      set(suite ${CMAKE_MATCH_1})
      if(suite MATCHES "(^|/)DISABLED_")
        set(suite)
      endif()
    endif()
  endforeach()

  # A test is named after its program and its suites: two programs of one folder (the
  # engine's and its preview's, the application's library and window tests) may share suite
  # names.
  set(text "")
  list(LENGTH suites total)
  set(start 0)
  while(start LESS total)
    list(SUBLIST suites ${start} ${ARG_SUITES_PER_TEST} group)
    math(EXPR start "${start} + ${ARG_SUITES_PER_TEST}")
    list(JOIN group "," name)
    set(name "${ARG_LABEL}:${name}")
    list(JOIN group ".*:" filter)
    string(APPEND text "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}.*]==])\n")
    # No skip pattern: CTest would let it hide a failure of the same run, and GoogleTest
    # names the skipped tests in the output.
    string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIR}]==]"
                       " LABELS [==[${ARG_LABEL}]==]")
    foreach(value IN LISTS ARG_PROPERTIES)
      string(APPEND text " [==[${value}]==]")
    endforeach()
    string(APPEND text ")\n")
  endwhile()
  file(WRITE "${ARG_CTEST_FILE}" "${text}")
endfunction()
cmake_policy(POP)
