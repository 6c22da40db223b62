# The unit tests under wine, one CTest entry for each test suite: wine takes
# a tenth of a second to start a program, which an entry for each of the
# hundreds of tests would pay as often. The list of suites is read off the
# built binary (unit_suites.cmake) and read in when CTest starts.
#
# Tests that are POSIX by nature and have no Windows version stay Linux-only,
# each with why:
set(REPOLL_LINUX_ONLY_TESTS
  # the escape sequences of a VT terminal, which the console's own calls
  # replace on Windows (terminal_win32_test.cpp draws on a console)
  ConsoleOutput.TheTerminalNeverGetsTheTextRaw
)
list(JOIN REPOLL_LINUX_ONLY_TESTS ":" REPOLL_LINUX_ONLY_FILTER)

# Suites that draw on a console run on a pseudo-terminal of 90x30 (through
# util-linux's script), which wine makes a console of.
set(REPOLL_CONSOLE_SUITES TerminalWin32)
find_program(REPOLL_SCRIPT script REQUIRED)

set(REPOLL_UNIT_SUITES_FILE ${CMAKE_CURRENT_BINARY_DIR}/repoll_unit_suites.cmake)
add_custom_command(OUTPUT ${REPOLL_UNIT_SUITES_FILE}
  COMMAND ${CMAKE_COMMAND}
    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -DBINARY=$<TARGET_FILE:repoll_unit_tests>
    "-DEXCLUDED=${REPOLL_LINUX_ONLY_FILTER}"
    "-DCONSOLE_SUITES=${REPOLL_CONSOLE_SUITES}"
    -DSCRIPT=${REPOLL_SCRIPT}
    -DOUTPUT=${REPOLL_UNIT_SUITES_FILE}
    -P ${CMAKE_CURRENT_LIST_DIR}/unit_suites.cmake
  DEPENDS repoll_unit_tests ${CMAKE_CURRENT_LIST_DIR}/unit_suites.cmake
  VERBATIM)
add_custom_target(repoll_unit_suites ALL DEPENDS ${REPOLL_UNIT_SUITES_FILE})
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${REPOLL_UNIT_SUITES_FILE})
