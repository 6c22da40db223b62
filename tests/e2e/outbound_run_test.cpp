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

const std::string SessionFound(shared::SessionFoundLine.text);
const std::string LogfileMissing(shared::LogfileMissingMessage.text);

std::string pollScreenLines(const std::string& address) {
    return lines({SessionFound, "Generiere Poll fuer " + address});
}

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
            if (name.back() == '/' || name == "BT/BINK.LOG" || name == "MAILER/DURAZA.cfg") {
                continue;
            }
            files[name] = station.readFile(name);
        }
        return files;
    }
};

using Files = std::map<std::string, std::string>;

TEST_F(PollRun, TypicalRun) {
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, configReadBytes() + pollScreenLines("2:241/12"));
    EXPECT_EQ(written(), (Files{{"MAILER/KVTSCAN.ALL", " \r\n"},
                                {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")},
                                {"OUTBOUND/00F1000C.-00", "\r\n"},
                                {"OUTBOUND/00F1000C.ILO", "\r\n"},
                                {"OUTBOUND/00F1000C.REQ", "NODELIST.ZIP\r\n"}}));
}

TEST_F(PollRun, TwoNodes) {
    const RunResult result =
        run(brokenSession("2:241/12", "NODELIST.ZIP") + brokenSession("2:241/5", "FILES.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput,
              configReadBytes() + pollScreenLines("2:241/12") + pollScreenLines("2:241/5"));
    EXPECT_EQ(written(), (Files{{"MAILER/KVTSCAN.ALL", " \r\n"},
                                {"MAILER/MAILER.LOG",
                                 OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/5")},
                                {"OUTBOUND/00F10005.-00", "\r\n"},
                                {"OUTBOUND/00F10005.ILO", "\r\n"},
                                {"OUTBOUND/00F10005.REQ", "FILES.ZIP\r\n"},
                                {"OUTBOUND/00F1000C.-00", "\r\n"},
                                {"OUTBOUND/00F1000C.ILO", "\r\n"},
                                {"OUTBOUND/00F1000C.REQ", "NODELIST.ZIP\r\n"}}));
}

TEST_F(PollRun, TheSameNodeTwice) {
    const RunResult result =
        run(brokenSession("2:241/12", "NODELIST.ZIP") + brokenSession("2:241/12", "FILES.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(written(), (Files{{"MAILER/KVTSCAN.ALL", " \r\n"},
                                {"MAILER/MAILER.LOG",
                                 OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/12")},
                                {"OUTBOUND/00F1000C.-00", "\r\n"},
                                {"OUTBOUND/00F1000C.ILO", "\r\n"},
                                // Both broken transfers are asked for.
                                {"OUTBOUND/00F1000C.REQ", "NODELIST.ZIP\r\nFILES.ZIP\r\n"}}));
}

// A flow file that holds entries is mail queued for the node: it is kept.
TEST_F(PollRun, AFlowFileWithQueuedEntriesIsKept) {
    const std::string queued = "^C:\\OUTBOUND\\0000FFFE.PKT\r\n\x1A";
    station.writeFile("OUTBOUND/00F1000C.ILO", queued);
    station.writeFile("OUTBOUND/00F1000C.-00", "old marker\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.ILO"), queued);
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.-00"), "\r\n");
}

TEST_F(PollRun, AnEmptyFlowFileGetsItsEmptyLine) {
    station.writeFile("OUTBOUND/00F1000C.ILO", "");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.ILO"), "\r\n");
}

// A request written before, by hand or by an earlier run, is still asked for.
TEST_F(PollRun, AnExistingRequestFileIsAppendedTo) {
    station.writeFile("OUTBOUND/00F1000C.REQ", "FILES\r\n\x1A");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.REQ"), "FILES\r\nNODELIST.ZIP\r\n");
}

TEST_F(PollRun, AMissingMailerLogIsCreated) {
    std::filesystem::remove(station.path("MAILER/MAILER.LOG"));
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), pollLogLine("2:241/12"));
}

TEST_F(PollRun, WithoutAnOutboundLineTheFilesGoToTheCurrentDirectory) {
    station.writeFile("MAILER/DURAZA.cfg", "logfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(written(), (Files{{"00F1000C.-00", "\r\n"},
                                {"00F1000C.ILO", "\r\n"},
                                {"00F1000C.REQ", "NODELIST.ZIP\r\n"},
                                {"MAILER/KVTSCAN.ALL", " \r\n"},
                                {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")}}));
}

TEST_F(PollRun, BlanksBeforeTheOutboundDirectoryAreNotPartOfThePaths) {
    station.writeFile("MAILER/DURAZA.cfg",
                      "outbound    C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.ILO"), "\r\n");
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.REQ"), "NODELIST.ZIP\r\n");
}

TEST_F(PollRun, TheMailerLogBeingTheScannedLogEndsQuietlyAfterTheScreenLines) {
    station.writeFile("MAILER/DURAZA.cfg", "outbound C:\\OUTBOUND\r\nlogfile c:\\bt\\bink.log\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, configReadBytes() + pollScreenLines("2:241/12"));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, WithoutALogfileLineTheLogfileMessageComesBeforeAnyFile) {
    station.writeFile("MAILER/DURAZA.cfg", "outbound C:\\OUTBOUND\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput,
              configReadBytes() + pollScreenLines("2:241/12") + lines({LogfileMissing}));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, AMissingOutboundDirectoryEndsQuietlyAfterThePollLine) {
    station.writeFile("MAILER/DURAZA.cfg",
                      "outbound C:\\NOSUCH\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, configReadBytes() + pollScreenLines("2:241/12"));
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")}}));
}

TEST_F(PollRun, AFailedTransferBeforeAnyPollEndsQuietly) {
    const RunResult result =
        run("? 05 Mar 14:07:01 [7] start\r\n"
            "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n" +
            brokenSession("2:241/12", "FILES.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, configReadBytes());
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, AMalformedAddressEndsQuietlyBeforeAnythingIsShown) {
    const RunResult result = run("? 05 Mar 14:07:20 [7] Carrier lost, 2:241/12.0\r\nmore\r\n");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, configReadBytes());
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog}}));
}

TEST_F(PollRun, PollLinesOnTheTerminal) {
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"), OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    EXPECT_TRUE(textShownAt(screen, 5, 1, SessionFound, 12, 0)) << dumpScreen(screen);
    EXPECT_TRUE(textShownAt(screen, 6, 1, "Generiere Poll fuer 2:241/12", 12, 0))
        << dumpScreen(screen);
    EXPECT_TRUE(blankExcept(screen, {{2, 4, static_cast<int>(shared::TitleLine.text.size())},
                                     {3, 4, static_cast<int>(shared::ContactLine.text.size())},
                                     {4, 4, 24},
                                     {5, 1, static_cast<int>(SessionFound.size())},
                                     {6, 1, 28}}))
        << dumpScreen(screen);
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorColumn, 1);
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
    EXPECT_EQ(spanText(screen, {1, 4, 24}), "lese konfiguration... OK") << dumpScreen(screen);
    for (int node = 1; node <= 11; ++node) {
        const int row = 2 * node;
        EXPECT_TRUE(textShownAt(screen, row, 1, SessionFound, 12, 0)) << dumpScreen(screen);
        EXPECT_TRUE(textShownAt(screen, row + 1, 1,
                                "Generiere Poll fuer 2:241/" + std::to_string(node), 12, 0))
            << dumpScreen(screen);
    }
    EXPECT_EQ(spanText(screen, {24, 1, 80}), std::string(80, ' '));
    EXPECT_EQ(spanText(screen, {25, 1, 80}), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow, 24);
    EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(PollRun, AQuietEndAfterAPollShowsNoMoreThanThePollLines) {
    station.writeFile("MAILER/DURAZA.cfg",
                      "outbound C:\\NOSUCH\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"), OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    EXPECT_TRUE(textShownAt(screen, 6, 1, "Generiere Poll fuer 2:241/12", 12, 0))
        << dumpScreen(screen);
    EXPECT_TRUE(blankExcept(screen, {{2, 4, static_cast<int>(shared::TitleLine.text.size())},
                                     {3, 4, static_cast<int>(shared::ContactLine.text.size())},
                                     {4, 4, 24},
                                     {5, 1, static_cast<int>(SessionFound.size())},
                                     {6, 1, 28}}))
        << dumpScreen(screen);
}

}  // namespace
}  // namespace repoll::e2e
