#include "platform/terminal.h"

namespace repoll::platform {

namespace {

constexpr std::string_view DumbTerminal = "dumb";

constexpr char ShownForControl = '?';
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;

// The line ends of the plain output are the terminal's to act on.
bool actsOnTerminal(unsigned char byte) {
    return (byte < FirstPrintable && byte != '\r' && byte != '\n') || byte == Delete;
}

}  // namespace

std::string plainForTerminal(std::string_view bytes) {
    std::string shown(bytes);
    for (char& byte : shown) {
        if (actsOnTerminal(static_cast<unsigned char>(byte))) {
            byte = ShownForControl;
        }
    }
    return shown;
}

bool canShowScreen(const TerminalReport& report) {
    return report.type.has_value() && !report.type->empty() && *report.type != DumbTerminal &&
           report.rows >= ScreenRows && report.columns >= ScreenColumns;
}

}  // namespace repoll::platform
