// What the process was started with: its environment in stored order and its
// arguments, as code page 437 bytes. main hands them over once; tests hand
// over their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace repoll::platform {

// The process as the host started it: on POSIX main's arguments and environ,
// taken as they are; on Windows its command line and environment block in
// UTF-16 (main's are not used), through the code page 437 mapping.
void startThisProcess(int argc, char** argv);

// Arguments and environment entries of the caller's own, taken as they are.
void startProcess(int argc, char** argv, char** envp);

// Number of environment entries, and the entry at a 0-based index, whole
// (name, "=", value) as stored.
int environmentCount();
std::string_view environmentAt(int index);

// The arguments after the program's name, joined with single blanks; on
// Windows, where the host passes one command line, the text after the
// program's name as written.
std::string commandLineTail();

// True when no process of this id exists on this host now. A process that
// exists but belongs to someone else is not gone.
bool processIsGone(long processId);

// This process's id, which no other process on this host has while it runs.
long thisProcessId();

// The value of the first entry named `name` (for the host layer's own
// settings, such as REPOLL_DRIVES), on Windows in any case of its letters;
// nullopt when there is none.
std::optional<std::string_view> environmentValue(std::string_view name);

}  // namespace repoll::platform
