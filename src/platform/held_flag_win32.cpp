#include <windows.h>

#include <cerrno>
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
int (*removeHeld)(const char* path) = nullptr;
bool holding = false;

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
        removeHeld(heldPath.c_str());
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
        removeHeld = hostFiles().remove;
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
    const int removed = removeHeld(heldPath.c_str());
    if (!heldDraft.empty()) {
        removeHeld(heldDraft.c_str());
    }
    holding = false;
    SetConsoleCtrlHandler(removeFlagAndEnd, FALSE);
    // One that went meanwhile (the sysop, a cleaner) is given back as well.
    return {heldPath, removed == 0 || removed == -ENOENT ? 0 : -removed};
}

}  // namespace repoll::platform
