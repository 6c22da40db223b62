#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/flag_content.h"
#include "platform/held_flag.h"
#include "platform/host_files.h"

namespace repoll::platform {

namespace {

// Windows calls the console's handlers on a thread of its own: the state is
// changed only under this lock, so that the handler never sees it half
// changed.
SRWLOCK guard = SRWLOCK_INIT;
std::string heldPath;
// Where the flag's draft could not be removed at once, its path.
std::string heldDraft;
// Which host file the flag is: what stands at its path is removed only while
// it is that file, never the flag another program made there since.
std::uint64_t heldDevice = 0;
std::uint64_t heldInode = 0;
int (*removeHeld)(const char* path) = nullptr;
int (*statusOfHeld)(const char* path, HostFileStatus& status) = nullptr;
bool holding = false;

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

bool endsTheProcess(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

// The process then ends as Windows ends it without a handler of its own. A
// Ctrl+C that the process was started to ignore never comes here.
BOOL WINAPI removeFlagAndEnd(DWORD event) {
    if (!endsTheProcess(event)) {
        return FALSE;
    }
    AcquireSRWLockExclusive(&guard);
    if (holding) {
        removeHeldIfOurs();
        if (!heldDraft.empty()) {
            removeHeld(heldDraft.c_str());
        }
        holding = false;
    }
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

struct Guarded {
    Guarded() { AcquireSRWLockExclusive(&guard); }
    ~Guarded() { ReleaseSRWLockExclusive(&guard); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
};

}  // namespace

// The handler is in place before the flag is made: a Ctrl+C meanwhile waits
// for the lock and then finds the flag to remove.
FlagOutcome takeFlag(const DosPath& path) {
    const Guarded guarded;
    if (holding) {
        return FlagOutcome::CannotMake;
    }
    SetConsoleCtrlHandler(removeFlagAndEnd, TRUE);
    const MadeFlag made =
        makeFlagFile(path, flagContentOf(static_cast<long>(GetCurrentProcessId())));
    if (made.outcome == FlagOutcome::Made) {
        heldPath = made.hostPath;
        heldDraft = made.draftLeft;
        heldDevice = made.hostDevice;
        heldInode = made.hostInode;
        removeHeld = hostFiles().remove;
        statusOfHeld = hostFiles().statusOfPath;
        holding = true;
    } else {
        SetConsoleCtrlHandler(removeFlagAndEnd, FALSE);
    }
    return made.outcome;
}

GivenBackFlag giveBackFlag() {
    const Guarded guarded;
    if (!holding) {
        return {};
    }
    const int removed = removeHeldIfOurs();
    if (!heldDraft.empty()) {
        removeHeld(heldDraft.c_str());
    }
    holding = false;
    SetConsoleCtrlHandler(removeFlagAndEnd, FALSE);
    // One that went meanwhile (the sysop, a cleaner) is given back as well.
    return {heldPath, removed == 0 || removed == -ENOENT ? 0 : -removed};
}

}  // namespace repoll::platform
