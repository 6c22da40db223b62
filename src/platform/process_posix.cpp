#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <csignal>

#include "platform/process.h"

namespace repoll::platform {

namespace {

int argumentCount = 0;
char** arguments = nullptr;
char** environment = nullptr;
// Counted once: the scan asks for it with every entry, and an environment
// may hold thousands.
int environmentEntries = 0;

}  // namespace

void startThisProcess(int argc, char** argv) {
    startProcess(argc, argv, environ);
}

void startProcess(int argc, char** argv, char** envp) {
    argumentCount = argc;
    arguments = argv;
    environment = envp;
    environmentEntries = 0;
    while (environment != nullptr && environment[environmentEntries] != nullptr) {
        ++environmentEntries;
    }
    // A reader that went away must not end the run with a signal: the return
    // code is 0 whatever happens to standard output.
    std::signal(SIGPIPE, SIG_IGN);
}

int environmentCount() {
    return environmentEntries;
}

std::string_view environmentAt(int index) {
    return environment[index];
}

std::string commandLineTail() {
    std::string tail;
    for (int i = 1; i < argumentCount; ++i) {
        if (i > 1) {
            tail += ' ';
        }
        tail += arguments[i];
    }
    return tail;
}

bool processIsGone(long processId) {
    // Signal 0 asks only whether the process is there.
    return processId > 0 && ::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH;
}

long thisProcessId() {
    return static_cast<long>(::getpid());
}

std::optional<std::string_view> environmentValue(std::string_view name) {
    for (int i = 0; environment != nullptr && environment[i] != nullptr; ++i) {
        std::string_view entry = environment[i];
        if (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
            entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

}  // namespace repoll::platform
