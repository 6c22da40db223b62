// Runs on a log kept for years, on the clock of a daily call: only the current
// run of entries is examined, and the minute before the current one is found
// across the hour, the day and the year.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

using Files = std::map<std::string, std::string>;

// One call of the daily schedule at 03:00, broken off or not.
std::string dailyCall(const std::string& date, int node, bool broken, const std::string& file) {
    const std::string address = "2:241/" + std::to_string(node);
    const std::string pid = "[" + std::to_string(1000 + node) + "] ";
    std::string call = "+ " + date + " 03:00:01 " + pid + "call to " + address + "@fidonet\r\n" +
                       "? " + date + " 03:00:05 " + pid + "receiving " + file +
                       " (312456 byte(s), off 0)\r\n";
    if (broken) {
        call += "? " + date + " 03:00:20 " + pid + "Carrier lost (" + address + ".0)\r\n" + "? " +
                date + " 03:00:21 " + pid + "Error receiving C:\\IN\\" + file + "\r\n" + "! " +
                date + " 03:00:21 " + pid + "session with " + address + " aborted\r\n";
    } else {
        call += "+ " + date + " 03:00:40 " + pid + "rcvd: " + file + " (312456, 9000.00 CPS, " +
                address + "@fidonet)\r\n" + "+ " + date + " 03:00:41 " + pid + "done (to " +
                address + "@fidonet, OK, S/R: 0/1 (0/312456 bytes))\r\n";
    }
    return call;
}

// From 5 March 2025 to 4 March 2026, a call a day; every tenth broke off,
// 37 in all, to 32 nodes in turn. Then today's call, 5 March 2026, which broke
// off too, to the node next in turn.
std::string yearLongLog() {
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string log = "+ 05 Mar 02:59:00 [1] mailer started\r\n";
    int month = 3;
    int day = 5;
    int broken = 0;
    for (int call = 0; call < 365; ++call) {
        const std::string date =
            (day < 10 ? "0" : "") + std::to_string(day) + " " + Months[month - 1];
        const bool breaks = call % 10 == 0;
        log += dailyCall(date, breaks ? 100 + broken % 32 : 7, breaks, "NODELIST.ZIP");
        broken += breaks ? 1 : 0;
        if (++day > Days[month - 1]) {
            day = 1;
            month = month % 12 + 1;
        }
    }
    EXPECT_EQ(broken, 37);
    EXPECT_EQ(day, 5);
    EXPECT_EQ(month, 3);
    return log + dailyCall("05 Mar", 100 + broken % 32, true, "NODEDIFF.A65") +
           "+ 05 Mar 03:00:22 [1] waiting for the next call\r\n";
}

class PatternSetRun : public ::testing::Test {
  protected:
    Station station;
    void SetUp() override { layOutStandardStation(station); }
    RunResult run(const std::string& log, const std::string& clock,
                  OutputKind output = OutputKind::Pipe) {
        station.writeFile("BT/BINK.LOG", log);
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.clock = clock;
        run.output = output;
        return runOnStation(station, run);
    }
    Files written() const { return writtenFiles(station); }
};

class YearLongLog : public PatternSetRun, public ::testing::WithParamInterface<OutputKind> {};

INSTANTIATE_TEST_SUITE_P(Outputs, YearLongLog, BothOutputs,
                         [](const ::testing::TestParamInfo<OutputKind>& info) {
                             return outputName(info.param);
                         });

// Last year's call of the same minute comes first in the log; the calls of the
// year since hold other dates, so only today's broken call is polled.
TEST_P(YearLongLog, GetsOnePoll) {
    const std::string log = yearLongLog();
    const RunResult result = run(log, "2026-03-05 03:01:10.00", GetParam());
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/105", 5)));
    EXPECT_EQ(written(), (Files{{RescanFlagFile, " \r\n"},
                                {"MAILER/MAILER.LOG",
                                 "+ 05 Mar 14:00:00 [1] mailer started\r\n"
                                 "P 05 Mar 03:01:10 QEV  creating poll for 2:241/105\r\n"},
                                {"OUTBOUND/00F10069.-00", "\r\n"},
                                {"OUTBOUND/00F10069.ILO", "\r\n"},
                                {"OUTBOUND/00F10069.REQ", "NODEDIFF.A65\r\n"}}));
    EXPECT_EQ(station.readFile("BT/BINK.LOG"), log);
}

// Blanks after the last line end cannot be read: the run ends there, after
// the poll of today's call, and says why.
TEST_F(PatternSetRun, AYearLongLogEndingInBlanksGetsItsPollFirst) {
    const RunResult result = run(yearLongLog() + "   ", "2026-03-05 03:01:10.00");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/105", 5)));
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"),
              "+ 05 Mar 14:00:00 [1] mailer started\r\n"
              "P 05 Mar 03:01:10 QEV  creating poll for 2:241/105\r\n");
    EXPECT_EQ(station.readFile("OUTBOUND/00F10069.REQ"), "NODEDIFF.A65\r\n");
    EXPECT_EQ(result.standardError, "repoll: cannot read C:\\BT\\BINK.LOG (" +
                                        station.root().string() +
                                        "/BT/BINK.LOG): input past end (62); only blanks "
                                        "follow its last item\n");
}

struct ClockCase {
    const char* name;
    std::string clock;
    std::string log;
    std::string pollLine;
    friend std::ostream& operator<<(std::ostream& out, const ClockCase& c) {
        return out << c.name << " at " << c.clock;
    }
};

class PatternSetClock : public PatternSetRun, public ::testing::WithParamInterface<ClockCase> {};

// Each log holds an entry of the same minute of another day before the one
// that broke off in the minute before the clock's.
TEST_P(PatternSetClock, FindsTheMinuteBefore) {
    const ClockCase& c = GetParam();
    const RunResult result = run(c.log, c.clock);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    EXPECT_EQ(written(),
              (Files{{RescanFlagFile, " \r\n"},
                     {"MAILER/MAILER.LOG", "+ 05 Mar 14:00:00 [1] mailer started\r\n" + c.pollLine},
                     {"OUTBOUND/00F1000C.-00", "\r\n"},
                     {"OUTBOUND/00F1000C.ILO", "\r\n"},
                     {"OUTBOUND/00F1000C.REQ", "NODELIST.ZIP\r\n"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternSetClock,
    ::testing::Values(ClockCase{"Minute00", "2026-03-05 14:00:10.00",
                                "? 05 Mar 14:59:20 [6] Carrier lost (2:241/6.0)\r\n"
                                "? 06 Mar 10:00:00 [6] the next day\r\n"
                                "? 05 Mar 13:59:40 [7] Carrier lost (2:241/12.0)\r\n"
                                "? 05 Mar 13:59:41 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
                                "+ 05 Mar 14:00:05 [7] end\r\n",
                                "P 05 Mar 14:00:10 QEV  creating poll for 2:241/12\r\n"},
                      ClockCase{"MidnightAtTheEndOfTheYear", "2026-01-01 00:00:07.00",
                                "? 01 Jan 00:00:01 [6] Carrier lost (2:241/6.0)\r\n"
                                "? 02 Jan 10:00:00 [6] the next day\r\n"
                                "? 31 Dec 23:59:40 [7] Carrier lost (2:241/12.0)\r\n"
                                "? 01 Jan 00:00:01 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
                                "+ 01 Jan 00:00:05 [7] end\r\n",
                                "P 01 Jan 00:00:07 QEV  creating poll for 2:241/12\r\n"},
                      // The poll line keeps the 24:00:00 of the date read.
                      ClockCase{"TheLastHalfSecondOfADay", "2024-02-29 23:59:59.70",
                                "? 28 Feb 23:59:20 [6] Carrier lost (2:241/6.0)\r\n"
                                "? 29 Feb 10:00:00 [6] earlier today\r\n"
                                "? 29 Feb 23:59:40 [7] Carrier lost (2:241/12.0)\r\n"
                                "? 01 Mar 00:00:00 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
                                "+ 01 Mar 00:00:01 [7] end\r\n",
                                "P 29 Feb 24:00:00 QEV  creating poll for 2:241/12\r\n"}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace repoll::e2e
