// The harness itself, driven with small system programs: a fault here would
// make every run-level test of the program lie.
#include "e2e/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "e2e/station.h"

namespace repoll::e2e {
namespace {

::testing::AssertionResult contains(std::string_view text, std::string_view part) {
    if (text.find(part) != std::string_view::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << part << "\" is not in:\n" << text;
}

// Sets or unsets an environment variable of the test process for one scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* previous = std::getenv(name);
        if (previous != nullptr) {
            previous_ = previous;
        }
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    ~ScopedVariable() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

RunResult shell(const std::string& script, RunOptions options = {}) {
    options.arguments = {"-c", script};
    return runExecutable("/bin/sh", options);
}

RunResult onTerminal(const std::string& script) {
    RunOptions options;
    options.output = OutputKind::Terminal;
    return shell(script, options);
}

// ---------------------------------------------------------------------------
// Pipes, exit status, environment, arguments, working directory

TEST(Harness, PipeKeepsEveryByte) {
    const RunResult result = shell(R"(printf 'a\r\nb\201\000c\n')");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, std::string("a\r\nb\x81\0c\n", 8));
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(result.screen.has_value());
}

TEST(Harness, StandardErrorApartFromOutput) {
    const RunResult result = shell("printf out; printf 'err\\n' >&2; exit 3");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.standardOutput, "out");
    EXPECT_EQ(result.standardError, "err\n");
    EXPECT_FALSE(exitedNormallyWithZero(result));
    EXPECT_EQ(describeEnd(result), "exited with code 3");
}

TEST(Harness, DeathBySignalIsNotAnExit) {
    const RunResult result = shell("kill -SEGV $$");
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(exitedNormallyWithZero(result));
}

TEST(Harness, SignalsTheTestIgnoresAreNotIgnoredByTheProgram) {
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    const RunResult result = shell("kill -PIPE $$");
    ::signal(SIGPIPE, previous);
    EXPECT_EQ(result.signal, SIGPIPE);
}

TEST(Harness, EnvironmentIsExactlyTheGivenEntriesInOrder) {
    RunOptions options;
    options.environment = {"B=2", "A=1", "EMPTY=", "SPACED= x y "};
    const RunResult result = runExecutable("/usr/bin/env", options);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, "B=2\nA=1\nEMPTY=\nSPACED= x y \n");
}

TEST(Harness, NothingOfTheTestsEnvironmentIsInherited) {
    const ScopedVariable probe("REPOLL_HARNESS_PROBE", "1");
    const RunResult result = runExecutable("/usr/bin/env", {});
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, "");
}

TEST(Harness, ArgumentsArriveOneByOne) {
    RunOptions options;
    options.arguments = {"%s|", "a b", "", "  c", "\x81"};
    const RunResult result = runExecutable("/usr/bin/printf", options);
    EXPECT_EQ(result.standardOutput, "a b||  c|\x81|");
}

TEST(Harness, WorkingDirectoryIsTheGivenOne) {
    Station station;
    RunOptions options;
    options.workingDirectory = station.root();
    options.arguments = {"-P"};
    const RunResult result = runExecutable("/bin/pwd", options);
    EXPECT_EQ(result.standardOutput, std::filesystem::canonical(station.root()).string() + "\n");
}

TEST(Harness, WithoutWorkingDirectoryTheTestsOwn) {
    RunOptions options;
    options.arguments = {"-P"};
    const RunResult result = runExecutable("/bin/pwd", options);
    EXPECT_EQ(result.standardOutput, std::filesystem::current_path().string() + "\n");
}

TEST(Harness, StandardInputIsTheNullDevice) {
    RunOptions options;
    options.arguments = {"/proc/self/fd/0"};
    EXPECT_EQ(runExecutable("/usr/bin/readlink", options).standardOutput, "/dev/null\n");
}

TEST(Harness, AProgramThatCannotStartThrows) {
    EXPECT_THROW(runExecutable("/nonexistent/program", {}), std::runtime_error);
    RunOptions options;
    options.workingDirectory = "/nonexistent/directory";
    EXPECT_THROW(runExecutable("/bin/true", options), std::runtime_error);
}

// ---------------------------------------------------------------------------
// The fixed clock

TEST(Harness, FixedClockStandsStillAtTheGivenHundredth) {
    // .60 is the one that reads back as .59 without the extra digit.
    for (const char* time :
         {"2024-03-05 14:07:59.60", "1999-12-31 23:59:59.99", "2000-02-29 00:00:00.00"}) {
        RunOptions options;
        options.fixedClock = time;
        // Two reads some milliseconds apart: the clock does not move.
        options.arguments = {"-c", "/bin/date '+%F %T.%2N'; /bin/date '+%F %T.%2N'"};
        const RunResult result = runExecutable("/bin/sh", options);
        EXPECT_EQ(result.standardOutput, std::string(time) + "\n" + time + "\n");
    }
}

TEST(Harness, FixedClockEntriesFollowTheTestsOwn) {
    RunOptions options;
    options.environment = {"KVT=C:\\MAILER", "TASK=1"};
    options.fixedClock = "2024-03-05 14:07:59.60";
    const RunResult result = runExecutable("/usr/bin/env", options);
    const std::string expectedStart = std::string("KVT=C:\\MAILER\nTASK=1\n") +
                                      "LD_PRELOAD=" + REPOLL_FAKETIME_LIBRARY + "\n" +
                                      "FAKETIME=2024-03-05 14:07:59.605\n" + "FAKETIME_SHARED=";
    EXPECT_EQ(result.standardOutput.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(std::count(result.standardOutput.begin(), result.standardOutput.end(), '\n'), 5);
}

TEST(Harness, FixedClockLeavesNothingBehind) {
    // The shell runs its last command in its own process.
    RunOptions options;
    options.fixedClock = "2024-03-05 14:07:59.60";
    options.arguments = {"-c", "echo $$; /bin/date"};
    const RunResult result = runExecutable("/bin/sh", options);
    const std::string pid = std::to_string(std::stoi(result.standardOutput));
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/faketime_shm_" + pid));
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/sem.faketime_sem_" + pid));
}

TEST(Harness, MalformedFixedClockIsRefused) {
    for (const char* time :
         {"2024-03-05 14:07:59", "2024-03-05 14:07:59.6", "2024-03-05T14:07:59.60",
          "24-03-05 14:07:59.600", "2024-03-05 14:07:5x.60"}) {
        RunOptions options;
        options.fixedClock = time;
        EXPECT_THROW(runExecutable("/bin/true", options), std::invalid_argument) << time;
    }
}

// ---------------------------------------------------------------------------
// Timeouts: the harness never hangs and leaves nothing running

bool isGone(pid_t pid) {
    // A zombie waiting for its new parent to reap it is gone too.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
}

// EXPECT_NONFATAL_FAILURE takes no local variables: these runs go through
// the two below.
RunOptions timingOut;
RunResult timedOutResult;

void runTimingOut(const std::string& executable) {
    timedOutResult = runExecutable(executable, timingOut);
}

bool goneSoon(pid_t pid) {
    for (int tries = 0; tries < 100; ++tries) {
        if (isGone(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Harness, TimeoutKillsAndFailsTheTest) {
    timingOut = RunOptions{};
    timingOut.arguments = {"30"};
    timingOut.timeout = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE(runTimingOut("/bin/sleep"), "timed out after 300 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(timedOutResult.timedOut);
    EXPECT_FALSE(timedOutResult.exited);
    EXPECT_EQ(timedOutResult.signal, SIGKILL);
    EXPECT_FALSE(exitedNormallyWithZero(timedOutResult));
}

TEST(Harness, TimeoutEndsWhatTheProgramStarted) {
    for (const OutputKind output : {OutputKind::Pipe, OutputKind::Terminal}) {
        timingOut = RunOptions{};
        timingOut.output = output;
        // The sleeper keeps standard output open after the shell has exited,
        // deaf to the hang-up that the terminal's end sends it.
        timingOut.arguments = {"-c", "trap '' HUP; /bin/sleep 30 & echo $!; exit 0"};
        timingOut.timeout = std::chrono::milliseconds(300);
        EXPECT_NONFATAL_FAILURE(runTimingOut("/bin/sh"), "timed out");
        const pid_t sleeper = std::stoi(timedOutResult.standardOutput);
        EXPECT_TRUE(goneSoon(sleeper)) << "process " << sleeper << " is still running";
    }
}

TEST(Harness, ANormalEndSweepsTheProcessGroup) {
    // The sleeper has let go of every stream, so the run ends with the shell.
    const RunResult result = shell("/bin/sleep 30 </dev/null >/dev/null 2>&1 & echo $!");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    const pid_t sleeper = std::stoi(result.standardOutput);
    EXPECT_TRUE(goneSoon(sleeper)) << "process " << sleeper << " is still running";
}

// ---------------------------------------------------------------------------
// Another user

TEST(Harness, RunsAsTheGivenUserWithoutOtherGroups) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a program as another user";
    }
    RunOptions options;
    options.runAs = RunAs{65534, 65534};
    options.arguments = {"-c", "/usr/bin/id -u; /usr/bin/id -g; /usr/bin/id -G"};
    const RunResult result = runExecutable("/bin/sh", options);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, "65534\n65534\n65534\n");
}

// ---------------------------------------------------------------------------
// The pseudo-terminal

TEST(Harness, TerminalIsAControllingTerminalOf25By80) {
    const RunResult result = onTerminal("/bin/stty size </dev/tty; [ -t 1 ] && echo tty");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_EQ(result.standardOutput, "25 80\r\ntty\r\n");
    ASSERT_TRUE(result.screen.has_value());
    EXPECT_EQ(rowText(*result.screen, 1), "25 80" + std::string(75, ' '));
    EXPECT_EQ(result.screen->cursorRow, 3);
    EXPECT_EQ(result.screen->cursorColumn, 1);
}

TEST(Harness, TerminalOfAnotherSizeReportsItAndIsEmulatedAtIt) {
    for (const TerminalSize size : {TerminalSize{24, 60}, TerminalSize{50, 132}}) {
        RunOptions options;
        options.output = OutputKind::Terminal;
        options.terminalSize = size;
        // The text runs on past column 60 of the narrower one, onto its row 2.
        const RunResult result = shell("/bin/stty size </dev/tty; printf '%070d|' 0", options);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        const std::string reported =
            std::to_string(size.rows) + " " + std::to_string(size.columns) + "\r\n";
        EXPECT_EQ(result.standardOutput.substr(0, reported.size()), reported);
        ASSERT_TRUE(result.screen.has_value());
        if (size.columns == 60) {
            EXPECT_EQ(rowText(*result.screen, 2), std::string(60, '0') + std::string(20, ' '));
            EXPECT_EQ(rowText(*result.screen, 3).substr(0, 11), "0000000000|");
        } else {
            EXPECT_EQ(rowText(*result.screen, 2), std::string(70, '0') + "|" + std::string(9, ' '));
        }
    }
}

TEST(Harness, TerminalKeepsStandardErrorApart) {
    const RunResult result = onTerminal("printf shown; printf hidden >&2");
    EXPECT_EQ(result.standardError, "hidden");
    ASSERT_TRUE(result.screen.has_value());
    EXPECT_TRUE(textShownAt(*result.screen, 1, 1, "shown", 7, 0));
    EXPECT_TRUE(blankExcept(*result.screen, {{1, 1, 5}}));
}

TEST(Harness, TerminalScreenShowsTextColourAndCursor) {
    // Light red on blue at row 2, column 4, "ü" in UTF-8, then the cursor to 7,1.
    const RunResult result =
        onTerminal(R"(printf '\033[H\033[2J\033[2;4H\033[91;44mA\303\274\033[0m\033[7;1H')");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    const Screen& screen = *result.screen;
    EXPECT_EQ(screen.at(2, 5).codePoint, U'\u00FC');
    EXPECT_TRUE(textShownAt(screen, 2, 4, "A\x81", 12, 1));
    EXPECT_TRUE(blankExcept(screen, {{2, 4, 2}}));
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(Harness, TerminalLosesNoBytesAtTheEnd) {
    // Far more than a terminal's buffer, written as fast as it goes, and the
    // last bytes right before the exit.
    const RunResult result = onTerminal(
        "i=0; while [ $i -lt 2000 ]; do printf 'line %d\\n' $i; i=$((i+1)); done;"
        "printf '\\033[25;70Hthe end'");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    ASSERT_TRUE(result.screen.has_value());
    EXPECT_EQ(rowText(*result.screen, 24).substr(0, 9), "line 1999");
    EXPECT_EQ(rowText(*result.screen, 25).substr(69), "the end    ");
    EXPECT_EQ(result.screen->cursorColumn, 77);
}

// ---------------------------------------------------------------------------
// The terminal emulator's screen, read back in PC terms

Cell firstCellAfter(const std::string& bytes) {
    return emulateTerminal(bytes + "X").at(1, 1);
}

TEST(Screen, ColoursReadBackAsPcPaletteNumbers) {
    struct Case {
        const char* sequence;
        int foreground;
        int background;
        bool blink;
    };
    const Case cases[] = {
        {"", 7, 0, false},  // the terminal's defaults count as 7 on 0
        {"\033[30;47m", 0, 7, false},
        {"\033[31m", 4, 0, false},  // red and blue trade places
        {"\033[34m", 1, 0, false},
        {"\033[32m", 2, 0, false},
        {"\033[33m", 6, 0, false},  // and so do yellow and cyan
        {"\033[36m", 3, 0, false},
        {"\033[35m", 5, 0, false},
        {"\033[37m", 7, 0, false},
        {"\033[90m", 8, 0, false},
        {"\033[91m", 12, 0, false},
        {"\033[92m", 10, 0, false},
        {"\033[93m", 14, 0, false},
        {"\033[94m", 9, 0, false},
        {"\033[96m", 11, 0, false},
        {"\033[97m", 15, 0, false},
        {"\033[41m", 7, 4, false},
        {"\033[43m", 7, 6, false},
        {"\033[46m", 7, 3, false},
        {"\033[104m", 7, 9, false},
        {"\033[38;5;12m", 9, 0, false},
        {"\033[48;5;1m", 7, 4, false},
        {"\033[38;5;16m", -1, 0, false},  // beyond the 16
        {"\033[38;2;255;0;0m", -1, 0, false},
        {"\033[5;92m", 10, 0, true},
        {"\033[31;7m", 0, 4, false},  // reverse video as it is shown
        {"\033[31;44m\033[39;49m", 7, 0, false},
        {"\033[1;31m", 4, 0, false},  // bold is not bright
    };
    for (const Case& c : cases) {
        const Cell cell = firstCellAfter(c.sequence);
        EXPECT_EQ(cell.foreground, c.foreground) << testing::PrintToString(c.sequence);
        EXPECT_EQ(cell.background, c.background) << testing::PrintToString(c.sequence);
        EXPECT_EQ(cell.blink, c.blink) << testing::PrintToString(c.sequence);
    }
}

TEST(Screen, CharactersReadBackAsCodePage437) {
    struct Case {
        const char* utf8;
        char32_t codePoint;
        unsigned char cp437;
    };
    const Case cases[] = {
        {"A", U'A', 'A'},
        {"\u00FC", U'\u00FC', 0x81},
        {"\u263A", U'\u263A', 0x01},
        {"\u2302", U'\u2302', 0x7F},
        {"\u00A0", U'\u00A0', 0xFF},
        {"\u2592", U'\u2592', 0xB1},
        {"\u4E00", U'\u4E00', 0},  // no glyph of the code page
    };
    for (const Case& c : cases) {
        const Cell cell = emulateTerminal(c.utf8).at(1, 1);
        EXPECT_EQ(cell.codePoint, c.codePoint) << c.utf8;
        EXPECT_EQ(cell.cp437, c.cp437) << c.utf8;
    }
    // A cell never written reads as a blank.
    EXPECT_EQ(emulateTerminal("").at(25, 80).cp437, ' ');
    EXPECT_TRUE(isBlank(emulateTerminal("").at(25, 80)));
}

TEST(Screen, Cp437GlyphTableRoundTrips) {
    EXPECT_EQ(codePointOfCp437(0x00), U' ');
    EXPECT_EQ(codePointOfCp437(0x81), U'\u00FC');
    EXPECT_EQ(codePointOfCp437(0x9E), U'\u20A7');
    EXPECT_EQ(codePointOfCp437(0xE1), U'\u00DF');
    EXPECT_EQ(cp437OfCodePoint(U'\0'), ' ');
    for (int byte = 1; byte < 256; ++byte) {
        EXPECT_EQ(cp437OfCodePoint(codePointOfCp437(static_cast<unsigned char>(byte))), byte)
            << byte;
    }
}

TEST(Screen, CursorFollowsTheLastWrite) {
    struct Case {
        std::string bytes;
        int row;
        int column;
    };
    const Case cases[] = {
        {"", 1, 1},
        {"abc", 1, 4},
        {"\033[7;1H", 7, 1},
        {"\r\n\r\n", 3, 1},
        {std::string(80, 'x'), 1, 80},  // waits on column 80 to wrap
        {std::string(81, 'x'), 2, 2},
        {"\033[25;1H\n", 25, 1},  // the bottom row scrolls, the cursor stays
    };
    for (const Case& c : cases) {
        const Screen screen = emulateTerminal(c.bytes);
        EXPECT_EQ(screen.cursorRow, c.row) << testing::PrintToString(c.bytes);
        EXPECT_EQ(screen.cursorColumn, c.column) << testing::PrintToString(c.bytes);
    }
}

TEST(Screen, HelpersReadRowsSpansAndColours) {
    const Screen screen = emulateTerminal("\033[3;10H\033[92mgreen\033[97m white\033[0m");
    EXPECT_EQ(rowText(screen, 3), std::string(9, ' ') + "green white" + std::string(60, ' '));
    EXPECT_EQ(spanText(screen, {3, 10, 5}), "green");
    EXPECT_TRUE(spanHasColour(screen, {3, 10, 5}, 10, 0));
    EXPECT_TRUE(textShownAt(screen, 3, 15, " white", 15, 0));
    EXPECT_TRUE(blankExcept(screen, {{3, 10, 11}}));

    const ::testing::AssertionResult wrongColour = spanHasColour(screen, {3, 10, 6}, 10, 0);
    EXPECT_FALSE(wrongColour);
    EXPECT_TRUE(contains(wrongColour.message(), "row 3, column 15 shows 15 on 0"));
    const ::testing::AssertionResult wrongText = textShownAt(screen, 3, 10, "gr\x81n", 10, 0);
    EXPECT_FALSE(wrongText);
    EXPECT_TRUE(contains(wrongText.message(), "shows \"gree\", not \"gr\\x81n\""));
    const ::testing::AssertionResult notBlank = blankExcept(screen, {{3, 10, 5}});
    EXPECT_FALSE(notBlank);
    EXPECT_TRUE(contains(notBlank.message(), "5 cells that should be blank"));

    EXPECT_THROW(rowText(screen, 26), std::out_of_range);
    EXPECT_THROW(spanText(screen, {1, 80, 2}), std::out_of_range);
    EXPECT_THROW(screen.at(0, 1), std::out_of_range);
}

TEST(Screen, ABlankOnAColouredBackgroundIsNotBlank) {
    const Screen screen = emulateTerminal("\033[44m \033[0m");
    EXPECT_FALSE(isBlank(screen.at(1, 1)));
    EXPECT_TRUE(isBlank(screen.at(1, 2)));
}

TEST(Screen, DumpShowsRowsColoursAndCursor) {
    const std::string dump = dumpScreen(emulateTerminal("\033[2;4H\033[92mhi \u263A\033[5;1H"));
    EXPECT_TRUE(contains(dump, " 2 |   hi \u263A" + std::string(73, ' ') + "|\n"));
    EXPECT_TRUE(contains(dump, " 2: 1-3 7 on 0; 4-7 10 on 0; 8-80 7 on 0;\n"));
    EXPECT_FALSE(contains(dump, " 1: "));
    EXPECT_TRUE(contains(dump, "cursor at row 5, column 1"));
}

// ---------------------------------------------------------------------------
// Station directories

TEST(Station, IsAFreshDirectoryRemovedAfterwards) {
    const ScopedVariable removing("REPOLL_KEEP_TEST_DIRS", nullptr);
    std::filesystem::path root;
    {
        Station station;
        root = station.root();
        EXPECT_TRUE(std::filesystem::is_directory(root));
        EXPECT_TRUE(std::filesystem::equivalent(root.parent_path(),
                                                std::filesystem::temp_directory_path()));
        EXPECT_TRUE(
            contains(root.filename().string(), "Station.IsAFreshDirectoryRemovedAfterwards"));
        EXPECT_EQ(station.list(), std::vector<std::string>{});
        // Even what a test locked up goes.
        station.writeFile("LOCKED/INNER/F.TXT", "x");
        station.setPermissions("LOCKED", std::filesystem::perms::none);
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(Station, KeptWhenAskedFor) {
    std::filesystem::path root;
    {
        const ScopedVariable keeping("REPOLL_KEEP_TEST_DIRS", "1");
        Station station;
        root = station.root();
    }
    EXPECT_TRUE(std::filesystem::is_directory(root));
    std::filesystem::remove_all(root);
}

TEST(Station, FilesHoldExactlyTheirBytes) {
    Station station;
    const std::string bytes("line\r\n\x81\0\x1a", 9);
    station.writeFile("MAILER/OUT/00F1000C.ILO", bytes);
    EXPECT_EQ(station.readFile("MAILER/OUT/00F1000C.ILO"), bytes);
    EXPECT_EQ(std::filesystem::file_size(station.path("MAILER/OUT/00F1000C.ILO")), 9u);
    // Rewriting cuts the file to the new bytes.
    station.writeFile("MAILER/OUT/00F1000C.ILO", "\r\n");
    EXPECT_EQ(station.readFile("MAILER/OUT/00F1000C.ILO"), "\r\n");
    station.writeFile("EMPTY", "");
    EXPECT_EQ(station.readFile("EMPTY"), "");
    EXPECT_THROW(station.readFile("MISSING"), std::runtime_error);
}

TEST(Station, ListsAndTellsWhatExists) {
    Station station;
    station.writeFile("b.txt", "1");
    station.writeFile("A/x", "2");
    station.makeDirectory("C/D");
    station.makeDirectory("C/D");
    std::filesystem::create_symlink("nowhere", station.path("LINK"));
    EXPECT_EQ(station.list(), (std::vector<std::string>{"A/", "C/", "LINK", "b.txt"}));
    EXPECT_EQ(station.list("C"), std::vector<std::string>{"D/"});
    EXPECT_EQ(station.tree(),
              (std::vector<std::string>{"A/", "A/x", "C/", "C/D/", "LINK", "b.txt"}));
    EXPECT_TRUE(station.exists("A"));
    EXPECT_TRUE(station.exists("A/x"));
    EXPECT_TRUE(station.exists("LINK"));
    EXPECT_TRUE(station.exists(""));
    EXPECT_FALSE(station.exists("a/x"));
    EXPECT_FALSE(station.exists("MISSING"));
}

TEST(Station, SetsPermissions) {
    Station station;
    station.writeFile("F", "x");
    station.setPermissions("F",
                           std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(std::filesystem::status(station.path("F")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

// A flag's age is told by its time of change: set to the second, on the
// link itself where the name is one, and refused where nothing is.
TEST(Station, SetsTheTimeOfChange) {
    Station station;
    station.writeFile("F", "x");
    std::filesystem::create_symlink("F", station.path("LINK"));
    station.setModified("F", 1772716053);
    station.setModified("LINK", 1772719653);
    struct stat status {};
    ASSERT_EQ(::lstat(station.path("F").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1772716053);
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);
    ASSERT_EQ(::lstat(station.path("LINK").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1772719653);
    EXPECT_THROW(station.setModified("MISSING", 1772719653), std::system_error);
}

TEST(Station, StaysInsideItsRoot) {
    Station station;
    for (const char* outside : {"/etc/passwd", "..", "../x", "A/../../x", "A/.."}) {
        EXPECT_THROW(station.path(outside), std::invalid_argument) << outside;
        EXPECT_THROW(station.writeFile(outside, "x"), std::invalid_argument) << outside;
    }
    EXPECT_EQ(station.path(""), station.root());
    EXPECT_EQ(station.path("A/B"), station.root() / "A" / "B");
}

}  // namespace
}  // namespace repoll::e2e
