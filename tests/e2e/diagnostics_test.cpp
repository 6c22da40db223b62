// Every run that ends early says why in one line on standard error: what it
// was doing, the DOS name, the host path where there is one, the reason and
// the code, and the cause where more is known; for a name, where it came from
// and the usual mistake behind it. sysop_lines_test.cpp holds the lines of
// the runs that end with a screen message, and of the scans that found no
// start. Standard output and the return code are those of the fault tests;
// only standard error is looked at here.
//
// As root every permission bit is passed, so the runs that meet permissions
// are made as the unprivileged user nobody, with the station given to it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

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

struct Permission {
    std::string path;
    fs::perms permissions;
};

struct DiagnosisCase {
    const char* name;
    // What the case changes of the standard station and its run.
    std::function<void(const Station&, StationRun&)> change;
    std::string errorLine;
    // Set after the station has gone to its operator.
    std::vector<Permission> permissions = {};
    friend std::ostream& operator<<(std::ostream& out, const DiagnosisCase& c) {
        return out << c.name;
    }
};

const std::string Broken = brokenSession("2:241/12", "NODELIST.ZIP");

auto config(std::string bytes) {
    return [bytes](const Station& station, StationRun&) {
        station.writeFile("MAILER/DURAZA.cfg", bytes);
    };
}

auto scannedLog(std::string bytes) {
    return [bytes](const Station& station, StationRun&) {
        station.writeFile("BT/BINK.LOG", OlderSession + bytes);
    };
}

auto environment(std::vector<std::string> entries) {
    return [entries](const Station&, StationRun& run) { run.environment = entries; };
}

// A setting of REPOLL_DRIVES of the test's own, in place of the station's.
auto drives(std::string setting) {
    return [setting](const Station& station, StationRun& run) {
        run.environment = {"KVT=C:\\MAILER"};
        run.drives = withRoot(setting, station);
    };
}

auto replacedByDirectory(std::string path) {
    return [path](const Station& station, StationRun&) {
        fs::remove(station.path(path));
        station.makeDirectory(path);
    };
}

auto linkedToFullDevice(std::string path) {
    return [path](const Station& station, StationRun&) {
        fs::remove(station.path(path));
        fs::create_symlink("/dev/full", station.path(path));
    };
}

auto nothing() {
    return [](const Station&, StationRun&) {};
}

class Diagnosis : public ::testing::TestWithParam<DiagnosisCase> {};

TEST_P(Diagnosis, OneLineOnStandardErrorSaysWhy) {
    const DiagnosisCase& c = GetParam();
    Station station;
    layOutStandardStation(station);
    station.writeFile("BT/BINK.LOG", OlderSession + Broken);
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    c.change(station, run);
    if (!c.permissions.empty()) {
        runAsOperator(station, run);
    }
    for (const Permission& permission : c.permissions) {
        station.setPermissions(permission.path, permission.permissions);
    }
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, withRoot(c.errorLine, station));
    EXPECT_EQ(result.standardOutput.find("repoll:"), std::string::npos);
    // Readable again, for the station's removal by a user who is not root.
    for (const Permission& permission : c.permissions) {
        station.setPermissions(permission.path, fs::perms::owner_all);
    }
}

const std::string StandardLog = "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";

INSTANTIATE_TEST_SUITE_P(
    QuietEnds, Diagnosis,
    ::testing::Values(
        // The configuration
        DiagnosisCase{"MailerDirectoryMissing", environment({"KVT=C:\\MAILERS"}),
                      "repoll: cannot read C:\\MAILERS\\DURAZA.CFG "
                      "(@ROOT@/MAILERS/DURAZA.CFG): path not found (76); its name comes from "
                      "KVT=\"C:\\MAILERS\", with TASK not set\n"},
        DiagnosisCase{"TaskOfThreeCharacters", environment({"TASK=123", "KVT=C:\\MAILER"}),
                      "repoll: cannot read C:\\MAILER\\DURAZA123.cfg: bad file name (64); "
                      "\"DURAZA123.cfg\" has no 8.3 form; its name comes from KVT=\"C:\\MAILER\" "
                      "and TASK=\"123\"; TASK is at most two characters\n"},
        DiagnosisCase{"ConfigurationEndingInBlanks", config(StandardLog + "   "),
                      "repoll: cannot read C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg): "
                      "input past end (62); only blanks follow its last item\n"},
        DiagnosisCase{"ConfigurationItemTooLong",
                      config(StandardLog + std::string(32768, 'x') + "\r\n"),
                      "repoll: cannot read C:\\MAILER\\DURAZA.cfg: illegal function call (5); "
                      "an item of it is longer than 32767 bytes\n"},
        // The scanned log
        DiagnosisCase{
            "ScannedLogDirectoryMissing",
            [](const Station&, StationRun& run) { run.arguments = {"C:\\NOSUCH\\BINK.LOG"}; },
            "repoll: cannot read C:\\NOSUCH\\BINK.LOG (@ROOT@/NOSUCH/BINK.LOG): "
            "path not found (76); the name is the command tail \"C:\\NOSUCH\\BINK.LOG\"\n"},
        DiagnosisCase{
            "ScannedLogNameRefused",
            [](const Station&, StationRun& run) { run.arguments = {"C:\\BT\\BINK+.LOG"}; },
            "repoll: cannot read C:\\BT\\BINK+.LOG: bad file name (64); "
            "a DOS name cannot hold \"+\"; the name is the command tail \"C:\\BT\\BINK+.LOG\"\n"},
        DiagnosisCase{"ScannedLogIsADirectory", replacedByDirectory("BT/BINK.LOG"),
                      "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): "
                      "path/file access error (75); it is a directory; the name is the command "
                      "tail \"C:\\BT\\BINK.LOG\"\n"},
        DiagnosisCase{"ScannedLogUnreadable",
                      nothing(),
                      "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): "
                      "path/file access error (75); the host says: Permission denied\n",
                      {{"BT/BINK.LOG", fs::perms(0000)}}},
        DiagnosisCase{"ScannedLogEndingInBlanks", scannedLog("? 05 Mar 14:06:00 [7] start\r\n   "),
                      "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): "
                      "input past end (62); only blanks follow its last item\n"},
        DiagnosisCase{"ScannedLogItemTooLong",
                      scannedLog("? 05 Mar 14:07:01 [7] call\r\n" + std::string(32768, 'x') +
                                 "\r\n" + Broken),
                      "repoll: cannot read C:\\BT\\BINK.LOG: illegal function call (5); "
                      "an item of it is longer than 32767 bytes\n"},
        // The address and the file name in the log
        DiagnosisCase{"AddressCutOffByAComma",
                      scannedLog("? 05 Mar 14:07:20 [7] Carrier lost, 2:241/12.0\r\nmore\r\n"),
                      "repoll: cannot take the node address from the log item "
                      "\"? 05 Mar 14:07:20 [7] Carrier lost\": illegal function call (5); "
                      "its address is not of the form (zone:net/node.point)\n"},
        DiagnosisCase{"NetTooLarge",
                      scannedLog("? 05 Mar 14:07:20 [7] Carrier lost (2:99999999999/1.0)\r\n"
                                 "more\r\n"),
                      "repoll: cannot take the node address from the log item "
                      "\"? 05 Mar 14:07:20 [7] Carrier lost (2:99999999999/1.0)\": "
                      "overflow (6); its net or node is no number that fits\n"},
        DiagnosisCase{"FailedTransferBeforeAnyPoll",
                      scannedLog("? 05 Mar 14:07:01 [7] start\r\n"
                                 "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n" +
                                 Broken),
                      "repoll: cannot take the file name from the log item "
                      "\"? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\": "
                      "illegal function call (5); no poll came before it in this log\n"},
        DiagnosisCase{"FailedTransferWithoutAFileName",
                      scannedLog("? 05 Mar 14:07:01 [7] call\r\n"
                                 "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n"
                                 "? 05 Mar 14:07:21 [7] Error receiving NOFILE\r\nend\r\n"),
                      "repoll: cannot take the file name from the log item "
                      "\"? 05 Mar 14:07:21 [7] Error receiving NOFILE\": illegal function call "
                      "(5); it holds no \".\" with eight characters before it\n"},
        // The mailer log
        DiagnosisCase{"NoLogfileLine", config("outbound C:\\OUTBOUND\r\n"),
                      "repoll: cannot write the mailer log: bad file name or number (52); the "
                      "configuration file C:\\MAILER\\DURAZA.cfg names no logfile\n"},
        DiagnosisCase{"LogfileLineWithoutAValue", config("outbound C:\\OUTBOUND\r\nlogfile\r\n"),
                      "repoll: cannot write the mailer log: bad file name or number (52); the "
                      "configuration file C:\\MAILER\\DURAZA.cfg names no logfile\n"},
        DiagnosisCase{"MailerLogIsTheScannedLog",
                      config("outbound C:\\OUTBOUND\r\nlogfile c:\\bt\\bink.log\r\n"),
                      "repoll: cannot write C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): file already "
                      "open (55); it is the scanned log, which is only read\n"},
        DiagnosisCase{"MailerLogIsTheScannedLogSpeltOtherwise",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\BT\\\\BINK.LOG\r\n"),
                      "repoll: cannot write C:\\BT\\\\BINK.LOG (@ROOT@/BT/BINK.LOG): file "
                      "already open (55); it is the scanned log, which is only read\n"},
        DiagnosisCase{"MailerLogIsTheConfiguration",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\DURAZA.CFG\r\n"),
                      "repoll: cannot write C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg): "
                      "file already open (55); it is the configuration file, which is only "
                      "read\n"},
        // The poll line waits on its channel until the node's files stand.
        DiagnosisCase{"MailerLogIsTheFlowFile",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\OUTBOUND\\00F1000C.ILO\r\n"),
                      "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
                      "(@ROOT@/OUTBOUND/00F1000C.ILO): file already open (55); it is the mailer "
                      "log, which waits for the poll line\n"},
        DiagnosisCase{"MailerLogInAMissingDirectory",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\LOGS\\MAILER.LOG\r\n"),
                      "repoll: cannot write C:\\LOGS\\MAILER.LOG (@ROOT@/LOGS/MAILER.LOG): "
                      "path not found (76); the name comes from the logfile line of "
                      "C:\\MAILER\\DURAZA.cfg\n"},
        DiagnosisCase{"MailerLogReadOnly",
                      nothing(),
                      "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
                      "path/file access error (75); the host says: Permission denied\n",
                      {{"MAILER/MAILER.LOG", fs::perms(0444)}}},
        DiagnosisCase{"MailerLogCannotBeCreated",
                      [](const Station& station, StationRun&) {
                          fs::remove(station.path("MAILER/MAILER.LOG"));
                      },
                      "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
                      "path/file access error (75); the host says: Permission denied\n",
                      {{"MAILER", fs::perms(0555)}}},
        DiagnosisCase{"MailerLogIsADirectory", replacedByDirectory("MAILER/MAILER.LOG"),
                      "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
                      "path/file access error (75); the host says: Is a directory\n"},
        DiagnosisCase{"MailerLogOnAFullDisk", linkedToFullDevice("MAILER/MAILER.LOG"),
                      "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
                      "disk full (61); the host says: No space left on device\n"},
        DiagnosisCase{
            "MailerLogNameHasNo83Form",
            config("outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\mailer.log.1\r\n"),
            "repoll: cannot write C:\\MAILER\\mailer.log.1: bad file name (64); "
            "\"mailer.log.1\" has no 8.3 form; the name comes from the logfile line of "
            "C:\\MAILER\\DURAZA.cfg; a DOS name has at most eight characters, a \".\" and "
            "three more: rename the file or link it under such a name\n"},
        // The outbound directory
        DiagnosisCase{"OutboundMistyped",
                      config("outbound C:\\OUTBOND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                      "repoll: cannot write C:\\OUTBOND\\00F1000C.ILO "
                      "(@ROOT@/OUTBOND/00F1000C.ILO): path not found (76); the directory comes "
                      "from the outbound line of C:\\MAILER\\DURAZA.cfg\n"},
        // A name of nine letters is looked up, and named, in its 8.3 form.
        DiagnosisCase{"OutboundMistypedWithANinthLetter",
                      config("outbound C:\\OUTBOUNDS\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                      "repoll: cannot write C:\\OUTBOUND.S\\00F1000C.ILO "
                      "(@ROOT@/OUTBOUND.S/00F1000C.ILO): path not found (76); the directory "
                      "comes from the outbound line of C:\\MAILER\\DURAZA.cfg\n"},
        DiagnosisCase{"OutboundReadOnly",
                      nothing(),
                      "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
                      "(@ROOT@/OUTBOUND/00F1000C.ILO): path/file access error (75); the host "
                      "says: Permission denied\n",
                      {{"OUTBOUND", fs::perms(0555)}}},
        DiagnosisCase{"OutboundHostNameWithout83Form",
                      [](const Station& station, StationRun&) {
                          station.makeDirectory("outbound.fido.d");
                          station.writeFile("MAILER/DURAZA.cfg",
                                            "outbound C:\\OUTBOUND.FIDO\r\n"
                                            "logfile C:\\MAILER\\MAILER.LOG\r\n");
                      },
                      "repoll: cannot write C:\\OUTBOUND.FID\\00F1000C.ILO "
                      "(@ROOT@/OUTBOUND.FID/00F1000C.ILO): path not found (76); "
                      "@ROOT@/outbound.fido.d has no 8.3 form, so no DOS name reaches it; the "
                      "directory comes from the outbound line of C:\\MAILER\\DURAZA.cfg; rename it "
                      "or link it under a name of 8.3 form\n"},
        DiagnosisCase{"FlowFileOnAFullDisk", linkedToFullDevice("OUTBOUND/00F1000C.ILO"),
                      "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
                      "(@ROOT@/OUTBOUND/00F1000C.ILO): disk full (61); the host says: No space "
                      "left on device\n"},
        DiagnosisCase{"MarkerFileOnAFullDisk", linkedToFullDevice("OUTBOUND/00F1000C.-00"),
                      "repoll: cannot write C:\\OUTBOUND\\00F1000C.-00 "
                      "(@ROOT@/OUTBOUND/00F1000C.-00): disk full (61); the host says: No space "
                      "left on device\n"},
        DiagnosisCase{"MarkerFileIsANamedPipe",
                      [](const Station& station, StationRun&) {
                          ASSERT_EQ(::mkfifo(station.path("OUTBOUND/00F1000C.-00").c_str(), 0644),
                                    0);
                      },
                      "repoll: cannot write C:\\OUTBOUND\\00F1000C.-00 "
                      "(@ROOT@/OUTBOUND/00F1000C.-00): too many files (67); the host says: No "
                      "such device or address\n"},
        DiagnosisCase{"RequestFileOnAFullDisk", linkedToFullDevice("OUTBOUND/00F1000C.REQ"),
                      "repoll: cannot write C:\\OUTBOUND\\00F1000C.REQ "
                      "(@ROOT@/OUTBOUND/00F1000C.REQ): disk full (61); the host says: No space "
                      "left on device\n"},
        DiagnosisCase{"NoOutboundLineAndTheCurrentDirectoryRefuses",
                      [](const Station& station, StationRun&) {
                          station.writeFile("MAILER/DURAZA.cfg",
                                            "logfile C:\\MAILER\\MAILER.LOG\r\n");
                          station.makeDirectory("00F1000C.ILO");
                      },
                      "repoll: cannot write C:\\00F1000C.ILO (@ROOT@/00F1000C.ILO): path/file "
                      "access error (75); the host says: Is a directory; the configuration file "
                      "C:\\MAILER\\DURAZA.cfg names no outbound, so the node's files go to the "
                      "current directory\n"},
        // The mailer directory
        DiagnosisCase{"RescanFlagCannotBeCreated",
                      nothing(),
                      "repoll: cannot write C:\\MAILER\\KVTSCAN.ALL (@ROOT@/MAILER/KVTSCAN.ALL): "
                      "path/file access error (75); the host says: Permission denied\n",
                      {{"MAILER", fs::perms(0555)}}},
        DiagnosisCase{"RescanFlagOnAFullDisk", linkedToFullDevice("MAILER/KVTSCAN.ALL"),
                      "repoll: cannot write C:\\MAILER\\KVTSCAN.ALL (@ROOT@/MAILER/KVTSCAN.ALL): "
                      "disk full (61); the host says: No space left on device\n"},
        // The drives
        DiagnosisCase{"DriveDirectoryMissing", drives("C=/nonexistent"),
                      "repoll: cannot read C:\\MAILER\\DURAZA.CFG "
                      "(/nonexistent/MAILER/DURAZA.CFG): path not found (76); "
                      "REPOLL_DRIVES=\"C=/nonexistent\" maps drive C to /nonexistent, which does "
                      "not exist; its name comes from KVT=\"C:\\MAILER\", with TASK not set\n"},
        DiagnosisCase{"AnotherDriveMapped", drives("D=@ROOT@"),
                      "repoll: cannot read C:\\MAILER\\DURAZA.CFG: path not found (76); "
                      "REPOLL_DRIVES=\"D=@ROOT@\" maps no drive C; its name comes from "
                      "KVT=\"C:\\MAILER\", with TASK not set\n"},
        DiagnosisCase{"CommaBetweenEntries", drives("C=@ROOT@,D=/tmp"),
                      "repoll: cannot read C:\\MAILER\\DURAZA.CFG "
                      "(@ROOT@,D=/tmp/MAILER/DURAZA.CFG): path not found (76); "
                      "REPOLL_DRIVES=\"C=@ROOT@,D=/tmp\" maps drive C to @ROOT@,D=/tmp, which "
                      "does not exist; its entries are separated by \";\", not \",\"; its name "
                      "comes from KVT=\"C:\\MAILER\", with TASK not set\n"},
        DiagnosisCase{"RelativePathOnNoDrive",
                      [](const Station& station, StationRun& run) {
                          run.environment = {"KVT=C:\\MAILER"};
                          run.drives = "C=" + station.root().string();
                          run.arguments = {"E:BINK.LOG"};
                      },
                      "repoll: cannot read E:BINK.LOG: device unavailable (68); "
                      "REPOLL_DRIVES=\"C=@ROOT@\" maps no drive E; the name is the command tail "
                      "\"E:BINK.LOG\"\n"}),
    [](const ::testing::TestParamInfo<DiagnosisCase>& info) {
        return std::string(info.param.name);
    });

// On a terminal that standard error shares, the line comes once the screen is
// finished: below the last line of the run, in the terminal's own colours,
// with everything the screen showed left as it was.
TEST(DiagnosisOnTheTerminal, TheLineComesAfterTheScreen) {
    Station station;
    layOutStandardStation(station);
    station.writeFile("MAILER/DURAZA.cfg",
                      "outbound C:\\OUTBOND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    station.writeFile("BT/BINK.LOG", OlderSession + Broken);
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    run.output = OutputKind::Terminal;
    run.standardErrorOnOutput = true;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    const std::string line = "repoll: cannot write C:\\OUTBOND\\00F1000C.ILO (" +
                             station.root().string() +
                             "/OUTBOND/00F1000C.ILO): path not found (76)";
    EXPECT_TRUE(textShownAt(screen, 5, 1, "Abgebrochene Session gefunden !", 12, 0));
    EXPECT_TRUE(textShownAt(screen, 6, 1, "Generiere Poll fuer 2:241/12", 12, 0));
    const int rows = (static_cast<int>(line.size()) + 79) / 80;
    std::string shown;
    for (int row = 7; row < 7 + rows; ++row) {
        shown += rowText(screen, row);
    }
    EXPECT_EQ(shown.substr(0, line.size()), line) << dumpScreen(screen);
    EXPECT_TRUE(spanHasColour(screen, {7, 1, 8}, 7, 0));
    EXPECT_EQ(screen.cursorRow, 7 + rows);
    EXPECT_EQ(screen.cursorColumn, 1);
}

// The environment's 256th entry is asked for before anything is read.
TEST(DiagnosisOfTheEnvironment, TooManyEntries) {
    Station station;
    layOutStandardStation(station);
    StationRun run;
    run.clock.clear();
    run.environment = {"KVT=C:\\MAILER"};
    while (run.environment.size() + 1 < 255) {
        run.environment.push_back("X" + std::to_string(run.environment.size()) + "=1");
    }
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError,
              "repoll: cannot read the environment: illegal function call (5); it holds 255 "
              "entries or more\n");
}

// The README's first example, KVT='C:\MAILER' TASK=1 repoll 'C:\BT\BINK.LOG',
// on a host where REPOLL_DRIVES is not set: drive C is the host's root.
TEST(DiagnosisOfTheDrives, TheFirstExampleWithoutADriveSetting) {
    if (fs::exists("/MAILER")) {
        GTEST_SKIP() << "this host has a /MAILER";
    }
    Station station;
    RunOptions options;
    options.environment = {"KVT=C:\\MAILER", "TASK=1"};
    options.arguments = {"C:\\BT\\BINK.LOG"};
    options.workingDirectory = station.root();
    const RunResult result = runRepoll(options);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError,
              "repoll: cannot read C:\\MAILER\\DURAZA1.CFG (/MAILER/DURAZA1.CFG): path not found "
              "(76); its name comes from KVT=\"C:\\MAILER\" and TASK=\"1\"; REPOLL_DRIVES is not "
              "set, so drive C is the host's /\n");
}

// Control bytes in a name reach standard error, often a terminal, as \xNN.
TEST(DiagnosisOfNames, ControlBytesAreWrittenAsTheirCodes) {
    Station station;
    layOutStandardStation(station);
    StationRun run;
    run.environment = {"KVT=C:\\MAILER\x1b]0;x\x07\x9b"};
    run.arguments = {"C:\\BT\\BINK.LOG"};
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError,
              "repoll: cannot read C:\\MAILER\\x1B]0;x\\x07\\x9B\\DURAZA.cfg: bad file name (64); "
              "a DOS name cannot hold \"\\x1B\"; its name comes from "
              "KVT=\"C:\\MAILER\\x1B]0;x\\x07\\x9B\", with TASK not set\n");
}

}  // namespace
}  // namespace repoll::e2e
