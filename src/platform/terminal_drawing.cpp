#include "platform/terminal_drawing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/cp437.h"

namespace repoll::platform {

namespace {

// With automatic wrap off, a terminal narrower than 80 columns loses the cells
// past its edge instead of wrapping them onto the next row and scrolling.
constexpr std::string_view AutowrapOff = "\x1b[?7l";
constexpr std::string_view AutowrapOn = "\x1b[?7h";
constexpr std::string_view ClearTerminal = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view ScrollingRegion = "\x1b[1;24r";
constexpr std::string_view WholeScreenRegion = "\x1b[r";
constexpr std::string_view IndexDown = "\033D";
constexpr std::string_view ResetRendition = "\x1b[0m";

// A scroll is worth it only when it saves more cells than its own bytes.
constexpr int ScrollCostCells = 16;

// The ANSI number of each of the PC's eight base colours: ANSI has red where
// the PC has blue, and yellow (the PC's brown) where the PC has cyan.
constexpr std::array<int, 8> AnsiOfPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// What the terminal shows, cell by cell; an empty cell may show anything.
using Picture = std::array<std::optional<ScreenCell>, ScreenCells>;

bool sameCell(const std::optional<ScreenCell>& shown, const ScreenCell& wanted) {
    return shown.has_value() && shown->character == wanted.character &&
           shown->attribute == wanted.attribute;
}

std::string cursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Where the terminal cursor goes for the image's cursor: column 81, one past
// the end of the row, shows at column 80.
std::string cursorOf(const ScreenImage& image) {
    return cursorTo(std::clamp(image.cursorRow, 1, ScreenRows),
                    std::clamp(image.cursorColumn, 1, ScreenColumns));
}

bool sameCursor(const ScreenImage& a, const ScreenImage& b) {
    return a.cursorRow == b.cursorRow &&
           std::min(a.cursorColumn, ScreenColumns) == std::min(b.cursorColumn, ScreenColumns);
}

// Cells drawn one after another, with the terminal's cursor and colours
// followed so that a sequence is sent only where they change.
struct CellDrawing {
    std::string bytes;
    int row = 0;  // 0: where the cursor stands is not known
    int column = 0;
    int attribute = -1;  // -1: the colours in force are not known

    void put(int cellRow, int cellColumn, const ScreenCell& cell) {
        if (cellRow != row || cellColumn != column) {
            bytes += cursorTo(cellRow, cellColumn);
        }
        if (cell.attribute != attribute) {
            bytes += graphicRendition(cell.attribute);
            attribute = cell.attribute;
        }
        appendCp437AsUtf8(bytes, cell.character);
        row = cellRow;
        // After column 80 the next column is never reached without a move.
        column = cellColumn + 1;
    }
};

Picture pictureOf(const ScreenImage& image) {
    Picture picture;
    std::copy(image.cells.begin(), image.cells.end(), picture.begin());
    return picture;
}

int cellsToDraw(const Picture& picture, const ScreenImage& wanted) {
    int count = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        count += sameCell(picture[i], wanted.cells[i]) ? 0 : 1;
    }
    return count;
}

// The scrolling rows moved up by `rows`; the rows that come in at their foot are
// blanked by the terminal in colours of its own choice, so they count as unknown.
Picture scrolledRows(const Picture& picture, int rows) {
    const auto rowStart = [](int row) { return static_cast<std::ptrdiff_t>(cellIndex(row, 1)); };
    Picture scrolled = picture;
    std::copy(picture.begin() + rowStart(rows + 1), picture.begin() + rowStart(ScrollingRows + 1),
              scrolled.begin());
    std::fill(scrolled.begin() + rowStart(ScrollingRows + 1 - rows),
              scrolled.begin() + rowStart(ScrollingRows + 1), std::nullopt);
    return scrolled;
}

// How far the terminal best scrolls the scrolling rows before the cells are
// drawn; 0 when drawing the cells alone is cheapest.
int bestScroll(const Picture& shown, const ScreenImage& wanted) {
    int bestRows = 0;
    int fewestCells = cellsToDraw(shown, wanted);
    for (int rows = 1; rows < ScrollingRows && fewestCells > ScrollCostCells; ++rows) {
        const int cells = cellsToDraw(scrolledRows(shown, rows), wanted) + ScrollCostCells;
        if (cells < fewestCells) {
            bestRows = rows;
            fewestCells = cells;
        }
    }
    return bestRows;
}

std::string scrollBytes(int rows) {
    std::string bytes(ScrollingRegion);
    bytes += cursorTo(ScrollingRows, 1);
    for (int i = 0; i < rows; ++i) {
        bytes += IndexDown;
    }
    bytes += WholeScreenRegion;
    return bytes;
}

}  // namespace

std::string graphicRendition(unsigned char attribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    const bool blink = (attribute & 0x80) != 0;
    const int foregroundCode =
        (foreground < 8 ? 30 : 90) + AnsiOfPcColour[static_cast<size_t>(foreground & 7)];
    const int backgroundCode = 40 + AnsiOfPcColour[static_cast<size_t>(background)];
    return std::string("\x1b[0;") + (blink ? "5;" : "") + std::to_string(foregroundCode) + ";" +
           std::to_string(backgroundCode) + "m";
}

std::string terminalUpdate(const ScreenImage* shown, const ScreenImage& wanted) {
    CellDrawing drawing;
    Picture picture;
    if (shown == nullptr) {
        drawing.bytes += ClearTerminal;
    } else {
        picture = pictureOf(*shown);
        const int rows = bestScroll(picture, wanted);
        if (rows > 0) {
            drawing.bytes += scrollBytes(rows);
            picture = scrolledRows(picture, rows);
        }
    }
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const ScreenCell& cell = wanted.cells[cellIndex(row, column)];
            if (!sameCell(picture[cellIndex(row, column)], cell)) {
                drawing.put(row, column, cell);
            }
        }
    }

    if (drawing.bytes.empty()) {
        return sameCursor(*shown, wanted) ? std::string() : cursorOf(wanted);
    }
    std::string bytes(AutowrapOff);
    bytes += drawing.bytes;
    bytes += AutowrapOn;
    bytes += cursorOf(wanted);
    return bytes;
}

std::string terminalRelease(const ScreenImage& image) {
    return std::string(ResetRendition) + cursorOf(image);
}

}  // namespace repoll::platform
