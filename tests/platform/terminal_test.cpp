#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/terminal_drawing.h"
#include "support/golden_texts.h"

namespace repoll::platform {
namespace {

const std::string WrapOff = "\x1b[?7l";
const std::string WrapOn = "\x1b[?7h";

ScreenImage blankImage(unsigned char attribute = 0x07) {
    ScreenImage image;
    for (ScreenCell& cell : image.cells) {
        cell = {' ', attribute};
    }
    return image;
}

void put(ScreenImage& image, int row, int column, std::string_view text, unsigned char attribute) {
    for (const char character : text) {
        image.cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)] = {
            static_cast<unsigned char>(character), attribute};
        ++column;
    }
}

ScreenImage withCursor(ScreenImage image, int row, int column) {
    image.cursorRow = row;
    image.cursorColumn = column;
    return image;
}

std::string glyph(unsigned char byte) {
    std::string bytes;
    appendCp437AsUtf8(bytes, byte);
    return bytes;
}

// The bytes split into the control sequences of the drawing and the text
// between them; a stray ESC or control byte fails the test.
struct Split {
    std::vector<std::string> sequences;
    std::string text;
};

Split split(std::string_view bytes) {
    Split parts;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte != 0x1B) {
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "raw control byte " << int{byte};
            parts.text += bytes[i++];
            continue;
        }
        size_t end = i + 1;
        if (end < bytes.size() && bytes[end] == '[') {
            ++end;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
                ++end;
            }
        } else {
            EXPECT_TRUE(end < bytes.size() && bytes[end] == 'D') << "stray ESC at byte " << i;
        }
        parts.sequences.emplace_back(bytes.substr(i, end + 1 - i));
        i = end + 1;
    }
    return parts;
}

// Code points in UTF-8 text: every byte that does not continue a character.
int glyphCount(std::string_view text) {
    int count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    }
    return count;
}

bool drawsOnRow(const Split& parts, int row) {
    const std::string prefix = "\x1b[" + std::to_string(row) + ";";
    for (const std::string& sequence : parts.sequences) {
        if (sequence.rfind(prefix, 0) == 0 && sequence.back() == 'H') {
            return true;
        }
    }
    return false;
}

TEST(TerminalPalette, PcColoursInTheTerminalsSixteen) {
    struct Case {
        unsigned char attribute;
        const char* rendition;
    };
    const std::vector<Case> cases = {
        {0x07, "\x1b[0;37;40m"},   {0x00, "\x1b[0;30;40m"},   {0x01, "\x1b[0;34;40m"},
        {0x02, "\x1b[0;32;40m"},   {0x03, "\x1b[0;36;40m"},   {0x04, "\x1b[0;31;40m"},
        {0x05, "\x1b[0;35;40m"},   {0x06, "\x1b[0;33;40m"},   {0x08, "\x1b[0;90;40m"},
        {0x09, "\x1b[0;94;40m"},   {0x0A, "\x1b[0;92;40m"},   {0x0B, "\x1b[0;96;40m"},
        {0x0C, "\x1b[0;91;40m"},   {0x0D, "\x1b[0;95;40m"},   {0x0E, "\x1b[0;93;40m"},
        {0x0F, "\x1b[0;97;40m"},   {0x17, "\x1b[0;37;44m"},   {0x2F, "\x1b[0;97;42m"},
        {0x37, "\x1b[0;37;46m"},   {0x47, "\x1b[0;37;41m"},   {0x5E, "\x1b[0;93;45m"},
        {0x67, "\x1b[0;37;43m"},   {0x70, "\x1b[0;30;47m"},   {0x80, "\x1b[0;5;30;40m"},
        {0x8C, "\x1b[0;5;91;40m"}, {0xFF, "\x1b[0;5;97;47m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graphicRendition(c.attribute), c.rendition) << "attribute " << int{c.attribute};
    }
}

TEST(Cp437Glyphs, TheControlBytesShowTheirPcGlyphs) {
    std::string shown;
    for (int byte = 1; byte < 32; ++byte) {
        shown += glyph(static_cast<unsigned char>(byte));
    }
    EXPECT_EQ(shown, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(glyph(0x7F), "⌂");
    EXPECT_EQ(glyph(0x1B), "←");
    EXPECT_EQ(glyph(0x00), " ");
}

TEST(Cp437Glyphs, PrintableAsciiAndTheUpperHalf) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    const std::vector<Case> cases = {
        {' ', " "},  {'A', "A"},  {'~', "~"},  {'\\', "\\"}, {0x80, "Ç"}, {0x81, "ü"},
        {0x84, "ä"}, {0x94, "ö"}, {0x9A, "Ü"}, {0x9B, "¢"},  {0x9E, "₧"}, {0xA8, "¿"},
        {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"},  {0xDB, "█"}, {0xE1, "ß"},
        {0xE3, "π"}, {0xEC, "∞"}, {0xF8, "°"}, {0xFB, "√"},  {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyph(c.byte), c.utf8) << "byte " << int{c.byte};
        EXPECT_EQ(glyph(c.byte).size(), std::string_view(c.utf8).size());
    }
}

TEST(Cp437Glyphs, NoByteShowsAsAControlCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t codePoint = cp437CodePoint(static_cast<unsigned char>(byte));
        EXPECT_GE(codePoint, U' ') << "byte " << byte;
        EXPECT_FALSE(codePoint >= 0x7F && codePoint < 0xA0) << "byte " << byte;
        EXPECT_EQ(glyphCount(glyph(static_cast<unsigned char>(byte))), 1) << "byte " << byte;
    }
}

TEST(TerminalDrawing, TheFirstDrawingClearsAndDrawsEveryCell) {
    ScreenImage image = blankImage();
    put(image, 2, 4, "title", 0x0A);
    const std::string bytes = terminalUpdate(nullptr, image);
    EXPECT_EQ(bytes.rfind(WrapOff + "\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    const Split parts = split(bytes);
    EXPECT_EQ(glyphCount(parts.text), ScreenRows * ScreenColumns);
    EXPECT_NE(parts.text.find("title"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with(WrapOn + "\x1b[1;1H"));
}

TEST(TerminalDrawing, NoCellOfAnyByteReachesTheTerminalRaw) {
    ScreenImage image = blankImage();
    for (int byte = 0; byte < 256; ++byte) {
        image.cells[static_cast<size_t>(byte)] = {static_cast<unsigned char>(byte),
                                                  static_cast<unsigned char>(255 - byte)};
    }
    const ScreenImage blank = blankImage();
    for (const std::string& bytes :
         {terminalUpdate(nullptr, image), terminalUpdate(&blank, image)}) {
        const Split parts = split(bytes);  // fails on any raw control byte or stray ESC
        std::string expected;
        for (int byte = 0; byte < 256; ++byte) {
            expected += glyph(static_cast<unsigned char>(byte));
        }
        EXPECT_NE(parts.text.find(expected), std::string::npos);
    }
}

TEST(TerminalDrawing, NothingChangedGivesNothing) {
    ScreenImage image = blankImage();
    put(image, 5, 1, "same", 0x0C);
    EXPECT_EQ(terminalUpdate(&image, image), "");
}

TEST(TerminalDrawing, ACursorMoveAloneIsOneSequence) {
    const ScreenImage shown = blankImage();
    EXPECT_EQ(terminalUpdate(&shown, withCursor(shown, 7, 4)), "\x1b[7;4H");
    // Column 81 shows at column 80: from 80 to 81 the terminal has nothing to do.
    const ScreenImage at80 = withCursor(shown, 3, 80);
    EXPECT_EQ(terminalUpdate(&at80, withCursor(shown, 3, 81)), "");
    EXPECT_EQ(terminalUpdate(&shown, withCursor(shown, 3, 81)), "\x1b[3;80H");
}

TEST(TerminalDrawing, OnlyTheChangedCellsAreDrawn) {
    const ScreenImage shown = blankImage();
    ScreenImage wanted = withCursor(shown, 8, 1);
    put(wanted, 7, 4, "Hi", 0x0C);
    EXPECT_EQ(terminalUpdate(&shown, wanted),
              WrapOff + "\x1b[7;4H\x1b[0;91;40mHi" + WrapOn + "\x1b[8;1H");
}

TEST(TerminalDrawing, MovesAndColoursAreSentOnlyWhereTheyChange) {
    const ScreenImage shown = blankImage();
    ScreenImage wanted = shown;
    put(wanted, 3, 1, "ab", 0x0C);
    put(wanted, 3, 10, "cd", 0x0C);
    put(wanted, 3, 12, "ef", 0x0F);
    put(wanted, 4, 1, "g", 0x0F);
    EXPECT_EQ(terminalUpdate(&shown, wanted), WrapOff +
                                                  "\x1b[3;1H\x1b[0;91;40mab"
                                                  "\x1b[3;10Hcd\x1b[0;97;40mef"
                                                  "\x1b[4;1Hg" +
                                                  WrapOn + "\x1b[1;1H");
}

TEST(TerminalDrawing, AfterColumn80TheNextRowIsReachedByAMove) {
    const ScreenImage shown = blankImage();
    ScreenImage wanted = shown;
    put(wanted, 5, 80, "x", 0x07);
    put(wanted, 6, 1, "y", 0x07);
    put(wanted, 25, 80, "z", 0x07);
    EXPECT_EQ(terminalUpdate(&shown, wanted), WrapOff +
                                                  "\x1b[5;80H\x1b[0;37;40mx\x1b[6;1Hy"
                                                  "\x1b[25;80Hz" +
                                                  WrapOn + "\x1b[1;1H");
}

TEST(TerminalDrawing, AChangeOfColourAloneRedrawsTheCell) {
    ScreenImage shown = blankImage();
    put(shown, 9, 1, "abc", 0x07);
    ScreenImage wanted = shown;
    put(wanted, 9, 2, "b", 0x8C);
    EXPECT_EQ(terminalUpdate(&shown, wanted),
              WrapOff + "\x1b[9;2H\x1b[0;5;91;40mb" + WrapOn + "\x1b[1;1H");
}

// Rows 1 to 24 hold 30 times 'A' to 30 times 'X'; row 25 holds "foot".
ScreenImage letteredRows() {
    ScreenImage image = blankImage();
    for (int row = 1; row <= 24; ++row) {
        put(image, row, 1, std::string(30, static_cast<char>('A' + row - 1)), 0x0F);
    }
    put(image, 25, 1, "foot", 0x07);
    return image;
}

ScreenImage scrolledBy(const ScreenImage& image, int rows, unsigned char attribute) {
    ScreenImage scrolled = image;
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const size_t to = static_cast<size_t>((row - 1) * ScreenColumns + column - 1);
            scrolled.cells[to] = row + rows <= 24
                                     ? image.cells[to + static_cast<size_t>(rows * ScreenColumns)]
                                     : ScreenCell{' ', attribute};
        }
    }
    return scrolled;
}

TEST(TerminalDrawing, ScrolledRowsAreScrolledByTheTerminal) {
    const ScreenImage shown = letteredRows();
    ScreenImage wanted = withCursor(scrolledBy(shown, 1, 0x0C), 24, 1);
    put(wanted, 23, 1, "new   ", 0x0C);
    const std::string bytes = terminalUpdate(&shown, wanted);
    EXPECT_NE(bytes.find("\x1b[1;24r\x1b[24;1H\033D\x1b[r"), std::string::npos);
    const Split parts = split(bytes);
    // Row 24 came in blank in the terminal's colours, so it is drawn; row 23
    // only where it differs from the X row; row 25 not at all.
    EXPECT_EQ(glyphCount(parts.text), ScreenColumns + 6);
    EXPECT_FALSE(drawsOnRow(parts, 25));
    for (int row = 1; row <= 22; ++row) {
        EXPECT_FALSE(drawsOnRow(parts, row)) << "row " << row;
    }
}

TEST(TerminalDrawing, AScrollOfSeveralRowsIndexesAsOften) {
    const ScreenImage shown = letteredRows();
    const ScreenImage wanted = scrolledBy(shown, 3, 0x07);
    const std::string bytes = terminalUpdate(&shown, wanted);
    EXPECT_NE(bytes.find("\x1b[24;1H\033D\033D\033D\x1b[r"), std::string::npos);
    EXPECT_EQ(glyphCount(split(bytes).text), 3 * ScreenColumns);
}

TEST(TerminalDrawing, ASmallChangeIsNotTakenForAScroll) {
    const ScreenImage shown = letteredRows();
    ScreenImage wanted = shown;
    put(wanted, 12, 1, "ROW", 0x0F);
    const std::string bytes = terminalUpdate(&shown, wanted);
    EXPECT_EQ(bytes.find("\x1b[1;24r"), std::string::npos);
    EXPECT_EQ(glyphCount(split(bytes).text), 3);
}

TEST(TerminalDrawing, ScrollingDrawsFarLessThanTheWholeScreenPerLine) {
    // Eleven poll pairs and more: once the scrolling rows are full, every
    // line end moves all of them.
    ScreenImage shown = blankImage();
    for (int row = 1; row <= 24; ++row) {
        put(shown, row, 1,
            row % 2 == 0 ? golden::pollScreenLine("2:241/12")
                         : std::string(golden::SessionFoundLine),
            0x0C);
    }
    ScreenImage wanted = withCursor(scrolledBy(shown, 1, 0x0C), 24, 1);
    put(wanted, 23, 1, golden::pollScreenLine("2:241/13"), 0x0C);
    EXPECT_LT(terminalUpdate(&shown, wanted).size(), 200u);
}

TEST(TerminalRelease, ResetsTheColoursAndLeavesTheCursorAtTheModels) {
    EXPECT_EQ(terminalRelease(withCursor(blankImage(), 7, 1)), "\x1b[0m\x1b[7;1H");
    EXPECT_EQ(terminalRelease(withCursor(blankImage(), 24, 80)), "\x1b[0m\x1b[24;80H");
    EXPECT_EQ(terminalRelease(withCursor(blankImage(), 12, 81)), "\x1b[0m\x1b[12;80H");
}

struct ReportCase {
    const char* why;
    TerminalReport report;
    bool shows;
};

TEST(CanShowScreen, NeedsAKnownTerminalWithRoomForTheWholeScreen) {
    const ReportCase cases[] = {
        {"80 by 25", {"xterm", 25, 80}, true},
        {"larger both ways", {"xterm-256color", 50, 132}, true},
        {"any type but dumb", {"linux", 25, 80}, true},
        {"TERM not set", {std::nullopt, 25, 80}, false},
        {"TERM empty", {"", 25, 80}, false},
        {"dumb", {"dumb", 25, 80}, false},
        {"60 columns", {"xterm", 25, 60}, false},
        {"79 columns", {"xterm", 25, 79}, false},
        {"24 rows", {"xterm", 24, 80}, false},
        {"no size told", {"xterm", 0, 0}, false},
    };
    for (const ReportCase& c : cases) {
        EXPECT_EQ(canShowScreen(c.report), c.shows) << c.why;
    }
}

// The plain output on a terminal: a control byte but CR and LF, and DEL,
// show as "?"; every other byte, the upper half of the code page included,
// as it is.
TEST(PlainForTerminal, ControlBytesShowAsQuestionMarks) {
    struct Case {
        std::string_view bytes;
        std::string_view shown;
    };
    const Case cases[] = {
        {"Generiere Poll fuer 2:241/12\r\n", "Generiere Poll fuer 2:241/12\r\n"},
        {"Generiere Poll fuer 2:241/12\x1b]0;owned\x07\r\n",
         "Generiere Poll fuer 2:241/12?]0;owned?\r\n"},
        {"\x1b[2J\x7f\x9b\x84\r\n", "?[2J?\x9b\x84\r\n"},
        {std::string_view("\x00\x01\x08\x09\x0a\x0b\x0c\x0d\x1a\x1f\x20\x7e", 12),
         "????\n??\r?? ~"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plainForTerminal(c.bytes), c.shown);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const std::string shown = plainForTerminal(std::string(1, static_cast<char>(byte)));
        const bool kept = byte >= 0x20 ? byte != 0x7f : byte == '\r' || byte == '\n';
        EXPECT_EQ(shown, kept ? std::string(1, static_cast<char>(byte)) : "?") << byte;
    }
}

}  // namespace
}  // namespace repoll::platform
