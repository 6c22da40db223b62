#include "platform/process.h"
#include "run/run_program.h"

int main(int argc, char** argv) {
    // Whatever happens, the mailer that started us sees return code 0.
    try {
        repoll::platform::startThisProcess(argc, argv);
        return repoll::run::runProgram(repoll::shared::targetOfThisProcess());
    } catch (...) {
        return 0;
    }
}
