// The canonical form of a DOS path: drive letter, absolute directory, letters a
// to z upper-cased, 8.3 components ("log\bink.log" on C: in \BT gives
// "C:\BT\LOG\BINK.LOG"). Two paths name the same file when their canonical
// forms are equal.
#pragma once

#include <optional>
#include <string_view>

#include "prims/text.h"

namespace repoll::prims {

// Raises BadFileName for a path the rules refuse and DeviceUnavailable for a
// relative path on a drive that does not exist.
Text canonicalFileName(std::string_view path);

// The same without raising: nullopt where canonicalFileName raises. For what
// may be left undone when its name is refused.
std::optional<Text> acceptedCanonicalFileName(std::string_view path);

// The last component as the path writes it: what follows the last "\" or "/"
// (or the drive's ":"), in its own spelling ("c:\bt\bink.log" gives "bink.log").
Text lastComponentAsWritten(std::string_view path);

// Canonical names longer than this are refused.
inline constexpr int MaxCanonicalNameChars = 129;

}  // namespace repoll::prims
