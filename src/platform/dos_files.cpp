#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "errors/run_error.h"
#include "platform/clock.h"
#include "platform/dos_names.h"
#include "platform/drives.h"
#include "platform/host_files.h"

namespace repoll::platform {

namespace {

using errors::ErrorCode;
using errors::FailureCause;
using errors::raise;
using errors::RunError;

constexpr int LockLookMilliseconds = 5;
constexpr int LockWaitMilliseconds = 2'000;

// What a refusal of the host means in DOS terms.
enum class HostCondition {
    MissingFile,
    MissingDirectory,
    AccessRefused,
    SharingRefused,
    NoRoom,
    NoHandle,
    Other,
};

struct ErrnoCondition {
    int errnoValue;
    HostCondition condition;
};

constexpr ErrnoCondition ErrnoConditions[] = {
    {ENOENT, HostCondition::MissingFile},    {ENOTDIR, HostCondition::MissingDirectory},
    {EACCES, HostCondition::AccessRefused},  {EPERM, HostCondition::AccessRefused},
    {EROFS, HostCondition::AccessRefused},   {EISDIR, HostCondition::AccessRefused},
    {EBUSY, HostCondition::SharingRefused},  {ETXTBSY, HostCondition::SharingRefused},
    {EAGAIN, HostCondition::SharingRefused}, {EWOULDBLOCK, HostCondition::SharingRefused},
    {ENOLCK, HostCondition::SharingRefused}, {EDEADLK, HostCondition::SharingRefused},
    {ENOSPC, HostCondition::NoRoom},
#ifdef EDQUOT  // a quota is a POSIX host's
    {EDQUOT, HostCondition::NoRoom},
#endif
    {EMLINK, HostCondition::NoRoom},         {EFBIG, HostCondition::NoRoom},
    {EMFILE, HostCondition::NoHandle},       {ENFILE, HostCondition::NoHandle},
};

HostCondition conditionOf(int negativeErrno) {
    for (const ErrnoCondition& row : ErrnoConditions) {
        if (row.errnoValue == -negativeErrno) {
            return row.condition;
        }
    }
    return HostCondition::Other;
}

// The three open modes as the columns of the tables below.
std::size_t modeColumn(OpenMode mode) {
    switch (mode) {
        case OpenMode::Input:
            return 0;
        case OpenMode::Output:
            return 1;
        case OpenMode::Append:
            break;
    }
    return 2;
}

// Input reads, Output writes, Append reads and writes.
constexpr HostAccess AccessOf[] = {HostAccess::Read, HostAccess::Write, HostAccess::ReadAppend};

// What was being done when the host refused.
enum class Step { Opening, Creating, Transfer };

struct ConditionCodes {
    HostCondition condition;
    ErrorCode opening[3];   // by mode
    ErrorCode creating[3];  // by mode; Input never creates
    ErrorCode transfer;     // reading or writing
};

constexpr ErrorCode E53 = ErrorCode::FileNotFound;
constexpr ErrorCode E61 = ErrorCode::DiskFull;
constexpr ErrorCode E67 = ErrorCode::TooManyFiles;
constexpr ErrorCode E70 = ErrorCode::PermissionDenied;
constexpr ErrorCode E75 = ErrorCode::PathFileAccessError;
constexpr ErrorCode E76 = ErrorCode::PathNotFound;

// The code of each condition by what was being done. A missing file that
// Output or Append would open is created instead, so those two cells are
// never met.
// clang-format off
constexpr ConditionCodes CodeTable[] = {
    //                                  opening            creating           read or
    // condition                        input output append      output append write
    {HostCondition::MissingFile,       {E53,  E53,   E53},  {E76, E76,   E76},  E75},
    {HostCondition::MissingDirectory,  {E76,  E76,   E76},  {E76, E76,   E76},  E75},
    {HostCondition::AccessRefused,     {E75,  E75,   E75},  {E75, E75,   E75},  E75},
    {HostCondition::SharingRefused,    {E70,  E70,   E70},  {E70, E70,   E70},  E70},
    {HostCondition::NoRoom,            {E53,  E67,   E75},  {E67, E67,   E67},  E61},
    {HostCondition::NoHandle,          {E53,  E67,   E75},  {E67, E67,   E75},  E75},
    {HostCondition::Other,             {E53,  E67,   E75},  {E67, E67,   E75},  E75},
};
// clang-format on

// The file a failure is about: its canonical name and where it is, or would
// be, on the host.
struct Naming {
    std::string_view dosName;
    std::string_view hostPath;
};

[[noreturn]] void raiseAbout(const Naming& naming, ErrorCode code,
                             FailureCause cause = FailureCause::None,
                             std::string_view subject = {}) {
    raise(RunError{.code = code,
                   .dosName = std::string(naming.dosName),
                   .hostPath = std::string(naming.hostPath),
                   .cause = cause,
                   .subject = std::string(subject)});
}

ErrorCode codeFor(HostCondition condition, Step step, OpenMode mode) {
    for (const ConditionCodes& row : CodeTable) {
        if (row.condition == condition) {
            switch (step) {
                case Step::Opening:
                    return row.opening[modeColumn(mode)];
                case Step::Creating:
                    return row.creating[modeColumn(mode)];
                case Step::Transfer:
                    return row.transfer;
            }
        }
    }
    return ErrorCode::PathFileAccessError;
}

// A missing file or directory says all there is; any other refusal comes with
// the host's own reason.
[[noreturn]] void raiseFor(int negativeErrno, Step step, const Naming& naming,
                           OpenMode mode = OpenMode::Input) {
    const HostCondition condition = conditionOf(negativeErrno);
    RunError error{.code = codeFor(condition, step, mode),
                   .dosName = std::string(naming.dosName),
                   .hostPath = std::string(naming.hostPath)};
    if (condition != HostCondition::MissingFile && condition != HostCondition::MissingDirectory) {
        error.cause = FailureCause::HostRefused;
        error.hostError = -negativeErrno;
    }
    raise(std::move(error));
}

std::string hostJoin(std::string_view directory, std::string_view name) {
    return joinHostPath(hostFiles().pathStyle, directory, name);
}

bool isNullDeviceName(std::string_view component) {
    return component.substr(0, component.find('.')) == "NUL";
}

// A directory that cannot be listed is one the path cannot pass. `path` is
// the directory; the naming is the file's.
std::vector<std::string> listDirectory(const std::string& path, bool driveRoot,
                                       const Naming& naming, OpenMode mode) {
    std::vector<std::string> names;
    const int result = hostFiles().listDirectory(path.c_str(), names);
    if (result != 0) {
        const HostCondition condition = conditionOf(result);
        if (driveRoot && (condition == HostCondition::MissingFile ||
                          condition == HostCondition::MissingDirectory)) {
            raiseAbout(naming, ErrorCode::PathNotFound, FailureCause::DriveDirectoryMissing, path);
        }
        if (condition == HostCondition::MissingFile) {
            raiseAbout(naming, ErrorCode::PathNotFound);
        }
        if (condition == HostCondition::MissingDirectory) {
            raiseAbout(naming, ErrorCode::PathNotFound, FailureCause::FileForDirectory, path);
        }
        raiseFor(result, Step::Opening, naming, mode);
    }
    return names;
}

// The entry a component names, and a second one where two fit at the same
// step.
struct EntryMatch {
    std::optional<std::string> name;
    std::optional<std::string> alike;
};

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

bool isSpellingOf(std::string_view name, std::string_view component) {
    return dosUpper(name) == component;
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

// Never a guess: two entries that fit at the same step refuse the name.
std::optional<std::string> findEntry(const std::vector<std::string>& names,
                                     std::string_view component, const Naming& naming) {
    const EntryMatch match = matchEntry(names, component);
    if (match.alike) {
        raiseAbout(naming, ErrorCode::PathFileAccessError, FailureCause::AmbiguousHostNames,
                   *match.name + "/" + *match.alike);
    }
    return match.name;
}

// A host name that has no 8.3 form but begins with the name part of the
// component sought is likely what was meant; it is named when the component
// is not found.
std::optional<std::string> unreachableLookalike(const std::vector<std::string>& names,
                                                std::string_view component) {
    const std::string_view namePart = component.substr(0, component.find('.'));
    for (const std::string& name : names) {
        if (!namePart.empty() && !dosFormOfHostName(name) && dosUpper(name).starts_with(namePart)) {
            return name;
        }
    }
    return std::nullopt;
}

DosFile withStatus(int handle, const Naming& naming, OpenMode mode) {
    HostFileStatus status;
    const int result = hostFiles().status(handle, status);
    if (result != 0 || status.kind == HostFileKind::Directory) {
        hostFiles().close(handle);
        if (result != 0) {
            raiseFor(result, Step::Opening, naming, mode);
        }
        raiseAbout(naming, ErrorCode::PathFileAccessError, FailureCause::IsDirectory);
    }
    DosFile file;
    file.handle = handle;
    file.regular = status.kind == HostFileKind::Regular;
    file.sizeAtOpenBytes = status.sizeBytes;
    if (file.regular) {
        file.hostDevice = status.device;
        file.hostInode = status.inode;
    }
    file.dosName = naming.dosName;
    file.hostPath = naming.hostPath;
    return file;
}

DosFile createFile(const std::string& path, std::string_view dosName, OpenMode mode) {
    const Naming naming{dosName, path};
    const int handle = hostFiles().open(path.c_str(), AccessOf[modeColumn(mode)], true);
    if (handle >= 0) {
        return withStatus(handle, naming, mode);
    }
    // Another program made the file between our look and our making it (a
    // tosser queuing mail, the run of another line): it is opened as it is.
    if (handle == -EEXIST) {
        const int made = hostFiles().open(path.c_str(), AccessOf[modeColumn(mode)], false);
        if (made >= 0) {
            return withStatus(made, naming, mode);
        }
    }
    raiseFor(handle, Step::Creating, naming, mode);
}

DosFile openExisting(const std::string& path, std::string_view dosName, OpenMode mode) {
    const Naming naming{dosName, path};
    const int handle = hostFiles().open(path.c_str(), AccessOf[modeColumn(mode)], false);
    if (handle >= 0) {
        return withStatus(handle, naming, mode);
    }
    if (conditionOf(handle) == HostCondition::MissingFile && mode != OpenMode::Input) {
        return createFile(path, dosName, mode);
    }
    if (mode == OpenMode::Append) {
        // A file that can be written but not read is no file to append to.
        const int writeOnly = hostFiles().open(path.c_str(), HostAccess::Write, false);
        if (writeOnly >= 0) {
            hostFiles().close(writeOnly);
            raise(RunError{.code = ErrorCode::PathFileAccessError,
                           .dosName = std::string(dosName),
                           .hostPath = path,
                           .cause = FailureCause::HostRefused,
                           .hostError = -handle});
        }
    }
    raiseFor(handle, Step::Opening, naming, mode);
}

// Where a canonical name would be on the host, from the components still to
// be looked up on: /srv/fido with OUTBOUNDS and 00F1000C.ILO ahead gives
// /srv/fido/OUTBOUNDS/00F1000C.ILO.
std::string hostPathAhead(std::string directory, const std::vector<PathComponent>& components,
                          std::size_t from) {
    for (std::size_t i = from; i < components.size(); ++i) {
        if (!components[i].name.empty()) {
            directory = hostJoin(directory, components[i].name);
        }
    }
    return directory;
}

std::string creationName(std::string_view component, std::string_view lastAsWritten) {
    return dosUpper(lastAsWritten) == component ? std::string(lastAsWritten)
                                                : std::string(component);
}

bool isCanonicalShape(std::string_view canonicalName) {
    return canonicalName.size() >= 3 && canonicalName[1] == ':';
}

// The host directory of a canonical name's last component and the names it
// holds, found as openDosFile finds them; nullopt where it would raise.
struct FlagPlace {
    std::string directory;
    std::vector<std::string> names;
};

std::optional<FlagPlace> flagPlaceOf(std::string_view canonicalName,
                                     const std::vector<PathComponent>& components) {
    const std::optional<std::string> root = driveHostDirectory(canonicalName[0]);
    if (!root) {
        return std::nullopt;
    }
    FlagPlace place{*root, {}};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (hostFiles().listDirectory(place.directory.c_str(), place.names) != 0) {
            return std::nullopt;
        }
        if (i + 1 == components.size()) {
            return place;
        }
        if (components[i].name.empty()) {
            continue;
        }
        const EntryMatch entry = matchEntry(place.names, components[i].name);
        if (!entry.name || entry.alike) {
            return std::nullopt;
        }
        place.directory = hostJoin(place.directory, *entry.name);
    }
    return std::nullopt;
}

// Hands `pending` to the write until it is all written; after a failure it
// holds exactly what is still to be written.
template <typename Write>
void writeAll(const DosFile& file, std::string& pending, Write write) {
    if (file.nullDevice) {
        pending.clear();
        return;
    }
    while (!pending.empty()) {
        const long put = write(std::string_view(pending));
        if (put < 0) {
            raiseFor(static_cast<int>(put), Step::Transfer, {file.dosName, file.hostPath});
        }
        if (put == 0) {
            raiseAbout({file.dosName, file.hostPath}, ErrorCode::DiskFull);
        }
        pending.erase(0, std::min(pending.size(), static_cast<std::size_t>(put)));
    }
}

}  // namespace

DosFile openDosFile(std::string_view canonicalName, std::string_view lastAsWritten, OpenMode mode) {
    if (canonicalName.size() < 3 || canonicalName[1] != ':') {
        raiseAbout({canonicalName, {}}, ErrorCode::PathNotFound);
    }
    // Canonical names are absolute: "C:\" or "C:/" and the components.
    const std::vector<PathComponent> components = splitPath(canonicalName.substr(3));
    const std::string_view last = components.back().name;
    if (isNullDeviceName(last)) {
        DosFile device;
        device.nullDevice = true;
        device.regular = false;
        device.dosName = canonicalName;
        return device;
    }
    const std::optional<std::string> root = driveHostDirectory(canonicalName[0]);
    if (!root) {
        raiseAbout({canonicalName, {}}, ErrorCode::PathNotFound, FailureCause::DriveNotMapped,
                   canonicalName.substr(0, 1));
    }
    std::string directory = *root;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        // An empty component (a doubled separator) stays in the same directory.
        if (components[i].name.empty()) {
            continue;
        }
        const std::string ahead = hostPathAhead(directory, components, i);
        const Naming naming{canonicalName, ahead};
        const std::vector<std::string> names =
            listDirectory(directory, directory == *root, naming, mode);
        const std::optional<std::string> entry = findEntry(names, components[i].name, naming);
        if (!entry) {
            if (const std::optional<std::string> lookalike =
                    unreachableLookalike(names, components[i].name)) {
                raiseAbout(naming, ErrorCode::PathNotFound, FailureCause::HostNameWithoutDosForm,
                           hostJoin(directory, *lookalike));
            }
            raiseAbout(naming, ErrorCode::PathNotFound);
        }
        directory = hostJoin(directory, *entry);
    }
    // Listed even when the name ends in a separator: a missing directory is 76.
    const std::string ahead = hostPathAhead(directory, components, components.size() - 1);
    const Naming naming{canonicalName, ahead};
    const std::vector<std::string> names =
        listDirectory(directory, directory == *root, naming, mode);
    if (last.empty()) {
        raiseAbout(naming, ErrorCode::PathFileAccessError, FailureCause::IsDirectory);
    }
    const std::optional<std::string> entry = findEntry(names, last, naming);
    if (entry) {
        return openExisting(hostJoin(directory, *entry), canonicalName, mode);
    }
    if (mode == OpenMode::Input) {
        raiseAbout(naming, ErrorCode::FileNotFound);
    }
    return createFile(hostJoin(directory, creationName(last, lastAsWritten)), canonicalName, mode);
}

std::size_t readDosFile(const DosFile& file, char* buffer, std::size_t count) {
    if (file.nullDevice) {
        return 0;
    }
    const long got = hostFiles().read(file.handle, buffer, count);
    if (got < 0) {
        raiseFor(static_cast<int>(got), Step::Transfer, {file.dosName, file.hostPath});
    }
    return static_cast<std::size_t>(got);
}

void writeDosFile(const DosFile& file, std::string& pending) {
    writeAll(file, pending, [&](std::string_view bytes) {
        return hostFiles().write(file.handle, bytes.data(), bytes.size());
    });
}

void writeDosFileAt(const DosFile& file, std::uint64_t& offsetBytes, std::string& pending) {
    writeAll(file, pending, [&](std::string_view bytes) {
        const long put = hostFiles().writeAt(file.handle, bytes.data(), bytes.size(), offsetBytes);
        offsetBytes += put > 0 ? static_cast<std::uint64_t>(put) : 0;
        return put;
    });
}

// Another run holds a lock for a few microseconds, between its look at the
// end of the file and its write. One held for longer is no run of ours at
// work (a run that was stopped, a program that keeps the file locked): after
// a while the file is used without, as it always was.
void lockDosFile(const DosFile& file) {
    if (file.nullDevice || !file.regular) {
        return;
    }
    for (int waitedMilliseconds = 0;
         hostFiles().tryLock(file.handle) == -EAGAIN && waitedMilliseconds < LockWaitMilliseconds;
         waitedMilliseconds += LockLookMilliseconds) {
        pauseMilliseconds(LockLookMilliseconds);
    }
}

std::uint64_t dosFileSizeBytes(const DosFile& file) {
    if (file.nullDevice || !file.regular) {
        return 0;
    }
    HostFileStatus status;
    const int result = hostFiles().status(file.handle, status);
    if (result != 0) {
        raiseFor(result, Step::Transfer, {file.dosName, file.hostPath});
    }
    return status.sizeBytes;
}

void cutDosFile(const DosFile& file) {
    if (file.nullDevice || !file.regular) {
        return;
    }
    const int result = hostFiles().truncate(file.handle, 0);
    if (result != 0) {
        raiseFor(result, Step::Transfer, {file.dosName, file.hostPath});
    }
}

void seekDosFile(const DosFile& file, std::uint64_t offsetBytes) {
    if (file.nullDevice || !file.regular) {
        return;
    }
    const int result = hostFiles().seek(file.handle, offsetBytes);
    if (result != 0) {
        raiseFor(result, Step::Transfer, {file.dosName, file.hostPath});
    }
}

bool sameHostFile(const DosFile& a, const DosFile& b) {
    return a.hostInode != 0 && a.hostInode == b.hostInode && a.hostDevice == b.hostDevice;
}

void closeDosFile(DosFile& file) {
    if (file.handle >= 0) {
        hostFiles().close(file.handle);
    }
    file.handle = -1;
}

std::optional<std::int64_t> newestSpellingModifiedSeconds(std::string_view canonicalName) {
    if (!isCanonicalShape(canonicalName)) {
        return std::nullopt;
    }
    const std::vector<PathComponent> components = splitPath(canonicalName.substr(3));
    const std::optional<FlagPlace> place = flagPlaceOf(canonicalName, components);
    if (!place) {
        return std::nullopt;
    }
    std::optional<std::int64_t> newest;
    for (const std::string& name : place->names) {
        HostFileStatus status;
        if (isSpellingOf(name, components.back().name) &&
            hostFiles().statusOfPath(hostJoin(place->directory, name).c_str(), status) == 0 &&
            (!newest || status.modifiedSeconds > *newest)) {
            newest = status.modifiedSeconds;
        }
    }
    return newest;
}

MadeFlag makeFlagFile(std::string_view canonicalName, std::string_view lastAsWritten,
                      std::string_view contents) {
    MadeFlag flag;
    if (!isCanonicalShape(canonicalName)) {
        return flag;
    }
    const std::vector<PathComponent> components = splitPath(canonicalName.substr(3));
    const std::string_view last = components.back().name;
    const std::optional<FlagPlace> place = flagPlaceOf(canonicalName, components);
    if (!place || last.empty() || isNullDeviceName(last)) {
        return flag;
    }
    const std::string path = hostJoin(place->directory, creationName(last, lastAsWritten));
    const int handle = hostFiles().open(path.c_str(), HostAccess::Write, true);
    if (handle == -EEXIST) {
        flag.outcome = FlagOutcome::Exists;
        return flag;
    }
    if (handle < 0) {
        return flag;
    }
    const long put = hostFiles().write(handle, contents.data(), contents.size());
    const bool closed = hostFiles().close(handle) == 0;
    // A flag that does not say who holds it is none: it goes again.
    if (put != static_cast<long>(contents.size()) || !closed) {
        hostFiles().remove(path.c_str());
        return flag;
    }
    flag.outcome = FlagOutcome::Made;
    flag.hostPath = path;
    return flag;
}

void removeHostFile(const std::string& hostPath) {
    hostFiles().remove(hostPath.c_str());
}

}  // namespace repoll::platform
