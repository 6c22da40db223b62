#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/fake_host.h"
#include "support/raised_code.h"
#include "support/scratch_dir.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeCall;
using repoll::testing::FakeFault;
using repoll::testing::FakeHost;
using repoll::testing::FakeHostScope;
using repoll::testing::raisedCode;
using repoll::testing::RealDriveScope;
using repoll::testing::ScratchDir;

// Opens the file and gives what it holds ("null" for the null device), or
// "code N" for the failure. Every open handle is closed again.
std::string openAndRead(std::string_view path, OpenMode mode) {
    std::string outcome;
    const int code = raisedCode([&] {
        DosFile file = openDosFile(resolveDosPath(path), mode);
        if (file.nullDevice) {
            outcome = "null";
        } else if (mode != OpenMode::Output) {
            char bytes[256];
            outcome = std::string(bytes, readDosFile(file, bytes, sizeof bytes));
        } else {
            outcome = "opened";
        }
        closeDosFile(file);
    });
    return code != 0 ? "code " + std::to_string(code) : outcome;
}

struct LookupCase {
    std::string_view canonicalName;
    OpenMode mode;
    std::string_view outcome;
};

constexpr OpenMode In = OpenMode::Input;
constexpr OpenMode Out = OpenMode::Output;
constexpr OpenMode App = OpenMode::Append;

// A full quota, where the host has quotas; a full disk elsewhere.
#ifdef EDQUOT
constexpr int QuotaErrno = EDQUOT;
#else
constexpr int QuotaErrno = ENOSPC;
#endif

// Every file holds its own host path, so the outcome shows which one was opened.
void buildStation(FakeHost& host) {
    for (const char* path : {"/c/bt/log/bink.log",
                             "/c/MAILER/DURAZA.CFG",
                             "/c/fidonet-station/in.txt",
                             "/c/Mixed/File.Txt",
                             "/c/twins/README",
                             "/c/twins/readme",
                             "/c/twins/ReadMe",
                             "/c/twins/Notes.txt",
                             "/c/twins/notes.TXT",
                             "/c/twins/longfilename-one",
                             "/c/twins/longfilename-two",
                             "/c/twins/verylongname",
                             "/c/twins/VERYLONG.NAME",
                             "/c/dots/longfilename.x.y",
                             "/c/dots/longfilenames",
                             "/c/afile",
                             "/d/root.txt",
                             "/c/readonly.txt",
                             "/c/wonly.txt",
                             "/c/locked.txt"}) {
        host.addFile(path, path);
    }
    host.entries["/c/readonly.txt"].writable = false;
    host.entries["/c/wonly.txt"].readable = false;
    host.entries["/c/locked.txt"].openErrno = EBUSY;
    host.addDirectory("/c/full").createErrno = ENOSPC;
    host.addDirectory("/c/quota").createErrno = QuotaErrno;
    host.addDirectory("/c/norights").createErrno = EACCES;
    host.addDirectory("/c/secret").listErrno = EACCES;
}

TEST(DosFiles, LookupAndFailureCodesOnAFakeHost) {
    const LookupCase cases[] = {
        // Found by the same bytes, by upper case, or by the 8.3 form.
        {"C:\\BT\\LOG\\BINK.LOG", In, "/c/bt/log/bink.log"},
        {"C:\\MAILER\\DURAZA.CFG", In, "/c/MAILER/DURAZA.CFG"},
        {"C:/MIXED/FILE.TXT", In, "/c/Mixed/File.Txt"},
        // A name given with the long host name in it reaches it by its 8.3 form.
        {"C:\\FIDONET-STATION\\IN.TXT", In, "/c/fidonet-station/in.txt"},
        {"C:\\TWINS\\README", In, "/c/twins/README"},
        {"C:\\TWINS\\VERYLONG.NAME", In, "/c/twins/VERYLONG.NAME"},
        // longfilename.x.y has no 8.3 form, so it is no second candidate.
        {"C:\\DOTS\\LongFileNames", In, "/c/dots/longfilenames"},
        {"D:\\ROOT.TXT", In, "/d/root.txt"},
        // A doubled separator stays in the same directory.
        {"C:\\MAILER\\\\DURAZA.CFG", In, "/c/MAILER/DURAZA.CFG"},
        // Two candidates at one step: never a guess.
        {"C:\\TWINS\\NOTES.TXT", In, "code 75"},
        {"C:\\TWINS\\LONGFILENAME", In, "code 75"},
        {"C:\\TWINS\\NOTES.TXT", Out, "code 75"},
        // Missing file against missing directory.
        {"C:\\BT\\NOSUCH.LOG", In, "code 53"},
        {"C:\\NOSUCH\\X.LOG", In, "code 76"},
        {"C:\\NOSUCH\\X.LOG", Out, "code 76"},
        {"C:\\NOSUCH\\X.LOG", App, "code 76"},
        {"C:\\NOSUCH\\", In, "code 76"},
        {"C:\\AFILE\\X", In, "code 76"},
        {"C:\\AFILE\\", Out, "code 76"},
        // An absolute path on a drive that is not mapped, or whose DIR is missing.
        {"Q:\\X.LOG", In, "code 76"},
        {"Q:\\X.LOG", Out, "code 76"},
        {"E:\\X.LOG", In, "code 76"},
        {"E:\\", In, "code 76"},
        // A directory given as a file.
        {"C:\\BT", In, "code 75"},
        {"C:\\BT", Out, "code 75"},
        {"C:\\BT", App, "code 75"},
        {"C:\\BT\\", In, "code 75"},
        {"C:\\", Out, "code 75"},
        // Permission bits, as an unprivileged user meets them (fake host).
        {"C:\\READONLY.TXT", In, "/c/readonly.txt"},
        {"C:\\READONLY.TXT", Out, "code 75"},
        {"C:\\READONLY.TXT", App, "code 75"},
        {"C:\\WONLY.TXT", In, "code 75"},
        {"C:\\WONLY.TXT", Out, "opened"},
        {"C:\\WONLY.TXT", App, "code 75"},
        // Another program's lock.
        {"C:\\LOCKED.TXT", In, "code 70"},
        {"C:\\LOCKED.TXT", Out, "code 70"},
        {"C:\\LOCKED.TXT", App, "code 70"},
        // Creating refused: a full directory, or for another reason.
        {"C:\\FULL\\NEW.TXT", Out, "code 67"},
        {"C:\\FULL\\NEW.TXT", App, "code 67"},
        {"C:\\QUOTA\\NEW.TXT", App, "code 67"},
        {"C:\\NORIGHTS\\NEW.TXT", Out, "code 75"},
        {"C:\\NORIGHTS\\NEW.TXT", App, "code 75"},
        {"C:\\FULL\\NEW.TXT", In, "code 53"},
        {"C:\\SECRET\\X.TXT", In, "code 75"},
        // The null device, in any directory, whether or not it exists.
        {"C:\\NUL", In, "null"},
        {"C:\\NOSUCH\\NUL.LOG", Out, "null"},
        {"Q:\\NUL.TXT", App, "null"},
        {"C:\\NULL", In, "code 53"},
    };
    for (const LookupCase& c : cases) {
        FakeHostScope scope("C=/c;D=/d;E=/nonexistent");
        buildStation(scope.host);
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome)
            << c.canonicalName << " mode " << static_cast<int>(c.mode);
        EXPECT_EQ(scope.host.openHandles, 0) << c.canonicalName;
        EXPECT_FALSE(scope.host.exists("/c/nosuch")) << "no directory is ever created";
    }
}

struct NamedFailureCase {
    std::string_view canonicalName;
    OpenMode mode;
    errors::ErrorCode code;
    std::string_view hostPath;
    errors::FailureCause cause;
    std::string_view subject = {};
    int hostError = 0;
    // The second of two host names that fit alike.
    std::string_view alike = {};
};

TEST(DosFiles, AFailureNamesTheFileWhereItIsOnTheHostAndWhy) {
    using errors::ErrorCode;
    using errors::FailureCause;
    const NamedFailureCase cases[] = {
        {"C:\\NOSUCH\\X.LOG", Out, ErrorCode::PathNotFound, "/c/NOSUCH/X.LOG", FailureCause::None},
        {"C:\\BT\\NOSUCH\\X.LOG", App, ErrorCode::PathNotFound, "/c/bt/NOSUCH/X.LOG",
         FailureCause::None},
        {"C:\\AFILE\\X", In, ErrorCode::PathNotFound, "/c/afile/X", FailureCause::FileForDirectory,
         "/c/afile"},
        {"Q:\\X.LOG", In, ErrorCode::PathNotFound, "", FailureCause::DriveNotMapped, "Q"},
        {"E:\\X.LOG", Out, ErrorCode::PathNotFound, "/nonexistent/X.LOG",
         FailureCause::DriveDirectoryMissing, "/nonexistent"},
        {"C:\\TWINS\\NOTES.TXT", In, ErrorCode::PathFileAccessError, "/c/twins/NOTES.TXT",
         FailureCause::AmbiguousHostNames, "Notes.txt", 0, "notes.TXT"},
        {"C:\\BT", In, ErrorCode::PathFileAccessError, "/c/bt", FailureCause::IsDirectory},
        {"C:\\BT\\", Out, ErrorCode::PathFileAccessError, "/c/bt", FailureCause::IsDirectory},
        {"C:\\READONLY.TXT", Out, ErrorCode::PathFileAccessError, "/c/readonly.txt",
         FailureCause::HostRefused, "", EACCES},
        {"C:\\WONLY.TXT", App, ErrorCode::PathFileAccessError, "/c/wonly.txt",
         FailureCause::HostRefused, "", EACCES},
        {"C:\\LOCKED.TXT", In, ErrorCode::PermissionDenied, "/c/locked.txt",
         FailureCause::HostRefused, "", EBUSY},
        {"C:\\SECRET\\X.TXT", In, ErrorCode::PathFileAccessError, "/c/secret/X.TXT",
         FailureCause::HostRefused, "", EACCES},
        {"C:\\FULL\\NEW.TXT", Out, ErrorCode::TooManyFiles, "/c/full/NEW.TXT",
         FailureCause::HostRefused, "", ENOSPC},
        {"C:\\BT\\NOSUCH.LOG", In, ErrorCode::FileNotFound, "/c/bt/NOSUCH.LOG", FailureCause::None},
        // longfilename.x.y has no 8.3 form: the lookup never reaches it.
        {"C:\\DOTS\\LONGFILE.NAM\\X", In, ErrorCode::PathNotFound, "/c/dots/LONGFILE.NAM/X",
         FailureCause::HostNameWithoutDosForm, "/c/dots/longfilename.x.y"},
    };
    for (const NamedFailureCase& c : cases) {
        FakeHostScope scope("C=/c;D=/d;E=/nonexistent");
        buildStation(scope.host);
        try {
            DosFile file = openDosFile(resolveDosPath(c.canonicalName), c.mode);
            closeDosFile(file);
            ADD_FAILURE() << c.canonicalName << " was opened";
        } catch (const errors::RunError& error) {
            EXPECT_EQ(error.code, c.code) << c.canonicalName;
            EXPECT_EQ(error.dosName, c.canonicalName);
            EXPECT_EQ(error.hostPath, c.hostPath) << c.canonicalName;
            EXPECT_EQ(error.cause, c.cause) << c.canonicalName;
            EXPECT_EQ(error.subject, c.subject) << c.canonicalName;
            EXPECT_EQ(error.hostError, c.hostError) << c.canonicalName;
            EXPECT_EQ(error.alike, c.alike) << c.canonicalName;
        }
    }
}

// On a Windows host the same lookup joins with "\\", never doubled at a
// drive's root, and names a failure by the drive-qualified path.
TEST(DosFiles, LookupOnAFakeWindowsHost) {
    FakeHostScope scope("C=D:\\fido;E=E:\\;F=F:/nonexistent", "D:\\fido", HostPathStyle::Windows);
    scope.host.addFile("D:\\fido\\bt\\bink.log", "bink");
    scope.host.addFile("D:\\fido\\Mixed\\File.Txt", "mixed");
    scope.host.addFile("E:\\root.txt", "root");
    scope.host.addDirectory("D:\\fido\\outbound");
    const LookupCase cases[] = {
        {"C:\\BT\\BINK.LOG", In, "bink"},
        {"C:/MIXED/FILE.TXT", In, "mixed"},
        {"E:\\ROOT.TXT", In, "root"},
        {"C:\\BT\\NOSUCH.LOG", In, "code 53"},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome) << c.canonicalName;
    }
    DosFile made = openDosFile(resolveDosPath("C:\\OUTBOUND\\00f1000c.ilo"), App);
    closeDosFile(made);
    EXPECT_TRUE(scope.host.exists("D:\\fido\\outbound\\00f1000c.ilo"));
    made = openDosFile(resolveDosPath("E:\\NEW.TXT"), Out);
    closeDosFile(made);
    EXPECT_TRUE(scope.host.exists("E:\\NEW.TXT"));
    const auto failureOf = [](std::string_view canonicalName) {
        try {
            DosFile file = openDosFile(resolveDosPath(canonicalName), Out);
            closeDosFile(file);
        } catch (const errors::RunError& error) {
            return error.hostPath + " " + error.subject;
        }
        return std::string("opened");
    };
    EXPECT_EQ(failureOf("C:\\NOSUCH\\X.LOG"), "D:\\fido\\NOSUCH\\X.LOG ");
    EXPECT_EQ(failureOf("F:\\X.LOG"), "F:\\nonexistent\\X.LOG F:\\nonexistent");
}

TEST(DosFiles, AFailedWriteNamesTheFile) {
    FakeHostScope scope("C=/c");
    buildStation(scope.host);
    DosFile file = openDosFile(resolveDosPath("C:\\BT\\LOG\\BINK.LOG"), App);
    scope.host.writeErrno = EIO;
    std::string pending = "line\r\n";
    try {
        writeDosFile(file, pending);
        ADD_FAILURE() << "the write went through";
    } catch (const errors::RunError& error) {
        EXPECT_EQ(error.code, errors::ErrorCode::PathFileAccessError);
        EXPECT_EQ(error.dosName, "C:\\BT\\LOG\\BINK.LOG");
        EXPECT_EQ(error.hostPath, "/c/bt/log/bink.log");
        EXPECT_EQ(error.hostError, EIO);
    }
    closeDosFile(file);
}

TEST(DosFiles, NoFreeHandleGivesTheCodeOfTheMode) {
    const LookupCase cases[] = {
        {"C:\\BT\\LOG\\BINK.LOG", In, "code 53"},  {"C:\\BT\\LOG\\BINK.LOG", Out, "code 67"},
        {"C:\\BT\\LOG\\BINK.LOG", App, "code 75"}, {"C:\\BT\\LOG\\NEW.LOG", Out, "code 67"},
        {"C:\\BT\\LOG\\NEW.LOG", App, "code 75"},
    };
    for (const LookupCase& c : cases) {
        FakeHostScope scope("C=/c");
        buildStation(scope.host);
        scope.host.handlesLeft = 0;
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome)
            << c.canonicalName << " mode " << static_cast<int>(c.mode);
    }
}

struct CreationCase {
    std::string_view path;
    std::string_view createdPath;
};

TEST(DosFiles, ACreatedFileKeepsTheWrittenSpellingWhenItIsTheCanonicalOne) {
    const CreationCase cases[] = {
        {"C:\\BT\\bink2.log", "/c/bt/bink2.log"}, {"C:\\BT\\Bink2.Log", "/c/bt/Bink2.Log"},
        {"C:\\BT\\BINK2.LOG", "/c/bt/BINK2.LOG"}, {"C:\\BT\\verylongname", "/c/bt/VERYLONG.NAME"},
        {"C:\\BT\\abc.defgh", "/c/bt/ABC.DEF"},
    };
    for (const CreationCase& c : cases) {
        for (const OpenMode mode : {Out, App}) {
            FakeHostScope scope("C=/c");
            buildStation(scope.host);
            DosFile file = openDosFile(resolveDosPath(c.path), mode);
            closeDosFile(file);
            EXPECT_TRUE(scope.host.exists(std::string(c.createdPath)))
                << c.path << " mode " << static_cast<int>(mode);
        }
    }
}

struct WriteFailureCase {
    const char* what;
    std::function<void(FakeHost&)> fault;
    int code;
};

// A write puts its bytes in the file whole or leaves the file as it was.
TEST(DosFiles, WritesAndTheirFailures) {
    const WriteFailureCase cases[] = {
        {"no room set aside", [](FakeHost& host) { host.diskRoomBytes = 4; }, 61},
        {"cut short for want of room",
         [](FakeHost& host) {
             host.reservesRoom = false;
             host.diskRoomBytes = 4;
         },
         61},
        {"cut short, then refused",
         [](FakeHost& host) {
             host.fault = FakeFault{FakeCall::Write, 1, 0};
         },
         61},
        {"setting room aside refused",
         [](FakeHost& host) {
             host.fault = FakeFault{FakeCall::Reserve, 1, EIO};
         },
         75},
        {"its length unknown",
         [](FakeHost& host) {
             host.fault = FakeFault{FakeCall::Status, 2, EIO};
         },
         75},
        {"access refused", [](FakeHost& host) { host.writeErrno = EACCES; }, 75},
        {"locked", [](FakeHost& host) { host.writeErrno = EAGAIN; }, 70},
        {"an input or output error", [](FakeHost& host) { host.writeErrno = EIO; }, 75},
    };
    for (const WriteFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/out.txt", "old\r\n");
        DosFile file = openDosFile(resolveDosPath("C:\\out.txt"), App);
        c.fault(scope.host);
        EXPECT_EQ(raisedCode([&] { writeDosFile(file, "abcdef"); }), c.code);
        EXPECT_EQ(scope.host.contentOf("/c/out.txt"), "old\r\n");
        closeDosFile(file);
        EXPECT_EQ(scope.host.openHandles, 0);
    }
    FakeHostScope scope("C=/c");
    scope.host.addDirectory("/c");
    scope.host.reservesRoom = false;
    DosFile file = openDosFile(resolveDosPath("C:\\out.txt"), Out);
    writeDosFile(file, "abcdef");
    EXPECT_EQ(scope.host.contentOf("/c/out.txt"), "abcdef") << "a host that sets no room aside";
    closeDosFile(file);
}

// Over bytes of the file: a write cut short puts back what it covered.
TEST(DosFiles, AWriteOverTheFilesBytesCutShortPutsThemBack) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/out.txt", "old\r\n\x1a....");
    DosFile file = openDosFile(resolveDosPath("C:\\out.txt"), App);
    scope.host.maxWriteBytes = 2;
    scope.host.fault = FakeFault{FakeCall::WriteAt, 2, EIO};
    EXPECT_EQ(raisedCode([&] { writeDosFileOver(file, 5, "abcd", "\x1a..."); }), 75);
    EXPECT_EQ(scope.host.contentOf("/c/out.txt"), "old\r\n\x1a....");
    scope.host.fault.reset();
    writeDosFileOver(file, 5, "abcd", "\x1a...");
    EXPECT_EQ(scope.host.contentOf("/c/out.txt"), "old\r\nabcd.");
    closeDosFile(file);
}

// A symbolic link at the name is refused where the open says so, whether the
// file would be opened or created, and followed elsewhere.
TEST(DosFiles, ALinkAtTheNameIsRefusedWhereTheOpenSaysSo) {
    for (const OpenMode mode : {Out, App}) {
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/out/00F1000C.-00", "theirs").symbolicLink = true;
        try {
            DosFile file =
                openDosFile(resolveDosPath("C:\\OUT\\00F1000C.-00"), mode, LastLink::Refuse);
            closeDosFile(file);
            ADD_FAILURE() << "opened through the link, mode " << static_cast<int>(mode);
        } catch (const errors::RunError& error) {
            EXPECT_EQ(error.code, errors::ErrorCode::PathFileAccessError);
            EXPECT_EQ(error.cause, errors::FailureCause::SymbolicLink);
            EXPECT_EQ(error.dosName, "C:\\OUT\\00F1000C.-00");
            EXPECT_EQ(error.hostPath, "/c/out/00F1000C.-00");
        }
        DosFile followed = openDosFile(resolveDosPath("C:\\OUT\\00F1000C.-00"), mode);
        closeDosFile(followed);
        EXPECT_EQ(scope.host.openHandles, 0);
    }
}

// The close of a written file tells what the host says; the file is closed.
TEST(DosFiles, AFailedCloseOfAWrittenFileIsAFailedWrite) {
    FakeHostScope scope("C=/c");
    scope.host.addDirectory("/c");
    DosFile file = openDosFile(resolveDosPath("C:\\out.txt"), Out);
    scope.host.fault = FakeFault{FakeCall::Close, 1, ENOSPC};
    EXPECT_EQ(raisedCode([&] { closeWrittenDosFile(file); }), 61);
    EXPECT_EQ(file.handle, -1);
    EXPECT_EQ(scope.host.openHandles, 0);
}

// ---- The same on a real directory ----

// What only a POSIX host can hold or do (two names that differ in case
// alone, permission bits, a user without rights, modification times set by
// hand) is in dos_files_posix_test.cpp.

struct RealStation {
    ScratchDir dir;
    RealStation() {
        for (const char* name :
             {"bt/log/bink.log", "fidonet-station/in.txt", "Mixed/File.Txt", "afile"}) {
            const std::string path(name);
            dir.makeDirectory(path.substr(0, path.find_last_of('/') + 1));
            dir.write(path, path);
        }
        dir.makeDirectory("empty");
    }
};

TEST(DosFiles, LookupOnARealDirectory) {
    const LookupCase cases[] = {
        {"C:\\BT\\LOG\\BINK.LOG", In, "bt/log/bink.log"},
        {"C:\\FIDONET-STATION\\IN.TXT", App, "fidonet-station/in.txt"},
        {"C:\\MIXED\\FILE.TXT", In, "Mixed/File.Txt"},
        {"C:\\BT\\NOSUCH.LOG", In, "code 53"},
        {"C:\\NOSUCH\\X.LOG", In, "code 76"},
        {"C:\\AFILE\\X.LOG", Out, "code 76"},
        {"C:\\BT", In, "code 75"},
        {"C:\\BT", Out, "code 75"},
        {"C:\\EMPTY", App, "code 75"},
        {"C:\\NUL", In, "null"},
        {"C:\\NOSUCH\\NUL.LOG", Out, "null"},
        {"Q:\\X.LOG", In, "code 76"},
    };
    RealStation station;
    RealDriveScope scope(station.dir);
    for (const LookupCase& c : cases) {
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome)
            << c.canonicalName << " mode " << static_cast<int>(c.mode);
    }
    EXPECT_FALSE(station.dir.exists("NUL.LOG"));
    EXPECT_FALSE(station.dir.exists("nosuch"));
}

TEST(DosFiles, CreatesOnARealDirectoryWithTheWrittenSpelling) {
    RealStation station;
    RealDriveScope scope(station.dir);
    DosFile file = openDosFile(resolveDosPath("c:\\bt\\log\\new.log"), App);
    std::string line = "line\r\n";
    writeDosFile(file, line);
    closeDosFile(file);
    file = openDosFile(resolveDosPath("C:\\BT\\verylongname"), Out);
    closeDosFile(file);
    EXPECT_EQ(station.dir.read("bt/log/new.log"), "line\r\n");
    EXPECT_TRUE(station.dir.exists("bt/VERYLONG.NAME"));
    EXPECT_FALSE(station.dir.exists("bt/verylongname"));
}

TEST(DosFiles, AFileAnotherProgramMakesBetweenTheLookAndTheMakingIsOpened) {
    for (const OpenMode mode : {Out, App}) {
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c/out");
        scope.host.madeBeforeNextCreate["/c/out/00F1000C.ILO"] = "^C:\\OUT\\X.PKT\r\n";
        DosFile file = openDosFile(resolveDosPath("C:\\OUT\\00F1000C.ILO"), mode);
        EXPECT_EQ(file.sizeAtOpenBytes, 15u) << static_cast<int>(mode);
        closeDosFile(file);
        EXPECT_EQ(scope.host.contentOf("/c/out/00F1000C.ILO"), "^C:\\OUT\\X.PKT\r\n");
    }
}

// ---- Flag files ----

TEST(DosFiles, AFlagFileIsMadeOnlyWhereNoneIsAndNamedAsWritten) {
    RealStation station;
    RealDriveScope scope(station.dir);
    const MadeFlag made = makeFlagFile(resolveDosPath("C:\\EMPTY\\00f1000c.bsy"), "4242\n");
    EXPECT_EQ(made.outcome, FlagOutcome::Made);
    EXPECT_EQ(made.hostPath, station.dir.path("empty/00f1000c.bsy"));
    EXPECT_EQ(station.dir.read("empty/00f1000c.bsy"), "4242\n");
    const MadeFlag again = makeFlagFile(resolveDosPath("C:\\EMPTY\\00f1000c.bsy"), "1\n");
    EXPECT_EQ(again.outcome, FlagOutcome::Exists);
    EXPECT_EQ(station.dir.read("empty/00f1000c.bsy"), "4242\n");
    for (const char* refused : {"C:\\NOSUCH\\00F1000C.BSY", "C:\\AFILE\\00F1000C.BSY",
                                "C:\\EMPTY\\", "Q:\\00F1000C.BSY", "C:\\NUL"}) {
        EXPECT_EQ(makeFlagFile(resolveDosPath(refused), "1\n").outcome, FlagOutcome::CannotMake)
            << refused;
    }
    std::filesystem::remove(made.hostPath);
    EXPECT_FALSE(station.dir.exists("empty/00f1000c.bsy"));
}

}  // namespace
}  // namespace repoll::platform
