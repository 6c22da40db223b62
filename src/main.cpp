#include "platform/drives.h"
#include "platform/process.h"
#include "run/run_program.h"

int main(int argc, char** argv) {
    // Whatever happens, the mailer that started us sees return code 0.
    try {
        repoll::platform::startThisProcess(argc, argv);
        // Map the drives now, so that a warning about REPOLL_DRIVES comes
        // before the screen is drawn, not over it.
        repoll::platform::currentDrive();
        return repoll::run::runProgram(repoll::shared::targetOfThisProcess());
    } catch (...) {
        return 0;
    }
}
