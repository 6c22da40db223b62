// Runs on the log of a DOS mailer whose clock ran on past midnight without a
// new date: its entries carry the old date and hours from 24 on, and the run
// finds the broken call of its minute in them. The poll line keeps the run's
// own stamp.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

using Files = std::map<std::string, std::string>;

struct CountedOnCase {
    const char* name;
    std::string clock;
    std::string log;
    std::string pollLine;
    friend std::ostream& operator<<(std::ostream& out, const CountedOnCase& c) {
        return out << c.name << " at " << c.clock;
    }
};

class CountedOnRun : public ::testing::TestWithParam<CountedOnCase> {
  protected:
    Station station;
    void SetUp() override { layOutStandardStation(station); }
};

// Each log holds, before the broken call of the run's minute, one that broke
// off in the same minute of the day before, stamped as that day's.
TEST_P(CountedOnRun, PollsTheNodeOfTheRunsMinute) {
    const CountedOnCase& c = GetParam();
    station.writeFile("BT/BINK.LOG", c.log);
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    run.clock = c.clock;
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(writtenFiles(station),
              (Files{{RescanFlagFile, " \r\n"},
                     {"MAILER/MAILER.LOG", "+ 05 Mar 14:00:00 [1] mailer started\r\n" + c.pollLine},
                     {"OUTBOUND/00F1000C.-00", "\r\n"},
                     {"OUTBOUND/00F1000C.ILO", "\r\n"},
                     {"OUTBOUND/00F1000C.REQ", "NODELIST.ZIP\r\n"}}));
    EXPECT_EQ(station.readFile("BT/BINK.LOG"), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountedOnRun,
    ::testing::Values(
        // DOSBox 0.74 started before midnight stamps 00:00:03 as 24:00:03.
        CountedOnCase{"RightAfterMidnight", "2026-12-27 00:00:07.00",
                      "? 26 Dec 00:00:03 [6] Carrier lost (2:241/6.0)\r\n"
                      "? 26 Dec 10:00:00 [6] the day before\r\n"
                      "? 26 Dec 23:59:52 [7] call to 2:241/12@fidonet\r\n"
                      "? 26 Dec 24:00:03 [7] Carrier lost (2:241/12.0)\r\n"
                      "? 26 Dec 24:00:04 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
                      "+ 26 Dec 24:00:05 [7] done\r\n",
                      "P 27 Dec 00:00:07 QEV  creating poll for 2:241/12\r\n"},
        CountedOnCase{"TwoDaysOn", "2026-12-27 02:30:33.00",
                      "? 26 Dec 02:30:10 [6] Carrier lost (2:241/6.0)\r\n"
                      "? 26 Dec 10:00:00 [6] the day before\r\n"
                      "? 25 Dec 50:30:05 [7] Carrier lost (2:241/12.0)\r\n"
                      "? 25 Dec 50:30:06 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
                      "+ 25 Dec 50:30:07 [7] done\r\n",
                      "P 27 Dec 02:30:33 QEV  creating poll for 2:241/12\r\n"},
        CountedOnCase{"OverTheEndOfTheYear", "2027-01-01 00:10:40.00",
                      "? 31 Dec 00:10:10 [6] Carrier lost (2:241/6.0)\r\n"
                      "? 31 Dec 10:00:00 [6] the day before\r\n"
                      "? 31 Dec 24:10:05 [7] Carrier lost (2:241/12.0)\r\n"
                      "? 31 Dec 24:10:06 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
                      "+ 31 Dec 24:10:07 [7] done\r\n",
                      "P 01 Jan 00:10:40 QEV  creating poll for 2:241/12\r\n"}),
    [](const ::testing::TestParamInfo<CountedOnCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace repoll::e2e
