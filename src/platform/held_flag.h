// The busy flag the process holds: at most one at a time, made beside a
// node's files and removed when it is given back. While one is held,
// SIGTERM, SIGINT and SIGHUP (on Windows Ctrl+C, Ctrl+Break and the closing
// of the console) remove it before they end the process as they would have
// without it (a signal ignored since the start stays ignored), so that no
// flag of a run that was stopped keeps the node from being called.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace repoll::platform {

// Makes the flag as makeFlagFile does, holding what flagContentOf gives for
// this process (platform/flag_content.h). Only Made leaves a flag held.
FlagOutcome takeFlag(const DosPath& path);

// What giving the flag back did: the flag's host path, and the host's
// refusal (an errno) where it could not be removed and stays, else 0.
struct GivenBackFlag {
    std::string hostPath;
    int hostError = 0;
};

// Removes the flag held, if there is one (none held: an empty path); never
// raises. A flag that stays is held no longer either: its removal is never
// tried again behind the caller's back.
GivenBackFlag giveBackFlag();

}  // namespace repoll::platform
