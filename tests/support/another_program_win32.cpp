#include <windows.h>

#include <string>

#include "platform/cp437.h"
#include "support/another_program.h"

namespace repoll::testing {

// Runs lock one byte far beyond the end of the file, which nobody writes.
bool lockableByAnother(const std::string& hostPath) {
    const HANDLE handle =
        CreateFileW(platform::cp437ToWide(hostPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED beyondTheData{};
    beyondTheData.OffsetHigh = 0x40000000;
    const bool locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                   1, 0, &beyondTheData) != 0;
    CloseHandle(handle);
    return locked;
}

long thisProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

// A Windows process tells no parent that is sure to live: a child of the
// test's own is started suspended, and lives until the test process ends,
// which takes it along (a job that kills its processes on its close).
long liveProcessId() {
    static const long id = [] {
        const HANDLE job = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        std::wstring command = L"cmd.exe /c exit 0";
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            &started)) {
            return thisProcessId();
        }
        AssignProcessToJobObject(job, started.hProcess);
        // Its handle stays open, so that its number is given to no other.
        CloseHandle(started.hThread);
        return static_cast<long>(started.dwProcessId);
    }();
    return id;
}

long goneProcessId() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring command = L"cmd.exe /c exit 0";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &started)) {
        return 0;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    const long id = static_cast<long>(started.dwProcessId);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return id;
}

}  // namespace repoll::testing
