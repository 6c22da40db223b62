// The canonical form of a DOS path: drive letter, absolute directory, letters a
// to z upper-cased, 8.3 components ("log\bink.log" on C: in \BT gives
// "C:\BT\LOG\BINK.LOG"). Two paths name the same file when their canonical
// forms are equal.
#pragma once

#include <string_view>

#include "prims/text.h"

namespace repoll::prims {

// Raises BadFileName for a path the rules refuse and DeviceUnavailable for a
// relative path on a drive that does not exist.
Text canonicalFileName(std::string_view path);

}  // namespace repoll::prims
