// What the process was started with: its environment in stored order and its
// arguments. main hands them over once; tests hand over their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace repoll::platform {

void startProcess(int argc, char** argv, char** envp);

// Number of environment entries, and the entry at a 0-based index, whole
// (name, "=", value) as stored.
int environmentCount();
std::string_view environmentAt(int index);

// The arguments after the program's name, joined with single blanks.
std::string commandLineTail();

// True when no process of this id exists on this host now. A process that
// exists but belongs to someone else is not gone.
bool processIsGone(long processId);

// The value of the first entry named `name` (for the host layer's own
// settings, such as REPOLL_DRIVES); nullopt when there is none.
std::optional<std::string_view> environmentValue(std::string_view name);

}  // namespace repoll::platform
