// DOS drive letters mapped onto host directories, and the current drive and
// directory. The mapping comes from REPOLL_DRIVES: entries "L=DIR" separated by
// ";", L a letter of either case, DIR an absolute host directory ("/srv/fido";
// on Windows "D:\fido" or "D:/fido"); unset or empty, it is "C=/" (on Windows
// every letter the host's own drive). The current drive is the one whose DIR
// holds the host's working directory (the longest such DIR), in the directory
// below it; the other drives stand at their roots. Read once, on first use,
// for the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace repoll::platform {

struct DriveEntry {
    char letter;                // 'A' to 'Z'
    std::string hostDirectory;  // absolute, without a trailing separator but at a root
};

struct DriveSetting {
    std::vector<DriveEntry> drives;           // in the order of the setting
    std::vector<std::string> ignoredEntries;  // as written
};

// A repeated letter: the later entry wins, in the later place.
DriveSetting parseDriveSetting(std::optional<std::string_view> setting);

// Maps the drives from REPOLL_DRIVES unless they are mapped already, giving
// the warnings of its ignored entries. A run does this first, so that a
// warning comes before the screen is drawn, never over it.
void mapDrives();

// The current drive's letter ('C' when no drive is mapped at all).
char currentDrive();

// The current directory of a drive, canonical and without a leading or
// trailing "\" ("BT\LOG"; "" at the root); nullopt when the drive is not mapped.
std::optional<std::string> currentDirectory(char drive);

// The host directory of a drive; nullopt when the drive is not mapped.
std::optional<std::string> driveHostDirectory(char drive);

// The setting the drives were mapped from, as written; nullopt when
// REPOLL_DRIVES was unset. Unset or empty, the host's default was taken.
std::optional<std::string> driveSetting();

// Maps the drives afresh from this setting (nullopt: as if unset) and the
// host's working directory as it is now. An ignored entry gives one warning
// line on standard error. The first use without this call reads REPOLL_DRIVES.
void loadDrives(std::optional<std::string_view> setting);

}  // namespace repoll::platform
