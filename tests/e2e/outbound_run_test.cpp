// Runs that find broken calls: the poll files, the mailer log line, the rescan
// flag and the request files, byte for byte, and what a failure leaves.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

// The files of a poll for 2:241/12 and its request file.
const std::string Flow = flowFile("OUTBOUND/00F1000C");
const std::string Marker = markerFile("OUTBOUND/00F1000C");
const std::string Request = requestFile("OUTBOUND/00F1000C");

// The screen of a run that read its configuration and polled 2:241/12.
const Shown OnePoll = configReadShown() + pollShown("2:241/12", 5);

class PollRun : public ::testing::Test {
  protected:
    Station station;
    void SetUp() override { layOutStandardStation(station); }
    RunResult run(const std::string& log, OutputKind output = OutputKind::Pipe) {
        station.writeFile("BT/BINK.LOG", OlderSession + log);
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = output;
        return runOnStation(station, run);
    }
    std::map<std::string, std::string> written() const { return writtenFiles(station); }
};

// The runs that show the same on a pipe and on the terminal.
class PollOnEitherOutput : public PollRun, public ::testing::WithParamInterface<OutputKind> {};

INSTANTIATE_TEST_SUITE_P(Outputs, PollOnEitherOutput, BothOutputs,
                         [](const ::testing::TestParamInfo<OutputKind>& info) {
                             return outputName(info.param);
                         });

using Files = std::map<std::string, std::string>;

TEST_P(PollOnEitherOutput, TypicalRun) {
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"), GetParam());
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, OnePoll));
    EXPECT_EQ(written(), (Files{{RescanFlagFile, RescanFlagBytes},
                                {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")},
                                {Marker, PollFileBytes},
                                {Flow, PollFileBytes},
                                {Request, "NODELIST.ZIP\r\n"}}));
}

TEST_F(PollRun, TwoNodes) {
    const RunResult result =
        run(brokenSession("2:241/12", "NODELIST.ZIP") + brokenSession("2:241/5", "FILES.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, OnePoll + pollShown("2:241/5", 7)));
    EXPECT_EQ(written(), (Files{{RescanFlagFile, RescanFlagBytes},
                                {"MAILER/MAILER.LOG",
                                 OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/5")},
                                {markerFile("OUTBOUND/00F10005"), PollFileBytes},
                                {flowFile("OUTBOUND/00F10005"), PollFileBytes},
                                {requestFile("OUTBOUND/00F10005"), "FILES.ZIP\r\n"},
                                {Marker, PollFileBytes},
                                {Flow, PollFileBytes},
                                {Request, "NODELIST.ZIP\r\n"}}));
}

TEST_F(PollRun, TheSameNodeTwice) {
    const RunResult result =
        run(brokenSession("2:241/12", "NODELIST.ZIP") + brokenSession("2:241/12", "FILES.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(written(), (Files{{RescanFlagFile, RescanFlagBytes},
                                {"MAILER/MAILER.LOG",
                                 OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/12")},
                                {Marker, PollFileBytes},
                                {Flow, PollFileBytes},
                                // Both broken transfers are asked for.
                                {Request, "NODELIST.ZIP\r\nFILES.ZIP\r\n"}}));
}

// A station that differs from the standard one, a run on its log of one broken
// call to 2:241/12 with a broken transfer, what the screen shows, and every
// file the run leaves written.
struct StationCase {
    const char* name;
    // Files given these bytes before the run; nullopt removes one.
    std::map<std::string, std::optional<std::string>> before;
    const Shown* shown;
    Files written;
};

const std::string Configuration = DefaultConfigFile;

// The files a poll for 2:241/12 with its request leaves on the standard
// station, but for those given otherwise.
Files polledFiles(const Files& otherwise = {}) {
    Files files = {{RescanFlagFile, RescanFlagBytes},
                   {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")},
                   {Marker, PollFileBytes},
                   {Flow, PollFileBytes},
                   {Request, "NODELIST.ZIP\r\n"}};
    for (const auto& [name, bytes] : otherwise) {
        files[name] = bytes;
    }
    return files;
}
const Shown OnePollThenNoLogfile = OnePoll + handlerShown(golden::LogfileMissingMessage);

const StationCase StationCases[] = {
    // A flow file that holds entries is mail queued for the node: it is kept.
    {"AFlowFileWithQueuedEntriesIsKept",
     {{Flow, "^C:\\OUTBOUND\\0000FFFE.PKT\r\n\x1A"}, {Marker, "old marker\r\n"}},
     &OnePoll,
     polledFiles({{Flow, "^C:\\OUTBOUND\\0000FFFE.PKT\r\n\x1A"}})},
    {"AnEmptyFlowFileGetsItsEmptyLine", {{Flow, ""}}, &OnePoll, polledFiles()},
    // A request written before, by hand or by an earlier run, is still asked
    // for.
    {"AnExistingRequestFileIsAppendedTo",
     {{Request, "FILES\r\n\x1A"}},
     &OnePoll,
     polledFiles({{Request, "FILES\r\nNODELIST.ZIP\r\n"}})},
    {"AMissingMailerLogIsCreated",
     {{"MAILER/MAILER.LOG", std::nullopt}},
     &OnePoll,
     polledFiles({{"MAILER/MAILER.LOG", pollLogLine("2:241/12")}})},
    {"WithoutAnOutboundLineTheFilesGoToTheCurrentDirectory",
     {{Configuration, "logfile C:\\MAILER\\MAILER.LOG\r\n"}},
     &OnePoll,
     {{markerFile("00F1000C"), PollFileBytes},
      {flowFile("00F1000C"), PollFileBytes},
      {requestFile("00F1000C"), "NODELIST.ZIP\r\n"},
      {RescanFlagFile, RescanFlagBytes},
      {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")}}},
    {"BlanksBeforeTheOutboundDirectoryAreNotPartOfThePaths",
     {{Configuration, "outbound    C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"}},
     &OnePoll,
     polledFiles()},
    {"TheMailerLogBeingTheScannedLogEndsQuietlyAfterTheScreenLines",
     {{Configuration, "outbound C:\\OUTBOUND\r\nlogfile c:\\bt\\bink.log\r\n"}},
     &OnePoll,
     {{"MAILER/MAILER.LOG", OldMailerLog}}},
    // A byte-order mark, as editors put before the first line, is no part of
    // the first key.
    {"AByteOrderMarkBeforeTheOutboundLine",
     {{Configuration, "\xEF\xBB\xBFoutbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"}},
     &OnePoll,
     polledFiles()},
    {"AByteOrderMarkAndLfLineEnds",
     {{Configuration, "\xEF\xBB\xBFoutbound C:\\OUTBOUND\nlogfile C:\\MAILER\\MAILER.LOG\n"}},
     &OnePoll,
     polledFiles()},
    {"AByteOrderMarkAndBlanksBeforeTheLogfileLine",
     {{Configuration, "\xEF\xBB\xBF  logfile C:\\MAILER\\MAILER.LOG\r\noutbound C:\\OUTBOUND\r\n"}},
     &OnePoll,
     polledFiles()},
    {"WithoutALogfileLineTheLogfileMessageComesBeforeAnyFile",
     {{Configuration, "outbound C:\\OUTBOUND\r\n"}},
     &OnePollThenNoLogfile,
     {{"MAILER/MAILER.LOG", OldMailerLog}}},
};

class PollOnAStation : public PollRun, public ::testing::WithParamInterface<StationCase> {};

TEST_P(PollOnAStation, ShowsAndWritesWhatTheStationMakesOfIt) {
    for (const auto& [name, bytes] : GetParam().before) {
        if (bytes) {
            station.writeFile(name, *bytes);
        } else {
            std::filesystem::remove(station.path(name));
        }
    }
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, *GetParam().shown));
    EXPECT_EQ(written(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Stations, PollOnAStation, ::testing::ValuesIn(StationCases),
                         [](const ::testing::TestParamInfo<StationCase>& info) {
                             return info.param.name;
                         });

// The mailer log never tells of a poll whose files are not there, but of the
// poll that failed, with the code the run ended on; one that did not exist
// stands created with that line alone.
TEST_P(PollOnEitherOutput, AMissingOutboundDirectoryEndsQuietlyWithoutAPollLine) {
    station.writeFile(DefaultConfigFile,
                      "outbound C:\\NOSUCH\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"), GetParam());
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, OnePoll));
    EXPECT_EQ(written(),
              (Files{{"MAILER/MAILER.LOG", OldMailerLog + failedPollLogLine("2:241/12", 76)}}));
    std::filesystem::remove(station.path("MAILER/MAILER.LOG"));
    run(brokenSession("2:241/12", "NODELIST.ZIP"), GetParam());
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", failedPollLogLine("2:241/12", 76)}}));
}

TEST_F(PollRun, AFailedTransferBeforeAnyPollEndsQuietly) {
    const RunResult result =
        run("? 05 Mar 14:07:01 [7] start\r\n"
            "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n" +
            brokenSession("2:241/12", "FILES.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown()));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, AMalformedAddressEndsQuietlyBeforeAnythingIsShown) {
    const RunResult result = run("? 05 Mar 14:07:20 [7] Carrier lost, 2:241/12.0\r\nmore\r\n");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown()));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, ElevenPollsScrollTheScreen) {
    std::string log = "? 05 Mar 14:07:01 [7] start\r\n";
    for (int node = 1; node <= 11; ++node) {
        log += "? 05 Mar 14:07:20 [7] Carrier lost (2:241/" + std::to_string(node) + ".0)\r\n";
    }
    log += "+ 05 Mar 14:07:30 [7] end\r\n";
    const RunResult result = run(log, OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    // The tenth poll's line end scrolls once, the eleventh poll twice more:
    // the banner has left the screen and the configuration notice is on row 1.
    EXPECT_EQ(spanText(screen, {1, 4, 24}), std::string(golden::ReadingConfigNotice) + " " +
                                                std::string(golden::ConfigReadNotice))
        << dumpScreen(screen);
    for (int node = 1; node <= 11; ++node) {
        const int row = 2 * node;
        EXPECT_TRUE(textShownAt(screen, row, 1, golden::SessionFoundLine, 12, 0))
            << dumpScreen(screen);
        EXPECT_TRUE(textShownAt(screen, row + 1, 1,
                                golden::pollScreenLine("2:241/" + std::to_string(node)), 12, 0))
            << dumpScreen(screen);
    }
    EXPECT_EQ(spanText(screen, {24, 1, 80}), std::string(80, ' '));
    EXPECT_EQ(spanText(screen, {25, 1, 80}), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow, 24);
    EXPECT_EQ(screen.cursorColumn, 1);
}

}  // namespace
}  // namespace repoll::e2e
