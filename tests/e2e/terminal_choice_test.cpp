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

const Shown OnePoll = configReadShown() + pollShown("2:241/12", 5);

// The bytes of a run that makes one poll, as the master of the terminal
// reads them: the program's CR LF arrives as CR CR LF.
std::string plainOnTheTerminal() {
    std::string bytes = configReadBytes() + golden::lines({golden::SessionFoundLine,
                                                           golden::pollScreenLine("2:241/12")});
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
         at = bytes.find("\r\n", at + 3)) {
        bytes.insert(at, "\r");
    }
    return bytes;
}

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
        EXPECT_EQ(result.standardOutput, plainOnTheTerminal());
        return;
    }
    EXPECT_TRUE(showsExactly(result, OnePoll));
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
