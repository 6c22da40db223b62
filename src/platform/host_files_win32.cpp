#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/host_files.h"

namespace repoll::platform {

namespace {

// The mailer and a tosser go on reading, appending to and removing the files
// that a run has open, as they do on DOS with SHARE loaded.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock is of one byte far beyond the end of any file: a Windows lock
// keeps every other handle from the bytes it covers, while the lock of the
// seam keeps out only those who lock. Those bytes are never written.
constexpr DWORD LockOffsetHigh = 0x40000000;

struct OpenHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HostAccess access = HostAccess::Read;
};

// The seam's handles are indexes into this table.
std::vector<OpenHandle> openHandles;

struct WindowsErrno {
    DWORD error;
    int errnoValue;
};

// Each Windows failure as POSIX names it, so that a refusal meets the same
// DOS code on both hosts. A path that is not found is told apart below.
constexpr WindowsErrno WindowsErrnos[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
};

// Windows says "path not found" where POSIX tells a missing directory
// (ENOENT) from a file that stands where a directory is needed (ENOTDIR).
bool isPathNotFound(DWORD error) {
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY;
}

std::wstring parentOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// The nearest of the path and its parents that exists: a directory means
// the rest is missing, a file that it stands in the way.
int missingPathErrno(const std::wstring& path) {
    for (std::wstring step = path; !step.empty(); step = parentOf(step)) {
        const DWORD attributes = GetFileAttributesW(step.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ENOENT : ENOTDIR;
        }
    }
    return ENOENT;
}

int errnoOf(DWORD error, const std::wstring& path) {
    if (isPathNotFound(error)) {
        return missingPathErrno(path);
    }
    for (const WindowsErrno& row : WindowsErrnos) {
        if (row.error == error) {
            return row.errnoValue;
        }
    }
    return EIO;
}

int failure(const std::wstring& path = {}) {
    return -errnoOf(GetLastError(), path);
}

bool isDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

OpenHandle* openHandleAt(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= openHandles.size() ||
        openHandles[static_cast<std::size_t>(handle)].handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return &openHandles[static_cast<std::size_t>(handle)];
}

int keep(OpenHandle opened) {
    for (std::size_t i = 0; i < openHandles.size(); ++i) {
        if (openHandles[i].handle == INVALID_HANDLE_VALUE) {
            openHandles[i] = opened;
            return static_cast<int>(i);
        }
    }
    openHandles.push_back(opened);
    return static_cast<int>(openHandles.size() - 1);
}

// Appends have FILE_APPEND_DATA without FILE_WRITE_DATA: each write goes to
// the end, moved there and written in one step, as O_APPEND does.
DWORD desiredAccess(HostAccess access) {
    switch (access) {
        case HostAccess::Read:
            return GENERIC_READ;
        case HostAccess::Write:
            return GENERIC_WRITE;
        case HostAccess::ReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        case HostAccess::ReadAppend:
            break;
    }
    return GENERIC_READ | FILE_APPEND_DATA;
}

// Opened with FILE_FLAG_OPEN_REPARSE_POINT, a link is the handle's file
// itself, not what it points to: it tells by its attributes.
bool isReparsePoint(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION facts{};
    return GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, &facts) != 0 &&
           (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

int openFile(const char* pathText, HostAccess access, bool create, LastLink link) {
    const std::wstring path = cp437ToWide(pathText);
    // A directory opens for reading, as on POSIX, so that its status says
    // what it is.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL |
                        (access == HostAccess::Read ? FILE_FLAG_BACKUP_SEMANTICS : 0) |
                        (link == LastLink::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileW(path.c_str(), desiredAccess(access), ShareAll, nullptr,
                                      create ? CREATE_NEW : OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && isDirectory(path)) {
            return -EISDIR;
        }
        return -errnoOf(error, path);
    }
    if (link == LastLink::Refuse && isReparsePoint(handle)) {
        CloseHandle(handle);
        return -ELOOP;
    }
    return keep(OpenHandle{handle, access});
}

// At most this much in one call, which counts in 32 bits.
DWORD chunkOf(std::size_t count) {
    return static_cast<DWORD>(count < INT_MAX ? count : INT_MAX);
}

long readFile(int handle, char* buffer, std::size_t count) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    DWORD got = 0;
    if (ReadFile(open->handle, buffer, chunkOf(count), &got, nullptr) == 0) {
        // The other end of a pipe that went away is the end of the data.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : failure();
    }
    return static_cast<long>(got);
}

long writeFile(int handle, const char* bytes, std::size_t count) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    DWORD put = 0;
    if (WriteFile(open->handle, bytes, chunkOf(count), &put, nullptr) == 0) {
        return failure();
    }
    return static_cast<long>(put);
}

// Through a second handle of the same file, with the right to write in
// place that an appending handle lacks: the first keeps its position and its
// mode. The lock, far beyond the bytes written, does not stand in its way.
long writeFileAt(int handle, const char* bytes, std::size_t count, std::uint64_t offsetBytes) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr || open->access == HostAccess::Read) {
        return -EBADF;
    }
    if (offsetBytes > static_cast<std::uint64_t>(LLONG_MAX)) {
        return -EINVAL;
    }
    const HANDLE inPlace = ReOpenFile(open->handle, GENERIC_WRITE, ShareAll, 0);
    if (inPlace == INVALID_HANDLE_VALUE) {
        return failure();
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offsetBytes);
    at.OffsetHigh = static_cast<DWORD>(offsetBytes >> 32);
    DWORD put = 0;
    const bool written = WriteFile(inPlace, bytes, chunkOf(count), &put, &at) != 0;
    const long result = written ? static_cast<long>(put) : failure();
    CloseHandle(inPlace);
    return result;
}

// Windows sets room aside only by the allocation size of the whole file,
// which cuts the file where another program has appended since its length
// was looked at: a write here reserves nothing, and one cut short is taken
// back by its caller.
int reserveRoom(int handle, std::uint64_t, std::uint64_t) {
    return openHandleAt(handle) == nullptr ? -EBADF : -EOPNOTSUPP;
}

int seekFile(int handle, std::uint64_t offsetBytes) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    if (offsetBytes > static_cast<std::uint64_t>(LLONG_MAX)) {
        return -EINVAL;
    }
    LARGE_INTEGER offset{};
    offset.QuadPart = static_cast<LONGLONG>(offsetBytes);
    return SetFilePointerEx(open->handle, offset, nullptr, FILE_BEGIN) != 0 ? 0 : failure();
}

// The position stays where it was, as with ftruncate. Setting the end needs
// the right to write in place, which an appending handle lacks: it goes
// through a second handle of the same file, as a write in place does.
int truncateFile(int handle, std::uint64_t lengthBytes) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr || open->access == HostAccess::Read) {
        return -EBADF;
    }
    if (lengthBytes > static_cast<std::uint64_t>(LLONG_MAX)) {
        return -EINVAL;
    }
    const HANDLE inPlace = ReOpenFile(open->handle, GENERIC_WRITE, ShareAll, 0);
    if (inPlace == INVALID_HANDLE_VALUE) {
        return failure();
    }
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(lengthBytes);
    const bool cut = SetFileInformationByHandle(inPlace, FileEndOfFileInfo, &end, sizeof end) != 0;
    const int result = cut ? 0 : failure();
    CloseHandle(inPlace);
    return result;
}

int syncFile(int handle) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    return FlushFileBuffers(open->handle) != 0 ? 0 : failure();
}

int closeFile(int handle) {
    OpenHandle* open = openHandleAt(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    const bool closed = CloseHandle(open->handle) != 0;
    const int result = closed ? 0 : failure();
    *open = OpenHandle{};
    return result;
}

int describe(HANDLE handle, HostFileStatus& status) {
    status = HostFileStatus{};
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        status.kind = type == FILE_TYPE_CHAR ? HostFileKind::CharacterDevice : HostFileKind::Other;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    if (GetFileInformationByHandle(handle, &facts) == 0) {
        return failure();
    }
    const bool directory = (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.kind = directory ? HostFileKind::Directory : HostFileKind::Regular;
    status.sizeBytes = (static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    status.device = facts.dwVolumeSerialNumber;
    status.inode = (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
    status.modifiedSeconds = secondsSinceEpochOfTicks(facts.ftLastWriteTime.dwHighDateTime,
                                                      facts.ftLastWriteTime.dwLowDateTime);
    return 0;
}

int fileStatus(int handle, HostFileStatus& status) {
    const OpenHandle* open = openHandleAt(handle);
    return open == nullptr ? -EBADF : describe(open->handle, status);
}

// Opened for its attributes alone, which no sharing refuses; a link itself,
// not what it points to.
int pathStatus(const char* pathText, HostFileStatus& status) {
    const std::wstring path = cp437ToWide(pathText);
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return failure(path);
    }
    const int result = describe(handle, status);
    CloseHandle(handle);
    return result;
}

int tryLockFile(int handle) {
    const OpenHandle* open = openHandleAt(handle);
    if (open == nullptr) {
        return -EBADF;
    }
    OVERLAPPED beyondTheData{};
    beyondTheData.OffsetHigh = LockOffsetHigh;
    if (LockFileEx(open->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &beyondTheData) != 0) {
        return 0;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? -EAGAIN : failure();
}

// A file that another handle holds open keeps its name after DeleteFileW
// until that handle is closed, where Windows or the file system does not
// remove names at once; meanwhile it can still be found and read, and no file
// can be made there. So it is first moved aside to a name of this process's,
// which no DOS name and no outbound file has, and deleted there. Where the
// delete fails, the file goes back to its name, never over a file made there
// since: it is not hidden, and the failure is the delete's.
int removeFile(const char* pathText) {
    const std::wstring path = cp437ToWide(pathText);
    const std::wstring aside = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"~";
    if (MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
        if (DeleteFileW(aside.c_str()) != 0) {
            return 0;
        }
        const int deleteFailure = failure(aside);
        MoveFileExW(aside.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        return deleteFailure;
    }
    // Where it cannot be moved (a handle without FILE_SHARE_DELETE), the
    // delete says why.
    return DeleteFileW(path.c_str()) != 0 ? 0 : failure(path);
}

// The name goes over in one step where the file system can, as rename()
// does; a target that another handle holds open without FILE_SHARE_DELETE
// is refused.
int renameFile(const char* fromText, const char* toText) {
    const std::wstring from = cp437ToWide(fromText);
    const std::wstring to = cp437ToWide(toText);
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : failure(to);
}

// A move that never replaces: it fails where anything has the name, as
// CREATE_NEW does, on every file system Windows writes, FAT too.
int linkNewName(const char* fromText, const char* toText) {
    const std::wstring from = cp437ToWide(fromText);
    const std::wstring to = cp437ToWide(toText);
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0 ? 0 : failure(to);
}

bool isDotEntry(const wchar_t* name) {
    return std::wstring_view(name) == L"." || std::wstring_view(name) == L"..";
}

int listDirectory(const char* pathText, std::vector<std::string>& names) {
    const std::wstring path = cp437ToWide(pathText);
    std::wstring pattern = path;
    if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    names.clear();
    if (search == INVALID_HANDLE_VALUE) {
        // A drive's root has no "." and "..": empty, it has no entry at all.
        if (GetLastError() == ERROR_FILE_NOT_FOUND && isDirectory(path)) {
            return 0;
        }
        return failure(path);
    }
    do {
        if (!isDotEntry(entry.cFileName)) {
            names.push_back(wideToCp437(entry.cFileName));
        }
    } while (FindNextFileW(search, &entry) != 0);
    const DWORD ended = GetLastError();
    FindClose(search);
    return ended == ERROR_NO_MORE_FILES ? 0 : -errnoOf(ended, path);
}

int workingDirectory(std::string& path) {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring buffer(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, buffer.data());
    if (written == 0 || written >= length) {
        return failure();
    }
    buffer.resize(written);
    path = wideToCp437(buffer);
    return 0;
}

constexpr HostFiles WindowsCalls = {.open = openFile,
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
                                    .pathStyle = HostPathStyle::Windows};

}  // namespace

const HostFiles& systemHostFiles() {
    return WindowsCalls;
}

}  // namespace repoll::platform
