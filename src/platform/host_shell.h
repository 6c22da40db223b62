// How the sysop talks to the host's shell: POSIX sh where the host writes
// POSIX paths, cmd where it writes Windows paths (HostFiles::pathStyle). The
// hints on standard error and the usage text give their examples in that
// shell's own syntax, and a cmd user's quotes around the whole command tail
// are no part of it. Nothing else differs between the two.
#pragma once

#include <string>
#include <string_view>

namespace repoll::platform {

enum class HostShell { Sh, Cmd };

// The shell of the host in force.
HostShell hostShell();

// A variable set for the one command in the shell's syntax: KVT='C:\MAILER'
// in sh (quoted where the value holds more than letters, digits and "/._-"),
// set KVT=C:\MAILER in cmd.
std::string settingExample(std::string_view name, std::string_view value);

// The program run on one DOS path: repoll 'C:\BT\BINK.LOG' in sh, repoll
// C:\BT\BINK.LOG in cmd.
std::string commandExample(std::string_view dosPath);

// A REPOLL_DRIVES value that maps drive C in the host's own path style.
std::string_view driveSettingExample();

// What to do about a path or a value (`what`) whose backslashes the shell
// took ("C:MAILER" for C:\MAILER), with the example of it written right.
std::string backslashesKept(std::string_view what, std::string_view example);

// Why a "~" at the start of a value is a name and no home directory, and
// what to write for it.
std::string_view unexpandedHomeHint();

// The tail as a cmd user means it: a tail that is one pair of double quotes
// around text without quotes (blanks may follow) is that text. Unchanged in
// sh, whose quotes never reach the program, and for any other tail.
std::string_view unquotedCommandTail(std::string_view tail);

// The value stands wrapped in a pair of double quotes, as cmd keeps them in
// set KVT="C:\MAILER".
bool wrappedInQuotes(std::string_view value);

}  // namespace repoll::platform
