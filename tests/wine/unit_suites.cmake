# Writes OUTPUT: a CTest entry wine.<suite> for each test suite of BINARY,
# run under EMULATOR without the tests of EXCLUDED (a gtest filter).
#   cmake -DEMULATOR=... -DBINARY=... -DEXCLUDED=... -DOUTPUT=... -P unit_suites.cmake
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
    set(command "")
    foreach(word IN LISTS EMULATOR)
      string(APPEND command " [==[${word}]==]")
    endforeach()
    string(APPEND entries
      "add_test([==[wine.${name}]==]${command} [==[${BINARY}]==]"
      " [==[--gtest_filter=${suite}.*:-${EXCLUDED}]==])\n"
      "set_tests_properties([==[wine.${name}]==] PROPERTIES LABELS wine TIMEOUT 300"
      " FIXTURES_REQUIRED wine_server)\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${entries}")
