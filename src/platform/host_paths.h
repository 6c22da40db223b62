// How a host writes its paths, for the drive mapping and the lookup of DOS
// names. POSIX paths begin with "/" and have "/" between components. Windows
// paths are always drive-qualified ("D:\fido"), since a path from a bare "\"
// is the current drive's root to some calls and a Unix path to others under
// wine; "\" or "/" stands between components, written "\" here, and they
// compare without case (of the letters a to z). Pure: the style in force is
// the host's (HostFiles::pathStyle).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace repoll::platform {

enum class HostPathStyle { Posix, Windows };

// The directory of a REPOLL_DRIVES entry: without trailing separators but
// for a root's ("/", "D:\"); nullopt when it is no absolute directory.
std::optional<std::string> hostDriveDirectory(HostPathStyle style, std::string_view written);

// The mapping taken when REPOLL_DRIVES is unset or empty: "C=/" on POSIX; on
// Windows every letter is the host's own drive, C first.
std::string defaultDriveSetting(HostPathStyle style);

// The separators between the components of a host path.
std::string_view hostPathSeparators(HostPathStyle style);

std::string joinHostPath(HostPathStyle style, std::string_view directory, std::string_view name);

// What stands below a directory in a path, component-wise (/srv/c holds
// /srv/c and /srv/c/x, not /srv/cx), without a leading separator: "" for the
// directory itself, nullopt for a path outside it.
std::optional<std::string_view> hostPathBelow(HostPathStyle style, std::string_view directory,
                                              std::string_view path);

}  // namespace repoll::platform
