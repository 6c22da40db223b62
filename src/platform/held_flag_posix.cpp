#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/flag_content.h"
#include "platform/held_flag.h"
#include "platform/host_files.h"

namespace repoll::platform {

namespace {

constexpr std::array<int, 3> EndingSignals = {SIGTERM, SIGINT, SIGHUP};

// Changed only while the ending signals are blocked, so that the handler
// never sees them half changed.
std::string heldPath;
// Where the flag's draft could not be removed at once, its path.
std::string heldDraft;
// Which host file the flag is: what stands at its path is removed only while
// it is that file, never the flag another program made there since.
std::uint64_t heldDevice = 0;
std::uint64_t heldInode = 0;
int (*removeHeld)(const char* path) = nullptr;
int (*statusOfHeld)(const char* path, HostFileStatus& status) = nullptr;
volatile sig_atomic_t holding = 0;
std::array<struct sigaction, EndingSignals.size()> actionsBefore{};

// 0 where the flag went or was left to another, else the host's -errno.
// Where the host cannot say which file stands there, the name is removed as
// the flag's. Only calls that are safe in a signal handler.
int removeHeldIfOurs() {
    HostFileStatus status;
    const int looked = statusOfHeld(heldPath.c_str(), status);
    if (looked == -ENOENT) {
        return 0;
    }
    if (looked == 0 && (status.device != heldDevice || status.inode != heldInode)) {
        return 0;
    }
    return removeHeld(heldPath.c_str());
}

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : EndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Blocks the ending signals for its lifetime; one that comes meanwhile is
// delivered when they are unblocked.
struct EndingSignalsBlocked {
    sigset_t before{};
    EndingSignalsBlocked() {
        const sigset_t ending = endingSignalSet();
        sigprocmask(SIG_BLOCK, &ending, &before);
    }
    ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;
};

void restoreActions() {
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], &actionsBefore[i], nullptr);
    }
}

// Only async-signal-safe calls. The signal, raised again with the actions
// of before, takes its course once this handler returns.
void removeFlagAndEnd(int signal) {
    if (holding != 0) {
        removeHeldIfOurs();
        if (!heldDraft.empty()) {
            removeHeld(heldDraft.c_str());
        }
        holding = 0;
    }
    restoreActions();
    raise(signal);
}

void catchEndingSignals() {
    struct sigaction catching {};
    catching.sa_handler = removeFlagAndEnd;
    catching.sa_mask = endingSignalSet();
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], nullptr, &actionsBefore[i]);
        if (actionsBefore[i].sa_handler != SIG_IGN) {
            sigaction(EndingSignals[i], &catching, nullptr);
        }
    }
}

}  // namespace

FlagOutcome takeFlag(const DosPath& path) {
    if (holding != 0) {
        return FlagOutcome::CannotMake;
    }
    const EndingSignalsBlocked blocked;
    const MadeFlag made = makeFlagFile(path, flagContentOf(::getpid()));
    if (made.outcome == FlagOutcome::Made) {
        heldPath = made.hostPath;
        heldDraft = made.draftLeft;
        heldDevice = made.hostDevice;
        heldInode = made.hostInode;
        removeHeld = hostFiles().remove;
        statusOfHeld = hostFiles().statusOfPath;
        holding = 1;
        catchEndingSignals();
    }
    return made.outcome;
}

GivenBackFlag giveBackFlag() {
    if (holding == 0) {
        return {};
    }
    const EndingSignalsBlocked blocked;
    const int removed = removeHeldIfOurs();
    if (!heldDraft.empty()) {
        removeHeld(heldDraft.c_str());
    }
    holding = 0;
    restoreActions();
    // One that went meanwhile (the sysop, a cleaner) is given back as well.
    return {heldPath, removed == 0 || removed == -ENOENT ? 0 : -removed};
}

}  // namespace repoll::platform
