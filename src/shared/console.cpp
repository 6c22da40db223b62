#include "shared/console.h"

#include <algorithm>
#include <string>

#include "errors/run_error.h"

namespace repoll::shared {

using platform::ScreenCell;
using platform::ScreenColumns;
using platform::ScreenRows;
using platform::ScrollingRows;

namespace {

constexpr unsigned char StartAttribute = 0x07;  // light grey on black
constexpr unsigned char BlinkBit = 0x80;

struct Console {
    ConsoleTarget target = ConsoleTarget::ModelOnly;
    platform::ScreenImage image;
    unsigned char attribute = StartAttribute;
};

Console console;

ScreenCell& cellAt(int row, int column) {
    return console.image.cells[platform::cellIndex(row, column)];
}

void show() {
    if (console.target == ConsoleTarget::Terminal) {
        platform::drawOnTerminal(console.image);
    }
}

// Rows 1 to 24 move up by one: row 1 is lost and row 24 comes in blank, in
// the colour in force.
void scrollRows() {
    auto& cells = console.image.cells;
    const auto scrollingEnd =
        cells.begin() + static_cast<std::ptrdiff_t>(ScreenColumns) * ScrollingRows;
    std::copy(cells.begin() + ScreenColumns, scrollingEnd, cells.begin());
    std::fill(scrollingEnd - ScreenColumns, scrollingEnd, ScreenCell{' ', console.attribute});
}

void moveToNextRow() {
    auto& image = console.image;
    image.cursorColumn = 1;
    if (image.cursorRow < ScrollingRows) {
        ++image.cursorRow;
    } else {
        scrollRows();
        image.cursorRow = ScrollingRows;
    }
}

void placeOnScreen(std::string_view text) {
    auto& image = console.image;
    // A line is never written on row 25, which only clearScreen touches: from
    // there it goes to the foot of the scrolling rows.
    image.cursorRow = std::min(image.cursorRow, ScrollingRows);
    const int columnsLeft = ScreenColumns - image.cursorColumn + 1;
    if (text.size() > static_cast<size_t>(std::max(columnsLeft, 0)) && image.cursorColumn != 1) {
        moveToNextRow();
    }
    for (const char character : text) {
        if (image.cursorColumn > ScreenColumns) {
            moveToNextRow();
        }
        cellAt(image.cursorRow, image.cursorColumn) = {static_cast<unsigned char>(character),
                                                       console.attribute};
        ++image.cursorColumn;
    }
    // A text that ended in column 80 left the cursor at column 81; this line
    // end is then its only move, so no empty row results.
    moveToNextRow();
}

void writeRedirected(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    platform::writePlainOutput(line);
}

}  // namespace

void startConsole(ConsoleTarget target) {
    console = Console{};
    console.target = target;
}

ConsoleTarget targetOfThisProcess() {
    return platform::standardOutputShowsScreen() ? ConsoleTarget::Terminal
                                                 : ConsoleTarget::Redirected;
}

void clearScreen() {
    auto& image = console.image;
    std::fill(image.cells.begin(), image.cells.end(), ScreenCell{' ', console.attribute});
    image.cursorRow = 1;
    image.cursorColumn = 1;
    show();
}

void setColour(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        errors::raise(errors::ErrorCode::IllegalFunctionCall);
    }
    // Foregrounds 16 to 31 are 0 to 15 blinking; of the background only the
    // low three bits reach the attribute.
    const int blink = foreground >= 16 ? BlinkBit : 0;
    console.attribute =
        static_cast<unsigned char>(blink | ((background & 7) << 4) | (foreground & 15));
}

void setCursor(int row, int column) {
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) {
        errors::raise(errors::ErrorCode::IllegalFunctionCall);
    }
    console.image.cursorRow = row;
    console.image.cursorColumn = column;
    show();
}

void writeLine(std::string_view text) {
    placeOnScreen(text);
    if (console.target == ConsoleTarget::Redirected) {
        writeRedirected(text);
    }
    show();
}

void finishConsole() {
    if (console.target == ConsoleTarget::Terminal) {
        platform::releaseTerminal(console.image);
    }
}

const platform::ScreenImage& screenImage() {
    return console.image;
}

unsigned char colourInForce() {
    return console.attribute;
}

}  // namespace repoll::shared
