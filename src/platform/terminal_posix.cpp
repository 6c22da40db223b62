// Placeholder until the terminal drawing lands.
#include <unistd.h>

#include "platform/terminal.h"

namespace repoll::platform {

bool standardOutputIsTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void drawOnTerminal(const ScreenImage&) {}
void releaseTerminal(const ScreenImage&) {}

}  // namespace repoll::platform
