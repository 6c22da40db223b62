// The one line on standard error that tells why a run ended early: what it
// was doing, the file's DOS name and host path where there is one, the reason
// and the code, and the cause where more is known, as in
//   repoll: cannot write C:\OUT\00F1000C.ILO (/srv/fido/OUT/00F1000C.ILO): path not found (76)
// Bytes a terminal could take for control codes are written as \xNN.
#pragma once

#include <string>

#include "errors/run_error.h"
#include "shared/run_context.h"

namespace repoll::run {

// The line, with its line end.
std::string stopReasonLine(const errors::RunError& error, const shared::RunContext& context);

// The poll found no mailer log to write because the configuration names none.
bool configurationNamesNoLogfile(const errors::RunError& error, const shared::RunContext& context);

}  // namespace repoll::run
