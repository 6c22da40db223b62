#include <windows.h>

#include "platform/cp437.h"
#include "platform/host_access.h"

namespace repoll::platform {

bool hostMayWrite(const std::string& hostPath) {
    const DWORD attributes = GetFileAttributesW(cp437ToWide(hostPath).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
           (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace repoll::platform
