// The text screen of a PC: 25 rows of 80 cells, each a code page 437 character
// and a colour attribute (background * 16 + foreground). When standard output
// is a terminal that can show the whole screen, the image is drawn on it;
// otherwise the program's texts go to standard output as plain bytes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace repoll::platform {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
// The scrolling rows, 1 to 24: lines end and scroll in them, as in the text
// window of a DOS screen; row 25 stays where it is.
inline constexpr int ScrollingRows = 24;
inline constexpr std::size_t ScreenCells = std::size_t{ScreenRows} * ScreenColumns;

// Where the cell of a row and a column, both from 1, stands among the cells.
constexpr std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>(row - 1) * ScreenColumns + static_cast<std::size_t>(column - 1);
}

struct ScreenCell {
    unsigned char character = ' ';
    unsigned char attribute = 0x07;
};

struct ScreenImage {
    std::array<ScreenCell, ScreenCells> cells{};
    int cursorRow = 1;     // 1 to 25
    int cursorColumn = 1;  // 1 to 81; 81 stands one past the end of the row
};

// What a terminal tells of itself: its type, from TERM, and its size.
struct TerminalReport {
    std::optional<std::string_view> type;  // nullopt when TERM is not set
    int rows = 0;                          // 0 when the terminal tells no size
    int columns = 0;
};

// Only a terminal of a known type ("dumb" is none) with room for all 25 rows
// of 80 columns shows the screen: anywhere else the drawing would wrap, scroll
// or arrive as stray escape sequences.
bool canShowScreen(const TerminalReport& report);

// Standard output is a terminal that can show the screen. Decided once, at the
// first call.
bool standardOutputShowsScreen();

void writeStandardOutput(std::string_view bytes);

// A text of the plain output, its line end included. On a terminal (or a
// console) that does not show the screen, a byte below 0x20 other than CR and
// LF, and DEL, go out as "?": a text of the log never rings, moves the cursor
// or names the window. Redirected, every byte goes out as it is.
void writePlainOutput(std::string_view bytes);

// The bytes as plain output gives them to a terminal.
std::string plainForTerminal(std::string_view bytes);

// One line for whoever reads standard error; never fails the run.
void writeStandardError(std::string_view bytes);

// Brings the terminal to show the image: changed cells only, at absolute
// positions, whatever the terminal's size (a Windows console gets all its
// cells at the top left of its window). Control characters are drawn as
// their code page 437 glyphs, never sent raw.
void drawOnTerminal(const ScreenImage& image);

// Leaves the terminal cursor where the image's cursor stands and the
// terminal's colours as they were before the run.
void releaseTerminal(const ScreenImage& image);

}  // namespace repoll::platform
