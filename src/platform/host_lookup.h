// Where a DOS path stands on the host, through the drive mapping: from the
// drive's host directory, each component is looked up in the directory the
// one before it reached (the same bytes, else the one entry equal in upper
// case, else the one entry with that 8.3 form); two entries that fit at the
// same step refuse the name rather than guess between them. One walk serves
// the open of a file and the making of a flag beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/run_error.h"
#include "platform/dos_failures.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"

namespace repoll::platform {

// The host directory that holds a path's last component, the names it
// holds, and where the path is, or would be, on the host.
struct HostPlace {
    std::string directory;
    std::vector<std::string> names;
    std::string hostPath;
};

// The place, or why the path reaches none, as the open raises it: a drive
// that is not mapped or whose directory is missing, a directory missing, a
// file where a directory is needed, two host names that fit alike, a listing
// the host refuses (its code by mode). The last directory is listed even when
// the path names a directory, so that a missing one is told as such.
struct HostWalk {
    HostPlace place;
    std::optional<errors::RunError> refusal;
};
HostWalk walkToLastComponent(const DosPath& path, OpenMode mode);

// The entry that a canonical component names, and a second one where two
// fit at the same step.
struct EntryMatch {
    std::optional<std::string> name;
    std::optional<std::string> alike;
};
EntryMatch matchEntry(const std::vector<std::string>& names, std::string_view component);

// Never a guess: two entries that fit at the same step refuse the name, and
// the refusal names both.
std::optional<errors::RunError> ambiguity(const EntryMatch& match, const FailureNaming& naming);

// The host name is the component in another spelling of case.
bool isSpellingOf(std::string_view hostName, std::string_view component);

// The name of a file made for the path: the last component as written when
// that, upper-cased, is the canonical one (bink.log stays bink.log), else the
// canonical component.
std::string creationName(const DosPath& path);

std::string hostJoin(std::string_view directory, std::string_view name);

}  // namespace repoll::platform
