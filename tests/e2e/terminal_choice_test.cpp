// The 25x80 screen is drawn only on a terminal that can show it: TERM set and
// not "dumb", and at least 80 columns and 25 rows. On any other terminal the
// texts go out as the plain bytes of a redirected run, which the terminal's
// line discipline passes on (each LF with a CR before it).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

const std::string Title = "repoll - Neuer Anruf nach abgebrochener Session, Version 0.01 beta";
const std::string Contact = "Hinweise und Kontakt: siehe README.md des Projekts";

// The bytes of a run that makes one poll, as the master of the terminal
// reads them: the program's CR LF arrives as CR CR LF.
const std::string PlainOnTheTerminal = Title + "\r\r\n" + Contact +
                                       "\r\r\n"
                                       "\r\r\n"
                                       "lese konfiguration...\r\r\n"
                                       "OK\r\r\n"
                                       "Abgebrochene Session gefunden !\r\r\n"
                                       "Generiere Poll fuer 2:241/12\r\r\n";

struct TerminalCase {
    const char* name;
    std::string terminalType;  // empty: TERM not set
    TerminalSize size;
    bool drawn;
    friend std::ostream& operator<<(std::ostream& out, const TerminalCase& c) {
        return out << c.name;
    }
};

class TerminalChoice : public ::testing::TestWithParam<TerminalCase> {
  protected:
    Station station;
    RunResult run() {
        layOutStandardStation(station);
        station.writeFile("BT/BINK.LOG", OlderSession + brokenSession("2:241/12", "NODELIST.ZIP"));
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = OutputKind::Terminal;
        run.terminalType = GetParam().terminalType;
        run.terminalSize = GetParam().size;
        return runOnStation(station, run);
    }
};

TEST_P(TerminalChoice, DrawsTheScreenOrWritesThePlainBytes) {
    const TerminalCase& c = GetParam();
    const RunResult result = run();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, "");
    // The files are those of any run.
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.ILO"), "\r\n");
    EXPECT_EQ(station.readFile("OUTBOUND/00F1000C.REQ"), "NODELIST.ZIP\r\n");
    if (!c.drawn) {
        EXPECT_EQ(result.standardOutput, PlainOnTheTerminal);
        return;
    }
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    EXPECT_TRUE(textShownAt(screen, 2, 4, Title, 10, 0));
    EXPECT_TRUE(textShownAt(screen, 3, 4, Contact, 15, 0));
    EXPECT_TRUE(textShownAt(screen, 4, 4, "lese konfiguration...", 15, 0));
    EXPECT_TRUE(textShownAt(screen, 4, 26, "OK", 15, 0));
    EXPECT_TRUE(textShownAt(screen, 5, 1, "Abgebrochene Session gefunden !", 12, 0));
    EXPECT_TRUE(textShownAt(screen, 6, 1, "Generiere Poll fuer 2:241/12", 12, 0));
    EXPECT_TRUE(blankExcept(screen, {{2, 4, static_cast<int>(Title.size())},
                                     {3, 4, static_cast<int>(Contact.size())},
                                     {4, 4, 21},
                                     {4, 26, 2},
                                     {5, 1, 31},
                                     {6, 1, 28}}));
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorColumn, 1);
    // What comes after the run is written in the terminal's own colours.
    const Screen after = emulateTerminal(result.standardOutput + "$ ", c.size);
    EXPECT_TRUE(textShownAt(after, 7, 1, "$ ", 7, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalChoice,
    ::testing::Values(TerminalCase{"TermNotSet", "", {25, 80}, false},
                      TerminalCase{"DumbTerminal", "dumb", {25, 80}, false},
                      TerminalCase{"SixtyColumns", "xterm", {25, 60}, false},
                      TerminalCase{"SeventyNineColumns", "xterm", {25, 79}, false},
                      TerminalCase{"TwentyFourRows", "xterm", {24, 80}, false},
                      TerminalCase{"EightyByTwentyFive", "xterm", {25, 80}, true},
                      TerminalCase{"Larger", "xterm-256color", {50, 132}, true},
                      TerminalCase{"LinuxConsole", "linux", {30, 100}, true}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace repoll::e2e
