// The Windows host's file calls on a real directory, beside another program
// that opens the same files with the Windows calls as a mailer or a tosser
// would: what each may do while the other has a file open, the appends, the
// lock, and the failures as POSIX names them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/host_files.h"
#include "support/scratch_dir.h"

namespace repoll::platform {
namespace {

using repoll::testing::ScratchDir;

const HostFiles& host() {
    return systemHostFiles();
}

// A handle of the other program's, with the share modes it chose.
struct OtherHandle {
    HANDLE handle;
    OtherHandle(const std::string& path, DWORD access, DWORD share)
        : handle(CreateFileW(cp437ToWide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OtherHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool opened() const { return handle != INVALID_HANDLE_VALUE; }
    bool append(std::string_view bytes) const {
        OVERLAPPED atTheEnd{};
        atTheEnd.Offset = 0xFFFFFFFF;
        atTheEnd.OffsetHigh = 0xFFFFFFFF;
        DWORD put = 0;
        return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put, &atTheEnd) !=
                   0 &&
               put == bytes.size();
    }
    std::string readAll() const {
        LARGE_INTEGER start{};
        SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
        std::string bytes(4096, '\0');
        DWORD got = 0;
        ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        bytes.resize(got);
        return bytes;
    }
};

constexpr DWORD ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::string readHandle(int handle) {
    std::string bytes(4096, '\0');
    const long got = host().read(handle, bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

TEST(HostFilesWin32, TheMailerReadsAppendsAndDeletesWhileARunHasTheFileOpen) {
    ScratchDir dir;
    dir.write("mailer.log", "old\r\n");
    const std::string path = dir.path("mailer.log");
    const int ours = host().open(path.c_str(), HostAccess::ReadAppend, false, LastLink::Follow);
    ASSERT_GE(ours, 0);
    {
        const OtherHandle mailer(path, GENERIC_READ | GENERIC_WRITE, ShareReadWrite);
        ASSERT_TRUE(mailer.opened()) << GetLastError();
        EXPECT_TRUE(mailer.append("theirs\r\n"));
        EXPECT_EQ(host().write(ours, "ours\r\n", 6), 6);
        EXPECT_EQ(mailer.readAll(), "old\r\ntheirs\r\nours\r\n");
    }
    EXPECT_EQ(host().remove(path.c_str()), 0) << "a tosser may delete it meanwhile";
    EXPECT_EQ(host().close(ours), 0);
    EXPECT_FALSE(dir.exists("mailer.log"));
}

// FILE_APPEND_DATA: wherever the handle stands, a write goes to the end.
TEST(HostFilesWin32, AnAppendGoesToTheEndWhereverTheHandleStands) {
    ScratchDir dir;
    dir.write("app.log", "0123456789");
    const std::string path = dir.path("app.log");
    const int ours = host().open(path.c_str(), HostAccess::ReadAppend, false, LastLink::Follow);
    ASSERT_GE(ours, 0);
    ASSERT_EQ(host().seek(ours, 2), 0);
    EXPECT_EQ(host().write(ours, "ab", 2), 2);
    EXPECT_EQ(host().close(ours), 0);
    EXPECT_EQ(dir.read("app.log"), "0123456789ab");
}

// The Ctrl-Z write: in place on an appending handle, under the runs' lock,
// which keeps out only those who lock.
TEST(HostFilesWin32, AWriteInPlaceUnderTheLockLeavesTheOthersTheirBytes) {
    ScratchDir dir;
    dir.write("app.log", "old\r\n\x1a");
    const std::string path = dir.path("app.log");
    const int ours = host().open(path.c_str(), HostAccess::ReadAppend, false, LastLink::Follow);
    const int another = host().open(path.c_str(), HostAccess::ReadAppend, false, LastLink::Follow);
    ASSERT_GE(ours, 0);
    ASSERT_GE(another, 0);
    EXPECT_EQ(host().tryLock(ours), 0);
    EXPECT_EQ(host().tryLock(another), -EAGAIN);
    {
        const OtherHandle mailer(path, GENERIC_READ | GENERIC_WRITE, ShareReadWrite);
        EXPECT_EQ(mailer.readAll(), "old\r\n\x1a") << "reading is not locked out";
        EXPECT_TRUE(mailer.append("theirs\r\n")) << "nor appending";
    }
    ASSERT_EQ(host().seek(ours, 1), 0);
    EXPECT_EQ(host().writeAt(ours, "n", 1, 5), 1);
    EXPECT_EQ(readHandle(ours), "ld\r\nntheirs\r\n") << "the position stays";
    EXPECT_EQ(host().write(ours, "\r\n", 2), 2);
    EXPECT_EQ(host().close(ours), 0);
    EXPECT_EQ(host().tryLock(another), 0) << "the lock goes with the close";
    EXPECT_EQ(host().close(another), 0);
    EXPECT_EQ(dir.read("app.log"), "old\r\nntheirs\r\n\r\n");
}

TEST(HostFilesWin32, AFlagIsMadeOnlyWhereNoneIs) {
    ScratchDir dir;
    const std::string path = dir.path("00f1000c.bsy");
    const int made = host().open(path.c_str(), HostAccess::Write, true, LastLink::Follow);
    ASSERT_GE(made, 0);
    EXPECT_EQ(host().write(made, "42\n", 3), 3);
    EXPECT_EQ(host().close(made), 0);
    EXPECT_EQ(host().open(path.c_str(), HostAccess::Write, true, LastLink::Follow), -EEXIST);
    EXPECT_EQ(dir.read("00f1000c.bsy"), "42\n");
}

// Another run looks at the flag just as its holder gives it back: the name
// must not stay behind it, or the next run finds the flag of a process that
// has ended and takes it for one left behind.
TEST(HostFilesWin32, ARemovedFlagLeavesItsNameAtOnceWhileAnotherReadsIt) {
    ScratchDir dir;
    dir.write("00f1000c.bsy", "42\n");
    const std::string path = dir.path("00f1000c.bsy");
    {
        const OtherHandle reader(path, GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_TRUE(reader.opened()) << GetLastError();
        EXPECT_EQ(host().remove(path.c_str()), 0);
        EXPECT_FALSE(dir.exists("00f1000c.bsy"));
        HostFileStatus status;
        EXPECT_EQ(host().statusOfPath(path.c_str(), status), -ENOENT);
        const int made = host().open(path.c_str(), HostAccess::Write, true, LastLink::Follow);
        ASSERT_GE(made, 0) << "a new flag can be made there at once";
        EXPECT_EQ(host().write(made, "43\n", 3), 3);
        EXPECT_EQ(host().close(made), 0);
        EXPECT_EQ(reader.readAll(), "42\n") << "the reader keeps what it opened";
    }
    std::vector<std::string> names;
    ASSERT_EQ(host().listDirectory(dir.root.string().c_str(), names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"00f1000c.bsy"}) << "nothing is left aside";
    EXPECT_EQ(dir.read("00f1000c.bsy"), "43\n");
}

// A program that opened the file without FILE_SHARE_DELETE keeps it.
TEST(HostFilesWin32, AFileOpenWithoutDeleteSharingStays) {
    ScratchDir dir;
    dir.write("00f1000c.bsy", "42\n");
    const std::string path = dir.path("00f1000c.bsy");
    const OtherHandle reader(path, GENERIC_READ, ShareReadWrite);
    ASSERT_TRUE(reader.opened()) << GetLastError();
    EXPECT_LT(host().remove(path.c_str()), 0);
    EXPECT_EQ(dir.read("00f1000c.bsy"), "42\n");
}

// A removal that the host refuses at the delete leaves the file under its
// own name, not hidden under the name it was moved to, and says why.
TEST(HostFilesWin32, ARefusedRemovalLeavesTheFileUnderItsName) {
    ScratchDir dir;
    dir.write("00f1000c.bsy", "42\n");
    const std::string path = dir.path("00f1000c.bsy");
    const std::wstring wide = cp437ToWide(path);
    ASSERT_NE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY), 0) << GetLastError();
    EXPECT_EQ(host().remove(path.c_str()), -EACCES);
    std::vector<std::string> names;
    ASSERT_EQ(host().listDirectory(dir.root.string().c_str(), names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"00f1000c.bsy"});
    EXPECT_EQ(dir.read("00f1000c.bsy"), "42\n");
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// An appending handle is cut to a length, as a write cut short is taken
// back, and appends go on at the new end.
TEST(HostFilesWin32, AnAppendingHandleIsCut) {
    ScratchDir dir;
    dir.write("bink.log", "old\r\n");
    const std::string path = dir.path("bink.log");
    const int handle = host().open(path.c_str(), HostAccess::ReadAppend, false, LastLink::Follow);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(host().write(handle, "torn", 4), 4);
    EXPECT_EQ(host().truncate(handle, 5), 0);
    EXPECT_EQ(host().write(handle, "new\r\n", 5), 5);
    EXPECT_EQ(host().close(handle), 0);
    EXPECT_EQ(dir.read("bink.log"), "old\r\nnew\r\n");
}

struct FailureCase {
    const char* what;
    std::string name;
    HostAccess access;
    int result;
};

// As POSIX names them, so that the one table of DOS codes serves both hosts.
// (A read-only file is left out: wine, run as root, writes it, as root does
// on Linux.)
TEST(HostFilesWin32, FailuresAreTheErrnoValuesOfPosix) {
    ScratchDir dir;
    dir.write("afile", "x");
    dir.makeDirectory("sub");
    const FailureCase cases[] = {
        {"a missing file", "nosuch.txt", HostAccess::Read, -ENOENT},
        {"a missing directory", "nosuch/x.txt", HostAccess::Write, -ENOENT},
        {"a file for a directory", "afile/x.txt", HostAccess::Read, -ENOTDIR},
        {"a directory to write", "sub", HostAccess::Write, -EISDIR},
    };
    for (const FailureCase& c : cases) {
        EXPECT_EQ(host().open(dir.path(c.name).c_str(), c.access, false, LastLink::Follow),
                  c.result)
            << c.what;
    }
    const int directory =
        host().open(dir.path("sub").c_str(), HostAccess::Read, false, LastLink::Follow);
    ASSERT_GE(directory, 0) << "a directory opens for reading, as on POSIX";
    HostFileStatus status;
    EXPECT_EQ(host().status(directory, status), 0);
    EXPECT_EQ(status.kind, HostFileKind::Directory);
    host().close(directory);
    {
        const OtherHandle keeper(dir.path("afile"), GENERIC_READ, 0);
        ASSERT_TRUE(keeper.opened());
        EXPECT_EQ(host().open(dir.path("afile").c_str(), HostAccess::Read, false, LastLink::Follow),
                  -EBUSY)
            << "a file another program holds unshared";
    }
    std::vector<std::string> names;
    EXPECT_EQ(host().listDirectory(dir.path("nosuch").c_str(), names), -ENOENT);
    EXPECT_EQ(host().listDirectory(dir.path("afile").c_str(), names), -ENOTDIR);
    EXPECT_EQ(host().remove(dir.path("nosuch.txt").c_str()), -ENOENT);
}

TEST(HostFilesWin32, StatusTellsTheSizeTheKindAndWhichFileItIs) {
    ScratchDir dir;
    dir.write("a.txt", "12345");
    dir.write("b.txt", "");
    const int first =
        host().open(dir.path("a.txt").c_str(), HostAccess::Read, false, LastLink::Follow);
    const int second =
        host().open(dir.path("a.txt").c_str(), HostAccess::ReadAppend, false, LastLink::Follow);
    const int other =
        host().open(dir.path("b.txt").c_str(), HostAccess::Read, false, LastLink::Follow);
    HostFileStatus a;
    HostFileStatus again;
    HostFileStatus b;
    ASSERT_EQ(host().status(first, a), 0);
    ASSERT_EQ(host().status(second, again), 0);
    ASSERT_EQ(host().status(other, b), 0);
    EXPECT_EQ(a.kind, HostFileKind::Regular);
    EXPECT_EQ(a.sizeBytes, 5u);
    EXPECT_NE(a.inode, 0u);
    EXPECT_EQ(a.inode, again.inode);
    EXPECT_EQ(a.device, again.device);
    EXPECT_NE(a.inode, b.inode);
    HostFileStatus byPath;
    ASSERT_EQ(host().statusOfPath(dir.path("a.txt").c_str(), byPath), 0);
    EXPECT_EQ(byPath.inode, a.inode);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    EXPECT_NEAR(static_cast<double>(a.modifiedSeconds),
                static_cast<double>((ticks - 116'444'736'000'000'000) / 10'000'000), 60.0);
    for (const int handle : {first, second, other}) {
        host().close(handle);
    }
    const int cut =
        host().open(dir.path("a.txt").c_str(), HostAccess::Write, false, LastLink::Follow);
    ASSERT_EQ(host().seek(cut, 3), 0);
    EXPECT_EQ(host().truncate(cut, 1), 0);
    EXPECT_EQ(host().write(cut, "x", 1), 1) << "at the place it stood before the cut";
    host().close(cut);
    EXPECT_EQ(dir.read("a.txt"), std::string("1\0\0x", 4));
}

// The host's own null device is a character device, which is never read as
// a log: its kind tells it from a file.
TEST(HostFilesWin32, TheNullDeviceIsACharacterDevice) {
    const int device = host().open("\\\\.\\NUL", HostAccess::Read, false, LastLink::Follow);
    ASSERT_GE(device, 0);
    HostFileStatus status;
    EXPECT_EQ(host().status(device, status), 0);
    EXPECT_EQ(status.kind, HostFileKind::CharacterDevice);
    host().close(device);
}

// Host names are UTF-16: a name of code page 437 is made with its glyphs,
// and a name with a character that code page 437 lacks is listed with "?".
TEST(HostFilesWin32, NamesGoThroughCodePage437) {
    ScratchDir dir;
    // Joined here: the scratch directory's own paths take bytes for UTF-8.
    const std::string name = dir.path("") + "M\x8eIL.TXT";
    const int made = host().open(name.c_str(), HostAccess::Write, true, LastLink::Follow);
    ASSERT_GE(made, 0);
    host().close(made);
    EXPECT_NE(GetFileAttributesW((cp437ToWide(dir.path("")) + L"M\u00c4IL.TXT").c_str()),
              INVALID_FILE_ATTRIBUTES);
    const HANDLE foreign =
        CreateFileW((cp437ToWide(dir.path("")) + L"\u4e2d.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(foreign, INVALID_HANDLE_VALUE);
    CloseHandle(foreign);
    std::vector<std::string> names;
    ASSERT_EQ(host().listDirectory(dir.root.string().c_str(), names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"?.txt", "M\x8eIL.TXT"}));
}

TEST(HostFilesWin32, TheWorkingDirectoryIsDriveQualified) {
    std::string path;
    ASSERT_EQ(host().workingDirectory(path), 0);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_EQ(host().pathStyle, HostPathStyle::Windows);
}

// A flag's new name is never taken from a file that has it: the move
// fails as CREATE_NEW does, and leaves both as they were.
TEST(HostFilesWin32, ANewNameIsGivenOnlyWhereNothingHasIt) {
    ScratchDir dir;
    dir.write("repoll-1.tmp", "1\n");
    dir.write("theirs.bsy", "2\n");
    EXPECT_EQ(host().linkNew(dir.path("repoll-1.tmp").c_str(), dir.path("theirs.bsy").c_str()),
              -EEXIST);
    EXPECT_EQ(dir.read("theirs.bsy"), "2\n");
    EXPECT_EQ(dir.read("repoll-1.tmp"), "1\n");
    EXPECT_EQ(host().linkNew(dir.path("repoll-1.tmp").c_str(), dir.path("ours.bsy").c_str()), 0);
    EXPECT_EQ(dir.read("ours.bsy"), "1\n");
    EXPECT_FALSE(dir.exists("repoll-1.tmp"));
    const int handle =
        host().open(dir.path("ours.bsy").c_str(), HostAccess::Write, false, LastLink::Refuse);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(host().sync(handle), 0);
    EXPECT_EQ(host().close(handle), 0);
}

}  // namespace
}  // namespace repoll::platform

namespace repoll::platform {
namespace {

// A symbolic link, a reparse point, is refused where the open says so, and
// what it points to stays as it was; followed, it reaches the file. Where
// the host makes no link (no right to, or no support), there is none to test.
TEST(HostFilesWin32, AReparsePointAtTheNameIsRefusedWhereTheOpenSaysSo) {
    ScratchDir dir;
    dir.write("target.txt", "theirs\r\n");
    const std::wstring link = cp437ToWide(dir.path("LINK.TXT"));
    const bool made = CreateSymbolicLinkW(link.c_str(), cp437ToWide(dir.path("target.txt")).c_str(),
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    // wine says it made one, and makes none.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "no symbolic link made: error " << GetLastError();
    }
    for (const HostAccess access : {HostAccess::Write, HostAccess::ReadAppend}) {
        EXPECT_EQ(host().open(dir.path("LINK.TXT").c_str(), access, false, LastLink::Refuse),
                  -ELOOP);
    }
    const int followed =
        host().open(dir.path("LINK.TXT").c_str(), HostAccess::Read, false, LastLink::Follow);
    ASSERT_GE(followed, 0);
    host().close(followed);
    EXPECT_EQ(dir.read("target.txt"), "theirs\r\n");
}

// Windows sets no room aside for a write: the caller meets a full disk at
// the write, and takes back a part.
TEST(HostFilesWin32, RoomIsNotSetAside) {
    ScratchDir dir;
    const int made =
        host().open(dir.path("a.txt").c_str(), HostAccess::Write, true, LastLink::Refuse);
    ASSERT_GE(made, 0);
    EXPECT_EQ(host().reserve(made, 0, 10), -EOPNOTSUPP);
    host().close(made);
    EXPECT_EQ(host().reserve(made, 0, 10), -EBADF);
}

}  // namespace
}  // namespace repoll::platform
