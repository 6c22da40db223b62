// A poll for a node of a two-digit zone, byte for byte: the net is read
// after the zone's ":", whatever the zone's length, so the right node is
// called.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

TEST(ZoneRun, ATwoDigitZoneCallsTheNodeOfItsNet) {
    Station station;
    layOutStandardStation(station);
    const std::string log = OlderSession + brokenSession("21:241/12", "NODELIST.ZIP");
    station.writeFile("BT/BINK.LOG", log);
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("21:241/12", 5)));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(
        stationFiles(station),
        (std::map<std::string, std::string>{
            {"BT/BINK.LOG", log},
            {"MAILER/DURAZA.cfg", "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"},
            {"MAILER/KVTSCAN.ALL", " \r\n"},
            {"MAILER/MAILER.LOG",
             "+ 05 Mar 14:00:00 [1] mailer started\r\n"
             "P 05 Mar 14:07:33 QEV  creating poll for 21:241/12\r\n"},
            {"OUTBOUND/00F1000C.-00", "\r\n"},
            {"OUTBOUND/00F1000C.ILO", "\r\n"},
            {"OUTBOUND/00F1000C.REQ", "NODELIST.ZIP\r\n"}}));
}

}  // namespace
}  // namespace repoll::e2e
