// The first runs of the whole program: the banner and the stop for a missing
// mailer directory, on a pipe and on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

RunResult runWithout(const Station& station, OutputKind output,
                     std::vector<std::string> environment = {},
                     std::vector<std::string> arguments = {}) {
    RunOptions options;
    // A terminal of a known type, where the screen is drawn.
    if (output == OutputKind::Terminal) {
        options.environment.push_back("TERM=xterm");
    }
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.arguments = std::move(arguments);
    options.workingDirectory = station.root();
    options.output = output;
    return runRepoll(options);
}

// Whatever else the title says, it names the tool and its version.
TEST(RunSkeleton, TheTitleNamesTheToolAndItsVersion) {
    Station station;
    const RunResult result = runWithout(station, OutputKind::Pipe);
    const std::string title = result.standardOutput.substr(0, result.standardOutput.find("\r\n"));
    EXPECT_EQ(title.rfind(golden::ToolName, 0), 0u) << title;
    EXPECT_NE(title.find(golden::VersionText), std::string::npos) << title;
}

// The banner, and the stop in light red at the cursor.
const Shown BannerAndStop =
    bannerShown() + Shown{{5, 1, std::string(golden::MissingKvtLine), 12},
                          {6, 1, std::string(golden::CheckAbandonedLine), 12}};

struct MissingMailerDirCase {
    const char* why;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    // What standard error says of KVT.
    std::string_view told = golden::KvtNotSetLine;
};

class WithoutMailerDir : public ::testing::TestWithParam<OutputKind> {};

INSTANTIATE_TEST_SUITE_P(Outputs, WithoutMailerDir, BothOutputs,
                         [](const ::testing::TestParamInfo<OutputKind>& info) {
                             return outputName(info.param);
                         });

TEST_P(WithoutMailerDir, TheRunShowsTheBannerAndStops) {
    const MissingMailerDirCase cases[] = {
        {"empty environment", {}, {}},
        {"no KVT entry", {"PATH=/usr/bin:/bin", "TASK=1", "HOME=/root"}, {}},
        {"KVT with an empty value", {"KVT="}, {}, golden::KvtEmptyLine},
        {"case counts", {"kvt=C:\\MAILER", "Kvt=C:\\MAILER"}, {}},
        {"only the first four characters count", {"KVTDIR=C:\\MAILER", "KVT2=C:\\MAILER"}, {}},
        {"the later entry wins, empty or not",
         {"KVT=C:\\MAILER", "KVT="},
         {},
         golden::KvtEmptyLine},
        {"the log named is never looked at", {}, {"c:\\bt\\bink.log"}},
    };
    for (const MissingMailerDirCase& c : cases) {
        SCOPED_TRACE(c.why);
        Station station;
        const RunResult result = runWithout(station, GetParam(), c.environment, c.arguments);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(showsExactly(result, BannerAndStop));
        EXPECT_EQ(result.standardError, c.told);
        // No file is opened, let alone made.
        EXPECT_EQ(station.tree(), std::vector<std::string>{});
    }
}

// Byte 0x81 of the program's texts reaches the terminal as the letter itself.
TEST(RunSkeleton, TheTerminalShowsTheUmlautAsTheLetter) {
    Station station;
    const RunResult result = runWithout(station, OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    EXPECT_EQ(result.screen->at(5, 20).codePoint, U'\u00FC') << dumpScreen(*result.screen);
    EXPECT_EQ(result.screen->at(6, 11).codePoint, U'\u00FC') << dumpScreen(*result.screen);
}

TEST(RunSkeleton, TerminalWritesInItsOwnColoursAfterTheRun) {
    Station station;
    const RunResult result = runWithout(station, OutputKind::Terminal);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    // What the shell writes next starts at the program's cursor, in the
    // terminal's own colours, not in the red of the last message.
    const Screen after = emulateTerminal(result.standardOutput + "$ ");
    EXPECT_TRUE(textShownAt(after, 7, 1, "$ ", 7, 0));
    EXPECT_TRUE(textShownAt(after, 6, 1, golden::CheckAbandonedLine, 12, 0));
}

}  // namespace
}  // namespace repoll::e2e
