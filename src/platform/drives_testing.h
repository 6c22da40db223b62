// For tests alone: the drive table is forgotten, so that its next use reads
// REPOLL_DRIVES and the working directory again, as a run's first use does.
#pragma once

namespace repoll::platform {

void forgetDrives();

}  // namespace repoll::platform
