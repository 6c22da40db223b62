// Runs whose scan finds nothing to do, on a fixed clock: the closing notice,
// or the quiet end of a log with blanks after its last line.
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

struct QuietLogCase {
    const char* name;
    std::string log;
    bool closingNotice;  // false: the run ends quietly before it
    friend std::ostream& operator<<(std::ostream& out, const QuietLogCase& c) {
        return out << c.name;
    }
};

class QuietLog : public ::testing::TestWithParam<std::tuple<QuietLogCase, OutputKind>> {
  protected:
    Station station;
    void SetUp() override {
        station.writeFile(DefaultConfigFile, StandardConfig);
        station.makeDirectory("OUTBOUND");
        station.writeFile("BT/BINK.LOG", quietLog().log);
    }
    const QuietLogCase& quietLog() const { return std::get<0>(GetParam()); }
    RunResult run() {
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.output = std::get<1>(GetParam());
        return runOnStation(station, run);
    }
    // Nothing was written anywhere but the record of how far the log is
    // answered: the station holds what the test made.
    void expectNothingWritten() {
        std::vector<std::string> files = station.tree();
        std::erase_if(files, isAnsweredRecord);
        EXPECT_EQ(files, (std::vector<std::string>{"BT/", "BT/BINK.LOG", "MAILER/",
                                                   DefaultConfigFile, "OUTBOUND/"}));
        EXPECT_EQ(station.readFile("BT/BINK.LOG"), quietLog().log);
    }
};

TEST_P(QuietLog, ShowsTheNoticesAndWritesNothing) {
    const RunResult result = run();
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, quietLog().closingNotice ? configReadShown() + noSessionShown()
                                                              : configReadShown()));
    expectNothingWritten();
}

const std::string Lost = "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietLog,
    ::testing::Combine(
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
        BothOutputs),
    [](const ::testing::TestParamInfo<std::tuple<QuietLogCase, OutputKind>>& info) {
        return std::get<0>(info.param).name + outputName(std::get<1>(info.param));
    });

}  // namespace
}  // namespace repoll::e2e
