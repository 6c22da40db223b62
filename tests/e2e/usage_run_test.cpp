// "repoll --help", "-h" and "--version", in any case, answer on standard
// output in place of a run: no banner, no file looked at or made, return code
// 0. A log that is really named so is scanned as any other.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

struct AskedCase {
    std::vector<std::string> arguments;
    std::string_view answer;
};

TEST(UsageRun, TheUsageAndTheVersionTouchNothing) {
    const AskedCase cases[] = {
        {{"--help"}, golden::UsageText},      {{"-h"}, golden::UsageText},
        {{"--HELP"}, golden::UsageText},      {{"-H"}, golden::UsageText},
        {{"  --Help"}, golden::UsageText},    {{"--version"}, golden::VersionLine},
        {{"--VERSION"}, golden::VersionLine},
    };
    for (const AskedCase& c : cases) {
        for (const OutputKind output : {OutputKind::Pipe, OutputKind::Terminal}) {
            SCOPED_TRACE(c.arguments.front() + " " + outputName(output));
            Station station;
            StationRun run;
            run.arguments = c.arguments;
            run.output = output;
            // Whatever the environment says: nothing of it is looked at.
            run.environment = {"KVT=C:\\NOSUCH", "TASK=123"};
            const RunResult result = runOnStation(station, run);
            EXPECT_TRUE(exitedNormallyWithZero(result));
            EXPECT_EQ(result.standardError, "");
            EXPECT_EQ(station.tree(), std::vector<std::string>{});
            if (output == OutputKind::Pipe) {
                EXPECT_EQ(result.standardOutput, c.answer);
            } else {
                EXPECT_EQ(result.standardOutput.find("\x1b[2J"), std::string::npos)
                    << "the screen was never cleared";
            }
        }
    }
}

// Anything else is a log's name, "--help" among other words too.
TEST(UsageRun, OtherTailsAreLogs) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help", "me"}, std::vector<std::string>{"--helpme"},
          std::vector<std::string>{"-help"}}) {
        Station station;
        layOutStandardStation(station);
        StationRun run;
        run.arguments = arguments;
        const RunResult result = runOnStation(station, run);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(
            showsExactly(result, configReadShown() + handlerShown(golden::LogfileMissingMessage)));
    }
}

// The station's working directory, drive C's root, holds a log of that name,
// in the spelling DOS would find: it is the log scanned.
TEST(UsageRun, ALogReallyNamedSoIsScanned) {
    for (const char* name : {"--help", "-H", "--VERSION"}) {
        SCOPED_TRACE(name);
        Station station;
        layOutStandardStation(station);
        station.writeFile(name, OlderSession + brokenSession("2:241/12", "NODELIST.ZIP"));
        StationRun run;
        run.arguments = {name};
        const RunResult result = runOnStation(station, run);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
        EXPECT_EQ(result.standardError, "");
    }
}

}  // namespace
}  // namespace repoll::e2e
