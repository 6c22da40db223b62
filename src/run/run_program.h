// The run from the cleared screen to the return code: every stage once, in a
// fixed order, and the one error handler in which every RunError ends.
#pragma once

#include "errors/run_error.h"
#include "shared/console.h"
#include "shared/run_context.h"

namespace repoll::run {

// How far the run has come; the error handler words one message by it.
enum class RunPhase {
    Start,
    Environment,
    Configuration,
    Scan,
    Closing,
};

// Performs the whole run with the console on `target`; gives the return
// code, which is always 0.
int runProgram(shared::ConsoleTarget target);

// Writes at most one message for the error; the run then goes to endRun.
void handleRunError(const errors::RunError& error, const shared::RunContext& context,
                    RunPhase phase);

// Closes every channel still open and releases the console.
void endRun();

}  // namespace repoll::run
