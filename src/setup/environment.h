// The mailer directory and the optional task identifier from the environment,
// and the path of the log to scan from the command tail.
#pragma once

#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::setup {

using prims::Text;

// The entry at a 1-based index, whole however long, or empty past the last
// entry; there is no last index. An index below 1 raises IllegalFunctionCall.
std::string_view environmentEntry(int index);

// Fills taskId, taskFound and mailerDir from the entries "TASK=" and "KVT="
// (exact case) of an environment of any size; the last matching entry wins.
// A winning value longer than a text raises IllegalFunctionCall (cause
// TextTooLong, naming the entry).
void scanEnvironment(shared::RunContext& context);

// The command tail as DOS gave it, read once for the run: without leading
// blanks, up to its CR or a NUL, without the quotes a cmd user puts around
// the whole of it, a to z upper-cased. Never raises: it is read
// before the run's handler is there.
std::string readCommandTail();

// What the command tail asks for: a run, or the usage text or the version
// line ("--help" or "-h", "--version", in any case), or the setup check
// ("--check", alone or with a log after a blank, in any case), but only
// where no file of that name stands: a log really named so is scanned. Never
// raises.
enum class CommandRequest { Run, Usage, Version, Check };
CommandRequest commandRequest(std::string_view tail);

// The log that "--check" names after it and its blanks, as the command tail
// of a run would name it; empty without one.
std::string checkedLogName(std::string_view tail);

// The tail as the name of the log to scan; IllegalFunctionCall (cause
// TextTooLong) for one longer than a text may be.
Text scannedLogName(std::string_view tail);

// The scanned log as the run opens it: named by the command tail.
errors::NamedFile scannedLogFile(std::string_view name);

}  // namespace repoll::setup
