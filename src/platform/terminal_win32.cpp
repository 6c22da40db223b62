#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal.h"

namespace repoll::platform {

namespace {

// A console is a terminal of a known type; only its size decides.
constexpr std::string_view ConsoleType = "console";

// Where the screen's top left cell stands in the console's buffer: the top
// left of its window at the first drawing. Nothing before that drawing and
// after the console has been released.
std::optional<COORD> screenOrigin;

std::optional<CONSOLE_SCREEN_BUFFER_INFO> consoleOf(HANDLE handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetConsoleScreenBufferInfo(handle, &info) == 0) {
        return std::nullopt;
    }
    return info;
}

TerminalReport reportOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    TerminalReport report;
    report.type = ConsoleType;
    report.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    report.columns = info.srWindow.Right - info.srWindow.Left + 1;
    return report;
}

// Redirected, the bytes go out as they are, never through the C runtime's
// text mode: a line ends in what the program wrote, as on every host. On a
// console they are shown as the characters of code page 437. A failed write
// is dropped: neither the screen nor a note fails the run.
void writeAll(DWORD which, std::string_view bytes) {
    const HANDLE handle = GetStdHandle(which);
    if (consoleOf(handle)) {
        const std::wstring text = cp437ToWide(bytes);
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), INT_MAX));
        if (WriteFile(handle, bytes.data(), count, &written, nullptr) == 0 || written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

// As a DOS program's first clearing of the screen: the whole window blank
// in the console's own colours, then the screen at its top left.
COORD clearWindow(HANDLE handle, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const COORD origin{info.srWindow.Left, info.srWindow.Top};
    const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left) + 1;
    for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
        const COORD start{info.srWindow.Left, row};
        DWORD filled = 0;
        FillConsoleOutputCharacterW(handle, L' ', width, start, &filled);
        FillConsoleOutputAttribute(handle, info.wAttributes, width, start, &filled);
    }
    return origin;
}

// Column 81, one past the end of a row, shows as column 80.
void placeCursor(HANDLE handle, COORD origin, const ScreenImage& image) {
    const COORD cursor{
        static_cast<SHORT>(origin.X + std::min(image.cursorColumn, ScreenColumns) - 1),
        static_cast<SHORT>(origin.Y + image.cursorRow - 1)};
    SetConsoleCursorPosition(handle, cursor);
}

}  // namespace

bool standardOutputShowsScreen() {
    static const bool shows = [] {
        const std::optional<CONSOLE_SCREEN_BUFFER_INFO> info =
            consoleOf(GetStdHandle(STD_OUTPUT_HANDLE));
        return info && canShowScreen(reportOf(*info));
    }();
    return shows;
}

void writeStandardOutput(std::string_view bytes) {
    writeAll(STD_OUTPUT_HANDLE, bytes);
}

void writePlainOutput(std::string_view bytes) {
    static const bool toConsole = consoleOf(GetStdHandle(STD_OUTPUT_HANDLE)).has_value();
    if (toConsole) {
        writeAll(STD_OUTPUT_HANDLE, plainForTerminal(bytes));
        return;
    }
    writeAll(STD_OUTPUT_HANDLE, bytes);
}

void writeStandardError(std::string_view bytes) {
    writeAll(STD_ERROR_HANDLE, bytes);
}

// Every cell with its character's glyph and the attribute byte as it is: the
// console's colours are the PC's.
void drawOnTerminal(const ScreenImage& image) {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = consoleOf(handle);
    if (!info) {
        return;
    }
    if (!screenOrigin) {
        screenOrigin = clearWindow(handle, *info);
    }
    std::array<CHAR_INFO, ScreenCells> cells{};
    for (std::size_t i = 0; i < ScreenCells; ++i) {
        cells[i].Char.UnicodeChar = static_cast<WCHAR>(cp437CodePoint(image.cells[i].character));
        cells[i].Attributes = image.cells[i].attribute;
    }
    SMALL_RECT region{screenOrigin->X, screenOrigin->Y,
                      static_cast<SHORT>(screenOrigin->X + ScreenColumns - 1),
                      static_cast<SHORT>(screenOrigin->Y + ScreenRows - 1)};
    WriteConsoleOutputW(handle, cells.data(), COORD{ScreenColumns, ScreenRows}, COORD{0, 0},
                        &region);
    placeCursor(handle, *screenOrigin, image);
}

// The console's own colours were never changed: only the cursor is left
// where the image's stands.
void releaseTerminal(const ScreenImage& image) {
    drawOnTerminal(image);
    screenOrigin.reset();
}

}  // namespace repoll::platform
