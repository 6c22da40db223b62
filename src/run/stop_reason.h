// The one line on standard error that tells why a run ended early: what it
// was doing, the file's DOS name and host path where there is one, the reason
// and the code, and the cause where more is known, as in
//   repoll: cannot write C:\OUT\00F1000C.ILO (/srv/fido/OUT/00F1000C.ILO): path not found (76)
// Bytes a terminal could take for control codes are written as \xNN.
#pragma once

#include <string>

#include "errors/run_error.h"

namespace repoll::run {

// The line, with its line end, worded from what the failure carries: the
// file it is about, what that file is to the run and where its name came
// from, or what else the run was doing, and the cause.
std::string stopReasonLine(const errors::RunError& error);

}  // namespace repoll::run
