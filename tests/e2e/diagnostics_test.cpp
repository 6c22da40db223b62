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
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

namespace fs = std::filesystem;

// The station's root in place of golden::RootPlaceholder.
std::string atStation(std::string_view text, const Station& station) {
    return golden::atRoot(text, station.root().string());
}

struct Permission {
    std::string path;
    fs::perms permissions;
};

struct DiagnosisCase {
    const char* name;
    // What the case changes of the standard station and its run.
    std::function<void(const Station&, StationRun&)> change;
    std::string_view errorLine;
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
        run.drives = atStation(setting, station);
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

// The full device itself stands at the path: the files of the outbound and
// the rescan flag are not written through a link. Making a device needs root.
auto fullDeviceAt(std::string path) {
    return [path](const Station& station, StationRun&) {
        fs::remove(station.path(path));
        if (::mknod(station.path(path).c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
            GTEST_SKIP() << "cannot make a device: " << std::strerror(errno);
        }
    };
}

// A link to a file of the station's, which has to stay as it is.
auto linkedToAFile(std::string path) {
    return [path](const Station& station, StationRun&) {
        station.writeFile("TARGET", "theirs\r\n");
        fs::remove(station.path(path));
        fs::create_symlink(station.path("TARGET"), station.path(path));
    };
}

auto linkedToZeroDevice(std::string path) {
    return [path](const Station& station, StationRun&) {
        fs::remove(station.path(path));
        fs::create_symlink("/dev/zero", station.path(path));
    };
}

// A mebibyte of NULs, which the item reader drops, with no end of an item.
const std::string MebibyteOfNuls(std::size_t{1} << 20, '\0');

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
    if (IsSkipped()) {
        return;
    }
    if (!c.permissions.empty()) {
        runAsOperator(station, run);
    }
    for (const Permission& permission : c.permissions) {
        station.setPermissions(permission.path, permission.permissions);
    }
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, atStation(c.errorLine, station));
    EXPECT_EQ(result.standardOutput.find("repoll:"), std::string::npos);
    if (station.exists("TARGET")) {
        EXPECT_EQ(station.readFile("TARGET"), "theirs\r\n") << "written through the link";
    }
    // Readable again, for the station's removal by a user who is not root.
    for (const Permission& permission : c.permissions) {
        station.setPermissions(permission.path, fs::perms::owner_all);
    }
}

const std::string StandardLog = "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";

INSTANTIATE_TEST_SUITE_P(
    QuietEnds, Diagnosis,
    ::testing::Values(
        // The environment
        DiagnosisCase{"KvtTooLong", environment({"KVT=C:\\" + std::string(100 * 1024, 'M')}),
                      golden::KvtTooLongDiagnosis},
        DiagnosisCase{"TaskTooLong",
                      environment({"KVT=C:\\MAILER", "TASK=" + std::string(40'000, '1')}),
                      golden::TaskTooLongDiagnosis},
        // The configuration
        DiagnosisCase{"MailerDirectoryMissing", environment({"KVT=C:\\MAILERS"}),
                      golden::MailerDirectoryMissingDiagnosis},
        DiagnosisCase{"TaskOfThreeCharacters", environment({"TASK=123", "KVT=C:\\MAILER"}),
                      golden::TaskOfThreeCharactersDiagnosis},
        DiagnosisCase{"ConfigurationEndingInBlanks", config(StandardLog + "   "),
                      golden::ConfigurationEndingInBlanksDiagnosis},
        DiagnosisCase{"ConfigurationItemTooLong",
                      config(StandardLog + std::string(32768, 'x') + "\r\n"),
                      golden::ConfigurationItemTooLongDiagnosis},
        DiagnosisCase{"ConfigurationItemWithoutEnd", config(StandardLog + MebibyteOfNuls),
                      golden::ConfigurationItemWithoutEndDiagnosis},
        DiagnosisCase{"ConfigurationIsACharacterDevice", linkedToZeroDevice("MAILER/DURAZA.cfg"),
                      golden::ConfigurationIsACharacterDeviceDiagnosis},
        // The scanned log
        DiagnosisCase{
            "ScannedLogDirectoryMissing",
            [](const Station&, StationRun& run) { run.arguments = {"C:\\NOSUCH\\BINK.LOG"}; },
            golden::ScannedLogDirectoryMissingDiagnosis},
        DiagnosisCase{
            "ScannedLogNameRefused",
            [](const Station&, StationRun& run) { run.arguments = {"C:\\BT\\BINK+.LOG"}; },
            golden::ScannedLogNameRefusedDiagnosis},
        DiagnosisCase{"ScannedLogIsADirectory", replacedByDirectory("BT/BINK.LOG"),
                      golden::ScannedLogIsADirectoryDiagnosis},
        DiagnosisCase{"ScannedLogUnreadable",
                      nothing(),
                      golden::ScannedLogUnreadableDiagnosis,
                      {{"BT/BINK.LOG", fs::perms(0000)}}},
        DiagnosisCase{"ScannedLogEndingInBlanks", scannedLog("? 05 Mar 14:06:00 [7] start\r\n   "),
                      golden::ScannedLogEndingInBlanksDiagnosis},
        DiagnosisCase{"ScannedLogItemTooLong",
                      scannedLog("? 05 Mar 14:07:01 [7] call\r\n" + std::string(32768, 'x') +
                                 "\r\n" + Broken),
                      golden::ScannedLogItemTooLongDiagnosis},
        DiagnosisCase{
            "ScannedLogItemWithoutEnd",
            scannedLog("? 05 Mar 14:07:01 [7] call\r\n" + MebibyteOfNuls + "\r\n" + Broken),
            golden::ScannedLogItemWithoutEndDiagnosis},
        DiagnosisCase{"ScannedLogIsACharacterDevice", linkedToZeroDevice("BT/BINK.LOG"),
                      golden::ScannedLogIsACharacterDeviceDiagnosis},
        DiagnosisCase{"ScannedLogIsDevZero",
                      [](const Station& station, StationRun& run) {
                          run.drives = "C=" + station.root().string() + ";D=/dev";
                          run.arguments = {"D:\\ZERO"};
                      },
                      golden::ScannedLogIsDevZeroDiagnosis},
        DiagnosisCase{"CommandTailTooLong",
                      [](const Station&, StationRun& run) {
                          run.arguments = {"C:\\BT\\" + std::string(100'000, 'A')};
                      },
                      golden::CommandTailTooLongDiagnosis},
        // The address and the file name in the log
        DiagnosisCase{"AddressCutOffByAComma",
                      scannedLog("? 05 Mar 14:07:20 [7] Carrier lost, 2:241/12.0\r\nmore\r\n"),
                      golden::AddressCutOffByACommaDiagnosis},
        DiagnosisCase{"NetTooLarge",
                      scannedLog("? 05 Mar 14:07:20 [7] Carrier lost (2:99999999999/1.0)\r\n"
                                 "more\r\n"),
                      golden::NetTooLargeDiagnosis},
        DiagnosisCase{"FailedTransferBeforeAnyPoll",
                      scannedLog("? 05 Mar 14:07:01 [7] start\r\n"
                                 "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n" +
                                 Broken),
                      golden::FailedTransferBeforeAnyPollDiagnosis},
        DiagnosisCase{"FailedTransferWithoutAFileName",
                      scannedLog("? 05 Mar 14:07:01 [7] call\r\n"
                                 "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n"
                                 "? 05 Mar 14:07:21 [7] Error receiving NOFILE\r\nend\r\n"),
                      golden::FailedTransferWithoutAFileNameDiagnosis},
        // The mailer log
        DiagnosisCase{"NoLogfileLine", config("outbound C:\\OUTBOUND\r\n"),
                      golden::NoLogfileDiagnosis},
        DiagnosisCase{"LogfileLineWithoutAValue", config("outbound C:\\OUTBOUND\r\nlogfile\r\n"),
                      golden::LogfileLineNamesNoFileDiagnosis},
        DiagnosisCase{"MisspeltLogfileLine",
                      config("outbound C:\\OUTBOUND\r\nlogfle C:\\MAILER\\MAILER.LOG\r\n"),
                      golden::LogfileMisspeltDiagnosis},
        DiagnosisCase{"LogfileLineBehindTwoByteOrderMarks",
                      config("\xEF\xBB\xBF\xEF\xBB\xBFlogfile C:\\MAILER\\MAILER.LOG\r\n"
                             "outbound C:\\OUTBOUND\r\n"),
                      golden::LogfileBehindAByteOrderMarkDiagnosis},
        DiagnosisCase{"MailerLogIsTheScannedLog",
                      config("outbound C:\\OUTBOUND\r\nlogfile c:\\bt\\bink.log\r\n"),
                      golden::MailerLogIsTheScannedLogDiagnosis},
        DiagnosisCase{"MailerLogIsTheScannedLogSpeltOtherwise",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\BT\\\\BINK.LOG\r\n"),
                      golden::MailerLogIsTheScannedLogSpeltOtherwiseDiagnosis},
        DiagnosisCase{"MailerLogIsTheConfiguration",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\DURAZA.CFG\r\n"),
                      golden::MailerLogIsTheConfigurationDiagnosis},
        DiagnosisCase{"MailerLogIsTheFlowFile",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\OUTBOUND\\00F1000C.ILO\r\n"),
                      golden::MailerLogIsTheFlowFileDiagnosis},
        DiagnosisCase{"MailerLogInAMissingDirectory",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\LOGS\\MAILER.LOG\r\n"),
                      golden::MailerLogInAMissingDirectoryDiagnosis},
        DiagnosisCase{"MailerLogReadOnly",
                      nothing(),
                      golden::MailerLogRefusedDiagnosis,
                      {{"MAILER/MAILER.LOG", fs::perms(0444)}}},
        DiagnosisCase{"MailerLogCannotBeCreated",
                      [](const Station& station, StationRun&) {
                          fs::remove(station.path("MAILER/MAILER.LOG"));
                      },
                      golden::MailerLogRefusedDiagnosis,
                      {{"MAILER", fs::perms(0555)}}},
        DiagnosisCase{"MailerLogIsADirectory", replacedByDirectory("MAILER/MAILER.LOG"),
                      golden::MailerLogIsADirectoryDiagnosis},
        DiagnosisCase{"MailerLogOnAFullDisk", linkedToFullDevice("MAILER/MAILER.LOG"),
                      golden::MailerLogOnAFullDiskDiagnosis},
        DiagnosisCase{"MailerLogNameHasNo83Form",
                      config("outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\mailer.log.1\r\n"),
                      golden::MailerLogNameHasNo83FormDiagnosis},
        // The outbound directory
        DiagnosisCase{"OutboundMistyped",
                      config("outbound C:\\OUTBOND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                      golden::OutboundMistypedDiagnosis},
        // A name of nine letters is looked up, and named, in its 8.3 form.
        DiagnosisCase{"OutboundMistypedWithANinthLetter",
                      config("outbound C:\\OUTBOUNDS\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"),
                      golden::OutboundMistypedWithANinthLetterDiagnosis},
        DiagnosisCase{"OutboundReadOnly",
                      nothing(),
                      golden::OutboundReadOnlyDiagnosis,
                      {{"OUTBOUND", fs::perms(0555)}}},
        DiagnosisCase{"OutboundHostNameWithout83Form",
                      [](const Station& station, StationRun&) {
                          station.makeDirectory("outbound.fido.d");
                          station.writeFile("MAILER/DURAZA.cfg",
                                            "outbound C:\\OUTBOUND.FIDO\r\n"
                                            "logfile C:\\MAILER\\MAILER.LOG\r\n");
                      },
                      golden::OutboundHostNameWithout83FormDiagnosis},
        DiagnosisCase{"FlowFileOnAFullDisk", fullDeviceAt("OUTBOUND/00F1000C.ILO"),
                      golden::FlowFileOnAFullDiskDiagnosis},
        DiagnosisCase{"MarkerFileOnAFullDisk", fullDeviceAt("OUTBOUND/00F1000C.-00"),
                      golden::MarkerFileOnAFullDiskDiagnosis},
        DiagnosisCase{"FlowFileIsASymbolicLink", linkedToAFile("OUTBOUND/00F1000C.ILO"),
                      golden::FlowFileIsASymbolicLinkDiagnosis},
        DiagnosisCase{"MarkerFileIsASymbolicLink", linkedToAFile("OUTBOUND/00F1000C.-00"),
                      golden::MarkerFileIsASymbolicLinkDiagnosis},
        DiagnosisCase{"RequestFileIsASymbolicLink", linkedToAFile("OUTBOUND/00F1000C.REQ"),
                      golden::RequestFileIsASymbolicLinkDiagnosis},
        DiagnosisCase{"MarkerFileIsANamedPipe",
                      [](const Station& station, StationRun&) {
                          ASSERT_EQ(::mkfifo(station.path("OUTBOUND/00F1000C.-00").c_str(), 0644),
                                    0);
                      },
                      golden::MarkerFileIsANamedPipeDiagnosis},
        DiagnosisCase{"RequestFileOnAFullDisk", fullDeviceAt("OUTBOUND/00F1000C.REQ"),
                      golden::RequestFileOnAFullDiskDiagnosis},
        DiagnosisCase{"NoOutboundLineAndTheCurrentDirectoryRefuses",
                      [](const Station& station, StationRun&) {
                          station.writeFile("MAILER/DURAZA.cfg",
                                            "logfile C:\\MAILER\\MAILER.LOG\r\n");
                          station.makeDirectory("00F1000C.ILO");
                      },
                      golden::NoOutboundLineAndTheCurrentDirectoryRefusesDiagnosis},
        DiagnosisCase{"MisspeltOutboundLineAndTheCurrentDirectoryRefuses",
                      [](const Station& station, StationRun&) {
                          station.writeFile("MAILER/DURAZA.cfg",
                                            "outbond C:\\OUTBOUND\r\n"
                                            "logfile C:\\MAILER\\MAILER.LOG\r\n");
                          station.makeDirectory("00F1000C.ILO");
                      },
                      golden::MisspeltOutboundLineAndTheCurrentDirectoryRefusesDiagnosis},
        // The mailer directory
        DiagnosisCase{"RescanFlagCannotBeCreated",
                      nothing(),
                      golden::RescanFlagCannotBeCreatedDiagnosis,
                      {{"MAILER", fs::perms(0555)}}},
        DiagnosisCase{"RescanFlagOnAFullDisk", fullDeviceAt("MAILER/KVTSCAN.ALL"),
                      golden::RescanFlagOnAFullDiskDiagnosis},
        DiagnosisCase{"RescanFlagIsASymbolicLink", linkedToAFile("MAILER/KVTSCAN.ALL"),
                      golden::RescanFlagIsASymbolicLinkDiagnosis},
        // The drives
        DiagnosisCase{"DriveDirectoryMissing", drives("C=/nonexistent"),
                      golden::DriveDirectoryMissingDiagnosis},
        DiagnosisCase{"AnotherDriveMapped", drives("D=@ROOT@"),
                      golden::AnotherDriveMappedDiagnosis},
        DiagnosisCase{"CommaBetweenEntries", drives("C=@ROOT@,D=/tmp"),
                      golden::CommaBetweenEntriesDiagnosis},
        DiagnosisCase{"RelativePathOnNoDrive",
                      [](const Station& station, StationRun& run) {
                          run.environment = {"KVT=C:\\MAILER"};
                          run.drives = "C=" + station.root().string();
                          run.arguments = {"E:BINK.LOG"};
                      },
                      golden::RelativePathOnNoDriveDiagnosis}),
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
    // The screen shows the line's text; its LF only moves the cursor on.
    const std::string diagnosis = atStation(golden::OutboundMistypedDiagnosis, station);
    const std::string line = diagnosis.substr(0, diagnosis.size() - 1);
    EXPECT_TRUE(textShownAt(screen, 5, 1, golden::SessionFoundLine, 12, 0));
    EXPECT_TRUE(textShownAt(screen, 6, 1, golden::pollScreenLine("2:241/12"), 12, 0));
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
    EXPECT_EQ(result.standardError, golden::NoDriveSettingDiagnosis);
}

// An empty REPOLL_DRIVES is the host's default, as an unset one is, and the
// line says which of the two it met.
TEST(DiagnosisOfTheDrives, AnEmptySettingIsSaidSo) {
    if (fs::exists("/MAILER")) {
        GTEST_SKIP() << "this host has a /MAILER";
    }
    Station station;
    RunOptions options;
    options.environment = {"REPOLL_DRIVES=", "KVT=C:\\MAILER", "TASK=1"};
    options.arguments = {"C:\\BT\\BINK.LOG"};
    options.workingDirectory = station.root();
    RunResult result = runRepoll(options);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, golden::EmptyDriveSettingDiagnosis);
    options.environment = {"REPOLL_DRIVES=", "KVT=D:\\MAILER"};
    result = runRepoll(options);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, golden::EmptyDriveSettingMapsNoDriveDiagnosis);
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
    EXPECT_EQ(result.standardError, golden::ControlBytesInANameDiagnosis);
}

}  // namespace
}  // namespace repoll::e2e
