#include "e2e/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace repoll::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The standard glyph of every code page 437 byte. 0x00 shows as a blank.
// Kept apart from the program's own table on purpose: the harness reads the
// screen back independently of the code it checks.
constexpr std::array<char32_t, 256> Cp437Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr std::array<int, 8> PcColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int DefaultForeground = 7;
constexpr int DefaultBackground = 0;
constexpr int NoPcColour = -1;

}  // namespace

char32_t codePointOfCp437(unsigned char byte) {
    return Cp437Glyphs[byte];
}

unsigned char cp437OfCodePoint(char32_t codePoint) {
    if (codePoint == U'\0') {
        return ' ';
    }
    // 0x00 shares the blank with 0x20; the search starts past it.
    const auto found = std::find(Cp437Glyphs.begin() + 1, Cp437Glyphs.end(), codePoint);
    return found == Cp437Glyphs.end() ? 0 : static_cast<unsigned char>(found - Cp437Glyphs.begin());
}

// ---------------------------------------------------------------------------
// The screen

const Cell& Screen::at(int row, int column) const {
    if (row < 1 || row > TerminalRows || column < 1 || column > TerminalColumns) {
        throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                                std::to_string(column));
    }
    return cells[static_cast<size_t>((row - 1) * TerminalColumns + (column - 1))];
}

namespace {

int pcColour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return foreground ? DefaultForeground : DefaultBackground;
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) {
        return NoPcColour;
    }
    const int index = colour.indexed.idx;
    return PcColourOfAnsi[static_cast<size_t>(index % 8)] + (index >= 8 ? 8 : 0);
}

Cell cellShown(const VTermScreenCell& shown) {
    Cell cell;
    cell.codePoint = shown.chars[0] == 0 ? U' ' : static_cast<char32_t>(shown.chars[0]);
    // A cell with a combining mark shows no glyph of the code page.
    cell.cp437 = shown.chars[1] != 0 ? 0 : cp437OfCodePoint(cell.codePoint);
    cell.foreground = pcColour(shown.fg, true);
    cell.background = pcColour(shown.bg, false);
    if (shown.attrs.reverse) {
        std::swap(cell.foreground, cell.background);
    }
    cell.blink = shown.attrs.blink != 0;
    return cell;
}

}  // namespace

Screen emulateTerminal(std::string_view bytes, TerminalSize size) {
    const std::unique_ptr<VTerm, decltype(&vterm_free)> terminal(vterm_new(size.rows, size.columns),
                                                                 &vterm_free);
    if (!terminal) {
        throw std::runtime_error("cannot create the terminal emulator");
    }
    vterm_set_utf8(terminal.get(), 1);
    // Answers to the program's queries have nowhere to go: its input is /dev/null.
    vterm_output_set_callback(
        terminal.get(), [](const char*, size_t, void*) {}, nullptr);
    VTermScreen* vtermScreen = vterm_obtain_screen(terminal.get());
    vterm_screen_enable_altscreen(vtermScreen, 1);
    vterm_screen_reset(vtermScreen, 1);
    vterm_input_write(terminal.get(), bytes.data(), bytes.size());
    vterm_screen_flush_damage(vtermScreen);

    Screen screen;
    for (int row = 0; row < std::min(TerminalRows, size.rows); ++row) {
        for (int column = 0; column < std::min(TerminalColumns, size.columns); ++column) {
            VTermScreenCell shown{};
            vterm_screen_get_cell(vtermScreen, VTermPos{row, column}, &shown);
            screen.cells[static_cast<size_t>(row * TerminalColumns + column)] = cellShown(shown);
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal.get()), &cursor);
    screen.cursorRow = cursor.row + 1;
    screen.cursorColumn = cursor.col + 1;
    return screen;
}

// ---------------------------------------------------------------------------
// Reading the screen back

namespace {

std::string utf8(char32_t codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (codePoint >> 6));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codePoint >> 12));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (codePoint >> 18));
        bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// Printable ASCII as it is, every other byte as \xNN, so that a message shows
// exactly which bytes differ.
std::string escaped(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 15];
        }
    }
    return shown;
}

std::string colourName(const Cell& cell) {
    std::string name = std::to_string(cell.foreground) + " on " + std::to_string(cell.background);
    return cell.blink ? name + " blinking" : name;
}

bool plain(const Cell& cell) {
    return cell.foreground == DefaultForeground && cell.background == DefaultBackground &&
           !cell.blink;
}

void checkSpan(Span span) {
    if (span.row < 1 || span.row > TerminalRows || span.column < 1 || span.length < 0 ||
        span.column + span.length - 1 > TerminalColumns) {
        throw std::out_of_range("no span of " + std::to_string(span.length) + " cells at row " +
                                std::to_string(span.row) + ", column " +
                                std::to_string(span.column));
    }
}

bool covers(Span span, int row, int column) {
    return row == span.row && column >= span.column && column < span.column + span.length;
}

}  // namespace

std::string rowText(const Screen& screen, int row) {
    return spanText(screen, Span{row, 1, TerminalColumns});
}

std::string spanText(const Screen& screen, Span span) {
    checkSpan(span);
    std::string text;
    for (int column = span.column; column < span.column + span.length; ++column) {
        text += static_cast<char>(screen.at(span.row, column).cp437);
    }
    return text;
}

::testing::AssertionResult spanHasColour(const Screen& screen, Span span, int foreground,
                                         int background) {
    checkSpan(span);
    for (int column = span.column; column < span.column + span.length; ++column) {
        const Cell& cell = screen.at(span.row, column);
        if (cell.foreground != foreground || cell.background != background) {
            return ::testing::AssertionFailure()
                   << "row " << span.row << ", column " << column << " shows " << colourName(cell)
                   << ", not " << foreground << " on " << background << "\n"
                   << dumpScreen(screen);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult textShownAt(const Screen& screen, int row, int column,
                                       std::string_view cp437Text, int foreground, int background) {
    const Span span{row, column, static_cast<int>(cp437Text.size())};
    checkSpan(span);
    const std::string shown = spanText(screen, span);
    if (shown != cp437Text) {
        return ::testing::AssertionFailure()
               << "row " << row << " from column " << column << " shows \"" << escaped(shown)
               << "\", not \"" << escaped(cp437Text) << "\"\n"
               << dumpScreen(screen);
    }
    return spanHasColour(screen, span, foreground, background);
}

bool isBlank(const Cell& cell) {
    return cell.cp437 == ' ' && cell.background == 0;
}

::testing::AssertionResult blankExcept(const Screen& screen, const std::vector<Span>& shown) {
    for (const Span& span : shown) {
        checkSpan(span);
    }
    std::ostringstream offenders;
    int count = 0;
    for (int row = 1; row <= TerminalRows; ++row) {
        for (int column = 1; column <= TerminalColumns; ++column) {
            const bool inSpan = std::any_of(shown.begin(), shown.end(), [&](const Span& span) {
                return covers(span, row, column);
            });
            const Cell& cell = screen.at(row, column);
            if (inSpan || isBlank(cell)) {
                continue;
            }
            if (++count <= 10) {
                offenders << "row " << row << ", column " << column << " shows '"
                          << utf8(cell.codePoint) << "' in " << colourName(cell) << "\n";
            }
        }
    }
    if (count == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << count << " cells that should be blank are not:\n"
                                         << offenders.str() << dumpScreen(screen);
}

std::string dumpScreen(const Screen& screen) {
    std::ostringstream dump;
    dump << "    ";
    for (int column = 1; column <= TerminalColumns; ++column) {
        dump << (column % 10 == 0  ? static_cast<char>('0' + column / 10 % 10)
                 : column % 5 == 0 ? ':'
                                   : '.');
    }
    dump << "\n";
    for (int row = 1; row <= TerminalRows; ++row) {
        dump << (row < 10 ? " " : "") << row << " |";
        for (int column = 1; column <= TerminalColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            const bool drawable = cell.codePoint >= 0x20 && cell.codePoint != 0x7F &&
                                  !(cell.codePoint >= 0x80 && cell.codePoint < 0xA0) &&
                                  cell.codePoint <= 0x10FFFF;
            dump << (drawable ? utf8(cell.codePoint) : "?");
        }
        dump << "|\n";
    }
    dump << "colours (columns: foreground on background), rows not all 7 on 0:\n";
    for (int row = 1; row <= TerminalRows; ++row) {
        const auto first = screen.cells.begin() + (row - 1) * TerminalColumns;
        if (std::all_of(first, first + TerminalColumns, plain)) {
            continue;
        }
        dump << (row < 10 ? " " : "") << row << ":";
        int start = 1;
        for (int column = 2; column <= TerminalColumns + 1; ++column) {
            const Cell& runCell = screen.at(row, start);
            if (column <= TerminalColumns &&
                colourName(screen.at(row, column)) == colourName(runCell)) {
                continue;
            }
            dump << " " << start << "-" << column - 1 << " " << colourName(runCell) << ";";
            start = column;
        }
        dump << "\n";
    }
    dump << "cursor at row " << screen.cursorRow << ", column " << screen.cursorColumn << "\n";
    return dump.str();
}

// ---------------------------------------------------------------------------
// Running a process

namespace {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throwErrno("pipe2");
    }
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

struct Terminal {
    FileDescriptor master;
    FileDescriptor slave;
};

Terminal makeTerminal(TerminalSize terminalSize) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(terminalSize.rows);
    size.ws_col = static_cast<unsigned short>(terminalSize.columns);
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throwErrno("openpty");
    }
    Terminal terminal{FileDescriptor(master), FileDescriptor(slave)};
    if (::fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(slave, F_SETFD, FD_CLOEXEC) != 0) {
        throwErrno("fcntl");
    }
    return terminal;
}

// "YYYY-MM-DD hh:mm:ss.hh"
bool isClockTime(std::string_view time) {
    static constexpr std::string_view Shape = "dddd-dd-dd dd:dd:dd.dd";
    if (time.size() != Shape.size()) {
        return false;
    }
    for (size_t i = 0; i < Shape.size(); ++i) {
        const bool digit = time[i] >= '0' && time[i] <= '9';
        if (Shape[i] == 'd' ? !digit : time[i] != Shape[i]) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> environmentOf(const RunOptions& options) {
    std::vector<std::string> environment = options.environment;
    if (options.fixedClock) {
        if (!isClockTime(*options.fixedClock)) {
            throw std::invalid_argument("fixed clock \"" + *options.fixedClock +
                                        "\" is not YYYY-MM-DD hh:mm:ss.hh");
        }
        environment.push_back(std::string("LD_PRELOAD=") + REPOLL_FAKETIME_LIBRARY);
        // The library reads the fraction as a floating-point number: without
        // the extra half hundredth, ".60" reads back as .599999999.
        environment.push_back("FAKETIME=" + *options.fixedClock + "5");
    }
    return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// What the child does between fork and exec; on failure it tells the parent
// which step failed and with which errno.
enum class ChildStep { Signals, Session, ControllingTerminal, Redirect, User, Directory, Exec };

constexpr std::array<const char*, 7> ChildStepNames = {"resetting signals",
                                                       "starting a session",
                                                       "taking the terminal",
                                                       "redirecting",
                                                       "changing user",
                                                       "changing the directory",
                                                       "exec"};

struct ChildFailure {
    ChildStep step;
    int error;
};

struct ChildPlan {
    const char* executable;
    char* const* argv;
    char* const* envp;
    const char* workingDirectory;  // null: stay
    std::optional<RunAs> runAs;
    bool terminal;
    int standardInput;
    int standardOutput;
    int standardError;
    int failureReport;
};

// Only async-signal-safe calls from here to exec.
[[noreturn]] void becomeChild(const ChildPlan& plan) {
    auto fail = [&](ChildStep step) {
        const ChildFailure failure{step, errno};
        [[maybe_unused]] const ssize_t written =
            ::write(plan.failureReport, &failure, sizeof failure);
        ::_exit(127);
    };
    // Dispositions and the mask survive exec; the program gets the defaults.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    if (::sigprocmask(SIG_SETMASK, &noSignals, nullptr) != 0) {
        fail(ChildStep::Signals);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &byDefault, nullptr);
    }
    // Its own session and process group, so that a timeout can end everything
    // it started.
    if (::setsid() < 0) {
        fail(ChildStep::Session);
    }
    if (plan.terminal && ::ioctl(plan.standardOutput, TIOCSCTTY, 0) != 0) {
        fail(ChildStep::ControllingTerminal);
    }
    // Copies above 2 first, so that no dup2 below overwrites a source.
    const int input = ::fcntl(plan.standardInput, F_DUPFD_CLOEXEC, 3);
    const int output = ::fcntl(plan.standardOutput, F_DUPFD_CLOEXEC, 3);
    const int error = ::fcntl(plan.standardError, F_DUPFD_CLOEXEC, 3);
    if (input < 0 || output < 0 || error < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
        ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0) {
        fail(ChildStep::Redirect);
    }
    if (plan.runAs) {
        const gid_t group = plan.runAs->gid;
        if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(plan.runAs->uid) != 0) {
            fail(ChildStep::User);
        }
    }
    // After the change of user, so that the directory is entered as that user.
    if (plan.workingDirectory != nullptr && ::chdir(plan.workingDirectory) != 0) {
        fail(ChildStep::Directory);
    }
    // Nothing of the test process leaks into the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(plan.executable, plan.argv, plan.envp);
    fail(ChildStep::Exec);
    ::_exit(127);
}

// Kills and reaps the child unless it has been reaped, whatever happens.
struct ChildGuard {
    pid_t pid;
    bool reaped = false;
    long peakResidentKilobytes = 0;

    int reap() {
        int status = 0;
        rusage usage{};
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        reaped = true;
        peakResidentKilobytes = usage.ru_maxrss;
        return status;
    }
    ~ChildGuard() {
        if (!reaped) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            reap();
        }
    }
};

struct Stream {
    FileDescriptor fd;
    std::string* bytes;
};

// Reads every stream until its end (EOF, or EIO from a terminal master whose
// slave has closed) or until the deadline. True when all have ended.
bool readUntilEnd(std::vector<Stream>& streams, Clock::time_point deadline) {
    std::array<char, 65536> buffer{};
    for (;;) {
        std::vector<pollfd> waiting;
        for (const Stream& stream : streams) {
            if (stream.fd.isOpen()) {
                waiting.push_back(pollfd{stream.fd.get(), POLLIN, 0});
            }
        }
        if (waiting.empty()) {
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        const int ready = ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            throwErrno("poll");
        }
        for (Stream& stream : streams) {
            const auto polled = std::find_if(waiting.begin(), waiting.end(), [&](const pollfd& p) {
                return p.fd == stream.fd.get();
            });
            if (!stream.fd.isOpen() || polled == waiting.end() || polled->revents == 0) {
                continue;
            }
            // After a hang-up a read still returns what is left before the end.
            const ssize_t count = ::read(stream.fd.get(), buffer.data(), buffer.size());
            if (count > 0) {
                stream.bytes->append(buffer.data(), static_cast<size_t>(count));
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                stream.fd.reset();
            }
        }
    }
}

// True when the child has ended before the deadline; it is left unreaped, so
// that its process group cannot vanish and its number cannot be reused.
bool waitForEnd(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The fake clock library names its shared memory and semaphore after the
// process that loaded it first and removes them when that process exits. It
// does not when that process was killed, or when it exec'd another program
// that found them already there (a shell running its last command), so they
// go here, once nothing of the run is left.
void removeFakeClockLeftovers(pid_t pid) {
    const std::string owner = std::to_string(pid);
    ::shm_unlink(("/faketime_shm_" + owner).c_str());
    ::sem_unlink(("/faketime_sem_" + owner).c_str());
}

}  // namespace

RunResult runExecutable(const std::string& executable, const RunOptions& options) {
    std::vector<std::string> argvTexts{executable};
    argvTexts.insert(argvTexts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> envTexts = environmentOf(options);
    const std::vector<char*> argv = pointersTo(argvTexts);
    const std::vector<char*> envp = pointersTo(envTexts);
    const std::string workingDirectory = options.workingDirectory.string();
    const bool onTerminal = options.output == OutputKind::Terminal;

    FileDescriptor nullInput(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!nullInput.isOpen()) {
        throwErrno("/dev/null");
    }
    Pipe errorPipe = makePipe();
    Pipe failurePipe = makePipe();
    Pipe outputPipe;
    Terminal terminal;
    if (onTerminal) {
        terminal = makeTerminal(options.terminalSize);
    } else {
        outputPipe = makePipe();
    }
    const ChildPlan plan{
        executable.c_str(),
        argv.data(),
        envp.data(),
        workingDirectory.empty() ? nullptr : workingDirectory.c_str(),
        options.runAs,
        onTerminal,
        nullInput.get(),
        onTerminal ? terminal.slave.get() : outputPipe.writeEnd.get(),
        options.standardErrorOnOutput
            ? (onTerminal ? terminal.slave.get() : outputPipe.writeEnd.get())
            : errorPipe.writeEnd.get(),
        failurePipe.writeEnd.get(),
    };

    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = started + options.timeout;
    const pid_t pid = ::fork();
    if (pid < 0) {
        throwErrno("fork");
    }
    if (pid == 0) {
        becomeChild(plan);
    }
    ChildGuard child{pid};
    // Only the child may hold the writing ends: the reads below end when it
    // and whatever it started have closed them.
    nullInput.reset();
    errorPipe.writeEnd.reset();
    failurePipe.writeEnd.reset();
    outputPipe.writeEnd.reset();
    terminal.slave.reset();

    ChildFailure failure{};
    ssize_t reported = 0;
    do {
        reported = ::read(failurePipe.readEnd.get(), &failure, sizeof failure);
    } while (reported < 0 && errno == EINTR);
    if (reported == static_cast<ssize_t>(sizeof failure)) {
        child.reap();
        throw std::runtime_error("cannot start " + executable + ": " +
                                 ChildStepNames[static_cast<size_t>(failure.step)] + ": " +
                                 std::strerror(failure.error));
    }

    RunResult result;
    std::vector<Stream> streams;
    streams.push_back(
        Stream{onTerminal ? std::move(terminal.master) : std::move(outputPipe.readEnd),
               &result.standardOutput});
    streams.push_back(Stream{std::move(errorPipe.readEnd), &result.standardError});
    const Clock::time_point stopAt =
        options.killAfter ? std::min<Clock::time_point>(deadline, started + *options.killAfter)
                          : deadline;
    const bool ended = readUntilEnd(streams, stopAt) && waitForEnd(pid, stopAt);
    // Whatever of its process group is still running goes with it.
    ::kill(-pid, SIGKILL);
    if (!ended) {
        ::kill(pid, SIGKILL);
        readUntilEnd(streams, Clock::now() + std::chrono::milliseconds(200));
    }
    const int status = child.reap();
    if (options.fixedClock) {
        removeFakeClockLeftovers(pid);
    }

    result.peakResidentKilobytes = child.peakResidentKilobytes;
    result.timedOut = !ended && stopAt == deadline;
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (onTerminal) {
        result.screen = emulateTerminal(result.standardOutput, options.terminalSize);
    }
    if (result.timedOut) {
        ADD_FAILURE() << executable << " timed out after " << options.timeout.count()
                      << " ms and was killed; standard error: \"" << escaped(result.standardError)
                      << "\"";
    }
    return result;
}

RunResult runRepoll(const RunOptions& options) {
    RunResult result = runExecutable(REPOLL_BINARY, options);
    // A sanitized repoll ends with another code than 0 when it reports; this
    // fails the test even where it looks at nothing but the files.
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                               "runtime error:", "UndefinedBehaviorSanitizer"}) {
        if (result.standardError.find(report) != std::string::npos) {
            ADD_FAILURE() << "repoll met a sanitizer report: " << result.standardError;
            break;
        }
    }
    return result;
}

std::string describeEnd(const RunResult& result) {
    if (result.timedOut) {
        return "timed out and was killed";
    }
    if (result.exited) {
        return "exited with code " + std::to_string(result.exitCode);
    }
    return "killed by signal " + std::to_string(result.signal) + " (" + ::strsignal(result.signal) +
           ")";
}

::testing::AssertionResult exitedNormallyWithZero(const RunResult& result) {
    if (!result.timedOut && result.exited && result.exitCode == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the process " << describeEnd(result) << "; standard error: \""
           << escaped(result.standardError) << "\"";
}

}  // namespace repoll::e2e
