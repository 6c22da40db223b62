// Runs a program as a real process, with exactly the environment, arguments
// and working directory a test gives, and captures what it leaves behind: how
// it ended, its standard output and standard error as bytes, and, when its
// standard output is a pseudo-terminal, the top left 25x80 cells of the
// screen as a terminal emulator of the terminal's size shows it once the
// process has ended. Helpers read that screen back
// as code page 437 bytes and PC palette colours, the program's own terms.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace repoll::e2e {

inline constexpr int TerminalRows = 25;
inline constexpr int TerminalColumns = 80;

enum class OutputKind {
    Pipe,      // standard output is a pipe: its bytes exactly
    Terminal,  // standard output is a pseudo-terminal, 25 rows by 80 columns unless told
};

// The size a pseudo-terminal reports, and the size of the emulator that
// reads what was written to it.
struct TerminalSize {
    int rows = TerminalRows;
    int columns = TerminalColumns;
};

// How a test's parameter names the output.
inline void PrintTo(OutputKind output, std::ostream* out) {
    *out << (output == OutputKind::Pipe ? "pipe" : "terminal");
}

// Whom the process runs as instead of the test's own user; needs root. The
// supplementary groups are dropped to gid alone.
struct RunAs {
    uid_t uid;
    gid_t gid;
};

struct RunOptions {
    // argv[1] onwards; argv[0] is the path of the executable.
    std::vector<std::string> arguments;
    // "NAME=value" entries: exactly these, in this order, nothing inherited.
    std::vector<std::string> environment;
    // Empty: the test process's own working directory.
    std::filesystem::path workingDirectory;
    OutputKind output = OutputKind::Pipe;
    TerminalSize terminalSize;  // for OutputKind::Terminal
    // Standard error goes where standard output goes, as on a sysop's
    // terminal; RunResult::standardError stays empty.
    bool standardErrorOnOutput = false;
    // "YYYY-MM-DD hh:mm:ss.hh", a local time at which the clock stands still
    // for the whole run. It is given through the preloaded fake clock library,
    // which takes two entries after the test's own, LD_PRELOAD=<library> and
    // FAKETIME=<the time with a fifth fraction digit>, and itself adds a
    // FAKETIME_SHARED entry at the end when the process starts. A program
    // that counts its environment sees these entries too.
    std::optional<std::string> fixedClock;
    std::optional<RunAs> runAs;
    // When it passes, the process and its process group are killed and the
    // test gets a failure saying so.
    std::chrono::milliseconds timeout{10'000};
    // When this passes first, the process and its process group are killed
    // with SIGKILL, as the OOM killer or a power cut ends a program: no
    // failure, and the result tells the signal where it came in time.
    std::optional<std::chrono::microseconds> killAfter;
};

// One character cell of the screen as the terminal shows it.
struct Cell {
    char32_t codePoint = U' ';
    // The code page 437 byte whose glyph this is; 0 when there is none (the
    // NUL byte's glyph is a blank, which reads back as 0x20).
    unsigned char cp437 = ' ';
    // PC palette numbers 0 to 15 (reverse video already applied); -1 for a
    // colour outside the 16 (a 256-colour index above 15, or RGB).
    int foreground = 7;
    int background = 0;
    bool blink = false;
};

struct Screen {
    std::array<Cell, TerminalRows * TerminalColumns> cells{};
    // From 1. A write into column 80 leaves the cursor on column 80, waiting to
    // wrap, as a terminal does.
    int cursorRow = 1;
    int cursorColumn = 1;

    // Row and column from 1; throws std::out_of_range outside the screen.
    const Cell& at(int row, int column) const;
};

struct RunResult {
    bool exited = false;  // ended by exit or a return from main
    int exitCode = -1;    // when exited
    int signal = 0;       // the signal that ended it, when not exited
    bool timedOut = false;
    // On a pipe the bytes exactly. On a terminal the bytes the master read,
    // after the terminal's line discipline (a lone LF reads as CR LF).
    std::string standardOutput;
    std::string standardError;
    std::optional<Screen> screen;  // only for OutputKind::Terminal
    // The most memory the process held at once (its peak resident set).
    long peakResidentKilobytes = 0;
};

// Runs any executable (an absolute path, not looked up in PATH) and returns
// once it has ended and its output streams have closed. The process starts
// with standard input on /dev/null, standard error on a pipe of its own, no
// other open files, every signal at its default and unblocked, and a session
// and process group of its own; on a terminal, that terminal is its
// controlling terminal, with the line discipline's defaults (echo, and LF
// written as CR LF). Whatever is left running in its process group after it
// ends is killed. A process that cannot be started at all (no such file, no
// such working directory) throws std::runtime_error; a malformed fixedClock
// throws std::invalid_argument.
RunResult runExecutable(const std::string& executable, const RunOptions& options);

// Runs the built repoll; a sanitizer report on its standard error fails the
// test.
RunResult runRepoll(const RunOptions& options);

// Success only for a normal exit with code 0; otherwise says how the process
// ended, with its standard error.
::testing::AssertionResult exitedNormallyWithZero(const RunResult& result);

// "exited with code 3", "killed by signal 11 (Segmentation fault)", ...
std::string describeEnd(const RunResult& result);

// The screen that a terminal emulator of this size shows after reading these
// bytes: its top left 25x80 cells, blank where the emulator has none.
Screen emulateTerminal(std::string_view bytes, TerminalSize size = {});

// The standard glyphs of code page 437, control bytes included (0x01 is
// U+263A, 0x7F is U+2302); 0x00 gives U+0020.
char32_t codePointOfCp437(unsigned char byte);
// The byte whose glyph this is, 0 when there is none; U+0000 and U+0020 give
// 0x20.
unsigned char cp437OfCodePoint(char32_t codePoint);

// A stretch of cells on one row, from 1.
struct Span {
    int row;
    int column;
    int length;
};

// The 80 cells of a row as code page 437 bytes (0 where a cell has no byte).
std::string rowText(const Screen& screen, int row);
std::string spanText(const Screen& screen, Span span);

// Every cell of the span in this colour pair.
::testing::AssertionResult spanHasColour(const Screen& screen, Span span, int foreground,
                                         int background);

// The code page 437 text stands from row, column on, in this colour pair.
::testing::AssertionResult textShownAt(const Screen& screen, int row, int column,
                                       std::string_view cp437Text, int foreground, int background);

// A blank cell shows nothing: a space on black.
bool isBlank(const Cell& cell);
// Every cell outside the given spans is blank.
::testing::AssertionResult blankExcept(const Screen& screen, const std::vector<Span>& shown);

// A readable picture of the screen for failure messages: the rows with a
// ruler, then the colour runs of every row that is not all 7 on 0, then the
// cursor.
std::string dumpScreen(const Screen& screen);

}  // namespace repoll::e2e
