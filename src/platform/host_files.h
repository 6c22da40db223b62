// The host's file calls, behind one narrow seam: a struct of plain function
// pointers with the host's own calls (POSIX or Windows) as default, so that
// tests can put a fake host in their place. A call that fails gives the errno
// value negated, as POSIX names the failure, so callers never look at errno
// and meet the same values on every host; a call cut short by a signal is
// repeated. Paths and names are the host's in code page 437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_paths.h"

namespace repoll::platform {

// ReadAppend reads like ReadWrite, and every write goes to the end of the
// file, moved there and written in one step however many others append.
enum class HostAccess { Read, Write, ReadWrite, ReadAppend };

// A character device (a terminal, /dev/zero, a console) gives bytes without
// end or waits for them; Other is a named pipe, a socket or a block device.
enum class HostFileKind { Regular, Directory, CharacterDevice, Other };

// What an open does with a symbolic link (on Windows, any reparse point) that
// stands at the path's last component: goes where it points, or refuses it
// with -ELOOP. Links among the directories before it are always followed.
enum class LastLink { Follow, Refuse };

struct HostFileStatus {
    HostFileKind kind = HostFileKind::Regular;
    std::uint64_t sizeBytes = 0;
    // Which file it is on the host; 0 and 0 when the host cannot tell.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The last change of its contents, in seconds since 1970 (UTC).
    std::int64_t modifiedSeconds = 0;
};

struct HostFiles {
    // A handle (0 or more) or -errno. With create set the file must not exist
    // yet (nor a link of its name) and is made with ordinary permissions.
    int (*open)(const char* path, HostAccess access, bool create, LastLink link);
    // Bytes read or written (0 to count) or -errno.
    long (*read)(int handle, char* buffer, std::size_t count);
    long (*write)(int handle, const char* bytes, std::size_t count);
    // Writes at an offset from the start, also on a handle opened with
    // ReadAppend, and leaves the handle's position and mode as they were.
    long (*writeAt)(int handle, const char* bytes, std::size_t count, std::uint64_t offsetBytes);
    // Sets room aside on the disk for the bytes from the offset on, the file's
    // length unchanged: 0, -ENOSPC where there is none, -EOPNOTSUPP where the
    // host or its file system cannot set room aside, or another -errno.
    int (*reserve)(int handle, std::uint64_t offsetBytes, std::uint64_t countBytes);
    // Moves to an offset from the start; 0 or -errno.
    int (*seek)(int handle, std::uint64_t offsetBytes);
    int (*truncate)(int handle, std::uint64_t lengthBytes);
    // What was written reaches the disk before it returns; 0 or -errno.
    int (*sync)(int handle);
    int (*close)(int handle);
    int (*status)(int handle, HostFileStatus& status);
    // The entry itself, a symbolic link not followed.
    int (*statusOfPath)(const char* path, HostFileStatus& status);
    // Takes an exclusive lock of the whole file if nobody holds one: 0, or
    // -EAGAIN while another holds it. It belongs to the handle and goes with
    // its close. Only those who lock are kept out.
    int (*tryLock)(int handle);
    // The name goes at once, also while another program has the file open:
    // a flag given back is never seen again, and a new one can be made there.
    int (*remove)(const char* path);
    // The file at `from` takes the name `to` in one step, in place of any
    // file of that name: whoever opens `to` finds the one or the other,
    // never neither. Both in one directory; 0 or -errno.
    int (*rename)(const char* from, const char* to);
    // Gives the file at `from` the name `to` in one step, only while nothing
    // has that name (-EEXIST otherwise, as a create refuses): nobody ever
    // meets `to` without the file's whole content. On POSIX `from` names the
    // file still (a hard link); on Windows the file moves and `from` is gone.
    // A file system that keeps one name a file refuses with -EPERM,
    // -ENOTSUP, -EOPNOTSUPP, -EXDEV or -ENOSYS.
    int (*linkNew)(const char* from, const char* to);
    // The names in a directory, without "." and ".."; 0 or -errno.
    int (*listDirectory)(const char* path, std::vector<std::string>& names);
    // The absolute working directory; 0 or -errno.
    int (*workingDirectory)(std::string& path);
    // How the paths of these calls are written.
    HostPathStyle pathStyle;
};

// The host's own calls: POSIX, or Windows where the program is built for it.
const HostFiles& systemHostFiles();

// The calls in force; the host's own unless a test has put others in place.
const HostFiles& hostFiles();
void setHostFiles(const HostFiles& calls);

}  // namespace repoll::platform
