#include "platform/host_files.h"

#include <optional>

namespace repoll::platform {

namespace {

// Empty from the start, before any constructor runs: the host's own calls
// are in force even for a use at static initialisation.
std::optional<HostFiles> callsPutInPlace;

}  // namespace

const HostFiles& hostFiles() {
    return callsPutInPlace ? *callsPutInPlace : systemHostFiles();
}

void setHostFiles(const HostFiles& calls) {
    callsPutInPlace = calls;
}

}  // namespace repoll::platform
