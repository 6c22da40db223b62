# Writes OUTPUT: a CTest entry wine.<suite> for each test suite of BINARY,
# run under EMULATOR without the tests of EXCLUDED (a gtest filter); those of
# CONSOLE_SUITES on a pseudo-terminal of 90x30 made by SCRIPT.
#   cmake -DEMULATOR=... -DBINARY=... -DEXCLUDED=... -DCONSOLE_SUITES=... -DSCRIPT=...
#         -DOUTPUT=... -P unit_suites.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${EMULATOR} ${BINARY} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_list_tests under wine failed (${result})")
endif()
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(entries "")
foreach(line IN LISTS lines)
  # A suite stands at the start of its line, "Suite." or "Cases/Suite.", with
  # a comment after it for a typed or parameterised one; its tests are
  # indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite ${CMAKE_MATCH_1})
    string(REPLACE "/" "." name ${suite})
    set(words ${EMULATOR} ${BINARY} "--gtest_filter=${suite}.*:-${EXCLUDED}")
    set(command "")
    if(suite IN_LIST CONSOLE_SUITES)
      list(JOIN words " " line)
      set(words ${SCRIPT} -qfec "stty rows 30 cols 90 && ${line}" /dev/null)
    endif()
    foreach(word IN LISTS words)
      string(APPEND command " [==[${word}]==]")
    endforeach()
    string(APPEND entries
      "add_test([==[wine.${name}]==]${command})\n"
      "set_tests_properties([==[wine.${name}]==] PROPERTIES LABELS wine TIMEOUT 300"
      " FIXTURES_REQUIRED wine_server)\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${entries}")
