// The mailer directory and the optional task identifier from the environment,
// and the path of the log to scan from the command tail.
#pragma once

#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::setup {

using prims::Text;

// The entry at a 1-based index, whole, or the empty text past the last entry.
// Indexes outside 1 to 255 raise IllegalFunctionCall.
Text environmentEntry(int index);

// Fills taskId, taskFound and mailerDir from the entries "TASK=" and "KVT="
// (exact case); the last matching entry wins.
void scanEnvironment(shared::RunContext& context);

// The command tail without leading blanks, a to z upper-cased, ended at a NUL.
Text commandTail();

// What the command tail asks for: a run, or the usage text or the version
// line ("--help" or "-h", "--version", in any case), or the setup check
// ("--check", alone or with a log after a blank, in any case), but only
// where no file of that name stands: a log really named so is scanned.
enum class CommandRequest { Run, Usage, Version, Check };
CommandRequest commandRequest();

// The log that "--check" names after it, as the command tail of a run would
// name it (without leading blanks, a to z upper-cased); empty without one.
Text checkedLogPath();

}  // namespace repoll::setup
