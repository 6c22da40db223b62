// The console screen under arbitrary sequences of its four operations, and
// its drawing on a terminal.
//
// The screen model must do what a plain rendering of the line rules does
// (wrap, the exact fit in column 80, the scroll of rows 1 to 24, row 25 left
// alone, range checks that change nothing). After every operation the
// terminal bytes that bring the last drawn screen up to date are fed to a
// terminal emulator, which must then show the model cell for cell: the code
// page 437 glyph in the PC colours, blinking where the attribute says, and
// the cursor in its place. The bytes hold no control character of their own
// but the escape that starts the drawing's sequences.
//
// Input: operations, each one byte and its arguments: 0 clearScreen; 1
// setColour(foreground, background) and 2 setCursor(row, column), each
// argument a byte less 2 (so -2 to 253); 3 writeLine with a length byte (0
// to 199) and the text; at most 32 of them.
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "fuzz_check.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/terminal_drawing.h"
#include "shared/console.h"

namespace repoll::fuzz {
namespace {

using platform::ScreenCell;
using platform::ScreenColumns;
using platform::ScreenImage;
using platform::ScreenRows;

constexpr int ScrollingRows = 24;
// Enough lines to scroll all the scrolling rows over; more only slow the fuzzer.
constexpr int MostOperations = 32;

// The line rules, cell by cell.
struct PlainScreen {
    ScreenImage image;
    unsigned char attribute = 0x07;

    NOT_COVERED ScreenCell& at(int row, int column) {
        return image.cells[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
    }
    NOT_COVERED void nextRow() {
        image.cursorColumn = 1;
        if (image.cursorRow < ScrollingRows) {
            ++image.cursorRow;
            return;
        }
        for (int row = 1; row < ScrollingRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                at(row, column) = at(row + 1, column);
            }
        }
        for (int column = 1; column <= ScreenColumns; ++column) {
            at(ScrollingRows, column) = {' ', attribute};
        }
    }
    NOT_COVERED void clear() {
        image.cells.fill({' ', attribute});
        image.cursorRow = 1;
        image.cursorColumn = 1;
    }
    NOT_COVERED bool colour(int foreground, int background) {
        if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
            return false;
        }
        attribute = static_cast<unsigned char>((foreground >= 16 ? 0x80 : 0) |
                                               ((background & 7) << 4) | (foreground & 15));
        return true;
    }
    NOT_COVERED bool cursor(int row, int column) {
        if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) {
            return false;
        }
        image.cursorRow = row;
        image.cursorColumn = column;
        return true;
    }
    NOT_COVERED void line(std::string_view text) {
        // Row 25 takes no line: one written there goes to row 24, the foot of the
        // scrolling rows.
        image.cursorRow = std::min(image.cursorRow, ScrollingRows);
        const int columnsLeft = ScreenColumns - image.cursorColumn + 1;
        if (static_cast<int>(text.size()) > columnsLeft && image.cursorColumn != 1) {
            nextRow();
        }
        for (const char c : text) {
            if (image.cursorColumn > ScreenColumns) {
                nextRow();
            }
            at(image.cursorRow, image.cursorColumn) = {static_cast<unsigned char>(c), attribute};
            ++image.cursorColumn;
        }
        nextRow();
    }
};

NOT_COVERED std::string where(int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

NOT_COVERED void compareModels(const PlainScreen& plain, const std::string& operations) {
    const ScreenImage& image = shared::screenImage();
    const std::string context = "after " + operations + ": ";
    check(shared::colourInForce() == plain.attribute, context + "colour in force");
    check(
        image.cursorRow == plain.image.cursorRow && image.cursorColumn == plain.image.cursorColumn,
        context + "cursor at " + where(image.cursorRow, image.cursorColumn) + ", not " +
            where(plain.image.cursorRow, plain.image.cursorColumn));
    for (std::size_t i = 0; i < image.cells.size(); ++i) {
        const ScreenCell& got = image.cells[i];
        const ScreenCell& expected = plain.image.cells[i];
        const int row = static_cast<int>(i) / ScreenColumns + 1;
        const int column = static_cast<int>(i) % ScreenColumns + 1;
        if (got.character != expected.character || got.attribute != expected.attribute) {
            fail(context + where(row, column) + " holds \"" +
                 shown(std::string(1, static_cast<char>(got.character))) + "\" in " +
                 std::to_string(got.attribute) + ", not \"" +
                 shown(std::string(1, static_cast<char>(expected.character))) + "\" in " +
                 std::to_string(expected.attribute));
        }
    }
}

// The drawing's own sequences: CSI parameters and a final letter, or an index.
NOT_COVERED void checkNoRawControls(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B) {
            check(i + 1 < bytes.size(), "the bytes end in an escape");
            if (bytes[i + 1] == 'D') {
                ++i;
                continue;
            }
            check(bytes[i + 1] == '[', "an escape that starts no control sequence");
            std::size_t end = i + 2;
            while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') ||
                                          bytes[end] == ';' || bytes[end] == '?')) {
                ++end;
            }
            check(end < bytes.size() && bytes[end] >= 0x40 && bytes[end] <= 0x7E,
                  "a control sequence without its final byte");
            i = end;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            fail("the raw control byte " + shown(bytes.substr(i, 1)) + " in the terminal bytes");
        }
        // A lead byte of UTF-8 and its continuation: never a C1 control.
        if (byte == 0xC2) {
            check(i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0,
                  "a C1 control in the terminal bytes");
        }
    }
}

constexpr std::array<int, 8> PcColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

NOT_COVERED int pcColour(const VTermColor& colour) {
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) {
        return -1;
    }
    const int index = colour.indexed.idx;
    return PcColourOfAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
}

NOT_COVERED void compareTerminal(VTerm* terminal, const ScreenImage& image,
                                 const std::string& operations) {
    VTermScreen* screen = vterm_obtain_screen(terminal);
    vterm_screen_flush_damage(screen);
    const std::string context = "after " + operations + ", the terminal shows at ";
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
            const ScreenCell& wanted =
                image.cells[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
            const char32_t glyph = platform::cp437CodePoint(wanted.character);
            const char32_t shownGlyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            if (shownGlyph != glyph || cell.chars[1] != 0) {
                fail(context + where(row, column) + " U+" + std::to_string(shownGlyph) +
                     ", not the glyph of byte " + std::to_string(wanted.character));
            }
            const int foreground = cell.attrs.reverse ? pcColour(cell.bg) : pcColour(cell.fg);
            const int background = cell.attrs.reverse ? pcColour(cell.fg) : pcColour(cell.bg);
            if (foreground != (wanted.attribute & 15) ||
                background != ((wanted.attribute >> 4) & 7) ||
                (cell.attrs.blink != 0) != ((wanted.attribute & 0x80) != 0)) {
                fail(context + where(row, column) + " colours " + std::to_string(foreground) +
                     " on " + std::to_string(background) + ", not attribute " +
                     std::to_string(wanted.attribute));
            }
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
    const int column = std::min(image.cursorColumn, ScreenColumns);
    check(cursor.row + 1 == image.cursorRow && cursor.col + 1 == column,
          "after " + operations + ", the terminal cursor stands at " +
              where(cursor.row + 1, cursor.col + 1) + ", not " + where(image.cursorRow, column));
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool more() const { return pos < size; }
    int byte() { return pos < size ? data[pos++] : 0; }
    std::string_view text(std::size_t length) {
        length = std::min(length, size - pos);
        const std::string_view bytes(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        return bytes;
    }
};

template <typename F>
bool refused(F operation) {
    try {
        operation();
        return false;
    } catch (const errors::RunError& error) {
        check(error.code == errors::ErrorCode::IllegalFunctionCall,
              "a console operation failed with " + std::to_string(static_cast<int>(error.code)));
        return true;
    }
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    using repoll::platform::ScreenImage;
    namespace shared = repoll::shared;

    const std::unique_ptr<VTerm, decltype(&vterm_free)> terminal(
        vterm_new(ScreenRows, ScreenColumns), &vterm_free);
    vterm_set_utf8(terminal.get(), 1);
    vterm_output_set_callback(
        terminal.get(), [](const char*, size_t, void*) {}, nullptr);
    vterm_screen_reset(vterm_obtain_screen(terminal.get()), 1);

    shared::startConsole(shared::ConsoleTarget::ModelOnly);
    PlainScreen plain;
    std::optional<ScreenImage> drawn;
    std::string operations;
    Reader input{data, size};
    for (int count = 0; input.more() && count < MostOperations; ++count) {
        switch (input.byte() % 4) {
            case 0:
                shared::clearScreen();
                plain.clear();
                operations += " clearScreen";
                break;
            case 1: {
                const int foreground = input.byte() - 2;
                const int background = input.byte() - 2;
                const bool wasRefused = refused([&] { shared::setColour(foreground, background); });
                check(wasRefused != plain.colour(foreground, background),
                      "setColour(" + std::to_string(foreground) + ", " +
                          std::to_string(background) + ") refused wrongly");
                operations += " setColour(" + std::to_string(foreground) + "," +
                              std::to_string(background) + ")";
                break;
            }
            case 2: {
                const int row = input.byte() - 2;
                const int column = input.byte() - 2;
                const bool wasRefused = refused([&] { shared::setCursor(row, column); });
                check(wasRefused != plain.cursor(row, column), "setCursor(" + std::to_string(row) +
                                                                   ", " + std::to_string(column) +
                                                                   ") refused wrongly");
                operations +=
                    " setCursor(" + std::to_string(row) + "," + std::to_string(column) + ")";
                break;
            }
            default: {
                const std::string_view text = input.text(input.byte() % 200);
                shared::writeLine(text);
                plain.line(text);
                operations += " writeLine(" + std::to_string(text.size()) + " bytes)";
                break;
            }
        }
        compareModels(plain, operations);
        const ScreenImage& image = shared::screenImage();
        const std::string bytes =
            repoll::platform::terminalUpdate(drawn ? &*drawn : nullptr, image);
        checkNoRawControls(bytes);
        vterm_input_write(terminal.get(), bytes.data(), bytes.size());
        drawn = image;
        compareTerminal(terminal.get(), image, operations);
    }
    return 0;
}
