// Runs on a station whose text files end their lines with a lone LF, as a
// Linux editor or a Linux program saves them: the configuration and the
// scanned log are read line by line all the same, and every line the run
// writes still ends with CR LF.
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

// The lines of `text`, each ended by CR LF, with the line end of every line
// that `lfLine` picks (counting from 0) made a lone LF.
std::string withLineEnds(const std::string& text, bool (*lfLine)(std::size_t)) {
    std::string bytes;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        bytes += text.substr(at, end - at);
        bytes += lfLine(line++) ? "\n" : "\r\n";
        at = end + 2;
    }
    return bytes;
}

bool noLine(std::size_t) {
    return false;
}
bool everyLine(std::size_t) {
    return true;
}
bool everyOtherLine(std::size_t line) {
    return line % 2 == 1;
}

struct LineEndCase {
    const char* name;
    bool (*lfConfigLine)(std::size_t);
    bool (*lfLogLine)(std::size_t);
    bool (*lfMailerLogLine)(std::size_t);
    bool withTask;  // TASK=1 and DURAZA1.cfg
    friend std::ostream& operator<<(std::ostream& out, const LineEndCase& c) {
        return out << c.name;
    }
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, TheConfigurationAndTheLogAreReadLineByLine) {
    const LineEndCase& c = GetParam();
    Station station;
    const std::string config = withLineEnds(StandardConfig, c.lfConfigLine);
    const std::string mailerLog = withLineEnds(OldMailerLog, c.lfMailerLogLine);
    const std::string log =
        withLineEnds(OlderSession + brokenSession("2:241/12", "NODELIST.ZIP"), c.lfLogLine);
    const std::string configName = c.withTask ? taskConfigFile("1") : DefaultConfigFile;
    station.writeFile(configName, config);
    station.writeFile("MAILER/MAILER.LOG", mailerLog);
    station.makeDirectory("OUTBOUND");
    station.writeFile("BT/BINK.LOG", log);
    StationRun run;
    run.arguments = {"C:\\BT\\BINK.LOG"};
    if (c.withTask) {
        run.environment = {"TASK=1", "KVT=C:\\MAILER"};
    }

    const RunResult result = runOnStation(station, run);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(
        result.standardOutput,
        configReadBytes() + lines({golden::SessionFoundLine, golden::pollScreenLine("2:241/12")}));
    EXPECT_EQ(stationFiles(station),
              (Files{{"BT/BINK.LOG", log},
                     {configName, config},
                     {RescanFlagFile, RescanFlagBytes},
                     {"MAILER/MAILER.LOG", mailerLog + pollLogLine("2:241/12")},
                     {flowFile("OUTBOUND/00F1000C"), PollFileBytes},
                     {markerFile("OUTBOUND/00F1000C"), PollFileBytes},
                     {requestFile("OUTBOUND/00F1000C"), lines({"NODELIST.ZIP"})}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(LineEndCase{"CrLfEverywhere", noLine, noLine, noLine, false},
                      LineEndCase{"LfConfiguration", everyLine, noLine, noLine, false},
                      LineEndCase{"LfTaskConfiguration", everyLine, noLine, noLine, true},
                      LineEndCase{"LfLog", noLine, everyLine, noLine, false},
                      LineEndCase{"LfEverywhere", everyLine, everyLine, everyLine, true},
                      LineEndCase{"BothKindsInOneFile", everyOtherLine, everyOtherLine, noLine,
                                  false}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace repoll::e2e
