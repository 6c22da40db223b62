// Whether this process may write a host file or make files in a host
// directory, asked without opening anything: for a check that touches no
// file. A POSIX host answers by the permission bits for this user; Windows
// by the read-only attribute of a file (a directory there is taken as
// writable).
#pragma once

#include <string>

namespace repoll::platform {

// False where the host says no, or where there is nothing of that name.
bool hostMayWrite(const std::string& hostPath);

}  // namespace repoll::platform
