// A host held in memory for the fuzz targets that open channels: one flat
// directory of files that can be read, and a working directory. No disk is
// touched, so an input costs microseconds. Reads hand out at most
// `readChunkBytes` at a time, so that a test puts the block boundaries of the
// channel layer where it likes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host_files.h"

namespace repoll::fuzz {

struct MemoryHost {
    std::string directory = "/";  // the one directory, holding `files`
    std::map<std::string, std::string> files;
    std::string workingDirectory = "/";
    std::size_t readChunkBytes = 1 << 20;
};

inline MemoryHost memoryHost;

namespace memory_host_detail {

struct OpenFile {
    const std::string* bytes = nullptr;
    std::size_t position = 0;
};

inline std::vector<OpenFile> openFiles;

NOT_COVERED inline OpenFile* fileOf(int handle) {
    const auto index = static_cast<std::size_t>(handle);
    if (handle < 0 || index >= openFiles.size() || openFiles[index].bytes == nullptr) {
        return nullptr;
    }
    return &openFiles[index];
}

NOT_COVERED inline const std::string* lookUp(const char* path) {
    const std::string full(path);
    const std::string prefix = memoryHost.directory == "/" ? "/" : memoryHost.directory + "/";
    if (full.compare(0, prefix.size(), prefix) != 0) {
        return nullptr;
    }
    const auto found = memoryHost.files.find(full.substr(prefix.size()));
    return found == memoryHost.files.end() ? nullptr : &found->second;
}

NOT_COVERED inline int open(const char* path, platform::HostAccess access, bool create) {
    if (create || access != platform::HostAccess::Read) {
        return -EROFS;
    }
    const std::string* bytes = lookUp(path);
    if (bytes == nullptr) {
        return -ENOENT;
    }
    openFiles.push_back(OpenFile{bytes, 0});
    return static_cast<int>(openFiles.size() - 1);
}

NOT_COVERED inline long read(int handle, char* buffer, std::size_t count) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr) {
        return -EBADF;
    }
    const std::size_t left = file->bytes->size() - file->position;
    const std::size_t given = std::min({count, left, memoryHost.readChunkBytes});
    std::memcpy(buffer, file->bytes->data() + file->position, given);
    file->position += given;
    return static_cast<long>(given);
}

NOT_COVERED inline long write(int, const char*, std::size_t) {
    return -EBADF;
}

NOT_COVERED inline long writeAt(int, const char*, std::size_t, std::uint64_t) {
    return -EBADF;
}

NOT_COVERED inline int seek(int handle, std::uint64_t offsetBytes) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr) {
        return -EBADF;
    }
    file->position =
        static_cast<std::size_t>(std::min<std::uint64_t>(offsetBytes, file->bytes->size()));
    return 0;
}

NOT_COVERED inline int truncate(int, std::uint64_t) {
    return -EBADF;
}

NOT_COVERED inline int close(int handle) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr) {
        return -EBADF;
    }
    *file = OpenFile{};
    while (!openFiles.empty() && openFiles.back().bytes == nullptr) {
        openFiles.pop_back();
    }
    return 0;
}

NOT_COVERED inline int status(int handle, platform::HostFileStatus& facts) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr) {
        return -EBADF;
    }
    facts.kind = platform::HostFileKind::Regular;
    facts.sizeBytes = file->bytes->size();
    // Each file its own identity on the one device.
    facts.device = 1;
    facts.inode = reinterpret_cast<std::uintptr_t>(file->bytes);
    return 0;
}

NOT_COVERED inline int statusOfPath(const char*, platform::HostFileStatus&) {
    return -ENOENT;
}

NOT_COVERED inline int tryLock(int) {
    return -EBADF;
}

NOT_COVERED inline int remove(const char*) {
    return -EROFS;
}

NOT_COVERED inline int listDirectory(const char* path, std::vector<std::string>& names) {
    if (memoryHost.directory != path) {
        return -ENOENT;
    }
    names.clear();
    for (const auto& [name, bytes] : memoryHost.files) {
        names.push_back(name);
    }
    return 0;
}

NOT_COVERED inline int workingDirectory(std::string& path) {
    path = memoryHost.workingDirectory;
    return 0;
}

}  // namespace memory_host_detail

// Puts the memory host in place of the host's own calls, for the rest of the process.
NOT_COVERED inline void useMemoryHost() {
    namespace d = memory_host_detail;
    platform::setHostFiles(
        platform::HostFiles{d::open, d::read, d::write, d::writeAt, d::seek, d::truncate, d::close,
                            d::status, d::statusOfPath, d::tryLock, d::remove, d::listDirectory,
                            d::workingDirectory, platform::HostPathStyle::Posix});
}

}  // namespace repoll::fuzz
