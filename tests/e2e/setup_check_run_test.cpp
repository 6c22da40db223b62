// "repoll --check [LOG]" checks a station as a run would meet it: every
// finding a line on standard output, the mistakes as problems, return code
// 1 when there is one and 0 otherwise, and nothing of the station changed:
// its names, bytes and times of change are the same afterwards.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

namespace fs = std::filesystem;

const std::string Log = OlderSession + brokenSession("2:241/12", "NODELIST.ZIP");

// Every path below the root with its bytes (none for a directory) and the
// time of its last change, to the nanosecond.
using Snapshot = std::map<std::string, std::pair<std::string, long long>>;

Snapshot snapshot(const Station& station) {
    Snapshot files;
    for (const std::string& name : station.tree()) {
        struct stat status {};
        EXPECT_EQ(::lstat(station.path(name).c_str(), &status), 0) << name;
        const long long changed =
            static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        files[name] = {name.back() == '/' ? "" : station.readFile(name), changed};
    }
    return files;
}

std::string atStation(std::string_view text, const Station& station) {
    return golden::atRoot(text, station.root().string());
}

// The station left as it was, and the return code.
RunResult checkOn(const Station& station, StationRun run) {
    const Snapshot before = snapshot(station);
    const RunResult result = runOnStation(station, run);
    EXPECT_EQ(snapshot(station), before) << "the check changed the station";
    return result;
}

StationRun checkRun(std::vector<std::string> arguments = {"--check", "C:\\BT\\BINK.LOG"}) {
    StationRun run;
    run.arguments = std::move(arguments);
    return run;
}

std::string standardReport() {
    return std::string(golden::CheckDriveLine) + std::string(golden::CheckCurrentDirectoryLine) +
           std::string(golden::CheckKvtLine) + std::string(golden::CheckNoTaskLine) +
           std::string(golden::CheckConfigurationLine) +
           std::string(golden::CheckOutboundItemLine) + std::string(golden::CheckLogfileItemLine) +
           std::string(golden::CheckOutboundLine) + std::string(golden::CheckMailerLogLine) +
           std::string(golden::CheckRescanFlagLine) + std::string(golden::CheckRecordLine);
}

TEST(SetupCheck, AStationSetUpRightHasNoProblem) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG", Log);
    const RunResult result = checkOn(station, checkRun());
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.standardOutput,
              atStation(standardReport() + golden::checkLogLine(Log.size()) +
                            std::string(golden::CheckNoRecordLine) +
                            std::string(golden::CheckMinutesFoundLine) +
                            std::string(golden::CheckWouldPollLine) +
                            std::string(golden::CheckWouldRequestLine) +
                            golden::checkNewestEntryLine(
                                "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP",
                                "0 minutes before"),
                        station));
}

// Any case, and without a log; a log from before the minutes searched.
TEST(SetupCheck, WithoutALogAndWithAnOldOne) {
    Station station;
    layOutStandardStation(station);
    const std::string older = "? 05 Mar 13:50:00 [6] an older session\r\n";
    station.writeFile("BT/BINK.LOG", older);
    RunResult result = checkOn(station, checkRun({"--CHECK"}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput,
              atStation(standardReport() + std::string(golden::CheckNoLogLine), station));

    result = checkOn(station, checkRun({"--Check", "c:\\bt\\bink.log"}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput,
              atStation(standardReport() + golden::checkLogLine(older.size()) +
                            std::string(golden::CheckNoRecordLine) +
                            std::string(golden::CheckMinutesMissingLine) +
                            golden::checkNewestEntryLine("? 05 Mar 13:50:00 [6] an older session",
                                                         "17 minutes before"),
                        station));
}

// An earlier run's record: the check tells how far the log is answered, and
// that a run now would not poll again.
TEST(SetupCheck, AfterARunTheRecordSaysHowFarTheLogIsAnswered) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG", Log);
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    ASSERT_TRUE(exitedNormallyWithZero(runOnStation(station, run)));
    const RunResult result = checkOn(station, checkRun());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardOutput.find(golden::checkAnsweredLine(Log.size())), std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.standardOutput.find(golden::CheckWouldPollLine), std::string::npos)
        << result.standardOutput;
}

// Without KVT no run reads a record: a file of the record's name at the root
// of the current drive is none, whatever it holds.
TEST(SetupCheck, WithoutKvtNoRecordIsLookedAt) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG", Log);
    station.writeFile("REPOLL.DAT", "C:\\BT\\BINK.LOG 224 28381883\r\n");
    StationRun run = checkRun();
    run.environment = {};
    const RunResult result = checkOn(station, run);
    EXPECT_EQ(result.exitCode, 1);
    const std::string& report = result.standardOutput;
    EXPECT_NE(report.find(golden::CheckNoRecordWithoutKvtLine), std::string::npos) << report;
    EXPECT_EQ(report.find("an earlier run answered it"), std::string::npos) << report;
    EXPECT_EQ(report.find(golden::CheckNoRecordLine), std::string::npos) << report;
    EXPECT_NE(report.find(golden::CheckWouldPollLine), std::string::npos) << report;
}

struct MistakeCase {
    const char* name;
    std::function<void(const Station&, StationRun&)> change;
    // Lines the report holds, among others.
    std::vector<std::string_view> problems;
    friend std::ostream& operator<<(std::ostream& out, const MistakeCase& c) {
        return out << c.name;
    }
};

auto config(std::string bytes) {
    return [bytes](const Station& station, StationRun&) {
        station.writeFile(DefaultConfigFile, bytes);
    };
}

class SetupCheckFinds : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(SetupCheckFinds, EachMistakeAsAProblem) {
    const MistakeCase& c = GetParam();
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG", Log);
    StationRun run = checkRun();
    c.change(station, run);
    const RunResult result = checkOn(station, run);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 1);
    for (const std::string_view line : c.problems) {
        EXPECT_NE(result.standardOutput.find(atStation(line, station)), std::string::npos)
            << "no line " << atStation(line, station) << "in\n"
            << result.standardOutput;
    }
    // Every line is a finding.
    std::size_t start = 0;
    for (std::size_t end = result.standardOutput.find('\n'); end != std::string::npos;
         start = end + 1, end = result.standardOutput.find('\n', start)) {
        const std::string line = result.standardOutput.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("ok: ") || line.starts_with("problem: ") ||
                    line.starts_with("note: "))
            << line;
    }
    EXPECT_EQ(start, result.standardOutput.size());
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, SetupCheckFinds,
    ::testing::Values(
        MistakeCase{
            "AByteOrderMark",
            config("\xEF\xBB\xBFoutbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
            {golden::CheckByteOrderMarkLine, golden::CheckOutboundItemLine}},
        MistakeCase{"AnEqualsSign",
                    config("outbound=C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                    {golden::CheckEqualsSignLine}},
        MistakeCase{"ATab",
                    config("outbound C:\\OUTBOUND\r\nlogfile\tC:\\MAILER\\MAILER.LOG\r\n"),
                    {golden::CheckTabLine}},
        MistakeCase{
            "ATrailingComment",
            config("outbound C:\\OUTBOUND ; the station's\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
            {golden::CheckCommentLine}},
        MistakeCase{
            "ANearMissAndAnotherKey",
            config("inbound C:\\INBOUND\r\noutbond C:\\OUTBOUND\r\n"
                   "logfile C:\\MAILER\\MAILER.LOG\r\n"),
            {golden::CheckOtherKeyLine, golden::CheckNearMissLine, golden::CheckNoOutboundLine}},
        MistakeCase{
            "NoLogfileLine", config("outbound C:\\OUTBOUND\r\n"), {golden::CheckNoLogfileLine}},
        MistakeCase{"AMissingOutbound",
                    config("outbound C:\\OUTBOND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                    {golden::CheckOutboundMissingLine}},
        MistakeCase{"TheMailerLogIsTheScannedLog",
                    config("outbound C:\\OUTBOUND\r\nlogfile c:\\bt\\bink.log\r\n"),
                    {golden::CheckMailerLogIsTheLogLine}},
        MistakeCase{"NoConfiguration",
                    [](const Station& station, StationRun&) {
                        fs::remove(station.path(DefaultConfigFile));
                    },
                    {golden::CheckConfigurationMissingLine}}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Surroundings, SetupCheckFinds,
    ::testing::Values(MistakeCase{"NoKvt",
                                  [](const Station&, StationRun& run) { run.environment = {}; },
                                  {golden::CheckKvtNotSetLine, golden::CheckDriveLine}},
                      MistakeCase{"AnIgnoredDriveEntry",
                                  [](const Station& station, StationRun& run) {
                                      run.drives = "C=" + station.root().string() + ";D=g";
                                  },
                                  {golden::CheckIgnoredDriveLine, golden::CheckOutboundLine}},
                      MistakeCase{"AMissingLog",
                                  [](const Station&, StationRun& run) {
                                      run.arguments = {"--check", "C:\\BT\\NOSUCH.LOG"};
                                  },
                                  {golden::CheckLogMissingLine}}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });

// As root every permission bit is passed: the check runs as nobody then.
TEST(SetupCheck, AnOutboundThisUserMayNotWriteIn) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG", Log);
    StationRun run = checkRun();
    runAsOperator(station, run);
    station.setPermissions("OUTBOUND", fs::perms(0555));
    const RunResult result = checkOn(station, run);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardOutput.find(atStation(golden::CheckOutboundReadOnlyLine, station)),
              std::string::npos)
        << result.standardOutput;
}

// The id of a process that has ended and been reaped.
long goneProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SetupCheck, EveryBusyFlagWithItsAgeAndItsProcess) {
    Station station;
    layOutStandardStation(station);
    const std::string live = std::to_string(::getpid());
    const std::string gone = std::to_string(goneProcessId());
    station.writeFile("OUTBOUND/00f1000c.bsy", live + "\n");
    station.writeFile("OUTBOUND/00F10005.BSY", gone + "\n");
    station.writeFile("OUTBOUND/00f10007.bsy", "busy\r\n");
    station.setModified("OUTBOUND/00f1000c.bsy", StationSeconds - 5 * 60);
    station.setModified("OUTBOUND/00F10005.BSY", StationSeconds - 5 * 60);
    station.setModified("OUTBOUND/00f10007.bsy", StationSeconds - 13 * 60 * 60);
    StationRun run = checkRun({"--check"});
    // The fake clock leaves the flags' times as the files have them.
    run.environment = {"KVT=C:\\MAILER", "TZ=UTC", "NO_FAKE_STAT=1"};
    const RunResult result = checkOn(station, run);
    EXPECT_EQ(result.exitCode, 1);
    for (const std::string& line :
         {golden::checkLiveFlagLine("C:\\OUTBOUND\\00F1000C.BSY (@ROOT@/OUTBOUND/00f1000c.bsy)",
                                    live),
          golden::checkGoneFlagLine("C:\\OUTBOUND\\00F10005.BSY (@ROOT@/OUTBOUND/00F10005.BSY)",
                                    gone),
          golden::checkStaleFlagLine(
              "C:\\OUTBOUND\\00F10007.BSY (@ROOT@/OUTBOUND/00f10007.bsy)")}) {
        EXPECT_NE(result.standardOutput.find(atStation(line, station)), std::string::npos)
            << atStation(line, station) << "in\n"
            << result.standardOutput;
    }
}

// A flag of a live process's id written before this host was started is
// one a run removes; the check, on the host's own clock, says so.
TEST(SetupCheck, AFlagWrittenBeforeTheHostStartedIsOneARunRemoves) {
    Station station;
    layOutStandardStation(station);
    timespec now{};
    timespec sinceStart{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    ASSERT_EQ(::clock_gettime(CLOCK_BOOTTIME, &sinceStart), 0);
    const std::string live = std::to_string(::getpid());
    station.writeFile("OUTBOUND/00f1000c.bsy", live + "\n");
    station.setModified("OUTBOUND/00f1000c.bsy", now.tv_sec - sinceStart.tv_sec - 60 * 60);
    StationRun run = checkRun({"--check"});
    run.environment = {"KVT=C:\\MAILER", "TZ=UTC"};
    run.clock.clear();
    const RunResult result = checkOn(station, run);
    EXPECT_EQ(result.exitCode, 1);
    const std::string tail = " and names process " + live +
                             ", written before this host was started: a run removes it, but "
                             "until then the mailer does not call the node\n";
    EXPECT_NE(result.standardOutput.find(tail), std::string::npos) << result.standardOutput;
    EXPECT_NE(
        result.standardOutput.find(atStation(
            "problem: the busy flag C:\\OUTBOUND\\00F1000C.BSY (@ROOT@/OUTBOUND/00f1000c.bsy) is ",
            station)),
        std::string::npos)
        << result.standardOutput;
}

// A log really named so is scanned, as for --help.
TEST(SetupCheck, ALogReallyNamedSoIsScanned) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("--check", Log);
    const RunResult result = runOnStation(station, checkRun({"--check"}));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
}

}  // namespace
}  // namespace repoll::e2e
