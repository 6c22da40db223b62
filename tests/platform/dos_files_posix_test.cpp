// What only a POSIX host holds or does to the files of a real directory:
// two names that differ in case alone, modification times set by hand,
// permission bits and a user without rights.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "errors/run_error.h"
#include "support/raised_code.h"
#include "support/scratch_dir.h"

namespace repoll::platform {
namespace {

using repoll::testing::raisedCode;
using repoll::testing::RealDriveScope;
using repoll::testing::ScratchDir;

constexpr OpenMode In = OpenMode::Input;
constexpr OpenMode Out = OpenMode::Output;
constexpr OpenMode App = OpenMode::Append;

int openingCode(std::string_view path, OpenMode mode) {
    return raisedCode([&] {
        DosFile file = openDosFile(resolveDosPath(path), mode);
        closeDosFile(file);
    });
}

struct RealStation {
    ScratchDir dir;
    RealStation() {
        dir.write("twins/Notes.txt", "twins/Notes.txt");
        dir.write("twins/notes.TXT", "twins/notes.TXT");
        dir.write("afile", "afile");
        dir.makeDirectory("empty");
    }
};

// Never a guess: two host names of one DOS name refuse it.
TEST(DosFiles, TwoSpellingsOfANameOnARealDirectoryRefuseIt) {
    RealStation station;
    RealDriveScope scope(station.dir);
    EXPECT_EQ(openingCode("C:\\TWINS\\NOTES.TXT", In), 75);
}

// A character device gives bytes for ever, or waits for them: it is read
// neither through a link nor under its own name. It may still be written,
// as the mailer log or a node's file linked to /dev/full or /dev/null is.
TEST(DosFiles, ACharacterDeviceIsNeverOpenedForInput) {
    RealStation station;
    RealDriveScope scope(station.dir);
    ASSERT_EQ(::symlink("/dev/zero", station.dir.path("zero.log").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", station.dir.path("null.log").c_str()), 0);
    for (const std::string_view name : {"zero.log", "null.log"}) {
        SCOPED_TRACE(name);
        try {
            openDosFile(resolveDosPath("C:\\" + std::string(name)), In);
            ADD_FAILURE() << "opened";
        } catch (const errors::RunError& error) {
            EXPECT_EQ(error.code, errors::ErrorCode::PathFileAccessError);
            EXPECT_EQ(error.cause, errors::FailureCause::CharacterDevice);
            EXPECT_EQ(error.hostPath, station.dir.path(name));
        }
    }
    EXPECT_EQ(openingCode("C:\\NULL.LOG", Out), 0);
    EXPECT_EQ(openingCode("C:\\NULL.LOG", App), 0);
    // The null device of DOS reads as an empty file.
    EXPECT_EQ(openingCode("C:\\NUL", In), 0);
}

// Every spelling of case of a flag's name is found, with its age and what it
// holds; other names are not.
TEST(DosFiles, AFlagIsFoundInEverySpellingWithWhatItHolds) {
    RealStation station;
    RealDriveScope scope(station.dir);
    EXPECT_TRUE(standingFlags(resolveDosPath("C:\\EMPTY\\00F1000C.BSY")).empty());
    station.dir.write("empty/00F1000C.BSY", "");
    station.dir.write("empty/00f1000c.bsy", "4242\n");
    station.dir.write("empty/00f1000c.bsy.old", "3\n");
    station.dir.write("empty/00f1000d.bsy", "4\n");
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, station.dir.path("empty/00F1000C.BSY").c_str(), times, 0);
    std::vector<std::pair<std::string, std::string>> found;
    for (const StandingFlag& flag : standingFlags(resolveDosPath("C:\\EMPTY\\00F1000C.BSY"))) {
        found.emplace_back(flag.hostPath.substr(station.dir.root.string().size()), flag.contents);
        if (flag.contents.empty()) {
            EXPECT_EQ(flag.modifiedSeconds, 1000);
        }
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {"/empty/00F1000C.BSY", ""}, {"/empty/00f1000c.bsy", "4242\n"}}));
    for (const char* nowhere :
         {"C:\\NOSUCH\\00F1000C.BSY", "C:\\AFILE\\00F1000C.BSY", "C:\\EMPTY\\"}) {
        EXPECT_TRUE(standingFlags(resolveDosPath(nowhere)).empty()) << nowhere;
    }
}

// A flag is removed only while it is the file that was looked at: one that
// another program made in its place since stays.
TEST(DosFiles, AFlagIsRemovedOnlyWhileItIsTheOneLookedAt) {
    RealStation station;
    RealDriveScope scope(station.dir);
    station.dir.write("empty/00f1000c.bsy", "4242\n");
    const std::vector<StandingFlag> looked =
        standingFlags(resolveDosPath("C:\\EMPTY\\00F1000C.BSY"));
    ASSERT_EQ(looked.size(), 1u);
    ::unlink(station.dir.path("empty/00f1000c.bsy").c_str());
    station.dir.write("empty/00f1000c.bsy", "77\n");
    struct stat made {};
    ASSERT_EQ(::stat(station.dir.path("empty/00f1000c.bsy").c_str(), &made), 0);
    EXPECT_EQ(removeStandingFlag(looked.front()), FlagRemoval::Stays);
    EXPECT_EQ(station.dir.read("empty/00f1000c.bsy"), "77\n");
    // Put back under its name as the very file it was, nothing left beside it.
    struct stat putBack {};
    ASSERT_EQ(::stat(station.dir.path("empty/00f1000c.bsy").c_str(), &putBack), 0);
    EXPECT_EQ(putBack.st_ino, made.st_ino);
    EXPECT_EQ(putBack.st_nlink, 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(station.dir.path("empty")),
                            std::filesystem::directory_iterator()),
              1);
    const std::vector<StandingFlag> again =
        standingFlags(resolveDosPath("C:\\EMPTY\\00F1000C.BSY"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(removeStandingFlag(again.front()), FlagRemoval::Removed);
    EXPECT_FALSE(station.dir.exists("empty/00f1000c.bsy"));
}

// Root passes permission bits, so as root the opening runs in a forked child
// that has dropped to the unprivileged user nobody; the child's exit status
// is the code.
int codeAsUnprivilegedUser(const ScratchDir& dir, std::string_view canonicalName, OpenMode mode) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(200);
        }
        RealDriveScope scope(dir);
        const int code = raisedCode([&] {
            DosFile file = openDosFile(resolveDosPath(canonicalName), mode);
            closeDosFile(file);
        });
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DosFiles, PermissionBitsOfRealFilesAsAnUnprivilegedUser) {
    ScratchDir dir;
    ::chmod(dir.root.c_str(), 0755);
    dir.write("readonly.txt", "r");
    dir.write("unread.txt", "w");
    ::chmod(dir.path("readonly.txt").c_str(), 0444);
    ::chmod(dir.path("unread.txt").c_str(), 0222);
    dir.makeDirectory("closed");
    ::chmod(dir.path("closed").c_str(), 0555);

    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\READONLY.TXT", In), 0);
    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\READONLY.TXT", Out), 75);
    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\READONLY.TXT", App), 75);
    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\UNREAD.TXT", In), 75);
    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\UNREAD.TXT", Out), 0);
    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\UNREAD.TXT", App), 75);
    EXPECT_EQ(codeAsUnprivilegedUser(dir, "C:\\CLOSED\\NEW.TXT", Out), 75);
    EXPECT_EQ(dir.read("unread.txt"), "w") << "a refused Append leaves the file alone";
}

}  // namespace
}  // namespace repoll::platform

namespace repoll::platform {
namespace {

struct LinkCase {
    const char* what;
    const char* target;  // relative to the directory, or a missing file
};

// A link where a file is written is refused, whatever it points to, and
// what it points to stays as it was; the same link is followed where the
// open says so.
TEST(DosFilesPosix, ALinkAtTheNameIsNotWrittenThrough) {
    const LinkCase cases[] = {
        {"a file", "target.txt"},
        {"a missing file", "missing.txt"},
    };
    for (const LinkCase& c : cases) {
        for (const OpenMode mode : {OpenMode::Output, OpenMode::Append}) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(static_cast<int>(mode)));
            ScratchDir dir;
            dir.write("target.txt", "theirs\r\n");
            ASSERT_EQ(::symlink(c.target, dir.path("LINK.TXT").c_str()), 0);
            const RealDriveScope scope(dir);
            try {
                DosFile file = openDosFile(resolveDosPath("C:\\LINK.TXT"), mode, LastLink::Refuse);
                writeDosFile(file, "ours\r\n");
                closeDosFile(file);
                ADD_FAILURE() << "written through the link";
            } catch (const errors::RunError& error) {
                EXPECT_EQ(error.code, errors::ErrorCode::PathFileAccessError);
                EXPECT_EQ(error.cause, errors::FailureCause::SymbolicLink);
            }
            EXPECT_EQ(dir.read("target.txt"), "theirs\r\n");
            EXPECT_FALSE(dir.exists("missing.txt"));
        }
    }
    ScratchDir dir;
    dir.write("target.txt", "theirs\r\n");
    ASSERT_EQ(::symlink("target.txt", dir.path("LINK.TXT").c_str()), 0);
    const RealDriveScope scope(dir);
    DosFile file = openDosFile(resolveDosPath("C:\\LINK.TXT"), OpenMode::Append);
    writeDosFile(file, "ours\r\n");
    closeWrittenDosFile(file);
    EXPECT_EQ(dir.read("target.txt"), "theirs\r\nours\r\n") << "followed where it may be";
}

// Room set aside beyond the end leaves the length as it was, and a write
// into it goes through.
TEST(DosFilesPosix, RoomSetAsideKeepsTheLength) {
    ScratchDir dir;
    dir.write("out.txt", "old\r\n");
    const RealDriveScope scope(dir);
    DosFile file = openDosFile(resolveDosPath("C:\\OUT.TXT"), OpenMode::Append);
    const int result = systemHostFiles().reserve(file.handle, 5, 1 << 20);
    EXPECT_TRUE(result == 0 || result == -EOPNOTSUPP) << result;
    EXPECT_EQ(dosFileSizeBytes(file), 5u);
    writeDosFile(file, "new\r\n");
    closeWrittenDosFile(file);
    EXPECT_EQ(dir.read("out.txt"), "old\r\nnew\r\n");
}

}  // namespace
}  // namespace repoll::platform
