// The busy flag the process holds: at most one at a time, made beside a
// node's files and removed when it is given back. While one is held,
// SIGTERM, SIGINT and SIGHUP (on Windows Ctrl+C, Ctrl+Break and the closing
// of the console) remove it before they end the process as they would have
// without it (a signal ignored since the start stays ignored), so that no
// flag of a run that was stopped keeps the node from being called.
#pragma once

#include <string_view>

#include "platform/dos_files.h"

namespace repoll::platform {

// Makes the flag as makeFlagFile does, holding what flagContentOf gives for
// this process (platform/flag_content.h). Only Made leaves a flag held.
FlagOutcome takeFlag(const DosPath& path);

// Removes the flag held, if there is one; never raises.
void giveBackFlag();

}  // namespace repoll::platform
