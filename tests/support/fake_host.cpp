#include "support/fake_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "channels/channel_table.h"
#include "platform/drives.h"
#include "platform/host_files.h"

namespace repoll::testing {

namespace {

using platform::HostAccess;

struct FakeHandle {
    std::string path;
    std::uint64_t position = 0;
    HostAccess access = HostAccess::Read;
    // What the file held before the first write through the handle.
    std::optional<std::string> contentBeforeWrites;
};

FakeHost theHost;
std::map<int, FakeHandle> handles;
// Far from the numbers of real descriptors, so a mix-up cannot close one.
int nextHandle = 1'000'000;
// Far from the numbers a path's hash gives, for the files made.
std::uint64_t nextFileNumber = 1;

std::uint64_t pathNumber(const std::string& path) {
    return std::hash<std::string>{}(path) | 1;
}

// "/" for POSIX paths, "D:\" for Windows ones.
bool isRoot(const std::string& path) {
    return path == "/" || (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}

std::size_t rootLength(const std::string& path) {
    return !path.empty() && path.front() == '/' ? 1 : 3;
}

std::string parentOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t root = rootLength(path);
    return separator < root || separator == std::string::npos ? path.substr(0, root)
                                                              : path.substr(0, separator);
}

std::uint64_t sizeOf(const FakeEntry& entry) {
    return entry.repeatedToBytes != 0 ? entry.repeatedToBytes : entry.content.size();
}

// ENOENT for a missing parent, ENOTDIR for a parent that is a file.
int parentErrno(const std::string& path) {
    if (isRoot(path)) {
        return 0;
    }
    for (std::string parent = parentOf(path);; parent = parentOf(parent)) {
        const auto found = theHost.entries.find(parent);
        if (found == theHost.entries.end()) {
            return ENOENT;
        }
        if (!found->second.directory) {
            return ENOTDIR;
        }
        if (isRoot(parent)) {
            return 0;
        }
    }
}

// Every call of the fake starts here.
void callMade() {
    if (theHost.callsBeforeKill == 0) {
        throw ProgramKilled{};
    }
    if (theHost.callsBeforeKill > 0) {
        --theHost.callsBeforeKill;
    }
    ++theHost.callsInAll;
}

// Another program makes its file right before we make ours.
void othersMadeBefore(const std::string& path) {
    if (const auto others = theHost.madeBeforeNextCreate.find(path);
        others != theHost.madeBeforeNextCreate.end()) {
        theHost.addFile(path, others->second);
        theHost.madeBeforeNextCreate.erase(others);
    }
}

// What the fault does to this call, which it counts.
struct FaultNow {
    int errnoValue = 0;
    bool cutShort = false;
};

FaultNow countCall(FakeCall call) {
    callMade();
    const int made = ++theHost.callsMade[call];
    if (!theHost.fault || theHost.fault->call != call || theHost.fault->nth != made) {
        return {};
    }
    theHost.faultMet = true;
    return {theHost.fault->errnoValue, theHost.fault->errnoValue == 0};
}

// The errno a fault fails this call with, or 0.
int faultOf(FakeCall call) {
    return countCall(call).errnoValue;
}

int fakeOpen(const char* pathText, HostAccess access, bool create, platform::LastLink link) {
    const std::string path = pathText;
    if (const int refused = faultOf(create ? FakeCall::Create : FakeCall::Open)) {
        return -refused;
    }
    if (const int refused = parentErrno(path)) {
        return -refused;
    }
    if (create) {
        othersMadeBefore(path);
    }
    const auto found = theHost.entries.find(path);
    if (create) {
        if (found != theHost.entries.end()) {
            return -EEXIST;
        }
        if (const int refused = theHost.entries[parentOf(path)].createErrno) {
            return -refused;
        }
        if (theHost.handlesLeft <= 0) {
            return -EMFILE;
        }
        FakeEntry made;
        made.modifiedSeconds = std::time(nullptr);
        made.fileNumber = nextFileNumber++;
        theHost.entries[path] = made;
    } else {
        if (found == theHost.entries.end()) {
            return -ENOENT;
        }
        const FakeEntry& entry = found->second;
        if (entry.openErrno != 0) {
            return -entry.openErrno;
        }
        if (entry.symbolicLink && link == platform::LastLink::Refuse) {
            return -ELOOP;
        }
        if (entry.directory && access != HostAccess::Read) {
            return -EISDIR;
        }
        if ((access != HostAccess::Write && !entry.readable) ||
            (access != HostAccess::Read && !entry.writable)) {
            return -EACCES;
        }
        if (theHost.handlesLeft <= 0) {
            return -EMFILE;
        }
    }
    --theHost.handlesLeft;
    ++theHost.openHandles;
    handles[nextHandle] = FakeHandle{path, 0, access, std::nullopt};
    return nextHandle++;
}

FakeHandle* handleOf(int handle) {
    const auto found = handles.find(handle);
    return found == handles.end() ? nullptr : &found->second;
}

long fakeRead(int handle, char* buffer, std::size_t count) {
    if (const int refused = faultOf(FakeCall::Read)) {
        return -refused;
    }
    FakeHandle* open = handleOf(handle);
    if (open == nullptr || open->access == HostAccess::Write) {
        return -EBADF;
    }
    if (theHost.readErrno != 0) {
        return -theHost.readErrno;
    }
    const FakeEntry& entry = theHost.entries[open->path];
    if (entry.directory) {
        return -EISDIR;
    }
    const std::uint64_t size = sizeOf(entry);
    const std::uint64_t left = open->position < size ? size - open->position : 0;
    const std::size_t given =
        static_cast<std::size_t>(std::min<std::uint64_t>({count, theHost.maxReadBytes, left}));
    // A run of bytes at a time, not byte by byte: the fuzzers read long files
    // through here, input after input.
    for (std::size_t done = 0; done < given;) {
        const std::size_t at =
            static_cast<std::size_t>((open->position + done) % entry.content.size());
        const std::size_t run = std::min(given - done, entry.content.size() - at);
        std::memcpy(buffer + done, entry.content.data() + at, run);
        done += run;
    }
    open->position += given;
    theHost.bytesRead += given;
    return static_cast<long>(given);
}

void appendOthersBytes(const std::string& path) {
    const auto others = theHost.appendedBeforeNextWrite.find(path);
    if (others != theHost.appendedBeforeNextWrite.end()) {
        theHost.entries[path].content += others->second;
        theHost.appendedBeforeNextWrite.erase(others);
    }
}

// Bytes written over the file's own take no room; only those beyond its end
// do. A write cut short takes half of its bytes, and leaves no room.
long writeInPlace(const FakeHandle& open, const char* bytes, std::size_t count,
                  std::uint64_t offset, bool cutShort) {
    if (theHost.writeErrno != 0) {
        return -theHost.writeErrno;
    }
    std::string& content = theHost.entries[open.path].content;
    const std::uint64_t inside = offset < content.size() ? content.size() - offset : 0;
    const std::uint64_t allowed =
        std::min<std::uint64_t>(cutShort ? count / 2 : count, theHost.maxWriteBytes);
    const std::size_t put = static_cast<std::size_t>(std::min<std::uint64_t>(
        allowed,
        std::min<std::uint64_t>(count, inside) + std::min(theHost.diskRoomBytes, allowed)));
    if (put == 0 && count > 0) {
        if (cutShort) {
            theHost.diskRoomBytes = 0;
        }
        return -ENOSPC;
    }
    const std::uint64_t grown = put > inside ? put - inside : 0;
    if (content.size() < offset + put) {
        content.resize(static_cast<std::size_t>(offset + put), '\0');
    }
    content.replace(static_cast<std::size_t>(offset), put, bytes, put);
    theHost.diskRoomBytes = cutShort ? 0 : theHost.diskRoomBytes - grown;
    return static_cast<long>(put);
}

void keepContentBeforeWrites(FakeHandle& open) {
    if (!open.contentBeforeWrites) {
        open.contentBeforeWrites = theHost.entries[open.path].content;
    }
}

long fakeWrite(int handle, const char* bytes, std::size_t count) {
    const FaultNow fault = countCall(FakeCall::Write);
    if (fault.errnoValue != 0) {
        return -fault.errnoValue;
    }
    FakeHandle* open = handleOf(handle);
    if (open == nullptr || open->access == HostAccess::Read) {
        return -EBADF;
    }
    appendOthersBytes(open->path);
    keepContentBeforeWrites(*open);
    // Appending moves to the end first, as the host does.
    if (open->access == HostAccess::ReadAppend) {
        open->position = theHost.entries[open->path].content.size();
    }
    const long put = writeInPlace(*open, bytes, count, open->position, fault.cutShort);
    if (put > 0) {
        open->position += static_cast<std::uint64_t>(put);
    }
    return put;
}

long fakeWriteAt(int handle, const char* bytes, std::size_t count, std::uint64_t offsetBytes) {
    const FaultNow fault = countCall(FakeCall::WriteAt);
    if (fault.errnoValue != 0) {
        return -fault.errnoValue;
    }
    FakeHandle* open = handleOf(handle);
    if (open == nullptr || open->access == HostAccess::Read) {
        return -EBADF;
    }
    appendOthersBytes(open->path);
    keepContentBeforeWrites(*open);
    return writeInPlace(*open, bytes, count, offsetBytes, fault.cutShort);
}

int fakeReserve(int handle, std::uint64_t offsetBytes, std::uint64_t countBytes) {
    if (const int refused = faultOf(FakeCall::Reserve)) {
        return -refused;
    }
    const FakeHandle* open = handleOf(handle);
    if (open == nullptr || open->access == HostAccess::Read) {
        return -EBADF;
    }
    if (!theHost.reservesRoom) {
        return -EOPNOTSUPP;
    }
    const std::uint64_t size = theHost.entries[open->path].content.size();
    const std::uint64_t end = offsetBytes + countBytes;
    return end > size && end - size > theHost.diskRoomBytes ? -ENOSPC : 0;
}

int fakeSeek(int handle, std::uint64_t offsetBytes) {
    if (const int refused = faultOf(FakeCall::Seek)) {
        return -refused;
    }
    FakeHandle* open = handleOf(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    open->position = offsetBytes;
    return 0;
}

int fakeTruncate(int handle, std::uint64_t lengthBytes) {
    if (const int refused = faultOf(FakeCall::Truncate)) {
        return -refused;
    }
    FakeHandle* open = handleOf(handle);
    if (open == nullptr || open->access == HostAccess::Read) {
        return -EBADF;
    }
    if (theHost.writeErrno != 0) {
        return -theHost.writeErrno;
    }
    theHost.entries[open->path].content.resize(static_cast<std::size_t>(lengthBytes), '\0');
    return 0;
}

int fakeSync(int handle) {
    if (const int refused = faultOf(FakeCall::Sync)) {
        return -refused;
    }
    if (handleOf(handle) == nullptr) {
        return -EBADF;
    }
    if (theHost.syncErrno != 0) {
        return -theHost.syncErrno;
    }
    ++theHost.syncs;
    return 0;
}

// A close that fails closes the handle all the same, as the host's does,
// and, as a network file system's whose write-back fails, loses what was
// written through the handle.
int fakeClose(int handle) {
    const int refused = faultOf(FakeCall::Close);
    const FakeHandle* open = handleOf(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    if (refused != 0 && open->contentBeforeWrites && theHost.exists(open->path)) {
        theHost.entries[open->path].content = *open->contentBeforeWrites;
    }
    if (handles.erase(handle) == 0) {
        return -EBADF;
    }
    ++theHost.handlesLeft;
    --theHost.openHandles;
    return -refused;
}

void describe(const std::string& path, platform::HostFileStatus& status) {
    const FakeEntry& entry = theHost.entries[path];
    status.kind =
        entry.directory ? platform::HostFileKind::Directory : platform::HostFileKind::Regular;
    status.sizeBytes = entry.directory ? 0 : sizeOf(entry);
    // One path, one file, however its name was spelt, unless it was made
    // with a number of its own.
    status.device = 1;
    status.inode = entry.fileNumber != 0 ? entry.fileNumber : pathNumber(path);
    status.modifiedSeconds = entry.modifiedSeconds;
}

int fakeStatus(int handle, platform::HostFileStatus& status) {
    if (const int refused = faultOf(FakeCall::Status)) {
        return -refused;
    }
    FakeHandle* open = handleOf(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    describe(open->path, status);
    return 0;
}

int fakeStatusOfPath(const char* pathText, platform::HostFileStatus& status) {
    if (const int refused = faultOf(FakeCall::StatusOfPath)) {
        return -refused;
    }
    const std::string path = pathText;
    if (const int refused = parentErrno(path)) {
        return -refused;
    }
    if (!theHost.exists(path)) {
        return -ENOENT;
    }
    describe(path, status);
    return 0;
}

int fakeTryLock(int handle) {
    if (const int refused = faultOf(FakeCall::TryLock)) {
        return -refused;
    }
    if (handleOf(handle) == nullptr) {
        return -EBADF;
    }
    if (theHost.lockErrno != 0) {
        return -theHost.lockErrno;
    }
    if (theHost.lockHeldForTries > 0) {
        --theHost.lockHeldForTries;
        return -EAGAIN;
    }
    ++theHost.locksTaken;
    return 0;
}

// What another program does right before we change the file at the path.
void othersActBefore(const std::string& path) {
    if (const auto others = theHost.actsBeforeNextChange.find(path);
        others != theHost.actsBeforeNextChange.end()) {
        const std::function<void()> act = std::move(others->second);
        theHost.actsBeforeNextChange.erase(others);
        act();
    }
}

int fakeRemove(const char* pathText) {
    if (const int refused = faultOf(FakeCall::Remove)) {
        return -refused;
    }
    const std::string path = pathText;
    othersActBefore(path);
    const auto found = theHost.entries.find(path);
    if (found == theHost.entries.end()) {
        return -ENOENT;
    }
    if (found->second.directory) {
        return -EISDIR;
    }
    if (found->second.removeErrno != 0) {
        return -found->second.removeErrno;
    }
    theHost.entries.erase(found);
    return 0;
}

int fakeRename(const char* fromText, const char* toText) {
    if (const int refused = faultOf(FakeCall::Rename)) {
        return -refused;
    }
    const std::string from = fromText;
    const std::string to = toText;
    othersActBefore(from);
    const auto found = theHost.entries.find(from);
    if (found == theHost.entries.end()) {
        return -ENOENT;
    }
    if (const int refused = parentErrno(to)) {
        return -refused;
    }
    if (const auto target = theHost.entries.find(to);
        target != theHost.entries.end() && target->second.directory) {
        return -EISDIR;
    }
    if (theHost.renameErrno != 0) {
        return -theHost.renameErrno;
    }
    FakeEntry moved = found->second;
    if (moved.fileNumber == 0) {
        moved.fileNumber = pathNumber(from);
    }
    theHost.entries.erase(found);
    theHost.entries[to] = std::move(moved);
    ++theHost.renames;
    return 0;
}

int fakeLinkNew(const char* fromText, const char* toText) {
    if (const int refused = faultOf(FakeCall::Link)) {
        return -refused;
    }
    const std::string from = fromText;
    const std::string to = toText;
    if (const int refused = parentErrno(to)) {
        return -refused;
    }
    othersMadeBefore(to);
    const auto found = theHost.entries.find(from);
    if (found == theHost.entries.end()) {
        return -ENOENT;
    }
    if (theHost.linkErrno != 0) {
        return -theHost.linkErrno;
    }
    if (theHost.exists(to)) {
        return -EEXIST;
    }
    if (const int refused = theHost.entries[parentOf(to)].createErrno) {
        return -refused;
    }
    // A copy of the same number: the fake keeps no file under two names, and
    // nothing here writes a file after naming it.
    FakeEntry named = found->second;
    if (named.fileNumber == 0) {
        named.fileNumber = pathNumber(from);
    }
    theHost.entries[to] = std::move(named);
    return 0;
}

int fakeListDirectory(const char* pathText, std::vector<std::string>& names) {
    if (const int refused = faultOf(FakeCall::ListDirectory)) {
        return -refused;
    }
    const std::string path = pathText;
    if (const int refused = parentErrno(path)) {
        return -refused;
    }
    const auto found = theHost.entries.find(path);
    if (found == theHost.entries.end()) {
        return -ENOENT;
    }
    if (!found->second.directory) {
        return -ENOTDIR;
    }
    if (found->second.listErrno != 0) {
        return -found->second.listErrno;
    }
    names.clear();
    for (const auto& [entryPath, entry] : theHost.entries) {
        if (!isRoot(entryPath) && parentOf(entryPath) == path) {
            names.push_back(entryPath.substr(isRoot(path) ? path.size() : path.size() + 1));
        }
    }
    return 0;
}

int fakeWorkingDirectory(std::string& path) {
    if (const int refused = faultOf(FakeCall::WorkingDirectory)) {
        return -refused;
    }
    path = theHost.workingDirectory;
    return 0;
}

constexpr platform::HostFiles FakeCalls = {.open = fakeOpen,
                                           .read = fakeRead,
                                           .write = fakeWrite,
                                           .writeAt = fakeWriteAt,
                                           .reserve = fakeReserve,
                                           .seek = fakeSeek,
                                           .truncate = fakeTruncate,
                                           .sync = fakeSync,
                                           .close = fakeClose,
                                           .status = fakeStatus,
                                           .statusOfPath = fakeStatusOfPath,
                                           .tryLock = fakeTryLock,
                                           .remove = fakeRemove,
                                           .rename = fakeRename,
                                           .linkNew = fakeLinkNew,
                                           .listDirectory = fakeListDirectory,
                                           .workingDirectory = fakeWorkingDirectory,
                                           .pathStyle = platform::HostPathStyle::Posix};

}  // namespace

FakeEntry& FakeHost::addDirectory(const std::string& path) {
    if (!isRoot(path)) {
        addDirectory(parentOf(path));
    }
    FakeEntry& entry = entries[path];
    entry.directory = true;
    return entry;
}

FakeEntry& FakeHost::addFile(const std::string& path, std::string_view content) {
    addDirectory(parentOf(path));
    FakeEntry& entry = entries[path];
    entry = FakeEntry{};
    entry.fileNumber = nextFileNumber++;
    entry.content = std::string(content);
    entry.modifiedSeconds = std::time(nullptr);
    return entry;
}

bool FakeHost::exists(const std::string& path) const {
    return entries.count(path) != 0;
}

std::string FakeHost::contentOf(const std::string& path) const {
    const auto found = entries.find(path);
    return found == entries.end() ? std::string() : found->second.content;
}

FakeHost& fakeHost() {
    return theHost;
}

FakeHostScope::FakeHostScope(std::string_view driveSetting, std::string_view workingDirectory,
                             platform::HostPathStyle pathStyle)
    : host(theHost) {
    theHost.callsBeforeKill = -1;
    channels::closeAllChannels();
    handles.clear();
    theHost = FakeHost{};
    if (pathStyle == platform::HostPathStyle::Posix) {
        theHost.addDirectory("/");
    }
    theHost.workingDirectory = std::string(workingDirectory);
    platform::HostFiles calls = FakeCalls;
    calls.pathStyle = pathStyle;
    platform::setHostFiles(calls);
    platform::loadDrives(driveSetting);
}

FakeHostScope::~FakeHostScope() {
    theHost.callsBeforeKill = -1;
    // The channels hold fake handles: they go before the real calls return.
    channels::closeAllChannels();
    platform::setHostFiles(platform::systemHostFiles());
    platform::loadDrives(std::nullopt);
}

}  // namespace repoll::testing
