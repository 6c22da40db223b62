// Runs that find broken calls: the poll files, the mailer log line, the rescan
// flag and the request files, byte for byte, and what a failure leaves.
#include <gtest/gtest.h>

#include <map>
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
    // The files the run wrote, apart from what the fixture made.
    std::map<std::string, std::string> written() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : station.tree()) {
            if (name.back() == '/' || name == "BT/BINK.LOG" || name == DefaultConfigFile) {
                continue;
            }
            files[name] = station.readFile(name);
        }
        return files;
    }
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

// A flow file that holds entries is mail queued for the node: it is kept.
TEST_F(PollRun, AFlowFileWithQueuedEntriesIsKept) {
    const std::string queued = "^C:\\OUTBOUND\\0000FFFE.PKT\r\n\x1A";
    station.writeFile(Flow, queued);
    station.writeFile(Marker, "old marker\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile(Flow), queued);
    EXPECT_EQ(station.readFile(Marker), PollFileBytes);
}

TEST_F(PollRun, AnEmptyFlowFileGetsItsEmptyLine) {
    station.writeFile(Flow, "");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile(Flow), PollFileBytes);
}

// A request written before, by hand or by an earlier run, is still asked for.
TEST_F(PollRun, AnExistingRequestFileIsAppendedTo) {
    station.writeFile(Request, "FILES\r\n\x1A");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile(Request), "FILES\r\nNODELIST.ZIP\r\n");
}

TEST_F(PollRun, AMissingMailerLogIsCreated) {
    std::filesystem::remove(station.path("MAILER/MAILER.LOG"));
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), pollLogLine("2:241/12"));
}

TEST_F(PollRun, WithoutAnOutboundLineTheFilesGoToTheCurrentDirectory) {
    station.writeFile(DefaultConfigFile, "logfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(written(), (Files{{markerFile("00F1000C"), PollFileBytes},
                                {flowFile("00F1000C"), PollFileBytes},
                                {requestFile("00F1000C"), "NODELIST.ZIP\r\n"},
                                {RescanFlagFile, RescanFlagBytes},
                                {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")}}));
}

TEST_F(PollRun, BlanksBeforeTheOutboundDirectoryAreNotPartOfThePaths) {
    station.writeFile(DefaultConfigFile,
                      "outbound    C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile(Flow), PollFileBytes);
    EXPECT_EQ(station.readFile(Request), "NODELIST.ZIP\r\n");
}

TEST_F(PollRun, TheMailerLogBeingTheScannedLogEndsQuietlyAfterTheScreenLines) {
    station.writeFile(DefaultConfigFile, "outbound C:\\OUTBOUND\r\nlogfile c:\\bt\\bink.log\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, OnePoll));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, WithoutALogfileLineTheLogfileMessageComesBeforeAnyFile) {
    station.writeFile(DefaultConfigFile, "outbound C:\\OUTBOUND\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, OnePoll + handlerShown(golden::LogfileMissingMessage)));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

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
