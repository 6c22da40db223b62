#include "platform/terminal.h"

namespace repoll::platform {

namespace {

constexpr std::string_view DumbTerminal = "dumb";

}  // namespace

bool canShowScreen(const TerminalReport& report) {
    return report.type.has_value() && !report.type->empty() && *report.type != DumbTerminal &&
           report.rows >= ScreenRows && report.columns >= ScreenColumns;
}

}  // namespace repoll::platform
