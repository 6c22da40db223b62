#include "platform/host_lookup.h"

#include <algorithm>

#include "bytes/ascii.h"
#include "platform/dos_failures.h"
#include "platform/drives.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace repoll::platform {

using errors::ErrorCode;
using errors::FailureCause;
using errors::RunError;

namespace {

using Refusal = std::optional<RunError>;

template <typename Fits>
EntryMatch theOneThatFits(const std::vector<std::string>& names, Fits fits) {
    EntryMatch match;
    for (const std::string& name : names) {
        if (fits(name)) {
            if (match.name) {
                match.alike = name;
                return match;
            }
            match.name = name;
        }
    }
    return match;
}

// A host name that has no 8.3 form but begins with the name part of the
// component sought is likely what was meant; it is named when the component
// is not found.
std::optional<std::string> unreachableLookalike(const std::vector<std::string>& names,
                                                std::string_view component) {
    const std::string_view namePart = component.substr(0, component.find('.'));
    for (const std::string& name : names) {
        if (!namePart.empty() && !dosFormOfHostName(name) &&
            bytes::dosUpper(name).starts_with(namePart)) {
            return name;
        }
    }
    return std::nullopt;
}

// Where the path would be on the host, from the components still to be
// looked up on: /srv/fido with OUTBOUNDS and 00F1000C.ILO ahead gives
// /srv/fido/OUTBOUNDS/00F1000C.ILO.
std::string hostPathAhead(std::string directory, const std::vector<std::string>& components,
                          std::size_t from) {
    for (std::size_t i = from; i < components.size(); ++i) {
        if (!components[i].empty()) {
            directory = hostJoin(directory, components[i]);
        }
    }
    return directory;
}

// A directory that cannot be listed is one the path cannot pass. `directory`
// is listed; the naming is the path's.
Refusal listDirectory(const std::string& directory, bool driveRoot, const FailureNaming& naming,
                      OpenMode mode, std::vector<std::string>& names) {
    const int result = hostFiles().listDirectory(directory.c_str(), names);
    if (result == 0) {
        return std::nullopt;
    }
    const bool missing = isMissingFile(result) || isMissingDirectory(result);
    if (driveRoot && missing) {
        return failureAbout(naming, ErrorCode::PathNotFound, FailureCause::DriveDirectoryMissing,
                            directory);
    }
    if (isMissingFile(result)) {
        return failureAbout(naming, ErrorCode::PathNotFound);
    }
    if (isMissingDirectory(result)) {
        return failureAbout(naming, ErrorCode::PathNotFound, FailureCause::FileForDirectory,
                            directory);
    }
    return hostRefusal(result, HostStep::Opening, naming, mode);
}

Refusal notFound(const std::vector<std::string>& names, std::string_view component,
                 const std::string& directory, const FailureNaming& naming) {
    if (const std::optional<std::string> lookalike = unreachableLookalike(names, component)) {
        return failureAbout(naming, ErrorCode::PathNotFound, FailureCause::HostNameWithoutDosForm,
                            hostJoin(directory, *lookalike));
    }
    return failureAbout(naming, ErrorCode::PathNotFound);
}

}  // namespace

HostWalk walkToLastComponent(const DosPath& path, OpenMode mode) {
    const std::optional<std::string> root = driveHostDirectory(path.drive);
    if (!root) {
        return {{},
                failureAbout({path.text, {}}, ErrorCode::PathNotFound, FailureCause::DriveNotMapped,
                             std::string(1, path.drive))};
    }
    const std::vector<std::string>& components = path.components;
    // The components of directories: all but the last, or all when the path
    // names a directory.
    const std::size_t directories =
        path.endsInSeparator || components.empty() ? components.size() : components.size() - 1;
    HostWalk walk;
    HostPlace& place = walk.place;
    place.directory = *root;
    for (std::size_t i = 0;; ++i) {
        place.hostPath = hostPathAhead(place.directory, components, i);
        const FailureNaming naming{path.text, place.hostPath};
        // An empty component (a doubled separator) stays in the same directory.
        if (i < directories && components[i].empty()) {
            continue;
        }
        if (Refusal refused = listDirectory(place.directory, place.directory == *root, naming, mode,
                                            place.names)) {
            walk.refusal = std::move(refused);
            return walk;
        }
        if (i >= directories) {
            return walk;
        }
        const EntryMatch entry = matchEntry(place.names, components[i]);
        if (Refusal refused = ambiguity(entry, naming)) {
            walk.refusal = std::move(refused);
            return walk;
        }
        if (!entry.name) {
            walk.refusal = notFound(place.names, components[i], place.directory, naming);
            return walk;
        }
        place.directory = hostJoin(place.directory, *entry.name);
    }
}

std::optional<RunError> ambiguity(const EntryMatch& match, const FailureNaming& naming) {
    if (!match.alike) {
        return std::nullopt;
    }
    RunError refusal = failureAbout(naming, ErrorCode::PathFileAccessError,
                                    FailureCause::AmbiguousHostNames, *match.name);
    refusal.alike = *match.alike;
    return refusal;
}

bool isSpellingOf(std::string_view hostName, std::string_view component) {
    return bytes::dosUpper(hostName) == component;
}

EntryMatch matchEntry(const std::vector<std::string>& names, std::string_view component) {
    if (std::find(names.begin(), names.end(), component) != names.end()) {
        return EntryMatch{std::string(component), std::nullopt};
    }
    EntryMatch byUpper = theOneThatFits(
        names, [&](const std::string& name) { return isSpellingOf(name, component); });
    if (byUpper.name) {
        return byUpper;
    }
    return theOneThatFits(names, [&](const std::string& name) {
        const std::optional<std::string> form = dosFormOfHostName(name);
        return form && *form == component;
    });
}

std::string creationName(const DosPath& path) {
    const std::string& component = path.components.back();
    return bytes::dosUpper(path.lastAsWritten) == component ? path.lastAsWritten : component;
}

std::string hostJoin(std::string_view directory, std::string_view name) {
    return joinHostPath(hostFiles().pathStyle, directory, name);
}

}  // namespace repoll::platform
