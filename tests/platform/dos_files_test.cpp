#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fake_station.h"
#include "platform/real_station.h"
#include "support/another_program.h"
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

struct ReserveCase {
    int error;
    // The write's DOS code: 0 where it goes on as if no room could be set
    // aside.
    int code;
};

// Only a full disk or quota met in setting room aside stops the write; any
// other refusal (a file system that cannot, or takes the call amiss) leaves
// the write to go on and meet a full disk itself.
TEST(DosFiles, OnlyNoRoomWhileSettingRoomAsideStopsTheWrite) {
    const ReserveCase cases[] = {
        {ENOSPC, 61}, {QuotaErrno, 61}, {EOPNOTSUPP, 0}, {ENOSYS, 0}, {EINVAL, 0},  {EIO, 0},
        {EBADF, 0},   {EACCES, 0},      {EPERM, 0},      {ENODEV, 0}, {ENOTSUP, 0}, {EINTR, 0},
    };
    for (const ReserveCase& c : cases) {
        SCOPED_TRACE(c.error);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/out.txt", "old\r\n");
        DosFile file = openDosFile(resolveDosPath("C:\\out.txt"), App);
        scope.host.fault = FakeFault{FakeCall::Reserve, 1, c.error};
        EXPECT_EQ(raisedCode([&] { writeDosFile(file, "abcdef"); }), c.code);
        EXPECT_EQ(scope.host.contentOf("/c/out.txt"), c.code == 0 ? "old\r\nabcdef" : "old\r\n");
        closeDosFile(file);
    }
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

// However few bytes each read of the host gives, the reading goes on until
// all the bytes asked for are there or the file ends; the next read goes on
// after them.
TEST(DosFiles, AReadFromAnOffsetGoesOnUntilFullOrTheEnd) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/log.txt", "0123456789");
    scope.host.maxReadBytes = 3;
    DosFile file = openDosFile(resolveDosPath("C:\\LOG.TXT"), In);
    const struct {
        std::uint64_t offset;
        std::size_t count;
        const char* bytes;
    } cases[] = {
        {0, 10, "0123456789"}, {2, 7, "2345678"}, {4, 100, "456789"},
        {10, 5, ""},           {20, 5, ""},       {0, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readDosFileFrom(file, c.offset, c.count), c.bytes) << c.offset << " " << c.count;
    }
    EXPECT_EQ(readDosFileFrom(file, 1, 4), "1234");
    char next[4] = {};
    EXPECT_EQ(readDosFile(file, next, 3), 3u);
    EXPECT_EQ(std::string(next, 3), "567");
    scope.host.readErrno = EIO;
    EXPECT_EQ(raisedCode([&] { readDosFileFrom(file, 0, 4); }), 75);
    closeDosFile(file);
}

// ---- The same on a real directory ----

// What only a POSIX host can hold or do (two names that differ in case
// alone, permission bits, a user without rights, modification times set by
// hand) is in dos_files_posix_test.cpp.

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
    // Its draft is gone: the flag is all the directory holds.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(station.dir.path("empty"))) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"00f1000c.bsy"});
    std::filesystem::remove(made.hostPath);
    EXPECT_FALSE(station.dir.exists("empty/00f1000c.bsy"));
}

const std::string FlagHostPath = "/c/out/00f1000c.bsy";
const std::string OwnDraft = "/c/out/repoll-" + std::to_string(testing::thisProcessId()) + ".tmp";
const std::string OwnContents = std::to_string(testing::thisProcessId()) + "\n";

MadeFlag makeTheFlag() {
    return makeFlagFile(resolveDosPath("C:\\OUT\\00f1000c.bsy"), OwnContents);
}

// The host paths of every file in the outbound, with what they hold.
std::map<std::string, std::string> outboundFiles(const testing::FakeHost& host) {
    std::map<std::string, std::string> files;
    for (const auto& [path, entry] : host.entries) {
        if (path.starts_with("/c/out/")) {
            files[path] = entry.content;
        }
    }
    return files;
}

// A run killed after any of its calls leaves no flag without its process
// id: the flag is there whole or not at all. The next run removes what the
// killed one left of its own and makes the flag, or finds it made.
TEST(DosFiles, AFlagIsNeverThereWithoutItsContentWhereverTheRunIsKilled) {
    int calls = 0;
    {
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c/out");
        const int before = scope.host.callsInAll;
        ASSERT_EQ(makeTheFlag().outcome, FlagOutcome::Made);
        calls = scope.host.callsInAll - before;
    }
    for (int killedAfter = 0; killedAfter < calls; ++killedAfter) {
        SCOPED_TRACE("killed after call " + std::to_string(killedAfter));
        FakeHostScope scope("C=/c");
        testing::FakeHost& host = scope.host;
        host.addDirectory("/c/out");
        host.callsBeforeKill = killedAfter;
        EXPECT_THROW(makeTheFlag(), testing::ProgramKilled);
        host.callsBeforeKill = -1;
        // The killed run's handles went with it; the fake keeps them.
        const int leftOpen = host.openHandles;
        if (host.exists(FlagHostPath)) {
            EXPECT_EQ(host.contentOf(FlagHostPath), OwnContents);
        }
        const bool flagStood = host.exists(FlagHostPath);
        EXPECT_EQ(makeTheFlag().outcome, flagStood ? FlagOutcome::Exists : FlagOutcome::Made);
        EXPECT_EQ(outboundFiles(host),
                  (std::map<std::string, std::string>{{FlagHostPath, OwnContents}}));
        EXPECT_EQ(host.openHandles, leftOpen);
    }
}

struct LinkRefusalCase {
    const char* what;
    std::function<void(testing::FakeHost&)> setUp;
    FlagOutcome outcome;
};

// Wherever the draft or its link fails for another reason than a flag of
// that name (a file system without second names, a full disk or quota under
// the draft, a share that refuses, a draft gone meanwhile), the flag is made
// in place and filled; only where that fails too is there no flag, and no
// draft is left either way.
TEST(DosFiles, WhereNoLinkCanBeMadeTheFlagIsMadeInPlace) {
    const auto linkRefused = [](int error) {
        return [error](testing::FakeHost& host) { host.linkErrno = error; };
    };
    const auto draftFault = [](testing::FakeCall call, int error) {
        return [call, error](testing::FakeHost& host) {
            host.fault = testing::FakeFault{call, 1, error};
        };
    };
    const LinkRefusalCase cases[] = {
        {"link EPERM", linkRefused(EPERM), FlagOutcome::Made},
        {"link ENOTSUP", linkRefused(ENOTSUP), FlagOutcome::Made},
        {"link EOPNOTSUPP", linkRefused(EOPNOTSUPP), FlagOutcome::Made},
        {"link EXDEV", linkRefused(EXDEV), FlagOutcome::Made},
        {"link ENOSYS", linkRefused(ENOSYS), FlagOutcome::Made},
        {"link EACCES", linkRefused(EACCES), FlagOutcome::Made},
        {"link EIO", linkRefused(EIO), FlagOutcome::Made},
        {"link ENOSPC", linkRefused(ENOSPC), FlagOutcome::Made},
        {"link EROFS", linkRefused(EROFS), FlagOutcome::Made},
        {"link EBUSY", linkRefused(EBUSY), FlagOutcome::Made},
        {"link EMLINK", linkRefused(EMLINK), FlagOutcome::Made},
        {"link ENOENT", linkRefused(ENOENT), FlagOutcome::Made},
        {"link, quota", linkRefused(QuotaErrno), FlagOutcome::Made},
        {"draft create EBUSY", draftFault(testing::FakeCall::Create, EBUSY), FlagOutcome::Made},
        {"draft create EIO", draftFault(testing::FakeCall::Create, EIO), FlagOutcome::Made},
        {"draft write ENOSPC", draftFault(testing::FakeCall::Write, ENOSPC), FlagOutcome::Made},
        {"draft write, quota", draftFault(testing::FakeCall::Write, QuotaErrno), FlagOutcome::Made},
        {"draft sync EIO", draftFault(testing::FakeCall::Sync, EIO), FlagOutcome::Made},
        {"draft close EIO", draftFault(testing::FakeCall::Close, EIO), FlagOutcome::Made},
        {"link EIO and no room for the flag either",
         [](testing::FakeHost& host) {
             host.linkErrno = EIO;
             host.writeErrno = ENOSPC;
         },
         FlagOutcome::CannotMake},
        {"no file can be made there",
         [](testing::FakeHost& host) { host.entries["/c/out"].createErrno = EBUSY; },
         FlagOutcome::CannotMake},
    };
    for (const LinkRefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c/out");
        c.setUp(scope.host);
        const MadeFlag made = makeTheFlag();
        EXPECT_EQ(made.outcome, c.outcome);
        std::map<std::string, std::string> expected;
        if (c.outcome == FlagOutcome::Made) {
            EXPECT_EQ(made.hostPath, FlagHostPath);
            expected[FlagHostPath] = OwnContents;
        }
        EXPECT_EQ(outboundFiles(scope.host), expected);
        // In place, too, a flag that exists is never opened or replaced.
        if (c.outcome == FlagOutcome::Made) {
            scope.host.fault.reset();
            EXPECT_EQ(makeFlagFile(resolveDosPath("C:\\OUT\\00f1000c.bsy"), "1\n").outcome,
                      FlagOutcome::Exists);
            EXPECT_EQ(scope.host.contentOf(FlagHostPath), OwnContents);
        }
    }
}

// What is not synced to the disk is no flag; a file system that cannot
// sync has nothing to lose.
TEST(DosFiles, AFlagThatCannotBeSyncedIsNone) {
    for (const int error : {EIO, ENOSPC, EINVAL, ENOTSUP}) {
        SCOPED_TRACE(error);
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c/out");
        scope.host.syncErrno = error;
        const bool cannotSync = error == EIO || error == ENOSPC;
        EXPECT_EQ(makeTheFlag().outcome, cannotSync ? FlagOutcome::CannotMake : FlagOutcome::Made);
        EXPECT_EQ(outboundFiles(scope.host).size(), cannotSync ? 0u : 1u);
    }
}

struct DraftCase {
    std::string name;
    // Seconds after the host's start it was written: negative before.
    std::int64_t writtenAfterStart;
    bool removed;
};

std::optional<std::int64_t> startedAnHourAgo() {
    return std::time(nullptr) - 3600;
}

// A draft that a killed run left goes once its process is gone, or where it
// was written before the host was started; nothing else is touched.
TEST(DosFiles, ADraftLeftByAKilledRunIsRemoved) {
    const std::string gone = std::to_string(testing::goneProcessId());
    const std::string live = std::to_string(testing::liveProcessId());
    const DraftCase cases[] = {
        {"repoll-" + gone + ".tmp", 60, true},
        {"repoll-" + live + ".tmp", 60, false},
        {"repoll-" + live + ".tmp", -60, true},
        {"repoll-" + std::to_string(testing::thisProcessId()) + ".tmp", 60, true},
        {"REPOLL-" + gone + ".TMP", 60, false},
        {"repoll-" + gone + ".tmp.x", 60, false},
        {"repoll-" + gone + "x.tmp", 60, false},
        {"repoll-.tmp", 60, false},
        {"repoll-12345678901.tmp", 60, false},
        {"00f1000c.bsy." + gone, -60, false},
    };
    setHostStartSource(startedAnHourAgo);
    for (const DraftCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostScope scope("C=/c");
        const std::string path = "/c/out/" + c.name;
        scope.host.addFile(path, "1\n").modifiedSeconds = *startedAnHourAgo() + c.writtenAfterStart;
        EXPECT_EQ(makeFlagFile(resolveDosPath("C:\\OUT\\00f10005.bsy"), OwnContents).outcome,
                  FlagOutcome::Made);
        EXPECT_EQ(scope.host.exists(path), !c.removed);
        EXPECT_EQ(scope.host.contentOf("/c/out/00f10005.bsy"), OwnContents);
    }
    setHostStartSource(nullptr);
}

// The record a run leaves, as the run names it.
const errors::NamedFile RecordFile{.name = "C:\\MAILER\\REPOLL.DAT",
                                   .role = errors::FileRole::AnsweredRecord};

// A file put in place whole goes through a file of its own beside it, which
// reaches the disk before it takes the name; a failure on the way leaves the
// old file and takes the new one away again.
TEST(ReplaceDosFile, PutsTheFileInPlaceWholeOrNotAtAll) {
    struct Case {
        const char* name;
        void (*fault)(repoll::testing::FakeHost& host);
        int code;  // 0: put in place
    };
    const Case cases[] = {
        {"no fault", [](repoll::testing::FakeHost&) {}, 0},
        {"a full disk", [](repoll::testing::FakeHost& host) { host.diskRoomBytes = 3; }, 61},
        {"a failed write", [](repoll::testing::FakeHost& host) { host.writeErrno = EIO; }, 75},
        {"a failed sync", [](repoll::testing::FakeHost& host) { host.syncErrno = EIO; }, 75},
        {"a failed rename", [](repoll::testing::FakeHost& host) { host.renameErrno = EACCES; }, 75},
        {"no room for a file",
         [](repoll::testing::FakeHost& host) { host.entries["/c/MAILER"].createErrno = EACCES; },
         75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/MAILER/repoll.dat", "old\r\n");
        c.fault(scope.host);
        const std::optional<errors::RunError> error = repoll::testing::raisedError([] {
            replaceDosFile(resolveDosPath("C:\\MAILER\\REPOLL.DAT"), RecordFile, "new\r\n");
        });
        EXPECT_EQ(error ? static_cast<int>(error->code) : 0, c.code);
        if (error) {
            EXPECT_EQ(error->dosName, "C:\\MAILER\\REPOLL.DAT");
            EXPECT_EQ(error->hostPath, "/c/MAILER/repoll.dat");
            EXPECT_EQ(error->file.role, errors::FileRole::AnsweredRecord);
        }
        std::vector<std::string> names;
        for (const auto& [path, entry] : scope.host.entries) {
            if (!entry.directory) {
                names.push_back(path);
            }
        }
        EXPECT_EQ(names, std::vector<std::string>{"/c/MAILER/repoll.dat"});
        EXPECT_EQ(scope.host.contentOf("/c/MAILER/repoll.dat"),
                  c.code == 0 ? "new\r\n" : "old\r\n");
        EXPECT_EQ(scope.host.syncs, c.code == 0 ? 1 : scope.host.syncs);
        EXPECT_EQ(scope.host.openHandles, 0);
    }
}

// The new file of a run killed before its rename goes, by the drafts' rule,
// once its process is gone; nothing else beside the record is touched.
TEST(ReplaceDosFile, ANewFileLeftByAKilledRunIsRemoved) {
    const std::string gone = std::to_string(testing::goneProcessId());
    const std::string live = std::to_string(testing::liveProcessId());
    const DraftCase cases[] = {
        {"repoll.dat." + gone + ".new", 60, true},
        {"REPOLL.DAT." + gone + ".NEW", 60, true},
        {"repoll.dat." + live + ".new", 60, false},
        {"repoll.dat." + live + ".new", -60, true},
        {"repoll.dat." + std::to_string(testing::thisProcessId()) + ".new", 60, true},
        {"repoll1.dat." + gone + ".new", 60, false},
        {"repoll.dat." + gone + ".new.x", 60, false},
        {"repoll.dat." + gone + "x.new", 60, false},
        {"repoll.dat..new", 60, false},
        {"repoll.dat.12345678901.new", 60, false},
        {"repoll-" + gone + ".tmp", 60, false},
    };
    setHostStartSource(startedAnHourAgo);
    for (const DraftCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/MAILER/repoll.dat", "old\r\n");
        const std::string path = "/c/MAILER/" + c.name;
        scope.host.addFile(path, "C:\\BT\\BINK.LOG 1 0").modifiedSeconds =
            *startedAnHourAgo() + c.writtenAfterStart;
        replaceDosFile(resolveDosPath("C:\\MAILER\\REPOLL.DAT"), RecordFile, "new\r\n");
        EXPECT_EQ(scope.host.exists(path), !c.removed);
        EXPECT_EQ(scope.host.contentOf("/c/MAILER/repoll.dat"), "new\r\n");
    }
    setHostStartSource(nullptr);
}

TEST(ReplaceDosFile, MakesAMissingFileAsItsPathSpellsIt) {
    FakeHostScope scope("C=/c");
    scope.host.addDirectory("/c/MAILER");
    replaceDosFile(resolveDosPath("C:\\MAILER\\Repoll1.dat"), RecordFile, "one\r\n");
    EXPECT_EQ(scope.host.contentOf("/c/MAILER/Repoll1.dat"), "one\r\n");
    EXPECT_EQ(scope.host.renames, 1);
    const std::optional<errors::RunError> missing = repoll::testing::raisedError(
        [] { replaceDosFile(resolveDosPath("C:\\NOWHERE\\REPOLL.DAT"), RecordFile, ""); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, errors::ErrorCode::PathNotFound);
    EXPECT_EQ(missing->file.role, errors::FileRole::AnsweredRecord);
}

TEST(ReadSmallDosFile, ReadsARegularFileOfAtMostItsBytes) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/MAILER/repoll.dat", "12345");
    scope.host.addFile("/c/MAILER/LOCKED.DAT", "x").openErrno = EACCES;
    scope.host.addDirectory("/c/MAILER/DIR.DAT");
    scope.host.maxReadBytes = 2;
    const auto read = [](std::string_view path, std::size_t maxBytes) {
        return readSmallDosFile(resolveDosPath(path), maxBytes).value_or("none");
    };
    EXPECT_EQ(read("C:\\MAILER\\REPOLL.DAT", 5), "12345");
    EXPECT_EQ(read("C:\\MAILER\\REPOLL.DAT", 4), "none");
    EXPECT_EQ(read("C:\\MAILER\\MISSING.DAT", 5), "none");
    EXPECT_EQ(read("C:\\NOWHERE\\REPOLL.DAT", 5), "none");
    EXPECT_EQ(read("C:\\MAILER\\LOCKED.DAT", 5), "none");
    EXPECT_EQ(read("C:\\MAILER\\DIR.DAT", 5), "none");
    EXPECT_EQ(scope.host.openHandles, 0);
}

}  // namespace
}  // namespace repoll::platform
