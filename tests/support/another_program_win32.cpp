#include <windows.h>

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

}  // namespace repoll::testing
