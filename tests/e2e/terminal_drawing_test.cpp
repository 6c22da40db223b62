// The bytes of the terminal drawing read by a real terminal emulator: after
// every update the emulator must show exactly the screen image, at every
// terminal size at least as large as the model, and a narrower terminal must
// lose only the columns past its edge, never wrap or scroll.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "e2e/harness.h"
#include "platform/terminal.h"
#include "platform/terminal_drawing.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

using platform::ScreenCell;
using platform::ScreenColumns;
using platform::ScreenImage;
using platform::ScreenRows;

constexpr std::array<int, 8> PcOfAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// A PC palette number, 7 or 0 for the terminal's defaults, -1 for anything else.
int pcColour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return foreground ? 7 : 0;
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) {
        return -1;
    }
    return PcOfAnsiColour[colour.indexed.idx % 8] + (colour.indexed.idx >= 8 ? 8 : 0);
}

class Emulator {
  public:
    Emulator(int rows, int columns)
        : rows_(rows), columns_(columns), terminal_(vterm_new(rows, columns), &vterm_free) {
        vterm_set_utf8(terminal_.get(), 1);
        vterm_output_set_callback(
            terminal_.get(), [](const char*, size_t, void*) {}, nullptr);
        screen_ = vterm_obtain_screen(terminal_.get());
        vterm_screen_reset(screen_, 1);
    }

    void feed(const std::string& bytes) {
        vterm_input_write(terminal_.get(), bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell shown{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown);
        return shown;
    }

    std::pair<int, int> cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(terminal_.get()), &position);
        return {position.row + 1, position.col + 1};
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }

  private:
    int rows_;
    int columns_;
    std::unique_ptr<VTerm, decltype(&vterm_free)> terminal_;
    VTermScreen* screen_ = nullptr;
};

const ScreenCell& modelCell(const ScreenImage& image, int row, int column) {
    return image.cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)];
}

// Every cell of the model that the terminal has room for, up to `lastColumn`,
// shows its glyph and colours.
::testing::AssertionResult showsTheModel(const Emulator& emulator, const ScreenImage& image,
                                         int lastColumn) {
    for (int row = 1; row <= std::min(ScreenRows, emulator.rows()); ++row) {
        for (int column = 1; column <= lastColumn; ++column) {
            const ScreenCell& wanted = modelCell(image, row, column);
            const VTermScreenCell shown = emulator.cell(row, column);
            const char32_t codePoint = shown.chars[0] == 0 ? U' ' : shown.chars[0];
            const int foreground = pcColour(shown.fg, true);
            const int background = pcColour(shown.bg, false);
            if (codePoint != codePointOfCp437(wanted.character) || shown.chars[1] != 0 ||
                foreground != (wanted.attribute & 15) ||
                background != ((wanted.attribute >> 4) & 7) ||
                (shown.attrs.blink != 0) != ((wanted.attribute & 0x80) != 0) || shown.width != 1) {
                return ::testing::AssertionFailure()
                       << "row " << row << ", column " << column << ": byte "
                       << int{wanted.character} << " in " << int{wanted.attribute} << " shows U+"
                       << std::hex << static_cast<unsigned>(codePoint) << std::dec << " in "
                       << foreground << " on " << background << " blink "
                       << (shown.attrs.blink != 0);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A run of screen changes such as the console makes, and some it never
// makes: texts of any bytes in any colours at any place, scrolls of the
// scrolling rows (1 to 24) by one to three rows, cursor moves, clears.
class ImageChanges {
  public:
    explicit ImageChanges(unsigned seed) : random_(seed) {
        for (ScreenCell& cell : image_.cells) {
            cell = {' ', 0x07};
        }
    }

    const ScreenImage& image() const { return image_; }

    void next() {
        switch (pick(0, 9)) {
            case 0:
                scroll(pick(1, 3));
                break;
            case 1:
                image_.cursorRow = pick(1, ScreenRows);
                image_.cursorColumn = pick(1, ScreenColumns + 1);
                break;
            case 2:
                if (pick(0, 5) == 0) {
                    clear();
                }
                break;
            default:
                write();
                break;
        }
    }

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    unsigned char attribute() {
        // Mostly the program's own colours, now and then any attribute byte.
        static constexpr std::array<unsigned char, 4> Usual = {0x07, 0x0A, 0x0C, 0x0F};
        return pick(0, 3) == 0 ? static_cast<unsigned char>(pick(0, 255))
                               : Usual[static_cast<size_t>(pick(0, 3))];
    }

    void write() {
        const unsigned char colour = attribute();
        const int row = pick(1, ScreenRows);
        int column = pick(1, ScreenColumns);
        for (int length = pick(1, 40); length > 0 && column <= ScreenColumns; --length, ++column) {
            const int byte = pick(0, 3) == 0 ? pick(0, 255) : pick('A', 'z');
            image_.cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)] = {
                static_cast<unsigned char>(byte), colour};
        }
        image_.cursorRow = row;
        image_.cursorColumn = column;
    }

    void scroll(int rows) {
        const unsigned char colour = attribute();
        auto& cells = image_.cells;
        const auto scrollingEnd = cells.begin() + 24 * ScreenColumns;
        std::copy(cells.begin() + rows * ScreenColumns, scrollingEnd, cells.begin());
        std::fill(scrollingEnd - rows * ScreenColumns, scrollingEnd, ScreenCell{' ', colour});
        image_.cursorRow = 24;
        image_.cursorColumn = 1;
    }

    void clear() {
        const unsigned char colour = attribute();
        std::fill(image_.cells.begin(), image_.cells.end(), ScreenCell{' ', colour});
        image_.cursorRow = 1;
        image_.cursorColumn = 1;
    }

    std::mt19937 random_;
    ScreenImage image_;
};

// Draws 300 changes on the emulator, update after update, as the program does.
void drawChanges(Emulator& emulator, unsigned seed, int lastColumn, bool checkCursor) {
    ImageChanges changes(seed);
    std::optional<ScreenImage> shown;
    for (int step = 0; step < 300; ++step) {
        if (step > 0) {
            changes.next();
        }
        emulator.feed(platform::terminalUpdate(shown ? &*shown : nullptr, changes.image()));
        shown = changes.image();
        ASSERT_TRUE(showsTheModel(emulator, changes.image(), lastColumn)) << "step " << step;
        if (checkCursor) {
            ASSERT_EQ(emulator.cursor(),
                      std::make_pair(changes.image().cursorRow,
                                     std::min(changes.image().cursorColumn, ScreenColumns)))
                << "step " << step;
        }
    }
}

TEST(TerminalDrawing, ATerminalOf25By80ShowsTheModelAfterEveryUpdate) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        Emulator emulator(25, 80);
        drawChanges(emulator, seed, ScreenColumns, true);
    }
}

TEST(TerminalDrawing, ALargerTerminalShowsTheModelTopLeftAndBlankAround) {
    Emulator emulator(40, 120);
    emulator.feed("left over from the shell\r\n");
    for (int column = 0; column < 120; ++column) {
        emulator.feed("#");
    }
    drawChanges(emulator, 4, ScreenColumns, true);
    for (int row = 1; row <= 40; ++row) {
        for (int column = row <= ScreenRows ? ScreenColumns + 1 : 1; column <= 120; ++column) {
            ASSERT_EQ(emulator.cell(row, column).chars[0], 0u) << row << ", " << column;
        }
    }
}

TEST(TerminalDrawing, ANarrowerTerminalLosesOnlyTheColumnsPastItsEdge) {
    // The cells past the edge all land in its last column; the columns before
    // it stay exact, and nothing wraps onto another row or scrolls.
    Emulator emulator(25, 60);
    drawChanges(emulator, 5, 59, false);
}

TEST(TerminalDrawing, AfterTheReleaseTheTerminalWritesInItsOwnColoursAtTheCursor) {
    Emulator emulator(25, 80);
    ScreenImage image;
    const std::string_view message = golden::LogfileMissingMessage;
    for (size_t i = 0; i < message.size(); ++i) {
        image.cells[6 * ScreenColumns + 3 + i] = {static_cast<unsigned char>(message[i]), 0x0C};
    }
    image.cursorRow = 8;
    image.cursorColumn = 1;
    emulator.feed(platform::terminalUpdate(nullptr, image));
    emulator.feed(platform::terminalRelease(image));
    emulator.feed("$ ");
    const VTermScreenCell prompt = emulator.cell(8, 1);
    EXPECT_EQ(prompt.chars[0], static_cast<uint32_t>('$'));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&prompt.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&prompt.bg));
    EXPECT_EQ(emulator.cursor(), std::make_pair(8, 3));
    EXPECT_EQ(emulator.cell(7, 4).chars[0], static_cast<uint32_t>(message[0]));
    EXPECT_EQ(pcColour(emulator.cell(7, 4).fg, true), 12);
}

TEST(TerminalDrawing, AfterTheReleaseLongLinesWrapAgain) {
    // A shell that writes past column 80 after the run still wraps.
    Emulator emulator(25, 100);
    ScreenImage image;
    image.cursorRow = 5;
    image.cursorColumn = 1;
    emulator.feed(platform::terminalUpdate(nullptr, image));
    emulator.feed(platform::terminalRelease(image));
    emulator.feed(std::string(101, 'w'));
    EXPECT_EQ(emulator.cell(6, 1).chars[0], static_cast<uint32_t>('w'));
    EXPECT_EQ(emulator.cursor(), std::make_pair(6, 2));
}

}  // namespace
}  // namespace repoll::e2e
