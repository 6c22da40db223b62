// Runs on a station where the disk or the files work against the program: a
// directory or file it may not write, a directory or a named pipe where a
// file should be, a full disk, a scanned log that went away or is spelt
// otherwise, a log of one endless item, and control bytes on their way to the
// terminal. Each run must return 0, show
// what it shows on the screen and nothing else, and leave every file that
// was there before untouched or changed exactly as far as the run got.
//
// As root every permission bit is passed, so the runs that meet permissions
// are made as the unprivileged user nobody, with the station given to it:
// what a station operator sees.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

namespace fs = std::filesystem;

const std::string PollLogLine = pollLogLine("2:241/12");
// The lines of a poll and of a request that failed, by the code they end on.
const std::string FailedPoll61 = failedPollLogLine("2:241/12", 61);
const std::string FailedPoll67 = failedPollLogLine("2:241/12", 67);
const std::string FailedPoll75 = failedPollLogLine("2:241/12", 75);
const std::string FailedRequest61 = failedRequestLogLine("NODELIST.ZIP", 61);
const std::string BrokenSession = brokenSession("2:241/12", "NODELIST.ZIP");
// The files a poll for the node writes, and its request file.
const std::string Flow = flowFile("OUTBOUND/00F1000C");
const std::string Marker = markerFile("OUTBOUND/00F1000C");
const std::string Request = requestFile("OUTBOUND/00F1000C");

// Everything below the station's root: a file by its bytes, a directory as
// "<directory>", a named pipe as "<named pipe>", a device as "<device>", a
// symbolic link as "-> target". Neither a pipe, a device nor a link is
// opened, so one to /dev/full is safe to look at. A file too large to hold can be left
// out.
using Files = std::map<std::string, std::string>;

Files snapshot(const Station& station, const std::string& leftOut = "") {
    Files files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(station.root())) {
        const std::string name = entry.path().lexically_relative(station.root()).generic_string();
        if (name == leftOut || isAnsweredRecord(name)) {
            continue;
        }
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_fifo()) {
            files[name] = "<named pipe>";
        } else if (entry.is_character_file()) {
            files[name] = "<device>";
        } else if (entry.is_directory()) {
            files[name] = "<directory>";
        } else {
            files[name] = station.readFile(name);
        }
    }
    return files;
}

// A copy of the files with some changed or added.
Files with(Files files, const Files& changes) {
    for (const auto& [name, bytes] : changes) {
        files[name] = bytes;
    }
    return files;
}

Files without(Files files, const std::string& name) {
    files.erase(name);
    return files;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

class FaultRun : public ::testing::Test {
  protected:
    Station station;

    void SetUp() override {
        layOutStandardStation(station);
        station.writeFile("BT/BINK.LOG", OlderSession + BrokenSession);
    }

    StationRun scanRun(OutputKind output = OutputKind::Pipe) const {
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = output;
        return run;
    }

    RunResult scan(OutputKind output = OutputKind::Pipe) const {
        return runOnStation(station, scanRun(output));
    }

    // The station goes to its operator, and one path of it gets these
    // permissions, before the run.
    RunResult scanAsOperatorWith(std::string_view path, fs::perms permissions,
                                 OutputKind output = OutputKind::Pipe) const {
        StationRun run = scanRun(output);
        runAsOperator(station, run);
        station.setPermissions(path, permissions);
        return runOnStation(station, run);
    }
};

// The two poll lines at rows 5 and 6 in light red, and after them nothing:
// the quiet end.
const Shown PollLinesOnly = configReadShown() + pollShown("2:241/12", 5);

// ---------------------------------------------------------------------------
// Files the operator may not write, and a directory where a file should be

// A fault of the station: a path the operator may not write or read, or a
// directory where a file should be; where the run meets it; what the screen
// shows; which files the run changes, by their bytes after it (none: every
// file stays as it was).
struct StationFault {
    const char* name;
    // Made into a directory, or removed, before the run; empty for neither.
    const char* directoryInstead = "";
    const char* removed = "";
    // The run is the operator's, and this path of the station gets these
    // permissions; empty for a run as the test's own user.
    const char* operatorPath = "";
    fs::perms permissions = fs::perms::none;
    bool onEitherOutput = false;  // or on a pipe alone
    const Shown* shown = nullptr;
    Files changes = {};
};

const Shown ConfigurationOnly = configReadShown();

const StationFault StationFaults[] = {
    // The mailer log never tells of a poll whose files are not there, but of
    // the poll that failed.
    {.name = "AReadOnlyOutboundDirectoryEndsQuietlyWithoutAPollLine",
     .operatorPath = "OUTBOUND",
     .permissions = fs::perms(0555),
     .onEitherOutput = true,
     .shown = &PollLinesOnly,
     .changes = {{"MAILER/MAILER.LOG", OldMailerLog + FailedPoll75}}},
    {.name = "AReadOnlyMailerLogEndsQuietlyWithNothingWritten",
     .operatorPath = "MAILER/MAILER.LOG",
     .permissions = fs::perms(0444),
     .onEitherOutput = true,
     .shown = &PollLinesOnly},
    {.name = "AMailerLogThatCannotBeCreatedEndsQuietlyWithNothingWritten",
     .removed = "MAILER/MAILER.LOG",
     .operatorPath = "MAILER",
     .permissions = fs::perms(0555),
     .shown = &PollLinesOnly},
    // The mailer log was appended to and the poll files written before the
    // rescan flag was refused: they stay.
    {.name = "ARescanFlagThatCannotBeCreatedKeepsWhatWasWrittenBefore",
     .operatorPath = "MAILER",
     .permissions = fs::perms(0555),
     .shown = &PollLinesOnly,
     .changes = {{"MAILER/MAILER.LOG", OldMailerLog + PollLogLine},
                 {Flow, PollFileBytes},
                 {Marker, PollFileBytes}}},
    {.name = "AnUnreadableScannedLogEndsQuietlyAfterTheConfiguration",
     .operatorPath = "BT/BINK.LOG",
     .permissions = fs::perms(0000),
     .shown = &ConfigurationOnly},
    {.name = "AMailerLogThatIsADirectoryEndsQuietlyWithNothingWritten",
     .directoryInstead = "MAILER/MAILER.LOG",
     .onEitherOutput = true,
     .shown = &PollLinesOnly},
    {.name = "AScannedLogThatIsADirectoryEndsQuietlyAfterTheConfiguration",
     .directoryInstead = "BT/BINK.LOG",
     .shown = &ConfigurationOnly},
};

struct StationFaultRun {
    const StationFault* fault;
    OutputKind output;
};

std::vector<StationFaultRun> stationFaultRuns() {
    std::vector<StationFaultRun> runs;
    for (const StationFault& fault : StationFaults) {
        runs.push_back({&fault, OutputKind::Pipe});
        if (fault.onEitherOutput) {
            runs.push_back({&fault, OutputKind::Terminal});
        }
    }
    return runs;
}

class FaultOfTheStation : public FaultRun, public ::testing::WithParamInterface<StationFaultRun> {};

TEST_P(FaultOfTheStation, EndsQuietlyAndChangesOnlyWhatTheRunGotTo) {
    const StationFault& fault = *GetParam().fault;
    const std::string_view replaced =
        *fault.directoryInstead != '\0' ? fault.directoryInstead : fault.removed;
    if (!replaced.empty()) {
        std::filesystem::remove(station.path(replaced));
    }
    if (*fault.directoryInstead != '\0') {
        station.makeDirectory(fault.directoryInstead);
    }
    const Files before = snapshot(station);
    const bool asOperator = *fault.operatorPath != '\0';
    const fs::perms permissionsBefore =
        asOperator ? fs::status(station.path(fault.operatorPath)).permissions() : fs::perms::none;
    const RunResult result =
        asOperator ? scanAsOperatorWith(fault.operatorPath, fault.permissions, GetParam().output)
                   : scan(GetParam().output);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, *fault.shown));
    if (asOperator) {
        // As they were, for a test that is not run as root to look at.
        station.setPermissions(fault.operatorPath, permissionsBefore);
    }
    EXPECT_EQ(snapshot(station), with(before, fault.changes));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultOfTheStation, ::testing::ValuesIn(stationFaultRuns()),
                         [](const ::testing::TestParamInfo<StationFaultRun>& info) {
                             return std::string(info.param.fault->name) + "_" +
                                    outputName(info.param.output);
                         });

// The scanned log and the configuration stay open while polls are made, and
// a file open for reading is never written, however the configuration spells
// its name: "/" and "\\" separate alike, and a doubled separator stays in the
// same directory.
struct OpenFileSpelling {
    const char* name;
    const char* logfile;
};

class SpeltOtherwise : public FaultRun, public ::testing::WithParamInterface<OpenFileSpelling> {};

TEST_P(SpeltOtherwise, AnOpenFileIsNotTakenForTheMailerLog) {
    station.writeFile(DefaultConfigFile, std::string("outbound C:\\OUTBOUND\r\nlogfile ") +
                                             GetParam().logfile + "\r\n");
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(snapshot(station), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeltOtherwise,
    ::testing::Values(OpenFileSpelling{"ScannedLogWithSlashes", "C:/BT/BINK.LOG"},
                      OpenFileSpelling{"ScannedLogWithOneSlash", "c:\\bt/bink.log"},
                      OpenFileSpelling{"ScannedLogWithADoubledSeparator", "C:\\BT\\\\BINK.LOG"},
                      OpenFileSpelling{"ScannedLogFromTheRootWithASlash", "/BT\\BINK.LOG"},
                      OpenFileSpelling{"ConfigurationWithASlash", "C:\\MAILER/DURAZA.CFG"}),
    [](const ::testing::TestParamInfo<OpenFileSpelling>& info) { return info.param.name; });

// A named pipe where a file should be: opening it never waits for a program
// at its other end. With none there, reading it meets the end at once and
// writing it alone is refused; what the mailer log's pipe takes is gone.
TEST_F(FaultRun, AScannedLogThatIsANamedPipeIsReadAsEmpty) {
    std::filesystem::remove(station.path("BT/BINK.LOG"));
    ASSERT_EQ(::mkfifo(station.path("BT/BINK.LOG").c_str(), 0644), 0) << std::strerror(errno);
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + noSessionShown()));
    EXPECT_EQ(snapshot(station), before);
}

TEST_F(FaultRun, AMarkerFileThatIsANamedPipeEndsQuietlyAfterTheFlowFile) {
    ASSERT_EQ(::mkfifo(station.path(Marker).c_str(), 0644), 0) << std::strerror(errno);
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(
        snapshot(station),
        with(before, {{Flow, PollFileBytes}, {"MAILER/MAILER.LOG", OldMailerLog + FailedPoll67}}));
}

TEST_F(FaultRun, AMailerLogThatIsANamedPipeTakesThePollLine) {
    std::filesystem::remove(station.path("MAILER/MAILER.LOG"));
    ASSERT_EQ(::mkfifo(station.path("MAILER/MAILER.LOG").c_str(), 0644), 0) << std::strerror(errno);
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(snapshot(station), with(before, {{Flow, PollFileBytes},
                                               {Marker, PollFileBytes},
                                               {RescanFlagFile, RescanFlagBytes},
                                               {Request, "NODELIST.ZIP\r\n"}}));
}

// ---------------------------------------------------------------------------
// A full disk

// One of the files the run writes is the full device, /dev/full: every write
// to it fails for want of room and puts nothing there. The run ends quietly
// where that write-out comes, and what was written before stays. The mailer
// log is a link to it, which the run follows; the files of the outbound and
// the rescan flag are never written through a link, so the device itself
// stands there, which takes root to make.
struct FullDeviceCase {
    const char* name;
    std::string file;  // the link to /dev/full or the device, below the station's root
    Files written;     // changed or added beside it
    friend std::ostream& operator<<(std::ostream& out, const FullDeviceCase& c) {
        return out << c.name;
    }
};

class FullDevice : public FaultRun,
                   public ::testing::WithParamInterface<std::tuple<FullDeviceCase, OutputKind>> {};

TEST_P(FullDevice, EndsQuietlyWhereTheWriteFails) {
    if (!fs::is_character_file("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    const auto& [c, output] = GetParam();
    std::filesystem::remove(station.path(c.file));
    if (c.file == "MAILER/MAILER.LOG") {
        fs::create_symlink("/dev/full", station.path(c.file));
    } else if (::mknod(station.path(c.file).c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make a device: " << std::strerror(errno);
    }
    const Files before = snapshot(station);
    const RunResult result = scan(output);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(snapshot(station), with(before, c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDevice,
    ::testing::Combine(
        ::testing::Values(
            // The poll line is written once the node's files stand.
            FullDeviceCase{
                "MailerLog", "MAILER/MAILER.LOG", {{Flow, PollFileBytes}, {Marker, PollFileBytes}}},
            FullDeviceCase{"FlowFile", Flow, {{"MAILER/MAILER.LOG", OldMailerLog + FailedPoll61}}},
            FullDeviceCase{
                "MarkerFile",
                Marker,
                {{"MAILER/MAILER.LOG", OldMailerLog + FailedPoll61}, {Flow, PollFileBytes}}},
            FullDeviceCase{"RescanFlag",
                           RescanFlagFile,
                           {{"MAILER/MAILER.LOG", OldMailerLog + PollLogLine},
                            {Flow, PollFileBytes},
                            {Marker, PollFileBytes}}},
            FullDeviceCase{"RequestFile",
                           Request,
                           {{"MAILER/MAILER.LOG", OldMailerLog + PollLogLine + FailedRequest61},
                            {Flow, PollFileBytes},
                            {Marker, PollFileBytes},
                            {RescanFlagFile, RescanFlagBytes}}}),
        BothOutputs),
    [](const ::testing::TestParamInfo<std::tuple<FullDeviceCase, OutputKind>>& info) {
        return std::get<0>(info.param).name + outputName(std::get<1>(info.param));
    });

// A small tmpfs mounted over one directory of the station and filled to the
// last block, in a mount namespace of the test process's own, so that nothing
// outside the test sees it and it goes when the process ends. Needs root.
class FullFileSystem {
  public:
    // Empty when it can be had; otherwise why not.
    std::string whyNot;

    explicit FullFileSystem(const fs::path& directory) : directory_(directory) {
        if (!runningAsRoot()) {
            whyNot = "mounting a small tmpfs needs root";
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            whyNot = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        if (::mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            whyNot = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullFileSystem() {
        if (mounted_) {
            ::umount2(directory_.c_str(), MNT_DETACH);
        }
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    // Takes every block that is left, with a file of this name.
    void fill(const std::string& name) const {
        const fs::path filler = directory_ / name;
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'F');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC) << std::strerror(error);
    }

    // Gives one page back of what fill took.
    void freePage(const std::string& name) const {
        const fs::path filler = directory_ / name;
        fs::resize_file(filler, fs::file_size(filler) - 4096);
    }

  private:
    fs::path directory_;
    bool mounted_ = false;
};

// A mailer log of exactly one page, so that the poll line needs a block of
// its own that the full disk does not have: the write fails whole and the
// log keeps exactly its old bytes. The node's files, in another directory,
// stand by then.
TEST_F(FaultRun, AFullDiskUnderTheMailerLogEndsQuietlyWithTheLogAsItWas) {
    std::string pageOfLog;
    while (pageOfLog.size() + OldMailerLog.size() <= 4096) {
        pageOfLog += OldMailerLog;
    }
    pageOfLog.resize(4094, '-');
    pageOfLog += "\r\n";
    const fs::path mailer = station.path("MAILER");
    FullFileSystem disk(mailer);
    if (!disk.whyNot.empty()) {
        GTEST_SKIP() << disk.whyNot;
    }
    station.writeFile(DefaultConfigFile, StandardConfig);
    station.writeFile("MAILER/MAILER.LOG", pageOfLog);
    ASSERT_NO_FATAL_FAILURE(disk.fill("FILLER"));
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(snapshot(station), with(before, {{Flow, PollFileBytes}, {Marker, PollFileBytes}}));
}

// The flow file is created (that takes no block) and its empty line then
// finds no room: the run ends quietly and leaves the flow file empty, which
// asks the mailer for the call all the same; the mailer log gets no poll line
// but that of the poll that failed.
TEST_F(FaultRun, AFullDiskUnderTheOutboundDirectoryLeavesAnEmptyFlowFile) {
    FullFileSystem disk(station.path("OUTBOUND"));
    if (!disk.whyNot.empty()) {
        GTEST_SKIP() << disk.whyNot;
    }
    ASSERT_NO_FATAL_FAILURE(disk.fill("FILLER"));
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(snapshot(station),
              with(before, {{Flow, ""}, {"MAILER/MAILER.LOG", OldMailerLog + FailedPoll61}}));
}

// A file whose last page has a few bytes left, on a disk full to its last
// page, in a directory of its own: a line appended to it would take those
// bytes and find no page for the rest. It is written whole or not at all,
// and standard error says the disk was full.
struct TornLineCase {
    const char* name;
    std::string directory;  // the tmpfs, below the station's root
    std::string file;       // the file that ends a few bytes short of its page
    Files alsoThere;        // made on the tmpfs before it is filled
    Files written;          // changed or added by the run
    std::string_view errorLine;
    // One page is left: the busy flag takes it, and gives it back once the
    // write has failed.
    bool onePageLeft = false;
    friend std::ostream& operator<<(std::ostream& out, const TornLineCase& c) {
        return out << c.name;
    }
};

// Ends with a line end, a few bytes short of a page.
std::string fewBytesShortOfAPage(std::size_t shortBytes) {
    std::string bytes;
    while (bytes.size() + OldMailerLog.size() <= 4096) {
        bytes += OldMailerLog;
    }
    bytes.resize(4096 - shortBytes - 2, '-');
    return bytes + "\r\n";
}

class TornLine : public FaultRun, public ::testing::WithParamInterface<TornLineCase> {};

TEST_P(TornLine, AFullDiskTearsNoLine) {
    const TornLineCase& c = GetParam();
    const std::string old = fewBytesShortOfAPage(10);
    FullFileSystem disk(station.path(c.directory));
    if (!disk.whyNot.empty()) {
        GTEST_SKIP() << disk.whyNot;
    }
    station.writeFile(DefaultConfigFile, StandardConfig);
    station.writeFile(c.file, old);
    for (const auto& [name, bytes] : c.alsoThere) {
        station.writeFile(name, bytes);
    }
    ASSERT_NO_FATAL_FAILURE(disk.fill("FILLER"));
    if (c.onePageLeft) {
        disk.freePage("FILLER");
    }
    const std::string filler = c.directory + "/FILLER";
    const Files before = snapshot(station, filler);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_TRUE(station.readFile(c.file) == old)
        << "the line was torn, or written after its failure: the file ends in \""
        << station.readFile(c.file).substr(old.size() - 20) << "\"";
    EXPECT_EQ(snapshot(station, filler), with(before, c.written));
    EXPECT_EQ(result.standardError, golden::atRoot(c.errorLine, station.root().string()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TornLine,
    ::testing::Values(
        // The node's files, in another directory, stand by then.
        TornLineCase{"MailerLog",
                     "MAILER",
                     "MAILER/MAILER.LOG",
                     {},
                     {{Flow, PollFileBytes}, {Marker, PollFileBytes}},
                     golden::MailerLogOnAFullDiskDiagnosis},
        // The flow file holds mail, so it is left as it is, and the marker is
        // cut, which gives its page back for its line; the busy flag finds
        // no page and is not made.
        TornLineCase{"RequestFile",
                     "OUTBOUND",
                     Request,
                     {{Flow, "^C:\\OUTBOUND\\0000FFFE.PKT\r\n"}, {Marker, PollFileBytes}},
                     {{"MAILER/MAILER.LOG", OldMailerLog + PollLogLine + FailedRequest61},
                      {RescanFlagFile, RescanFlagBytes}},
                     golden::RequestFileOnAFullDiskDiagnosis},
        // The page the busy flag gives back after the failed write is not
        // taken for a second try: standard error says the write failed, and
        // the file holds nothing of it.
        TornLineCase{"RequestFileWithAPageForTheFlag",
                     "OUTBOUND",
                     Request,
                     {{Flow, "^C:\\OUTBOUND\\0000FFFE.PKT\r\n"}, {Marker, PollFileBytes}},
                     {{"MAILER/MAILER.LOG", OldMailerLog + PollLogLine + FailedRequest61},
                      {RescanFlagFile, RescanFlagBytes}},
                     golden::RequestFileOnAFullDiskDiagnosis,
                     true}),
    [](const ::testing::TestParamInfo<TornLineCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The scanned log between two runs

class SecondRun : public FaultRun {
  protected:
    Files afterFirst;
    void SetUp() override {
        FaultRun::SetUp();
        const RunResult first = scan();
        ASSERT_TRUE(exitedNormallyWithZero(first));
        afterFirst = snapshot(station);
        ASSERT_EQ(afterFirst.count(Request), 1u);
    }
};

class SecondRunOnEitherOutput : public SecondRun,
                                public ::testing::WithParamInterface<OutputKind> {};

INSTANTIATE_TEST_SUITE_P(Outputs, SecondRunOnEitherOutput, BothOutputs,
                         [](const ::testing::TestParamInfo<OutputKind>& info) {
                             return outputName(info.param);
                         });

TEST_P(SecondRunOnEitherOutput, AScannedLogRemovedSinceIsReportedAndNothingIsWritten) {
    std::filesystem::remove(station.path("BT/BINK.LOG"));
    const RunResult result = scan(GetParam());
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(
        showsExactly(result, configReadShown() + handlerShown(golden::LogfileMissingMessage)));
    EXPECT_EQ(snapshot(station), without(afterFirst, "BT/BINK.LOG"));
}

TEST_P(SecondRunOnEitherOutput, AScannedLogTruncatedSinceFindsNoSession) {
    station.writeFile("BT/BINK.LOG", "");
    const RunResult result = scan(GetParam());
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + noSessionShown()));
    EXPECT_EQ(snapshot(station), with(afterFirst, {{"BT/BINK.LOG", ""}}));
}

// Cut in the middle of the lost carrier's line: that line is now the log's
// last item, and the last item is never taken for a lost carrier.
TEST_F(SecondRun, AScannedLogCutInsideALineFindsNoSession) {
    const std::string cut = OlderSession + "? 05 Mar 14:07:01 [7] call to 2:241/12\r\n" +
                            "? 05 Mar 14:07:20 [7] Carrier lost (2:24";
    station.writeFile("BT/BINK.LOG", cut);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + noSessionShown()));
    EXPECT_EQ(snapshot(station), with(afterFirst, {{"BT/BINK.LOG", cut}}));
}

// ---------------------------------------------------------------------------
// Long items

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPOLL_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define REPOLL_UNDER_ASAN 1
#endif

// A sanitized program holds a good deal more for its own bookkeeping.
#ifdef REPOLL_UNDER_ASAN
constexpr long MostResidentKilobytes = 64 * 1024;
#else
constexpr long MostResidentKilobytes = 16 * 1024;
#endif

// 200 MB of log text without a comma or a line end is one endless item, which
// ends the run as soon as it outgrows 32767 bytes: after 32 KB of the 200 MB,
// in a moment and in a few megabytes, with nothing written.
TEST_F(FaultRun, TwoHundredMegabytesWithoutALineEndEndQuietlyAtTheLongestItem) {
    const std::string entry = "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\t";
    std::string megabyte;
    while (megabyte.size() < 1024 * 1024) {
        megabyte += entry;
    }
    {
        std::ofstream log(station.path("BT/BINK.LOG"), std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 200; ++i) {
            log.write(megabyte.data(), static_cast<std::streamsize>(megabyte.size()));
        }
        ASSERT_TRUE(log.good());
    }
    const std::uintmax_t logBytes = fs::file_size(station.path("BT/BINK.LOG"));
    ASSERT_GE(logBytes, 200u * 1024 * 1024);
    const Files before = snapshot(station, "BT/BINK.LOG");

    const auto start = std::chrono::steady_clock::now();
    const RunResult result = scan();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown()));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_GT(result.peakResidentKilobytes, 0);
    EXPECT_LT(result.peakResidentKilobytes, MostResidentKilobytes);
    EXPECT_EQ(fs::file_size(station.path("BT/BINK.LOG")), logBytes);
    EXPECT_EQ(snapshot(station, "BT/BINK.LOG"), before);
}

// With LF line ends every line is an item of its own: a log of 20 MB of
// today's minute, LF lines only, makes the poll and the request of its broken
// session, in a few megabytes, and writes its lines with CR LF.
TEST_F(FaultRun, AnLfOnlyLogOfTodaysMinuteMakesItsPoll) {
    const std::string head = "? 05 Mar 14:07:01 [7] call to 2:241/12\n";
    const std::string tail =
        "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\n"
        "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\n"
        "+ 05 Mar 14:07:22 [7] session ended\n";
    std::string megabyte;
    while (megabyte.size() < 1024 * 1024) {
        megabyte += "+ 05 Mar 14:07:05 [7] NDL 115200,TCP,INA\n";
    }
    // Written a megabyte at a time: the peak memory of the run counts what
    // the test held when it started the program.
    {
        std::ofstream log(station.path("BT/BINK.LOG"), std::ios::binary | std::ios::trunc);
        log << head;
        for (int i = 0; i < 20; ++i) {
            log << megabyte;
        }
        log << tail;
        ASSERT_TRUE(log.good());
    }
    const Files before = snapshot(station, "BT/BINK.LOG");

    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_GT(result.peakResidentKilobytes, 0);
    EXPECT_LT(result.peakResidentKilobytes, MostResidentKilobytes);
    std::string log = head;
    for (int i = 0; i < 20; ++i) {
        log += megabyte;
    }
    EXPECT_TRUE(station.readFile("BT/BINK.LOG") == log + tail) << "the log was changed";
    EXPECT_EQ(snapshot(station, "BT/BINK.LOG"),
              with(before, {{RescanFlagFile, RescanFlagBytes},
                            {"MAILER/MAILER.LOG", OldMailerLog + PollLogLine},
                            {Flow, PollFileBytes},
                            {Marker, PollFileBytes},
                            {Request, lines({"NODELIST.ZIP"})}}));
}

// A log that never ends: /dev/zero gives NULs for ever, which the item reader
// drops. As the scanned log or the configuration, through a link or by its
// own name on a drive mapped to /dev, it is refused at its opening.
TEST_F(FaultRun, DevZeroAsTheLogEndsAtOnceWithItsLine) {
    struct DeviceCase {
        const char* name;
        std::string link;  // below the station's root, to /dev/zero
        std::vector<std::string> arguments;
        std::optional<std::string> drives;
        Shown shown;
        std::string line;
    };
    Station device;
    const std::string root = device.root().string();
    const DeviceCase cases[] = {
        {"the scanned log, linked",
         "BT/BINK.LOG",
         {"C:\\BT\\BINK.LOG"},
         std::nullopt,
         configReadShown(),
         golden::atRoot(golden::ScannedLogIsACharacterDeviceDiagnosis, root)},
        {"the scanned log by its name",
         "",
         {"D:\\ZERO"},
         "C=" + root + ";D=/dev",
         configReadShown(),
         std::string(golden::ScannedLogIsDevZeroDiagnosis)},
        {"the configuration, linked",
         DefaultConfigFile,
         {"C:\\BT\\BINK.LOG"},
         std::nullopt,
         bannerShown() + readingConfigShown(),
         golden::atRoot(golden::ConfigurationIsACharacterDeviceDiagnosis, root)},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : device.list("")) {
            fs::remove_all(device.path(name));
        }
        layOutStandardStation(device);
        device.writeFile("BT/BINK.LOG", OlderSession + BrokenSession);
        if (!c.link.empty()) {
            fs::remove(device.path(c.link));
            fs::create_symlink("/dev/zero", device.path(c.link));
        }
        const Files before = snapshot(device);
        StationRun run = scanRun();
        run.arguments = c.arguments;
        run.drives = c.drives;
        run.timeout = std::chrono::seconds(5);
        const auto start = std::chrono::steady_clock::now();
        const RunResult result = runOnStation(device, run);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(showsExactly(result, c.shown));
        EXPECT_EQ(result.standardError, c.line);
        EXPECT_LT(elapsed, std::chrono::seconds(1));
        EXPECT_EQ(snapshot(device), before);
    }
}

// A sparse file of 4 GiB of zeros, as a file system leaves one that was
// grown and never written: the run ends at the first mebibyte of it.
TEST_F(FaultRun, AFileOfZerosEndsAtItsFirstMebibyte) {
    const fs::path log = station.path("BT/BINK.LOG");
    fs::remove(log);
    { std::ofstream made(log, std::ios::binary); }
    std::error_code grown;
    fs::resize_file(log, std::uintmax_t{4} << 30, grown);
    if (grown) {
        GTEST_SKIP() << "no sparse file of 4 GiB here: " << grown.message();
    }
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = scan();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    fs::remove(log);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown()));
    EXPECT_EQ(result.standardError,
              golden::atRoot(golden::ScannedLogItemWithoutEndDiagnosis, station.root().string()));
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_LT(result.peakResidentKilobytes, MostResidentKilobytes);
}

struct LongItemCase {
    const char* name;
    std::size_t itemBytes;
    bool beforeTheStart;  // the long item comes while the scan searches for its start
    bool scanGoesOn;
};

class LongItem : public FaultRun, public ::testing::WithParamInterface<LongItemCase> {};

TEST_P(LongItem, EndsTheRunOnlyBeyondTheLongestText) {
    const LongItemCase& c = GetParam();
    const std::string item = std::string(c.itemBytes, 'x') + "\r\n";
    station.writeFile("BT/BINK.LOG", OlderSession + (c.beforeTheStart ? item : "") +
                                         "? 05 Mar 14:07:01 [7] call to 2:241/12\r\n" +
                                         (c.beforeTheStart ? "" : item) +
                                         "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n" +
                                         "+ 05 Mar 14:07:22 [7] session ended\r\n");
    const Files before = snapshot(station);
    const RunResult result = scan();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    if (c.scanGoesOn) {
        EXPECT_TRUE(showsExactly(result, PollLinesOnly));
        EXPECT_EQ(snapshot(station),
                  with(before, {{"MAILER/MAILER.LOG", OldMailerLog + PollLogLine},
                                {Flow, PollFileBytes},
                                {Marker, PollFileBytes},
                                {RescanFlagFile, RescanFlagBytes}}));
    } else {
        EXPECT_TRUE(showsExactly(result, configReadShown()));
        EXPECT_EQ(snapshot(station), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongItem,
    ::testing::Values(LongItemCase{"LongestWhileScanning", 32767, false, true},
                      LongItemCase{"OneMoreWhileScanning", 32768, false, false},
                      LongItemCase{"LongestWhileSearching", 32767, true, true},
                      LongItemCase{"OneMoreWhileSearching", 32768, true, false}),
    [](const ::testing::TestParamInfo<LongItemCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Control bytes on their way to the terminal

// Bytes a terminal would act on: a bell, a delete, the start of an operating
// system command (a window title). The drawing of the screen has no use for
// any of them, so none may reach the terminal whatever the texts hold.
::testing::AssertionResult noRawControls(const RunResult& result) {
    for (const std::string_view raw : {"\x07", "\x7f", "\x1b]"}) {
        if (result.standardOutput.find(raw) != std::string::npos) {
            return ::testing::AssertionFailure()
                   << "the terminal was sent the raw bytes \\x" << std::hex
                   << static_cast<int>(static_cast<unsigned char>(raw[0]));
        }
    }
    return ::testing::AssertionSuccess();
}

// The node address comes from the log, which remote systems write.
TEST_F(FaultRun, EscapeSequencesInANodeAddressShowAsTheirGlyphs) {
    const std::string address = "2:241/1\x1b[2J\x1b]0;x\x07";
    station.writeFile("BT/BINK.LOG", OlderSession + "? 05 Mar 14:07:01 [7] call\r\n" +
                                         "? 05 Mar 14:07:20 [7] Carrier lost (" + address +
                                         ".0)\r\n+ 05 Mar 14:07:22 [7] session ended\r\n");
    const RunResult result = scan(OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(noRawControls(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown(address, 5)));
    EXPECT_EQ(screen.at(6, 28).codePoint, U'\u2190');  // the ESC glyph
    EXPECT_EQ(screen.at(6, 37).codePoint, U'\u2022');  // the BEL glyph
    // The files take the address as it stands.
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), OldMailerLog + pollLogLine(address));
    EXPECT_EQ(station.readFile(flowFile("OUTBOUND/00F10001")), PollFileBytes);
}

// In plain mode on a terminal (TERM=dumb, or a window narrower than the
// screen) an address from the log shows its control bytes as "?", so that no
// log can name the window or ring; on a pipe the bytes go out as they are,
// and the files take the address as it stands on every output.
struct PlainControlCase {
    const char* name;
    OutputKind output;
    std::string terminalType;
    TerminalSize size;
    std::string shownAddress;
    friend std::ostream& operator<<(std::ostream& out, const PlainControlCase& c) {
        return out << c.name;
    }
};

class PlainControls : public FaultRun, public ::testing::WithParamInterface<PlainControlCase> {};

// What the master of the terminal reads: the line discipline makes the
// program's CR LF into CR CR LF.
std::string throughTheLineDiscipline(std::string bytes) {
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
         at = bytes.find("\r\n", at + 3)) {
        bytes.insert(at, "\r");
    }
    return bytes;
}

TEST_P(PlainControls, AreShownAsQuestionMarksOnlyOnATerminal) {
    const PlainControlCase& c = GetParam();
    const std::string address = "2:241/12\x1b]0;owned\x07";
    station.writeFile("BT/BINK.LOG", OlderSession + "? 05 Mar 14:07:01 [7] call\r\n" +
                                         "? 05 Mar 14:07:20 [7] Carrier lost (" + address +
                                         ".0)\r\n+ 05 Mar 14:07:22 [7] session ended\r\n");
    StationRun run = scanRun(c.output);
    run.terminalType = c.terminalType;
    run.terminalSize = c.size;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, "");
    const std::string written = configReadBytes() + lines({golden::SessionFoundLine,
                                                           golden::pollScreenLine(c.shownAddress)});
    EXPECT_EQ(result.standardOutput,
              c.output == OutputKind::Terminal ? throughTheLineDiscipline(written) : written);
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), OldMailerLog + pollLogLine(address));
    EXPECT_EQ(station.readFile(Flow), PollFileBytes);
    EXPECT_EQ(station.readFile(Marker), PollFileBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainControls,
    ::testing::Values(
        PlainControlCase{
            "DumbTerminal", OutputKind::Terminal, "dumb", {25, 80}, "2:241/12?]0;owned?"},
        PlainControlCase{
            "SeventyNineColumns", OutputKind::Terminal, "xterm", {25, 79}, "2:241/12?]0;owned?"},
        PlainControlCase{"Pipe", OutputKind::Pipe, "xterm", {25, 80}, "2:241/12\x1b]0;owned\x07"}),
    [](const ::testing::TestParamInfo<PlainControlCase>& info) { return info.param.name; });

// A task identifier of a delete and a byte that Latin-1 terminals take for a
// control sequence introducer: the name is a valid one, no such file exists,
// and the message names it with the two glyphs.
TEST_F(FaultRun, ControlBytesInTheTaskShowAsTheirGlyphs) {
    StationRun run = scanRun(OutputKind::Terminal);
    run.environment = {"TASK=\x7f\x9b", "KVT=C:\\MAILER"};
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(noRawControls(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    EXPECT_TRUE(
        showsExactly(result, bannerShown() + readingConfigShown() +
                                 handlerShown(golden::taskConfigMissingMessage("\x7f\x9b"))));
    EXPECT_EQ(screen.at(7, 10).codePoint, U'\u2302');
    EXPECT_EQ(screen.at(7, 11).codePoint, U'\u00a2');
}

// An escape sequence in the environment makes no valid file name: the run
// ends quietly, and the terminal shows what it showed before.
TEST_F(FaultRun, EscapeSequencesInTheEnvironmentEndTheRunQuietly) {
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{"TASK=\x1b[2J", "KVT=C:\\MAILER"},
          std::vector<std::string>{"KVT=C:\\MAILER\x1b]0;x\x07"}}) {
        SCOPED_TRACE(environment.front());
        StationRun run = scanRun(OutputKind::Terminal);
        run.environment = environment;
        const RunResult result = runOnStation(station, run);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(noRawControls(result));
        ASSERT_TRUE(result.screen.has_value());
        EXPECT_TRUE(showsExactly(result, bannerShown() + readingConfigShown()));
    }
}

// A line of the configuration that is no key is passed over, whatever it
// holds; one in the outbound directory makes its paths invalid, and the poll
// that failed on that name is told in the mailer log.
TEST_F(FaultRun, EscapeSequencesInTheConfigurationNeverReachTheTerminal) {
    station.writeFile(DefaultConfigFile,
                      "\x1b[2J\x1b]0;x\x07\r\noutbound C:\\OUTBOUND\x1b[2J\r\n"
                      "logfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = scan(OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(noRawControls(result));
    ASSERT_TRUE(result.screen.has_value());
    EXPECT_TRUE(showsExactly(result, PollLinesOnly));
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"),
              OldMailerLog + failedPollLogLine("2:241/12", 64));
    EXPECT_EQ(station.list("OUTBOUND"), std::vector<std::string>{});
}

}  // namespace
}  // namespace repoll::e2e
