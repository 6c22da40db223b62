// The first runs of the whole program: the banner and the stop for a missing
// mailer directory, once redirected to a pipe and once on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "shared/screen_texts.h"

namespace repoll::e2e {
namespace {

// Written out here rather than taken from the program's table, so that a
// wrong byte there shows.
const std::string MissingKvt = "Umgebungsvariable f\x81r KVT fehlt !";
const std::string CheckAbandoned =
    "Logfile-Pr\x81"
    "fung abgebrochen";

const std::string Title(shared::TitleLine.text);
const std::string Contact(shared::ContactLine.text);

TEST(RunSkeleton, TitleNamesTheVersion) {
    EXPECT_NE(Title.find("Version 0.01 beta"), std::string::npos) << Title;
}

struct MissingMailerDirCase {
    const char* why;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
};

TEST(RunSkeleton, RedirectedRunWithoutMailerDirWritesBannerAndStop) {
    const std::string expected =
        Title + "\r\n" + Contact + "\r\n" + "\r\n" + MissingKvt + "\r\n" + CheckAbandoned + "\r\n";
    const MissingMailerDirCase cases[] = {
        {"empty environment", {}, {}},
        {"no KVT entry", {"PATH=/usr/bin:/bin", "TASK=1", "HOME=/root"}, {}},
        {"KVT with an empty value", {"KVT="}, {}},
        {"case counts", {"kvt=C:\\MAILER", "Kvt=C:\\MAILER"}, {}},
        {"only the first four characters count", {"KVTDIR=C:\\MAILER", "KVT2=C:\\MAILER"}, {}},
        {"the later entry wins, empty or not", {"KVT=C:\\MAILER", "KVT="}, {}},
        {"the log named is never looked at", {}, {"c:\\bt\\bink.log"}},
    };
    for (const MissingMailerDirCase& c : cases) {
        SCOPED_TRACE(c.why);
        Station station;
        RunOptions options;
        options.environment = c.environment;
        options.arguments = c.arguments;
        options.workingDirectory = station.root();
        const RunResult result = runRepoll(options);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_EQ(result.standardOutput, expected);
        EXPECT_EQ(result.standardError, "");
        // No file is opened, let alone made.
        EXPECT_EQ(station.tree(), std::vector<std::string>{});
    }
}

RunResult runOnTerminalWithoutMailerDir(const Station& station) {
    RunOptions options;
    options.output = OutputKind::Terminal;
    options.workingDirectory = station.root();
    return runRepoll(options);
}

TEST(RunSkeleton, TerminalRunWithoutMailerDirShowsBannerAndStop) {
    Station station;
    const RunResult result = runOnTerminalWithoutMailerDir(station);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardError, "");
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;

    EXPECT_TRUE(textShownAt(screen, 2, 4, Title, 10, 0));
    EXPECT_TRUE(textShownAt(screen, 3, 4, Contact, 15, 0));
    EXPECT_TRUE(textShownAt(screen, 5, 1, MissingKvt, 12, 0));
    EXPECT_TRUE(textShownAt(screen, 6, 1, CheckAbandoned, 12, 0));
    // Byte 0x81 of the program's texts reaches the terminal as the letter itself.
    EXPECT_EQ(screen.at(5, 20).codePoint, U'\u00FC');
    EXPECT_EQ(screen.at(6, 11).codePoint, U'\u00FC');
    EXPECT_TRUE(blankExcept(screen, {{2, 4, static_cast<int>(Title.size())},
                                     {3, 4, static_cast<int>(Contact.size())},
                                     {5, 1, static_cast<int>(MissingKvt.size())},
                                     {6, 1, static_cast<int>(CheckAbandoned.size())}}));
    EXPECT_EQ(screen.cursorRow, 7) << dumpScreen(screen);
    EXPECT_EQ(screen.cursorColumn, 1) << dumpScreen(screen);
    EXPECT_EQ(station.tree(), std::vector<std::string>{});
}

TEST(RunSkeleton, TerminalWritesInItsOwnColoursAfterTheRun) {
    Station station;
    const RunResult result = runOnTerminalWithoutMailerDir(station);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    // What the shell writes next starts at the program's cursor, in the
    // terminal's own colours, not in the red of the last message.
    const Screen after = emulateTerminal(result.standardOutput + "$ ");
    EXPECT_TRUE(textShownAt(after, 7, 1, "$ ", 7, 0));
    EXPECT_TRUE(textShownAt(after, 6, 1, CheckAbandoned, 12, 0));
}

}  // namespace
}  // namespace repoll::e2e
