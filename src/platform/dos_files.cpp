#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bytes/ascii.h"
#include "errors/run_error.h"
#include "platform/clock.h"
#include "platform/dos_failures.h"
#include "platform/flag_content.h"
#include "platform/host_files.h"
#include "platform/host_lookup.h"
#include "platform/process.h"

namespace repoll::platform {

namespace {

using errors::ErrorCode;
using errors::FailureCause;
using errors::raise;
using errors::RunError;

constexpr int LockLookMilliseconds = 5;
constexpr int LockWaitMilliseconds = 2'000;
// A flag holds one line of under 70 characters; a few more show that it
// holds more than that.
constexpr std::size_t FlagContentsBytes = 80;

// Input reads, Output writes, Append reads and writes.
// A full disk, or a full quota where the host has quotas.
bool isNoRoomOnDisk(int negativeErrno) {
#ifdef EDQUOT
    if (negativeErrno == -EDQUOT) {
        return true;
    }
#endif
    return negativeErrno == -ENOSPC;
}

constexpr HostAccess AccessOf[] = {HostAccess::Read, HostAccess::Write, HostAccess::ReadAppend};

HostAccess accessOf(OpenMode mode) {
    return AccessOf[modeColumn(mode)];
}

[[noreturn]] void raiseFor(int negativeErrno, HostStep step, const FailureNaming& naming,
                           OpenMode mode = OpenMode::Input) {
    raise(hostRefusal(negativeErrno, step, naming, mode));
}

[[noreturn]] void raiseAbout(const FailureNaming& naming, ErrorCode code,
                             FailureCause cause = FailureCause::None,
                             std::string_view subject = {}) {
    raise(failureAbout(naming, code, cause, subject));
}

DosFile withStatus(int handle, const FailureNaming& naming, OpenMode mode) {
    HostFileStatus status;
    const int result = hostFiles().status(handle, status);
    // What is read must end: a character device may give bytes for ever.
    const bool endlessInput =
        mode == OpenMode::Input && status.kind == HostFileKind::CharacterDevice;
    if (result != 0 || status.kind == HostFileKind::Directory || endlessInput) {
        hostFiles().close(handle);
        if (result != 0) {
            raiseFor(result, HostStep::Opening, naming, mode);
        }
        raiseAbout(naming, ErrorCode::PathFileAccessError,
                   endlessInput ? FailureCause::CharacterDevice : FailureCause::IsDirectory);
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

// Where the host refused a link at the last component.
bool refusedLink(int negativeErrno, LastLink link) {
    return negativeErrno == -ELOOP && link == LastLink::Refuse;
}

DosFile createFile(const std::string& path, std::string_view dosName, OpenMode mode,
                   LastLink link) {
    const FailureNaming naming{dosName, path};
    const int handle = hostFiles().open(path.c_str(), accessOf(mode), true, link);
    if (handle >= 0) {
        return withStatus(handle, naming, mode);
    }
    // Another program made the file between our look and our making it (a
    // tosser queuing mail, the run of another line): it is opened as it is.
    if (handle == -EEXIST) {
        const int made = hostFiles().open(path.c_str(), accessOf(mode), false, link);
        if (made >= 0) {
            return withStatus(made, naming, mode);
        }
        if (refusedLink(made, link)) {
            raiseAbout(naming, ErrorCode::PathFileAccessError, FailureCause::SymbolicLink);
        }
    }
    raiseFor(handle, HostStep::Creating, naming, mode);
}

DosFile openExisting(const std::string& path, std::string_view dosName, OpenMode mode,
                     LastLink link) {
    const FailureNaming naming{dosName, path};
    const int handle = hostFiles().open(path.c_str(), accessOf(mode), false, link);
    if (handle >= 0) {
        return withStatus(handle, naming, mode);
    }
    if (refusedLink(handle, link)) {
        raiseAbout(naming, ErrorCode::PathFileAccessError, FailureCause::SymbolicLink);
    }
    if (isMissingFile(handle) && mode != OpenMode::Input) {
        return createFile(path, dosName, mode, link);
    }
    if (mode == OpenMode::Append) {
        // A file that can be written but not read is no file to append to.
        const int writeOnly = hostFiles().open(path.c_str(), HostAccess::Write, false, link);
        if (writeOnly >= 0) {
            hostFiles().close(writeOnly);
            raise(RunError{.code = ErrorCode::PathFileAccessError,
                           .dosName = std::string(dosName),
                           .hostPath = path,
                           .cause = FailureCause::HostRefused,
                           .hostError = -handle});
        }
    }
    raiseFor(handle, HostStep::Opening, naming, mode);
}

DosFile nullDevice(const DosPath& path) {
    DosFile device;
    device.nullDevice = true;
    device.regular = false;
    device.dosName = path.text;
    return device;
}

FailureNaming namingOf(const DosFile& file) {
    return {file.dosName, file.hostPath, &file.named};
}

// How far a write got: the bytes the host took, and the failure that
// stopped it, if one did.
struct WriteOutcome {
    std::size_t written = 0;
    std::optional<RunError> failure;
};

// Hands the bytes to the write, the rest again after each part the host
// takes, until all are written or the host refuses.
template <typename Write>
WriteOutcome writeUntilRefused(const DosFile& file, std::string_view bytes, Write write) {
    WriteOutcome outcome;
    while (outcome.written < bytes.size()) {
        const long put = write(bytes.substr(outcome.written), outcome.written);
        if (put < 0) {
            outcome.failure =
                hostRefusal(static_cast<int>(put), HostStep::Transfer, namingOf(file));
            break;
        }
        if (put == 0) {
            outcome.failure = failureAbout(namingOf(file), ErrorCode::DiskFull);
            break;
        }
        outcome.written += std::min(bytes.size() - outcome.written, static_cast<std::size_t>(put));
    }
    return outcome;
}

// Only a full disk or quota stops the write here. A host that cannot set
// room aside, or refuses for another reason (a network or user-space file
// system that takes the call for something else), leaves the write to meet
// a full disk itself.
void reserveRoom(const DosFile& file, std::uint64_t offsetBytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    const int result = hostFiles().reserve(file.handle, offsetBytes, count);
    if (isNoRoomOnDisk(result)) {
        raiseFor(result, HostStep::Transfer, namingOf(file));
    }
}

// The part of a write the host took goes again while the file ends where that
// part ended: nobody has written after it. Never raises; where the host
// refuses, the part stays.
void takeBack(const DosFile& file, std::uint64_t sizeBeforeBytes, std::size_t written) {
    HostFileStatus status;
    if (hostFiles().status(file.handle, status) == 0 &&
        status.sizeBytes == sizeBeforeBytes + written) {
        hostFiles().truncate(file.handle, sizeBeforeBytes);
    }
}

}  // namespace

bool dosFileExists(const DosPath& path) {
    if (path.endsInSeparator || namesNullDevice(path)) {
        return false;
    }
    const HostWalk walk = walkToLastComponent(path, OpenMode::Input);
    return !walk.refusal && matchEntry(walk.place.names, path.components.back()).name.has_value();
}

DosFile openDosFile(const DosPath& path, OpenMode mode, LastLink link) {
    if (namesNullDevice(path)) {
        return nullDevice(path);
    }
    HostWalk walk = walkToLastComponent(path, mode);
    if (walk.refusal) {
        raise(std::move(*walk.refusal));
    }
    const HostPlace& place = walk.place;
    const FailureNaming naming{path.text, place.hostPath};
    if (path.endsInSeparator) {
        raiseAbout(naming, ErrorCode::PathFileAccessError, FailureCause::IsDirectory);
    }
    const EntryMatch entry = matchEntry(place.names, path.components.back());
    if (std::optional<RunError> refused = ambiguity(entry, naming)) {
        raise(std::move(*refused));
    }
    if (entry.name) {
        return openExisting(hostJoin(place.directory, *entry.name), path.text, mode, link);
    }
    if (mode == OpenMode::Input) {
        raiseAbout(naming, ErrorCode::FileNotFound);
    }
    return createFile(hostJoin(place.directory, creationName(path)), path.text, mode, link);
}

std::size_t readDosFile(const DosFile& file, char* buffer, std::size_t count) {
    if (file.nullDevice) {
        return 0;
    }
    const long got = hostFiles().read(file.handle, buffer, count);
    if (got < 0) {
        raiseFor(static_cast<int>(got), HostStep::Transfer,
                 {file.dosName, file.hostPath, &file.named});
    }
    return static_cast<std::size_t>(got);
}

std::string readDosFileFrom(const DosFile& file, std::uint64_t offsetBytes, std::size_t count) {
    std::string bytes(count, '\0');
    seekDosFile(file, offsetBytes);
    std::size_t got = 0;
    while (got < count) {
        const std::size_t more = readDosFile(file, bytes.data() + got, count - got);
        if (more == 0) {
            break;
        }
        got += more;
    }
    bytes.resize(got);
    return bytes;
}

// The bytes go where the file ends, or, on an Output file, at its position,
// which is its end but where a run writing the same file at once is ahead:
// room is set aside at the end all the same, and a part is taken back only
// from the end.
void writeDosFile(const DosFile& file, std::string_view bytes) {
    if (file.nullDevice || bytes.empty()) {
        return;
    }
    const std::uint64_t sizeBeforeBytes = dosFileSizeBytes(file);
    if (file.regular) {
        reserveRoom(file, sizeBeforeBytes, bytes.size());
    }
    WriteOutcome outcome = writeUntilRefused(file, bytes, [&](std::string_view rest, std::size_t) {
        return hostFiles().write(file.handle, rest.data(), rest.size());
    });
    if (!outcome.failure) {
        return;
    }
    if (file.regular && outcome.written > 0) {
        takeBack(file, sizeBeforeBytes, outcome.written);
    }
    raise(std::move(*outcome.failure));
}

void writeDosFileOver(const DosFile& file, std::uint64_t offsetBytes, std::string_view bytes,
                      std::string_view replaced) {
    if (file.nullDevice || bytes.empty()) {
        return;
    }
    WriteOutcome outcome =
        writeUntilRefused(file, bytes, [&](std::string_view rest, std::size_t done) {
            return hostFiles().writeAt(file.handle, rest.data(), rest.size(), offsetBytes + done);
        });
    if (!outcome.failure) {
        return;
    }
    putBackDosFile(file, offsetBytes,
                   replaced.substr(0, std::min(replaced.size(), outcome.written)));
    raise(std::move(*outcome.failure));
}

void putBackDosFile(const DosFile& file, std::uint64_t offsetBytes, std::string_view replaced) {
    if (file.nullDevice) {
        return;
    }
    writeUntilRefused(file, replaced, [&](std::string_view rest, std::size_t done) {
        return hostFiles().writeAt(file.handle, rest.data(), rest.size(), offsetBytes + done);
    });
}

void reserveDosFileEnd(const DosFile& file, std::size_t count) {
    if (file.nullDevice || !file.regular || count == 0) {
        return;
    }
    reserveRoom(file, dosFileSizeBytes(file), count);
}

// Another run holds a lock for a few microseconds, between its look at the
// end of the file and its write. One held for longer is no run of ours at
// work (a run that was stopped, a program that keeps the file locked): after
// a while the file is used without the lock.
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
        raiseFor(result, HostStep::Transfer, {file.dosName, file.hostPath, &file.named});
    }
    return status.sizeBytes;
}

void cutDosFile(const DosFile& file) {
    if (file.nullDevice || !file.regular) {
        return;
    }
    const int result = hostFiles().truncate(file.handle, 0);
    if (result != 0) {
        raiseFor(result, HostStep::Transfer, {file.dosName, file.hostPath, &file.named});
    }
}

void seekDosFile(const DosFile& file, std::uint64_t offsetBytes) {
    if (file.nullDevice || !file.regular) {
        return;
    }
    const int result = hostFiles().seek(file.handle, offsetBytes);
    if (result != 0) {
        raiseFor(result, HostStep::Transfer, {file.dosName, file.hostPath, &file.named});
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

void closeWrittenDosFile(DosFile& file) {
    const int handle = std::exchange(file.handle, -1);
    if (handle < 0) {
        return;
    }
    const int result = hostFiles().close(handle);
    if (result != 0) {
        raiseFor(result, HostStep::Transfer, namingOf(file));
    }
}

namespace {

// Where a file read or put whole is on the host: the entry the open would
// find, or where one would be made. Reading (no file named) finds none where
// the open would be refused; writing raises as the open would, about the file
// named.
std::optional<std::string> wholeFilePlace(const DosPath& path,
                                          const errors::NamedFile* writing = nullptr,
                                          HostPlace* listed = nullptr) {
    if (path.endsInSeparator || namesNullDevice(path)) {
        return std::nullopt;
    }
    const OpenMode mode = writing != nullptr ? OpenMode::Output : OpenMode::Input;
    HostWalk walk = walkToLastComponent(path, mode);
    if (walk.refusal && writing != nullptr) {
        walk.refusal->file = *writing;
        raise(std::move(*walk.refusal));
    }
    if (walk.refusal) {
        return std::nullopt;
    }
    const EntryMatch entry = matchEntry(walk.place.names, path.components.back());
    if (std::optional<RunError> refused =
            ambiguity(entry, {path.text, walk.place.hostPath, writing});
        refused && writing != nullptr) {
        raise(std::move(*refused));
    }
    if (entry.alike || (!entry.name && writing == nullptr)) {
        return std::nullopt;
    }
    std::string hostPath =
        hostJoin(walk.place.directory, entry.name ? *entry.name : creationName(path));
    if (listed != nullptr) {
        *listed = std::move(walk.place);
    }
    return hostPath;
}

// What the open regular file holds, when that is at most `maxBytes`.
std::optional<std::string> readWholeHandle(int handle, std::size_t maxBytes) {
    HostFileStatus status;
    if (hostFiles().status(handle, status) != 0 || status.kind != HostFileKind::Regular ||
        status.sizeBytes > maxBytes) {
        return std::nullopt;
    }
    // One byte more than may be there shows a file that grew meanwhile.
    std::string bytes(maxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const long more = hostFiles().read(handle, bytes.data() + got, bytes.size() - got);
        if (more < 0) {
            return std::nullopt;
        }
        if (more == 0) {
            break;
        }
        got += static_cast<std::size_t>(more);
    }
    if (got > maxBytes) {
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

// What syncing the file says: 0 or -errno, and 0 where the file system
// cannot sync, which has nothing to lose by it.
int syncResult(int handle) {
    const int result = hostFiles().sync(handle);
    return result == -EINVAL || result == -ENOTSUP ? 0 : result;
}

// A file made at `path` only where nothing has that name, holding `contents`
// written through to the disk and closed; after a failure nothing made
// stays. `error` is 0 or the -errno of the failure, `made` whether it came
// after the file was made.
struct NewFile {
    int error = 0;
    bool made = false;
    // Which host file was made.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

NewFile writeNewFile(const std::string& path, std::string_view contents) {
    const int handle = hostFiles().open(path.c_str(), HostAccess::Write, true, LastLink::Refuse);
    if (handle < 0) {
        return {handle, false};
    }
    int result = 0;
    while (!contents.empty() && result == 0) {
        const long put = hostFiles().write(handle, contents.data(), contents.size());
        result = put < 0 ? static_cast<int>(put) : put == 0 ? -ENOSPC : 0;
        contents.remove_prefix(put > 0 ? static_cast<std::size_t>(put) : 0);
    }
    if (result == 0) {
        result = syncResult(handle);
    }
    HostFileStatus status;
    if (result == 0) {
        result = hostFiles().status(handle, status);
    }
    const int closed = hostFiles().close(handle);
    if (result != 0 || closed != 0) {
        hostFiles().remove(path.c_str());
        return {result != 0 ? result : closed, true};
    }
    return {0, false, status.device, status.inode};
}

// A new file beside the one the naming names, of a name that no DOS name
// reaches (it holds more than one dot) and no other process makes, written
// with `contents`, on the disk and closed: its host path. One left by a
// killed process of the same id goes first. A failure takes it away again
// and raises.
constexpr std::string_view UniqueSuffix = ".new";

std::string uniqueFileName(std::string_view hostPath, long processId) {
    return std::string(hostPath) + "." + std::to_string(processId) + std::string(UniqueSuffix);
}

std::string writeUniqueFile(const FailureNaming& naming, std::string_view contents) {
    std::string path = uniqueFileName(naming.hostPath, thisProcessId());
    NewFile written = writeNewFile(path, contents);
    if (written.error == -EEXIST && hostFiles().remove(path.c_str()) == 0) {
        written = writeNewFile(path, contents);
    }
    if (written.error != 0 && !written.made) {
        raiseFor(written.error, HostStep::Creating, naming, OpenMode::Output);
    }
    if (written.error != 0) {
        raiseFor(written.error, HostStep::Transfer, naming);
    }
    return path;
}

}  // namespace

// A flag's place is where the open would find its file; where the open would
// be refused, there is no place for a flag.
std::optional<HostPlace> flagPlaceOf(const DosPath& path) {
    if (path.endsInSeparator || namesNullDevice(path)) {
        return std::nullopt;
    }
    HostWalk walk = walkToLastComponent(path, OpenMode::Output);
    if (walk.refusal) {
        return std::nullopt;
    }
    return std::move(walk.place);
}

// What a flag file holds and which file it is, read with the path it stands
// at; nullopt when it went meanwhile.
std::optional<StandingFlag> lookAtFlag(const std::string& hostPath) {
    HostFileStatus pathStatus;
    if (hostFiles().statusOfPath(hostPath.c_str(), pathStatus) != 0) {
        return std::nullopt;
    }
    StandingFlag flag{
        hostPath, pathStatus.modifiedSeconds, {}, pathStatus.device, pathStatus.inode};
    // A flag that cannot be read (a directory, a file of another user) is
    // judged by its age alone.
    if (pathStatus.kind != HostFileKind::Regular) {
        return flag;
    }
    const int handle =
        hostFiles().open(hostPath.c_str(), HostAccess::Read, false, LastLink::Refuse);
    if (handle < 0) {
        return flag;
    }
    std::string bytes(FlagContentsBytes, '\0');
    const long got = hostFiles().read(handle, bytes.data(), bytes.size());
    HostFileStatus opened;
    if (got > 0 && hostFiles().status(handle, opened) == 0 && opened.inode == flag.hostInode &&
        opened.device == flag.hostDevice) {
        bytes.resize(static_cast<std::size_t>(got));
        flag.contents = std::move(bytes);
    }
    hostFiles().close(handle);
    return flag;
}

std::vector<StandingFlag> standingFlags(const DosPath& path) {
    const std::optional<HostPlace> place = flagPlaceOf(path);
    std::vector<StandingFlag> flags;
    if (!place) {
        return flags;
    }
    for (const std::string& name : place->names) {
        if (isSpellingOf(name, path.components.back())) {
            if (std::optional<StandingFlag> flag = lookAtFlag(hostJoin(place->directory, name))) {
                flags.push_back(std::move(*flag));
            }
        }
    }
    return flags;
}

namespace {

// A flag is first written under a name of this process's own, then linked
// to its name whole: a run killed on the way leaves no empty flag. The name
// is none that a reader of the outbound takes for a node's file: no
// address, no extension of a flow, request or control file.
constexpr std::string_view DraftPrefix = "repoll-";
constexpr std::string_view DraftSuffix = ".tmp";

std::string draftName(long processId) {
    return std::string(DraftPrefix) + std::to_string(processId) + std::string(DraftSuffix);
}

// The process that wrote a draft of that name.
std::optional<long> draftWriter(std::string_view name) {
    if (!name.starts_with(DraftPrefix) || !name.ends_with(DraftSuffix) ||
        name.size() < DraftPrefix.size() + DraftSuffix.size()) {
        return std::nullopt;
    }
    // The digits between are a process id as a flag holds it.
    return processIdInFlag(
        name.substr(DraftPrefix.size(), name.size() - DraftPrefix.size() - DraftSuffix.size()));
}

// The process that wrote the unique file of that name beside the file
// `fileName`, in any case of its letters.
std::optional<long> uniqueFileWriter(std::string_view name, std::string_view fileName) {
    const std::string upper = bytes::dosUpper(name);
    const std::string stem = bytes::dosUpper(fileName) + ".";
    const std::string suffix = bytes::dosUpper(UniqueSuffix);
    if (!upper.starts_with(stem) || !upper.ends_with(suffix) ||
        upper.size() < stem.size() + suffix.size()) {
        return std::nullopt;
    }
    return processIdInFlag(
        std::string_view(name).substr(stem.size(), name.size() - stem.size() - suffix.size()));
}

// A draft or a unique file is left only by a run that was killed between
// writing it and linking or renaming it: once its process is gone (or the
// host was started after it was written) nobody will. One of this process's
// own number is an earlier process's: this one never keeps one. `writerOf`
// gives the process a name tells of, nullopt for a name of no such file.
template <typename WriterOf>
void removeLeftFiles(const HostPlace& place, const WriterOf& writerOf) {
    const std::optional<std::int64_t> hostStart = hostStartSeconds();
    for (const std::string& name : place.names) {
        const std::optional<long> writer = writerOf(name);
        if (!writer) {
            continue;
        }
        const std::string path = hostJoin(place.directory, name);
        HostFileStatus status;
        if (hostFiles().statusOfPath(path.c_str(), status) != 0 ||
            status.kind != HostFileKind::Regular) {
            continue;
        }
        if (*writer == thisProcessId() || processIsGone(*writer) ||
            (hostStart && status.modifiedSeconds < *hostStart)) {
            hostFiles().remove(path.c_str());
        }
    }
}

// Where a draft cannot be written or linked for another reason than a flag
// of that name (a file system that keeps one name a file, as FAT, exFAT and
// some network shares do; a full disk or quota; a share that refuses), the
// flag is made in place, as it always was: a run killed between its making
// and its writing leaves it empty.
bool makesInPlace(const NewFile& drafted, int linked) {
    return drafted.error != 0 || (linked != 0 && linked != -EEXIST);
}

FlagOutcome outcomeOf(int made) {
    return made == 0         ? FlagOutcome::Made
           : made == -EEXIST ? FlagOutcome::Exists
                             : FlagOutcome::CannotMake;
}

// The draft's file linked to the flag's name: 0 or the link's -errno.
int linkDraft(const std::string& draft, MadeFlag& flag) {
    const int linked = hostFiles().linkNew(draft.c_str(), flag.hostPath.c_str());
    // Where the draft moved to the flag's name, it is gone already.
    const int removed = hostFiles().remove(draft.c_str());
    if (removed != 0 && removed != -ENOENT) {
        // A draft that a flag holds goes with it; without one it goes now.
        if (linked == 0) {
            flag.draftLeft = draft;
        } else {
            hostFiles().remove(draft.c_str());
        }
    }
    return linked;
}

void madeByLink(const std::string& draft, std::string_view contents, MadeFlag& flag) {
    const NewFile drafted = writeNewFile(draft, contents);
    const int linked = drafted.error == 0 ? linkDraft(draft, flag) : 0;
    // A second name, or the draft moved, is the draft's file.
    NewFile made = drafted;
    made.error = drafted.error != 0 ? drafted.error : linked;
    if (makesInPlace(drafted, linked)) {
        made = writeNewFile(flag.hostPath, contents);
    }
    flag.outcome = outcomeOf(made.error);
    flag.hostDevice = made.device;
    flag.hostInode = made.inode;
}

}  // namespace

namespace {

// A file at `path`, found as the flag that was looked at: the same host file
// holding the same bytes, written at the same time.
bool isTheFlagLookedAt(const std::string& path, const StandingFlag& flag) {
    const std::optional<StandingFlag> now = lookAtFlag(path);
    return now && now->hostDevice == flag.hostDevice && now->hostInode == flag.hostInode &&
           now->modifiedSeconds == flag.modifiedSeconds && now->contents == flag.contents;
}

// This process's own name beside the flag.
std::string ownNameBeside(const std::string& flagPath) {
    const std::size_t separator = flagPath.find_last_of(hostPathSeparators(hostFiles().pathStyle));
    const std::size_t directoryEnd = separator == std::string::npos ? 0 : separator + 1;
    return flagPath.substr(0, directoryEnd) + draftName(thisProcessId());
}

// Gives the file moved aside its name again, only where nothing has it: as a
// second name, or where no second name can be given, as a new file of what
// it held. 0, or -EEXIST where another file has the name by now.
int putBack(const std::string& aside, const std::string& flagPath) {
    int result = hostFiles().linkNew(aside.c_str(), flagPath.c_str());
    if (result != 0 && result != -EEXIST) {
        const std::optional<StandingFlag> moved = lookAtFlag(aside);
        result = moved ? writeNewFile(flagPath, moved->contents).error : -ENOENT;
    }
    return result;
}

}  // namespace

// Whoever removes a flag by its name alone may remove one made there since
// the look: another run that removed the same leftover made its own there.
// Taken aside first, the file is told apart under a name nobody else uses.
FlagRemoval removeStandingFlag(const StandingFlag& flag) {
    const std::string aside = ownNameBeside(flag.hostPath);
    if (hostFiles().rename(flag.hostPath.c_str(), aside.c_str()) != 0) {
        return FlagRemoval::Stays;
    }
    if (isTheFlagLookedAt(aside, flag) && hostFiles().remove(aside.c_str()) == 0) {
        return FlagRemoval::Removed;
    }
    const int putBackResult = putBack(aside, flag.hostPath);
    // What went back by a second name, or not at all, goes from this name.
    hostFiles().remove(aside.c_str());
    return putBackResult == 0 ? FlagRemoval::Stays : FlagRemoval::NodeTaken;
}

std::optional<std::string> readSmallDosFile(const DosPath& path, std::size_t maxBytes) {
    const std::optional<std::string> place = wholeFilePlace(path);
    if (!place) {
        return std::nullopt;
    }
    const int handle = hostFiles().open(place->c_str(), HostAccess::Read, false, LastLink::Follow);
    if (handle < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = readWholeHandle(handle, maxBytes);
    hostFiles().close(handle);
    return bytes;
}

void replaceDosFile(const DosPath& path, const errors::NamedFile& file, std::string_view contents) {
    if (path.endsInSeparator) {
        raiseAbout({path.text, {}, &file}, ErrorCode::PathFileAccessError,
                   FailureCause::IsDirectory);
    }
    HostPlace listed;
    const std::optional<std::string> place = wholeFilePlace(path, &file, &listed);
    if (!place) {
        return;  // the null device takes every byte
    }
    // The file's own name on the host is never one with a separator in it.
    const std::string fileName = place->substr(place->find_last_of("/\\") + 1);
    removeLeftFiles(listed,
                    [&](std::string_view name) { return uniqueFileWriter(name, fileName); });
    const FailureNaming naming{path.text, *place, &file};
    const std::string unique = writeUniqueFile(naming, contents);
    if (const int renamed = hostFiles().rename(unique.c_str(), place->c_str()); renamed != 0) {
        hostFiles().remove(unique.c_str());
        raiseFor(renamed, HostStep::Transfer, naming);
    }
}

MadeFlag makeFlagFile(const DosPath& path, std::string_view contents) {
    MadeFlag flag;
    const std::optional<HostPlace> place = flagPlaceOf(path);
    if (!place) {
        return flag;
    }
    removeLeftFiles(*place, draftWriter);
    flag.hostPath = hostJoin(place->directory, creationName(path));
    madeByLink(hostJoin(place->directory, draftName(thisProcessId())), contents, flag);
    if (flag.outcome != FlagOutcome::Made) {
        flag.hostPath.clear();
        flag.draftLeft.clear();
    }
    return flag;
}

}  // namespace repoll::platform
