#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/terminal_drawing.h"

namespace repoll::platform {

namespace {

// What the terminal shows of ours; nothing before the first drawing and after
// the terminal has been released.
std::optional<ScreenImage> shownOnTerminal;

TerminalReport reportOfStandardOutput() {
    TerminalReport report;
    report.type = environmentValue("TERM");
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        report.rows = size.ws_row;
        report.columns = size.ws_col;
    }
    return report;
}

// A failed write is dropped: neither the screen nor a note fails the run.
void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

}  // namespace

bool standardOutputShowsScreen() {
    static const bool shows = isatty(STDOUT_FILENO) == 1 && canShowScreen(reportOfStandardOutput());
    return shows;
}

void writeStandardOutput(std::string_view bytes) {
    writeAll(STDOUT_FILENO, bytes);
}

void writePlainOutput(std::string_view bytes) {
    static const bool toTerminal = isatty(STDOUT_FILENO) == 1;
    if (toTerminal) {
        writeAll(STDOUT_FILENO, plainForTerminal(bytes));
        return;
    }
    writeAll(STDOUT_FILENO, bytes);
}

void writeStandardError(std::string_view bytes) {
    writeAll(STDERR_FILENO, bytes);
}

void drawOnTerminal(const ScreenImage& image) {
    writeStandardOutput(
        terminalUpdate(shownOnTerminal.has_value() ? &*shownOnTerminal : nullptr, image));
    shownOnTerminal = image;
}

void releaseTerminal(const ScreenImage& image) {
    drawOnTerminal(image);
    writeStandardOutput(terminalRelease(image));
    shownOnTerminal.reset();
}

}  // namespace repoll::platform
