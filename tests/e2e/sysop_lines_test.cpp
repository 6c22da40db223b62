// What a sysop is told on standard error where the screen leaves them
// guessing: a message that names no file, a bad name with where it came from
// and the usual mistake behind it, a scan that found no entry to start from,
// a missing KVT. Each is one line after the screen; a run that found its
// entries and did its work writes nothing there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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

// "@ROOT@" in an expected line stands for the station's root.
std::string withRoot(std::string text, const Station& station) {
    const std::string placeholder = "@ROOT@";
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), station.root().string());
        at += station.root().string().size();
    }
    return text;
}

struct ToldCase {
    const char* name;
    std::function<void(const Station&, StationRun&)> change;
    std::string line;
    friend std::ostream& operator<<(std::ostream& out, const ToldCase& c) { return out << c.name; }
};

const std::string Broken = brokenSession("2:241/12", "NODELIST.ZIP");

auto environment(std::vector<std::string> entries) {
    return [entries](const Station&, StationRun& run) { run.environment = entries; };
}

auto arguments(std::vector<std::string> tail) {
    return [tail](const Station&, StationRun& run) { run.arguments = tail; };
}

auto config(std::string bytes) {
    return [bytes](const Station& station, StationRun&) {
        station.writeFile(DefaultConfigFile, bytes);
    };
}

auto scannedLog(std::string bytes) {
    return
        [bytes](const Station& station, StationRun&) { station.writeFile("BT/BINK.LOG", bytes); };
}

class SysopIsTold : public ::testing::TestWithParam<ToldCase> {};

TEST_P(SysopIsTold, OneLineAfterTheScreen) {
    const ToldCase& c = GetParam();
    for (const OutputKind output : {OutputKind::Pipe, OutputKind::Terminal}) {
        SCOPED_TRACE(outputName(output));
        Station station;
        layOutStandardStation(station);
        station.writeFile("BT/BINK.LOG", OlderSession + Broken);
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = output;
        c.change(station, run);
        const RunResult result = runOnStation(station, run);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_EQ(result.standardError, withRoot(c.line, station));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MessageEnds, SysopIsTold,
    ::testing::Values(
        ToldCase{"TaskConfigurationMissing", environment({"TASK=1", "KVT=C:\\MAILER"}),
                 "repoll: cannot read C:\\MAILER\\DURAZA1.CFG (@ROOT@/MAILER/DURAZA1.CFG): file "
                 "not found (53); its name comes from KVT=\"C:\\MAILER\" and TASK=\"1\"\n"},
        ToldCase{"DefaultConfigurationMissing",
                 [](const Station& station, StationRun&) {
                     fs::remove(station.path("MAILER/DURAZA.cfg"));
                 },
                 "repoll: cannot read C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.CFG): file not "
                 "found (53); its name comes from KVT=\"C:\\MAILER\", with TASK not set\n"},
        // KVT names a directory that is there but holds no configuration.
        ToldCase{"KvtNamesADirectoryWithoutAConfiguration", environment({"KVT=C:\\BT"}),
                 "repoll: cannot read C:\\BT\\DURAZA.CFG (@ROOT@/BT/DURAZA.CFG): file not found "
                 "(53); its name comes from KVT=\"C:\\BT\", with TASK not set\n"},
        ToldCase{"ScannedLogMissing", arguments({"C:\\BT\\NOSUCH.LOG"}),
                 "repoll: cannot read C:\\BT\\NOSUCH.LOG (@ROOT@/BT/NOSUCH.LOG): file not found "
                 "(53); the name is the command tail \"C:\\BT\\NOSUCH.LOG\"\n"},
        // As a shell leaves an unquoted C:\BT\BINK.LOG.
        ToldCase{"ScannedLogWithoutItsBackslashes", arguments({"C:BTBINK.LOG"}),
                 "repoll: cannot read C:\\BTBINK.LOG (@ROOT@/BTBINK.LOG): file not found (53); "
                 "the name is the command tail \"C:BTBINK.LOG\"; it has a drive letter but no "
                 "\"\\\": quote the path, as repoll 'C:\\BT\\BINK.LOG', so that the shell keeps "
                 "its backslashes\n"},
        ToldCase{"NoCommandTail", arguments({}), std::string(golden::EmptyCommandTailLine)},
        // As a shell leaves an unquoted KVT=C:\MAILER, run from another
        // directory than the drive's root.
        ToldCase{"KvtWithoutItsBackslashes",
                 [](const Station&, StationRun& run) {
                     run.environment = {"KVT=C:MAILER"};
                     run.workingDirectory = "BT";
                 },
                 std::string(golden::KvtWithoutItsBackslashesDiagnosis)},
        ToldCase{"KvtWithAnUnexpandedHome", environment({"KVT=~/fido/MAILER"}),
                 std::string(golden::KvtWithAnUnexpandedHomeDiagnosis)},
        ToldCase{"TaskWithALeadingZero",
                 [](const Station& station, StationRun& run) {
                     station.writeFile(taskConfigFile("1"), StandardConfig);
                     run.environment = {"TASK=01", "KVT=C:\\MAILER"};
                 },
                 std::string(golden::TaskWithALeadingZeroDiagnosis)},
        // Without the file that a leading zero hides, nothing more is said.
        ToldCase{"TaskWithALeadingZeroAlone", environment({"TASK=01", "KVT=C:\\MAILER"}),
                 "repoll: cannot read C:\\MAILER\\DURAZA01.CFG (@ROOT@/MAILER/DURAZA01.CFG): "
                 "file not found (53); its name comes from KVT=\"C:\\MAILER\" and TASK=\"01\"\n"},
        ToldCase{"KvtNotSet", environment({}), std::string(golden::KvtNotSetLine)},
        ToldCase{"KvtEmpty", environment({"KVT="}), std::string(golden::KvtEmptyLine)}),
    [](const ::testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BadNames, SysopIsTold,
    ::testing::Values(
        ToldCase{"OutboundWithAnEqualsSign",
                 config("outbound=C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                 "repoll: cannot write =C:\\OUTBOUND\\00F1000C.ILO: bad file name (64); a DOS "
                 "name cannot hold \"=\"; the directory comes from the outbound line of "
                 "C:\\MAILER\\DURAZA.cfg; the key and its value are separated by one blank\n"},
        ToldCase{"OutboundWithATab",
                 config("outbound\tC:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                 "repoll: cannot write \\x09C:\\OUTBOUND\\00F1000C.ILO: bad file name (64); a DOS "
                 "name cannot hold \"\\x09\"; the directory comes from the outbound line of "
                 "C:\\MAILER\\DURAZA.cfg; the key and its value are separated by one blank\n"},
        ToldCase{
            "OutboundWithAComment",
            config("outbound C:\\OUTBOUND ; the station's\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
            "repoll: cannot write C:\\OUTBOUND ; the station's\\00F1000C.ILO: bad file name "
            "(64); a DOS name cannot hold \";\"; the directory comes from the outbound line "
            "of C:\\MAILER\\DURAZA.cfg; a \";\" comment cannot stand after the value\n"},
        ToldCase{
            "LogfileWithAnEqualsSign",
            config("outbound C:\\OUTBOUND\r\nlogfile=C:\\MAILER\\MAILER.LOG\r\n"),
            "repoll: cannot write =C:\\MAILER\\MAILER.LOG: bad file name (64); a DOS name "
            "cannot hold \"=\"; the name comes from the logfile line of C:\\MAILER\\DURAZA.cfg; "
            "the key and its value are separated by one blank\n"},
        ToldCase{"ALongHostNameOfTheLog",
                 [](const Station& station, StationRun& run) {
                     station.writeFile("BT/mailer-session.log", Broken);
                     run.arguments = {"C:\\BT\\mailer-session.log"};
                 },
                 "repoll: cannot read C:\\BT\\MAILER-SESSION.LOG: bad file name (64); "
                 "\"MAILER-SESSION.LOG\" has no 8.3 form; the name is the command tail "
                 "\"C:\\BT\\MAILER-SESSION.LOG\"; a DOS name has at most eight characters, a \".\" "
                 "and three more: rename the file or link it under such a name\n"},
        // The name under which DOSBox shows a long host directory.
        ToldCase{"AnEmulatorsAliasOfALongHostName",
                 [](const Station& station, StationRun& run) {
                     station.writeFile("fidonet-station/BINK.LOG", Broken);
                     run.arguments = {"C:\\FIDONE~1\\BINK.LOG"};
                 },
                 "repoll: cannot read C:\\FIDONE~1\\BINK.LOG (@ROOT@/FIDONE~1/BINK.LOG): path not "
                 "found (76); the name is the command tail \"C:\\FIDONE~1\\BINK.LOG\"; "
                 "\"FIDONE~1\" is the name an emulator shows for a long host name: give the host "
                 "directory a name of 8.3 form\n"},
        // The name under which DOSBox shows a long host file.
        ToldCase{"AnEmulatorsAliasOfALongFileName",
                 [](const Station& station, StationRun& run) {
                     station.writeFile("BT/binkley-session.log", Broken);
                     run.arguments = {"C:\\BT\\BINKLE~1.LOG"};
                 },
                 std::string(golden::EmulatorAliasOfALongFileNameDiagnosis)}),
    [](const ::testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

// The poll and the request both go to the current directory, and the
// line is told once.
INSTANTIATE_TEST_SUITE_P(
    NoOutboundLine, SysopIsTold,
    ::testing::Values(
        ToldCase{"NoneAtAll", config("logfile C:\\MAILER\\MAILER.LOG\r\n"),
                 golden::bareNodeFilesLine()},
        ToldCase{"ALetterLeftOut",
                 config("outbond C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                 golden::bareNodeFilesLine(golden::misspeltOutboundClause("outbond C:\\OUTBOUND"))},
        ToldCase{"AnAbbreviation",
                 config("logfile C:\\MAILER\\MAILER.LOG\r\nOUTB=C:\\OUTBOUND\r\n"),
                 golden::bareNodeFilesLine(golden::misspeltOutboundClause("OUTB=C:\\OUTBOUND"))},
        // Two marks: the first is passed over, the second hides the key.
        ToldCase{"BehindASecondByteOrderMark",
                 config("\xEF\xBB\xBF\xEF\xBB\xBFoutbound C:\\OUTBOUND\r\n"
                        "logfile C:\\MAILER\\MAILER.LOG\r\n"),
                 golden::bareNodeFilesLine(golden::OutboundBehindAByteOrderMarkClause)},
        // Three edits away, and another program's key.
        ToldCase{"AnInboundLineIsNoneMeant",
                 config("inbound C:\\INBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                 golden::bareNodeFilesLine()}),
    [](const ::testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

const std::string SearchedLog = "C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG)";

INSTANTIATE_TEST_SUITE_P(
    QuietScans, SysopIsTold,
    ::testing::Values(
        // The broken call was two minutes ago, on the same clock: the run came
        // late.
        ToldCase{"ABrokenCallTwoMinutesOld",
                 scannedLog(OlderSession + "? 05 Mar 14:05:20 [7] Carrier lost (2:241/12.0)\r\n"
                                           "+ 05 Mar 14:05:22 [7] session ended\r\n"),
                 golden::cameLateLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                      "? 05 Mar 14:05:20 [7] Carrier lost (2:241/12.0)", 2)},
        ToldCase{"ARunThreeHoursLate",
                 scannedLog("? 05 Mar 11:07:20 [7] Carrier lost (2:241/12.0)\r\n"
                            "+ 05 Mar 11:07:22 [7] session ended\r\n"),
                 golden::cameLateLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                      "? 05 Mar 11:07:20 [7] Carrier lost (2:241/12.0)", 180)},
        // Yesterday's entry, and one a DOS clock counted on past midnight,
        // leave the clock as the cause.
        ToldCase{"ANewestEntryOfTheDayBefore",
                 scannedLog("? 04 Mar 14:05:20 [7] Carrier lost (2:241/12.0)\r\n"),
                 golden::noEntryLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                     "? 04 Mar 14:05:20 [7] Carrier lost (2:241/12.0)")},
        ToldCase{"ANewestEntryCountedOn",
                 scannedLog("? 05 Mar 26:05:20 [7] Carrier lost (2:241/12.0)\r\n"),
                 golden::noEntryLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                     "? 05 Mar 26:05:20 [7] Carrier lost (2:241/12.0)")},
        // The emulator's clock is in another time zone.
        ToldCase{"ALogAnHourAhead",
                 scannedLog(OlderSession + "? 05 Mar 15:07:20 [7] Carrier lost (2:241/12.0)\r\n"
                                           "+ 05 Mar 15:07:22 [7] session ended\r\n"
                                           "? 05 Mar 15:07:23 [7] done, 1 item\r\n"),
                 golden::noEntryLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                     "? 05 Mar 15:07:23 [7] done")},
        // A stamp cut short by the end of the log is none.
        ToldCase{"ALogThatEndsInAStampCutShort",
                 scannedLog("? 05 Mar 15:07:20 [7] call\r\n? 05 Mar 15:0"),
                 golden::noEntryLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                     "? 05 Mar 15:07:20 [7] call")},
        // As a mailer leaves its log just rotated.
        ToldCase{"AnEmptyLog", scannedLog(""),
                 golden::emptyLogLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06")},
        // Bytes, if none dated: the last stretch is what was looked at.
        ToldCase{"ALogWithoutADatedEntry", scannedLog("+ mailer started\r\n"),
                 golden::noEntryLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06", "")},
        // Last year's call of the same minute, and the days after it.
        ToldCase{"OnlyAnEarlierYearsMinute",
                 scannedLog("? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n"
                            "+ 05 Mar 14:07:22 [7] session ended\r\n"
                            "? 06 Mar 09:00:00 [8] call to 2:241/5\r\n"),
                 golden::onlyEarlierRunsLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                             "? 06 Mar 09:00:00 [8] call to 2:241/5")}),
    [](const ::testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

// The newest dated entry is an item of the log: a comma ends it.
TEST(SysopIsToldOfTheLog, TheNewestDatedEntryIsAnItem) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG",
                      "? 05 Mar 15:07:20 [7] call,  ? 05 Mar 15:07:21 second  \r\n"
                      "no stamp in this one\r\n");
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    const RunResult result = runOnStation(station, run);
    EXPECT_EQ(result.standardError,
              withRoot(golden::noEntryLine(SearchedLog, "? 05 Mar 14:07", "? 05 Mar 14:06",
                                           "? 05 Mar 15:07:21 second"),
                       station));
}

struct SilentCase {
    const char* name;
    std::string log;
    friend std::ostream& operator<<(std::ostream& out, const SilentCase& c) {
        return out << c.name;
    }
};

class NothingToTell : public ::testing::TestWithParam<SilentCase> {};

// A run that found its entries says nothing on standard error, whether it
// polled or found the calls whole.
TEST_P(NothingToTell, OnStandardError) {
    const SilentCase& c = GetParam();
    for (const OutputKind output : {OutputKind::Pipe, OutputKind::Terminal}) {
        Station station;
        layOutStandardStation(station);
        station.writeFile("BT/BINK.LOG", c.log);
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = output;
        const RunResult result = runOnStation(station, run);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_EQ(result.standardError, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToTell,
    ::testing::Values(SilentCase{"APoll", OlderSession + Broken},
                      SilentCase{"NoBrokenCallInTheMinute",
                                 OlderSession + "? 05 Mar 14:07:01 [7] call to 2:241/12\r\n"
                                                "+ 05 Mar 14:07:22 [7] session ended\r\n"}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace repoll::e2e
