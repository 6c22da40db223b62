// Runs whose scan finds nothing to do, on a fixed clock: the closing notice,
// or the quiet end of a log with blanks after its last line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

const std::string NoSessionError(shared::NoSessionErrorNotice.text);

struct QuietLogCase {
    const char* name;
    std::string log;
    bool closingNotice;  // false: the run ends quietly before it
    friend std::ostream& operator<<(std::ostream& out, const QuietLogCase& c) {
        return out << c.name;
    }
};

class QuietLog : public ::testing::TestWithParam<QuietLogCase> {
  protected:
    Station station;
    void SetUp() override {
        station.writeFile("MAILER/DURAZA.cfg",
                          "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
        station.makeDirectory("OUTBOUND");
        station.writeFile("BT/BINK.LOG", GetParam().log);
    }
    RunResult run(OutputKind output) {
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = output;
        return runOnStation(station, run);
    }
    // Nothing was written anywhere: the station holds what the test made.
    void expectNothingWritten() {
        EXPECT_EQ(station.tree(), (std::vector<std::string>{"BT/", "BT/BINK.LOG", "MAILER/",
                                                            "MAILER/DURAZA.cfg", "OUTBOUND/"}));
        EXPECT_EQ(station.readFile("BT/BINK.LOG"), GetParam().log);
    }
};

TEST_P(QuietLog, RedirectedOutput) {
    const RunResult result = run(OutputKind::Pipe);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput,
              configReadBytes() + (GetParam().closingNotice ? lines({NoSessionError}) : ""));
    expectNothingWritten();
}

TEST_P(QuietLog, OnTheTerminal) {
    const RunResult result = run(OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    std::vector<Span> shown = {{2, 4, static_cast<int>(shared::TitleLine.text.size())},
                               {3, 4, static_cast<int>(shared::ContactLine.text.size())},
                               {4, 4, 24}};
    if (GetParam().closingNotice) {
        EXPECT_TRUE(textShownAt(screen, 6, 4, NoSessionError, 15, 0)) << dumpScreen(screen);
        shown.push_back({6, 4, static_cast<int>(NoSessionError.size())});
        EXPECT_EQ(screen.cursorRow, 7);
    } else {
        EXPECT_EQ(screen.cursorRow, 5);
    }
    EXPECT_TRUE(blankExcept(screen, shown)) << dumpScreen(screen);
    EXPECT_EQ(screen.cursorColumn, 1);
    expectNothingWritten();
}

const std::string Lost = "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietLog,
    ::testing::Values(
        QuietLogCase{"EmptyLog", "", true},
        QuietLogCase{"NoPattern",
                     "+ 05 Mar 14:05:59 [6] Carrier lost (2:241/12.0)\r\n"
                     "? 05 Mar 14:08:00 [6] Carrier lost (2:241/12.0)\r\nend\r\n",
                     true},
        // The last item is never taken for a lost carrier.
        QuietLogCase{"PatternOnlyInTheLastLine", "+ 05 Mar 14:05:10 [6] call\r\n" + Lost, true},
        QuietLogCase{"BlanksAfterTheLastLineEnd", "? 05 Mar 14:06:00 [7] start\r\n   ", false},
        QuietLogCase{"CtrlZEndsTheData",
                     "? 05 Mar 14:07:00 [7] start\r\n\x1A" + Lost + "+ more\r\n", true},
        QuietLogCase{"PreviousMinuteStartsTheScan", "? 05 Mar 14:06:59 [7] start\r\n+ fine\r\n",
                     true}),
    [](const ::testing::TestParamInfo<QuietLogCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace repoll::e2e
