// Runs that end in the setup: the environment, the configuration file and the
// opening of the scanned log.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

struct SetupCase {
    const char* why;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    std::string configName;  // empty: none written
    std::string configBytes;
    Shown shown;
    // The run says why in one line on standard error (diagnostics_test.cpp
    // holds the lines): a quiet end, and a message that names no file. A run
    // that found its entries says nothing there.
    bool saysWhy = false;
    friend std::ostream& operator<<(std::ostream& out, const SetupCase& c) { return out << c.why; }
};

class SetupRun : public ::testing::TestWithParam<std::tuple<SetupCase, OutputKind>> {};

TEST_P(SetupRun, ShowsExactlyTheseLines) {
    const auto& [c, output] = GetParam();
    Station station;
    station.makeDirectory("MAILER");
    station.writeFile("BT/BINK.LOG", "? 05 Mar 14:07:01 nothing broken\r\n");
    if (!c.configName.empty()) {
        station.writeFile("MAILER/" + c.configName, c.configBytes);
    }
    StationRun run;
    run.environment = c.environment;
    run.arguments = c.arguments;
    run.output = output;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, c.shown));
    if (c.saysWhy) {
        EXPECT_TRUE(result.standardError.starts_with("repoll: ")) << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1)
            << result.standardError;
    } else {
        EXPECT_EQ(result.standardError, "");
    }
}

const std::string Config = "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";
const std::string DefaultConfigName(golden::DefaultConfigName);

// The banner and the notice of a configuration that was not read.
Shown configNotRead() {
    return bannerShown() + readingConfigShown();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupRun,
    ::testing::Combine(
        ::testing::Values(
            SetupCase{"TaskConfigurationMissing",
                      {"TASK=3", "KVT=C:\\MAILER"},
                      {"C:\\BT\\BINK.LOG"},
                      DefaultConfigName,
                      Config,
                      configNotRead() + handlerShown(golden::taskConfigMissingMessage("3")),
                      true},
            SetupCase{"DefaultConfigurationMissing",
                      {"KVT=C:\\MAILER"},
                      {"C:\\BT\\BINK.LOG"},
                      golden::taskConfigName("2"),
                      Config,
                      configNotRead() + handlerShown(golden::DefaultConfigMissingMessage),
                      true},
            // "DURAZA" and a task of three characters make a name part of nine.
            SetupCase{"TaskOfThreeCharactersEndsQuietly",
                      {"TASK=123", "KVT=C:\\MAILER"},
                      {"C:\\BT\\BINK.LOG"},
                      golden::taskConfigName("123"),
                      Config,
                      configNotRead(),
                      true},
            SetupCase{"BlanksWithoutALineEndEndQuietlyWithoutOK",
                      {"KVT=C:\\MAILER"},
                      {"C:\\BT\\BINK.LOG"},
                      DefaultConfigName,
                      Config + "   ",
                      configNotRead(),
                      true},
            SetupCase{"MissingMailerDirectoryEndsQuietly",
                      {"KVT=C:\\NOSUCH"},
                      {"C:\\BT\\BINK.LOG"},
                      "",
                      "",
                      configNotRead(),
                      true},
            SetupCase{"TaskConfigurationFound",
                      {"TASK=2", "KVT=C:\\MAILER"},
                      {"C:\\BT\\BINK.LOG"},
                      golden::taskConfigName("2"),
                      Config,
                      configReadShown() + noSessionShown()},
            SetupCase{"NoCommandTail",
                      {"KVT=C:\\MAILER"},
                      {},
                      DefaultConfigName,
                      Config,
                      configReadShown() + handlerShown(golden::LogfileMissingMessage),
                      true},
            // The missing scanned log is told as such, not as a missing configuration.
            SetupCase{"ScannedLogMissing",
                      {"KVT=C:\\MAILER"},
                      {"C:\\BT\\NOSUCH.LOG"},
                      DefaultConfigName,
                      Config,
                      configReadShown() + handlerShown(golden::LogfileMissingMessage),
                      true},
            SetupCase{"ScannedLogDirectoryMissingEndsQuietly",
                      {"KVT=C:\\MAILER"},
                      {"C:\\NOSUCH\\BINK.LOG"},
                      DefaultConfigName,
                      Config,
                      configReadShown(),
                      true},
            // The station spells the configuration's name in lower case.
            SetupCase{"TheTailIsUpperCasedAndFound",
                      {"KVT=C:\\MAILER"},
                      {"  c:\\bt\\bink.log"},
                      "duraza.cfg",
                      Config,
                      configReadShown() + noSessionShown()}),
        BothOutputs),
    [](const ::testing::TestParamInfo<std::tuple<SetupCase, OutputKind>>& info) {
        return std::get<0>(info.param).why + outputName(std::get<1>(info.param));
    });

// A run whose whole environment has this many entries: REPOLL_DRIVES, KVT and
// fillers, no fixed clock (its library would add entries of its own).
RunResult runWithEnvironmentOf(std::size_t entries) {
    Station station;
    station.writeFile(DefaultConfigFile, Config);
    StationRun run;
    run.clock.clear();
    run.environment = {"KVT=C:\\MAILER"};
    while (run.environment.size() + 1 < entries) {
        run.environment.push_back("X" + std::to_string(run.environment.size()) + "=1");
    }
    return runOnStation(station, run);
}

// An environment has no largest size.
TEST(SetupRun, AnEnvironmentOf254Or255EntriesIsRead) {
    for (const std::size_t entries : {254, 255}) {
        SCOPED_TRACE(entries);
        const RunResult result = runWithEnvironmentOf(entries);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(
            showsExactly(result, configReadShown() + handlerShown(golden::LogfileMissingMessage)));
        EXPECT_EQ(result.standardError, golden::EmptyCommandTailLine);
    }
}

// 300 entries of the test's own, as a service's or a CI job's environment
// holds, TASK and KVT among the last: the broken session is polled.
TEST(SetupRun, AnEnvironmentOf300EntriesPolls) {
    Station station;
    layOutStandardStation(station);
    station.writeFile(taskConfigFile("1"), StandardConfig);
    station.writeFile("BT/BINK.LOG", OlderSession + brokenSession("2:241/12", "NODELIST.ZIP"));
    StationRun run;
    run.environment.clear();
    for (int i = 0; i < 297; ++i) {
        run.environment.push_back("CI_VARIABLE_" + std::to_string(i) + "=" + std::string(40, 'v'));
    }
    run.environment.insert(run.environment.end(), {"TASK=1", "KVT=C:\\MAILER", "LAST=1"});
    ASSERT_EQ(run.environment.size(), 300u);
    run.arguments = {"C:\\BT\\BINK.LOG"};
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    EXPECT_EQ(station.readFile(flowFile("OUTBOUND/00F1000C")), PollFileBytes);
    EXPECT_EQ(station.readFile(requestFile("OUTBOUND/00F1000C")), lines({"NODELIST.ZIP"}));
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), OldMailerLog + pollLogLine("2:241/12"));
}

// An entry that maps no drive is named on standard error and passed over; the
// entries beside it still count.
TEST(SetupRun, AnEntryOfRepollDrivesThatMapsNoDriveIsNamedOnStandardError) {
    Station station;
    station.writeFile(DefaultConfigFile, Config);
    RunOptions options;
    options.environment = {"REPOLL_DRIVES=C:/x;C=" + station.root().string() + ";;Q=g",
                           "KVT=C:\\MAILER"};
    options.workingDirectory = station.root();
    const RunResult result = runRepoll(options);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError,
              golden::drivesWarning("C:/x", golden::ColonAfterTheLetterReason) +
                  golden::drivesWarning("Q=g", golden::NotAnAbsoluteDirectoryReason) +
                  std::string(golden::EmptyCommandTailLine));
    EXPECT_TRUE(
        showsExactly(result, configReadShown() + handlerShown(golden::LogfileMissingMessage)));
}

// The drives are mapped before anything else: a warning about their setting
// comes first on an output that standard error shares, before the usage text
// and before the screen is drawn, never over it.
TEST(SetupRun, TheDrivesWarningComesBeforeAnythingTheRunShows) {
    const std::string warning = golden::drivesWarning("bogus", golden::NotOfTheFormReason);
    for (const OutputKind output : {OutputKind::Pipe, OutputKind::Terminal}) {
        for (const char* tail : {"--help", "C:\\BT\\BINK.LOG"}) {
            SCOPED_TRACE(std::string(tail) + " " + outputName(output));
            Station station;
            layOutStandardStation(station);
            StationRun run;
            run.drives = "bogus;C=" + station.root().string();
            run.arguments = {tail};
            run.output = output;
            run.standardErrorOnOutput = true;
            const RunResult result = runOnStation(station, run);
            EXPECT_TRUE(exitedNormallyWithZero(result));
            const std::string head = warning.substr(0, warning.size() - 1);
            EXPECT_EQ(result.standardOutput.substr(0, head.size()), head);
            if (output == OutputKind::Pipe && std::string_view(tail) == "--help") {
                EXPECT_EQ(result.standardOutput, warning + std::string(golden::UsageText));
            }
        }
    }
}

TEST(SetupRun, ConfigurationReadOnTheTerminal) {
    Station station;
    station.writeFile(DefaultConfigFile, Config);
    StationRun run;
    run.output = OutputKind::Terminal;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    // The notice from column 4 to 24, a blank, "OK" at 26 and 27.
    EXPECT_EQ(spanText(screen, {4, 1, 28}), "   " + std::string(golden::ReadingConfigNotice) + " " +
                                                std::string(golden::ConfigReadNotice) + " ")
        << dumpScreen(screen);
    // The blank in column 25 is never written and keeps the cleared screen's colour.
    EXPECT_TRUE(spanHasColour(screen, {4, 4, 21}, 15, 0));
    EXPECT_TRUE(spanHasColour(screen, {4, 26, 2}, 15, 0));
    EXPECT_TRUE(textShownAt(screen, 7, 4, golden::LogfileMissingMessage, 12, 0))
        << dumpScreen(screen);
}

}  // namespace
}  // namespace repoll::e2e
