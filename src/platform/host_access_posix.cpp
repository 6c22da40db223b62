#include <unistd.h>

#include "platform/host_access.h"

namespace repoll::platform {

bool hostMayWrite(const std::string& hostPath) {
    return ::access(hostPath.c_str(), W_OK) == 0;
}

}  // namespace repoll::platform
