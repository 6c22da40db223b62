#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/terminal.h"
#include "platform/terminal_drawing.h"

namespace repoll::platform {

namespace {

// What the terminal shows of ours; nothing before the first drawing and after
// the terminal has been released.
std::optional<ScreenImage> shownOnTerminal;

}  // namespace

bool standardOutputIsTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

// A failed write is dropped: the screen never fails the run.
void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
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
