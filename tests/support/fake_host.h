// An in-memory host file system behind the platform's file seam: for what a
// real directory cannot show (a full disk, a lock, no free handle, permission
// bits that root passes) and for byte-exact reading at any read size. A
// FakeHostScope puts a fresh one in force with its own drive mapping and, at
// its end, closes every channel and puts the host's own calls back. The fuzz
// targets that open files read through it as well (fuzz/fuzz_host.h).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_paths.h"

namespace repoll::testing {

struct FakeEntry {
    bool directory = false;
    std::string content;
    // When set, the file is `content` repeated up to this size, without those
    // bytes in memory.
    std::uint64_t repeatedToBytes = 0;
    // Permission bits as an unprivileged user meets them.
    bool readable = true;
    bool writable = true;
    // Every open of this entry is refused with this errno (EBUSY: a lock).
    int openErrno = 0;
    // A directory: creating in it, or listing it, is refused with this errno.
    int createErrno = 0;
    int listErrno = 0;
    // Removing this entry is refused with this errno.
    int removeErrno = 0;
    // Seconds since 1970; a file added or made is made now.
    std::int64_t modifiedSeconds = 0;
    // A symbolic link to a file, which stands for its target: `content` is
    // the target's. An open that refuses links meets ELOOP.
    bool symbolicLink = false;
    // Which file it is: a new number for every file made, kept by a rename
    // and shared by a second name. 0: known by its path alone.
    std::uint64_t fileNumber = 0;
};

// The host's calls as a fault counts them; a create is an open that makes
// the file.
enum class FakeCall {
    Open,
    Create,
    Read,
    Write,
    WriteAt,
    Reserve,
    Seek,
    Truncate,
    Sync,
    Close,
    Status,
    StatusOfPath,
    TryLock,
    Remove,
    Rename,
    Link,
    ListDirectory,
    WorkingDirectory,
};

// Fails one call, the nth of its kind (from 1), with the errno; with errno 0
// a write takes half of its bytes (none of one byte), and the disk is full
// from then on. A call that fails does nothing else.
struct FakeFault {
    FakeCall call = FakeCall::Open;
    int nth = 0;
    int errnoValue = 0;
};

struct FakeHost {
    std::map<std::string, FakeEntry> entries;  // by absolute host path
    std::string workingDirectory = "/";
    // A read gives at most this many bytes, to cross every block boundary.
    std::size_t maxReadBytes = std::numeric_limits<std::size_t>::max();
    // A write takes at most this many bytes, as a host may.
    std::size_t maxWriteBytes = std::numeric_limits<std::size_t>::max();
    // Writes beyond this room give a short count, then ENOSPC.
    std::uint64_t diskRoomBytes = std::numeric_limits<std::uint64_t>::max();
    // Room is set aside for a write to come as far as there is room; without,
    // setting it aside is not offered (EOPNOTSUPP).
    bool reservesRoom = true;
    // Every read, or every write, is refused with this errno.
    int readErrno = 0;
    int writeErrno = 0;
    // Opens beyond this many handles give EMFILE.
    int handlesLeft = 1000;
    // Another program appends these bytes to the file at this host path
    // right before the next write to it of ours: between our look and our
    // write.
    std::map<std::string, std::string> appendedBeforeNextWrite;
    // Another program makes a file at this host path, holding these bytes,
    // right before we make it: between our look and our making it.
    std::map<std::string, std::string> madeBeforeNextCreate;
    // Another program acts right before our next removal or rename of the
    // file at this host path: between our look at it and our change.
    std::map<std::string, std::function<void()>> actsBeforeNextChange;
    // Every new name given to a file beside its first is refused with this
    // errno (EPERM: a file system without hard links).
    int linkErrno = 0;
    // The program is killed once it has made so many more calls: the call
    // after them throws ProgramKilled and changes nothing. Negative: never.
    int callsBeforeKill = -1;
    int callsInAll = 0;
    // Every lock is refused with this errno; locksTaken counts the others.
    int lockErrno = 0;
    int locksTaken = 0;
    // So many tries find the lock held by another program.
    int lockHeldForTries = 0;
    // Every sync, or every rename, is refused with this errno; syncs and
    // renames count the others.
    int syncErrno = 0;
    int renameErrno = 0;
    int syncs = 0;
    int renames = 0;
    std::uint64_t bytesRead = 0;
    int openHandles = 0;
    std::optional<FakeFault> fault;
    bool faultMet = false;
    // The calls made so far, by kind.
    std::map<FakeCall, int> callsMade;

    // Parents are made as needed.
    FakeEntry& addDirectory(const std::string& path);
    FakeEntry& addFile(const std::string& path, std::string_view content);
    bool exists(const std::string& path) const;
    std::string contentOf(const std::string& path) const;
};

// What a call of the fake throws where the program is killed.
struct ProgramKilled {};

// The fake in force.
FakeHost& fakeHost();

// Paths of the POSIX style ("/c/out"), or of the Windows style ("D:\\fido\\out",
// names compared as written), whose drives' roots are made with their first
// entry.
struct FakeHostScope {
    explicit FakeHostScope(std::string_view driveSetting = "C=/",
                           std::string_view workingDirectory = "/",
                           platform::HostPathStyle pathStyle = platform::HostPathStyle::Posix);
    ~FakeHostScope();
    FakeHostScope(const FakeHostScope&) = delete;
    FakeHostScope& operator=(const FakeHostScope&) = delete;
    FakeHost& host;
};

}  // namespace repoll::testing
