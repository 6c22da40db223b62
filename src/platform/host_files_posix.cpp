#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/host_files.h"

namespace repoll::platform {

namespace {

int failure() {
    return errno > 0 ? -errno : -EIO;
}

// The call's result, or -errno; a call cut short by a signal is made again.
template <typename Call>
long retried(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0) {
            return static_cast<long>(result);
        }
        if (errno != EINTR) {
            return failure();
        }
    }
}

// A special file never holds the run up at opening: a named pipe with no
// program at its other end, a serial line without carrier. Once open, its
// reads and writes wait as the device makes them.
int blockingOnceOpen(int handle) {
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = failure();
        ::close(handle);
        return error;
    }
    return handle;
}

int openFile(const char* path, HostAccess access, bool create, LastLink link) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (link == LastLink::Refuse ? O_NOFOLLOW : 0);
    switch (access) {
        case HostAccess::Read:
            flags |= O_RDONLY;
            break;
        case HostAccess::Write:
            flags |= O_WRONLY;
            break;
        case HostAccess::ReadWrite:
            flags |= O_RDWR;
            break;
        case HostAccess::ReadAppend:
            flags |= O_RDWR | O_APPEND;
            break;
    }
    if (create) {
        flags |= O_CREAT | O_EXCL;
    }
    const auto handle = static_cast<int>(retried([&] { return ::open(path, flags, 0666); }));
    return handle >= 0 ? blockingOnceOpen(handle) : handle;
}

long readFile(int handle, char* buffer, std::size_t count) {
    return retried([&] { return ::read(handle, buffer, count); });
}

long writeFile(int handle, const char* bytes, std::size_t count) {
    return retried([&] { return ::write(handle, bytes, count); });
}

// On a descriptor opened with O_APPEND, pwrite goes to the end whatever its
// offset: the mode is taken off for the write and put back after it.
long writeFileAt(int handle, const char* bytes, std::size_t count, std::uint64_t offsetBytes) {
    if (offsetBytes > static_cast<std::uint64_t>(LLONG_MAX)) {
        return -EINVAL;
    }
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0) {
        return failure();
    }
    const bool appending = (flags & O_APPEND) != 0;
    if (appending && ::fcntl(handle, F_SETFL, flags & ~O_APPEND) != 0) {
        return failure();
    }
    const long put =
        retried([&] { return ::pwrite(handle, bytes, count, static_cast<off_t>(offsetBytes)); });
    if (appending) {
        // Cannot fail on the descriptor whose flags were just changed.
        ::fcntl(handle, F_SETFL, flags);
    }
    return put;
}

// Blocks of the file system are taken for the bytes, beyond the file's end
// too, so that a write into them cannot run out of room.
int reserveRoom(int handle, std::uint64_t offsetBytes, std::uint64_t countBytes) {
    if (offsetBytes > static_cast<std::uint64_t>(LLONG_MAX) ||
        countBytes > static_cast<std::uint64_t>(LLONG_MAX) - offsetBytes) {
        return -EFBIG;
    }
#ifdef FALLOC_FL_KEEP_SIZE
    const auto result = static_cast<int>(retried([&] {
        return ::fallocate(handle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offsetBytes),
                           static_cast<off_t>(countBytes));
    }));
    return result == -ENOSYS ? -EOPNOTSUPP : result;
#else
    (void)handle;
    return -EOPNOTSUPP;
#endif
}

int seekFile(int handle, std::uint64_t offsetBytes) {
    if (offsetBytes > static_cast<std::uint64_t>(LLONG_MAX)) {
        return -EINVAL;
    }
    return ::lseek(handle, static_cast<off_t>(offsetBytes), SEEK_SET) < 0 ? failure() : 0;
}

int truncateFile(int handle, std::uint64_t lengthBytes) {
    if (lengthBytes > static_cast<std::uint64_t>(LLONG_MAX)) {
        return -EINVAL;
    }
    return static_cast<int>(
        retried([&] { return ::ftruncate(handle, static_cast<off_t>(lengthBytes)); }));
}

int syncFile(int handle) {
    return static_cast<int>(retried([&] { return ::fsync(handle); }));
}

// Where the file system writes back at the close (NFS), its failure is told
// here. The descriptor is gone whatever close says, so a close cut short by a
// signal is never made again: on Linux another file may have its number by then.
int closeFile(int handle) {
    return ::close(handle) == 0 || errno == EINTR ? 0 : failure();
}

void describe(const struct stat& facts, HostFileStatus& status) {
    status.kind = S_ISREG(facts.st_mode)   ? HostFileKind::Regular
                  : S_ISDIR(facts.st_mode) ? HostFileKind::Directory
                  : S_ISCHR(facts.st_mode) ? HostFileKind::CharacterDevice
                                           : HostFileKind::Other;
    status.sizeBytes = facts.st_size > 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
    status.device = static_cast<std::uint64_t>(facts.st_dev);
    status.inode = static_cast<std::uint64_t>(facts.st_ino);
    status.modifiedSeconds = static_cast<std::int64_t>(facts.st_mtim.tv_sec);
}

int fileStatus(int handle, HostFileStatus& status) {
    struct stat facts {};
    if (::fstat(handle, &facts) != 0) {
        return failure();
    }
    describe(facts, status);
    return 0;
}

int pathStatus(const char* path, HostFileStatus& status) {
    struct stat facts {};
    if (::lstat(path, &facts) != 0) {
        return failure();
    }
    describe(facts, status);
    return 0;
}

// An open file description lock: it is not lost when another descriptor of
// the same file is closed, and it goes with the process, however it ends.
int tryLockFile(int handle) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    for (;;) {
        if (::fcntl(handle, F_OFD_SETLK, &whole) == 0) {
            return 0;
        }
        if (errno == EACCES) {
            return -EAGAIN;
        }
        if (errno != EINTR) {
            return failure();
        }
    }
}

int removeFile(const char* path) {
    return ::unlink(path) == 0 ? 0 : failure();
}

int renameFile(const char* from, const char* to) {
    return ::rename(from, to) == 0 ? 0 : failure();
}

// A hard link: link() never replaces what has the name, as O_EXCL never
// opens it.
int linkNewName(const char* from, const char* to) {
    return static_cast<int>(retried([&] { return ::link(from, to); }));
}

int listDirectory(const char* path, std::vector<std::string>& names) {
    DIR* directory = ::opendir(path);
    if (directory == nullptr) {
        return failure();
    }
    names.clear();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    const int result = errno != 0 ? failure() : 0;
    ::closedir(directory);
    return result;
}

int workingDirectory(std::string& path) {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return failure();
    }
    buffer.resize(std::strlen(buffer.c_str()));
    path = buffer;
    return 0;
}

constexpr HostFiles PosixCalls = {.open = openFile,
                                  .read = readFile,
                                  .write = writeFile,
                                  .writeAt = writeFileAt,
                                  .reserve = reserveRoom,
                                  .seek = seekFile,
                                  .truncate = truncateFile,
                                  .sync = syncFile,
                                  .close = closeFile,
                                  .status = fileStatus,
                                  .statusOfPath = pathStatus,
                                  .tryLock = tryLockFile,
                                  .remove = removeFile,
                                  .rename = renameFile,
                                  .linkNew = linkNewName,
                                  .listDirectory = listDirectory,
                                  .workingDirectory = workingDirectory,
                                  .pathStyle = HostPathStyle::Posix};

}  // namespace

const HostFiles& systemHostFiles() {
    return PosixCalls;
}

}  // namespace repoll::platform
