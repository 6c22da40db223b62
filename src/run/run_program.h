// The run from the cleared screen to the return code: every stage once, in a
// fixed order, and the one error handler in which every RunError ends.
#pragma once

#include <string>

#include "errors/run_error.h"
#include "shared/console.h"
#include "shared/run_context.h"

namespace repoll::run {

// Performs the whole run with the console on `target`; gives the return
// code, which is always 0. A run that ends early without saying why on the
// screen says it in one line on standard error, once the screen is finished
// (not with a console that is a model only).
int runProgram(shared::ConsoleTarget target);

// Writes at most one message for the error, chosen by its code and the file
// it is about, and gives the line for standard error (empty when the
// screen's message says it all); the run then goes to endRun.
std::string handleRunError(const errors::RunError& error);

// Closes every channel still open and releases the console.
void endRun();

}  // namespace repoll::run
