// Runs that end in the setup: the environment, the configuration file and the
// opening of the scanned log.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

const std::string ReadingConfig = "lese konfiguration...";
const std::string LogfileMissing = "Angegebenes Logfile wurde nicht gefunden !";

struct SetupCase {
    const char* why;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    const char* configName;  // nullptr: none written
    std::string configBytes;
    std::string output;
    friend std::ostream& operator<<(std::ostream& out, const SetupCase& c) { return out << c.why; }
};

class SetupRun : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupRun, WritesExactlyTheseLines) {
    const SetupCase& c = GetParam();
    Station station;
    station.makeDirectory("MAILER");
    station.writeFile("BT/BINK.LOG", "+ 05 Mar 14:07:01 nothing broken\r\n");
    if (c.configName != nullptr) {
        station.writeFile(std::string("MAILER/") + c.configName, c.configBytes);
    }
    StationRun run;
    run.environment = c.environment;
    run.arguments = c.arguments;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, c.output);
    EXPECT_EQ(result.standardError, "");
}

const std::string Config = "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupRun,
    ::testing::Values(
        SetupCase{
            "TaskConfigurationMissing",
            {"TASK=3", "KVT=C:\\MAILER"},
            {"C:\\BT\\BINK.LOG"},
            "DURAZA.cfg",
            Config,
            bannerBytes() + lines({ReadingConfig, "DURAZA3.CFG konnte nicht gefunden werden !"})},
        SetupCase{
            "DefaultConfigurationMissing",
            {"KVT=C:\\MAILER"},
            {"C:\\BT\\BINK.LOG"},
            "DURAZA2.cfg",
            Config,
            bannerBytes() + lines({ReadingConfig, "DURAZA.CFG konnte nicht gefunden werden !"})},
        // "DURAZA" and a task of three characters make a name part of nine.
        SetupCase{"TaskOfThreeCharactersEndsQuietly",
                  {"TASK=123", "KVT=C:\\MAILER"},
                  {"C:\\BT\\BINK.LOG"},
                  "DURAZA123.cfg",
                  Config,
                  bannerBytes() + lines({ReadingConfig})},
        SetupCase{"BlanksWithoutALineEndEndQuietlyWithoutOK",
                  {"KVT=C:\\MAILER"},
                  {"C:\\BT\\BINK.LOG"},
                  "DURAZA.cfg",
                  Config + "   ",
                  bannerBytes() + lines({ReadingConfig})},
        SetupCase{"MissingMailerDirectoryEndsQuietly",
                  {"KVT=C:\\NOSUCH"},
                  {"C:\\BT\\BINK.LOG"},
                  nullptr,
                  "",
                  bannerBytes() + lines({ReadingConfig})},
        SetupCase{"TaskConfigurationFound",
                  {"TASK=2", "KVT=C:\\MAILER"},
                  {"C:\\BT\\BINK.LOG"},
                  "DURAZA2.cfg",
                  Config,
                  configReadBytes() + lines({shared::NoSessionErrorNotice.text})},
        SetupCase{"NoCommandTail",
                  {"KVT=C:\\MAILER"},
                  {},
                  "DURAZA.cfg",
                  Config,
                  configReadBytes() + lines({LogfileMissing})},
        // The missing scanned log is told as such, not as a missing configuration.
        SetupCase{"ScannedLogMissing",
                  {"KVT=C:\\MAILER"},
                  {"C:\\BT\\NOSUCH.LOG"},
                  "DURAZA.cfg",
                  Config,
                  configReadBytes() + lines({LogfileMissing})},
        SetupCase{"ScannedLogDirectoryMissingEndsQuietly",
                  {"KVT=C:\\MAILER"},
                  {"C:\\NOSUCH\\BINK.LOG"},
                  "DURAZA.cfg",
                  Config,
                  configReadBytes()},
        SetupCase{"TheTailIsUpperCasedAndFound",
                  {"KVT=C:\\MAILER"},
                  {"  c:\\bt\\bink.log"},
                  "duraza.cfg",
                  Config,
                  configReadBytes() + lines({shared::NoSessionErrorNotice.text})}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.why); });

// A run whose whole environment has this many entries: REPOLL_DRIVES, KVT and
// fillers, no fixed clock (its library would add entries of its own).
RunResult runWithEnvironmentOf(std::size_t entries) {
    Station station;
    station.writeFile("MAILER/DURAZA.cfg", Config);
    StationRun run;
    run.clock.clear();
    run.environment = {"KVT=C:\\MAILER"};
    while (run.environment.size() + 1 < entries) {
        run.environment.push_back("X" + std::to_string(run.environment.size()) + "=1");
    }
    return runOnStation(station, run);
}

TEST(SetupRun, AnEnvironmentOf255EntriesEndsQuietlyBeforeTheConfiguration) {
    const RunResult result = runWithEnvironmentOf(255);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, bannerBytes());
}

TEST(SetupRun, AnEnvironmentOf254EntriesIsRead) {
    const RunResult result = runWithEnvironmentOf(254);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, configReadBytes() + lines({LogfileMissing}));
}

TEST(SetupRun, MissingConfigurationOnTheTerminal) {
    Station station;
    station.makeDirectory("MAILER");
    StationRun run;
    run.environment = {"TASK=3", "KVT=C:\\MAILER"};
    run.arguments = {"C:\\BT\\BINK.LOG"};
    run.output = OutputKind::Terminal;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    const std::string message = "DURAZA3.CFG konnte nicht gefunden werden !";
    EXPECT_TRUE(textShownAt(screen, 4, 4, ReadingConfig, 15, 0)) << dumpScreen(screen);
    EXPECT_TRUE(textShownAt(screen, 7, 4, message, 12, 0)) << dumpScreen(screen);
    EXPECT_TRUE(blankExcept(screen, {{2, 4, static_cast<int>(shared::TitleLine.text.size())},
                                     {3, 4, static_cast<int>(shared::ContactLine.text.size())},
                                     {4, 4, static_cast<int>(ReadingConfig.size())},
                                     {7, 4, static_cast<int>(message.size())}}))
        << dumpScreen(screen);
    EXPECT_EQ(screen.cursorRow, 8);
    EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(SetupRun, ConfigurationReadOnTheTerminal) {
    Station station;
    station.writeFile("MAILER/DURAZA.cfg", Config);
    StationRun run;
    run.output = OutputKind::Terminal;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    // "lese konfiguration..." from column 4 to 24, a blank, "OK" at 26 and 27.
    EXPECT_EQ(spanText(screen, {4, 1, 28}), "   lese konfiguration... OK ") << dumpScreen(screen);
    // The blank in column 25 is never written and keeps the cleared screen's colour.
    EXPECT_TRUE(spanHasColour(screen, {4, 4, 21}, 15, 0));
    EXPECT_TRUE(spanHasColour(screen, {4, 26, 2}, 15, 0));
    EXPECT_TRUE(textShownAt(screen, 7, 4, LogfileMissing, 12, 0)) << dumpScreen(screen);
}

}  // namespace
}  // namespace repoll::e2e
