// What only a POSIX host holds or does to the files of a real directory:
// two names that differ in case alone, modification times set to the
// second, permission bits and a user without rights.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_files.h"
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

std::string lastOf(std::string_view canonicalName) {
    return std::string(canonicalName.substr(canonicalName.find_last_of("\\/") + 1));
}

int openingCode(std::string_view canonicalName, OpenMode mode) {
    return raisedCode([&] {
        DosFile file = openDosFile(canonicalName, lastOf(canonicalName), mode);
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

TEST(DosFiles, TheNewestOfAFlagsSpellingsIsFound) {
    RealStation station;
    RealDriveScope scope(station.dir);
    EXPECT_EQ(newestSpellingModifiedSeconds("C:\\EMPTY\\00F1000C.BSY"), std::nullopt);
    station.dir.write("empty/00F1000C.BSY", "1\n");
    station.dir.write("empty/00f1000c.bsy", "2\n");
    station.dir.write("empty/00f1000c.bsy.old", "3\n");
    station.dir.write("empty/00f1000d.bsy", "4\n");
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, station.dir.path("empty/00F1000C.BSY").c_str(), times, 0);
    const timespec newer[2] = {{5000, 0}, {5000, 0}};
    ::utimensat(AT_FDCWD, station.dir.path("empty/00f1000c.bsy").c_str(), newer, 0);
    ::utimensat(AT_FDCWD, station.dir.path("empty/00f1000c.bsy.old").c_str(), times, 0);
    EXPECT_EQ(newestSpellingModifiedSeconds("C:\\EMPTY\\00F1000C.BSY"), 5000);
    ::unlink(station.dir.path("empty/00f1000c.bsy").c_str());
    EXPECT_EQ(newestSpellingModifiedSeconds("C:\\EMPTY\\00F1000C.BSY"), 1000);
    EXPECT_EQ(newestSpellingModifiedSeconds("C:\\NOSUCH\\00F1000C.BSY"), std::nullopt);
    EXPECT_EQ(newestSpellingModifiedSeconds("C:\\AFILE\\00F1000C.BSY"), std::nullopt);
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
            DosFile file = openDosFile(canonicalName, lastOf(canonicalName), mode);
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
