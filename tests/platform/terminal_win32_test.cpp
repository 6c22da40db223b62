// The screen on a Windows console, read back from the console's own cells:
// its characters as their code page 437 glyphs, the attribute bytes as they
// are, the rest of the window cleared, the cursor where the image's stands.
// It needs a console of at least 80x25: CTest runs it on a pseudo-terminal
// of 90x30, which wine makes a console of.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace repoll::platform {
namespace {

ScreenImage blankImage() {
    ScreenImage image;
    for (ScreenCell& cell : image.cells) {
        cell = {' ', 0x07};
    }
    return image;
}

void put(ScreenImage& image, int row, int column, std::string_view text, unsigned char attribute) {
    for (const char character : text) {
        image.cells[cellIndex(row, column++)] = {static_cast<unsigned char>(character), attribute};
    }
}

struct Console {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    Console() { GetConsoleScreenBufferInfo(output, &info); }

    // The cells of a row of the window, from a column on, both from 1.
    std::vector<CHAR_INFO> row(int row, int column, int count) const {
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(count));
        SMALL_RECT region{static_cast<SHORT>(info.srWindow.Left + column - 1),
                          static_cast<SHORT>(info.srWindow.Top + row - 1),
                          static_cast<SHORT>(info.srWindow.Left + column + count - 2),
                          static_cast<SHORT>(info.srWindow.Top + row - 1)};
        ReadConsoleOutputW(output, cells.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                           &region);
        return cells;
    }
    std::u16string text(int row, int column, int count) const {
        std::u16string characters;
        for (const CHAR_INFO& cell : this->row(row, column, count)) {
            characters += static_cast<char16_t>(cell.Char.UnicodeChar);
        }
        return characters;
    }
    std::vector<WORD> attributes(int row, int column, int count) const {
        std::vector<WORD> bytes;
        for (const CHAR_INFO& cell : this->row(row, column, count)) {
            bytes.push_back(cell.Attributes);
        }
        return bytes;
    }
    // From 1, as the image counts.
    COORD cursor() const {
        CONSOLE_SCREEN_BUFFER_INFO now{};
        GetConsoleScreenBufferInfo(output, &now);
        return COORD{static_cast<SHORT>(now.dwCursorPosition.X - info.srWindow.Left + 1),
                     static_cast<SHORT>(now.dwCursorPosition.Y - info.srWindow.Top + 1)};
    }
};

// Everything is read back before it is compared: a failure's message goes to
// the same console and moves its cursor.
TEST(TerminalWin32, TheScreenIsDrawnInTheConsolesOwnCells) {
    ASSERT_TRUE(standardOutputShowsScreen()) << "no console of 80x25 on standard output";
    const Console console;
    ScreenImage image = blankImage();
    put(image, 2, 4, "title \x81", 0x0A);
    put(image, 7, 4, "\x1b[31mred\x07", 0x0C);
    // Bit 7 blinked on a PC; on a console it is the bright background.
    put(image, 25, 78, "\xc9\xcd\xbb", 0x9F);
    image.cursorRow = 8;
    image.cursorColumn = 1;
    drawOnTerminal(image);
    const COORD cursor = console.cursor();
    const std::u16string title = console.text(2, 1, 12);
    const std::vector<WORD> titleColours = console.attributes(2, 4, 7);
    const std::u16string controls = console.text(7, 4, 9);
    const std::vector<WORD> controlColours = console.attributes(7, 4, 9);
    const std::u16string corner = console.text(25, 78, 3);
    const std::vector<WORD> cornerColours = console.attributes(25, 78, 3);
    const std::vector<WORD> blankColours = console.attributes(1, 1, 3);
    const std::u16string beyond = console.text(2, 81, 10);

    put(image, 2, 4, "TITLE", 0x1E);
    image.cursorColumn = 81;
    releaseTerminal(image);
    const COORD released = console.cursor();
    const std::u16string changed = console.text(2, 4, 7);
    const std::vector<WORD> changedColours = console.attributes(2, 4, 5);

    EXPECT_EQ(cursor.X, 1);
    EXPECT_EQ(cursor.Y, 8);
    EXPECT_EQ(title, u"   title \u00fc  ");
    EXPECT_EQ(titleColours, std::vector<WORD>(7, 0x0A));
    EXPECT_EQ(controls, u"\u2190[31mred\u2022") << "no control reaches it raw";
    EXPECT_EQ(controlColours, std::vector<WORD>(9, 0x0C));
    EXPECT_EQ(corner, u"\u2554\u2550\u2557");
    EXPECT_EQ(cornerColours, std::vector<WORD>(3, 0x9F));
    EXPECT_EQ(blankColours, std::vector<WORD>(3, 0x07));
    EXPECT_EQ(beyond, std::u16string(10, u' ')) << "the window beyond the screen is blank";
    EXPECT_EQ(changed, u"TITLE \u00fc");
    EXPECT_EQ(changedColours, std::vector<WORD>(5, 0x1E));
    EXPECT_EQ(released.X, 80) << "column 81 shows as column 80";
    EXPECT_EQ(released.Y, 8);
}

// A plain text on a console shows its control bytes as "?", but for its
// line end; the upper half of the code page as its glyphs.
TEST(TerminalWin32, APlainTextShowsItsControlBytesAsQuestionMarks) {
    writePlainOutput("\r\nplain \x1b]0;x\x07\x7f\x81.\r\n");
    const Console console;
    const COORD cursor = console.cursor();
    const std::u16string shown = console.text(cursor.Y - 1, 1, 17);
    EXPECT_EQ(cursor.X, 1);
    EXPECT_EQ(shown, u"plain ?]0;x??\u00fc.  ");
}

}  // namespace
}  // namespace repoll::platform
