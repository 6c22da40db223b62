#include "shared/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/golden_texts.h"
#include "support/raised_code.h"

namespace repoll::shared {
namespace {

using platform::ScreenColumns;
using testing::raisedCode;

const platform::ScreenCell& cellAt(int row, int column) {
    return screenImage().cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)];
}

std::string rowText(int row) {
    std::string text;
    for (int column = 1; column <= ScreenColumns; ++column) {
        text += static_cast<char>(cellAt(row, column).character);
    }
    return text;
}

// The row as it shows when `text` stands from `column` on a blank row.
std::string rowWith(int column, std::string_view text) {
    std::string row(ScreenColumns, ' ');
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

const std::string BlankRow(ScreenColumns, ' ');

bool rowHasAttribute(int row, unsigned char attribute) {
    for (int column = 1; column <= ScreenColumns; ++column) {
        if (cellAt(row, column).attribute != attribute) {
            return false;
        }
    }
    return true;
}

// 'a' to 'z' over and over: a cell out of place shows as a wrong letter.
std::string letters(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

void writeAt(int row, int column, std::string_view text) {
    setCursor(row, column);
    writeLine(text);
}

void useColour(Colour colour) {
    setColour(colour.foreground, colour.background);
}

class ConsoleModel : public ::testing::Test {
  protected:
    void SetUp() override {
        startConsole(ConsoleTarget::ModelOnly);
        clearScreen();
    }
};

TEST_F(ConsoleModel, StartsBlankInLightGreyOnBlackWithTheCursorHome) {
    EXPECT_EQ(colourInForce(), 0x07);
    for (int row = 1; row <= platform::ScreenRows; ++row) {
        EXPECT_EQ(rowText(row), BlankRow);
        EXPECT_TRUE(rowHasAttribute(row, 0x07)) << "row " << row;
    }
    EXPECT_EQ(screenImage().cursorRow, 1);
    EXPECT_EQ(screenImage().cursorColumn, 1);
}

TEST_F(ConsoleModel, ClearScreenBlanksAllTwentyFiveRowsInTheColourInForce) {
    writeAt(10, 5, "text");
    writeAt(25, 1, "foot");
    setColour(14, 1);
    clearScreen();
    for (int row = 1; row <= platform::ScreenRows; ++row) {
        EXPECT_EQ(rowText(row), BlankRow) << "row " << row;
        EXPECT_TRUE(rowHasAttribute(row, 0x1E)) << "row " << row;
    }
    EXPECT_EQ(screenImage().cursorRow, 1);
    EXPECT_EQ(screenImage().cursorColumn, 1);
}

// Where a text written on row 10 lands, and where the line end leaves the cursor.
struct WrapCase {
    const char* name;
    int startColumn;
    int length;
    int firstRow;  // where the first character stands
    int firstColumn;
    int cursorRow;  // column 1 after every line end
};

class WriteLineWrap : public ConsoleModel, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WriteLineWrap, PlacesTheTextAndEndsTheLine) {
    const WrapCase& c = GetParam();
    const std::string text = letters(c.length);
    setColour(12, 0);
    writeAt(10, c.startColumn, text);

    int row = c.firstRow;
    int column = c.firstColumn;
    for (const char character : text) {
        if (column > ScreenColumns) {
            ++row;
            column = 1;
        }
        ASSERT_EQ(cellAt(row, column).character, character)
            << "row " << row << ", column " << column;
        ASSERT_EQ(cellAt(row, column).attribute, 0x0C);
        ++column;
    }
    if (c.firstRow > 10) {
        EXPECT_EQ(rowText(10), BlankRow) << "the text moved on before its first character";
    }
    EXPECT_EQ(rowText(row + 1), BlankRow) << "nothing beyond the text";
    EXPECT_EQ(screenImage().cursorRow, c.cursorRow);
    EXPECT_EQ(screenImage().cursorColumn, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteLineWrap,
    ::testing::Values(WrapCase{"Empty", 5, 0, 10, 5, 11}, WrapCase{"Short", 4, 10, 10, 4, 11},
                      WrapCase{"FillsTheRowFromColumn1", 1, 80, 10, 1, 11},
                      WrapCase{"EndsExactlyInColumn80", 4, 77, 10, 4, 11},
                      WrapCase{"OneCharacterInColumn80", 80, 1, 10, 80, 11},
                      WrapCase{"OneTooManyMovesOnFirst", 4, 78, 11, 1, 12},
                      WrapCase{"TwoCharactersFromColumn80", 80, 2, 11, 1, 12},
                      WrapCase{"LongerThanARowFromColumn1Wraps", 1, 81, 10, 1, 12},
                      WrapCase{"TwoFullRows", 1, 160, 10, 1, 12},
                      WrapCase{"LongerThanARowFromColumn10", 10, 100, 11, 1, 13},
                      WrapCase{"ThreeRows", 1, 200, 10, 1, 13}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(ConsoleModel, WritingKeepsTheRestOfTheRow) {
    writeAt(7, 1, std::string(70, 'x'));
    writeAt(7, 4, "short");
    EXPECT_EQ(rowText(7), "xxxshort" + std::string(62, 'x') + std::string(10, ' '));
}

TEST_F(ConsoleModel, TheLineEndBlanksNothing) {
    writeAt(5, 1, letters(40));
    writeAt(6, 1, letters(40));
    writeAt(5, 1, "");
    EXPECT_EQ(rowText(5), rowWith(1, letters(40)));
    EXPECT_EQ(rowText(6), rowWith(1, letters(40)));
    EXPECT_EQ(screenImage().cursorRow, 6);
}

TEST_F(ConsoleModel, ALineEndOnRow24ScrollsTheScrollingRowsAndKeepsRow25) {
    setColour(15, 1);
    clearScreen();
    for (int row = 1; row <= 24; ++row) {
        writeAt(row, 1, "row " + std::to_string(row));
    }
    setColour(12, 4);
    // The first line end on row 24 scrolled once already.
    EXPECT_EQ(rowText(1), rowWith(1, "row 2"));
    EXPECT_EQ(rowText(23), rowWith(1, "row 24"));
    EXPECT_EQ(rowText(24), BlankRow);
    EXPECT_TRUE(rowHasAttribute(24, 0x1F));

    writeLine("new");
    EXPECT_EQ(rowText(1), rowWith(1, "row 3"));
    EXPECT_EQ(rowText(22), rowWith(1, "row 24"));
    EXPECT_EQ(rowText(23), rowWith(1, "new"));
    EXPECT_EQ(cellAt(23, 1).attribute, 0x4C);
    // The row that comes in is blanked in the colour in force.
    EXPECT_EQ(rowText(24), BlankRow);
    EXPECT_TRUE(rowHasAttribute(24, 0x4C));
    EXPECT_EQ(screenImage().cursorRow, 24);
    EXPECT_EQ(screenImage().cursorColumn, 1);
    // Row 25 keeps what clearScreen left there.
    EXPECT_EQ(rowText(25), BlankRow);
    EXPECT_TRUE(rowHasAttribute(25, 0x1F));
}

TEST_F(ConsoleModel, ALongTextOnRow24ScrollsAtEveryRowItTakes) {
    writeAt(1, 1, "top");
    writeAt(2, 1, "second");
    writeAt(24, 41, letters(100));
    // Moved on first (one scroll), wrapped once (another), ended (a third).
    EXPECT_EQ(rowText(21), BlankRow);
    EXPECT_EQ(rowText(22), letters(80));
    EXPECT_EQ(rowText(23), rowWith(1, letters(100).substr(80)));
    EXPECT_EQ(rowText(24), BlankRow);
    EXPECT_EQ(rowText(1), BlankRow) << "rows 1 and 2 have left the screen";
    EXPECT_EQ(screenImage().cursorRow, 24);
}

// On purpose: row 25 lies outside the scrolling rows, so a line started there
// is written on row 24, their foot, and row 25 stays as clearScreen left it.
TEST_F(ConsoleModel, ALineStartedOnRow25GoesToTheFootOfTheScrollingRows) {
    writeAt(25, 10, "foot");
    EXPECT_EQ(rowText(25), BlankRow);
    EXPECT_EQ(rowText(23), rowWith(10, "foot"));
    EXPECT_EQ(screenImage().cursorRow, 24);
    EXPECT_EQ(screenImage().cursorColumn, 1);
}

TEST_F(ConsoleModel, SetColourChangesOnlyWhatIsWrittenAfterwards) {
    writeAt(3, 1, "grey");
    setColour(10, 0);
    EXPECT_EQ(cellAt(3, 1).attribute, 0x07);
    writeAt(4, 1, "green");
    EXPECT_EQ(cellAt(4, 1).attribute, 0x0A);
    EXPECT_EQ(cellAt(4, 6).attribute, 0x07) << "the rest of the row keeps its colour";
}

struct ColourCase {
    int foreground;
    int background;
    unsigned char attribute;
};

TEST_F(ConsoleModel, ColourGivesBackgroundTimes16PlusForegroundWithBlinkInBit7) {
    const std::vector<ColourCase> cases = {
        {7, 0, 0x07},  {10, 0, 0x0A}, {15, 0, 0x0F}, {12, 0, 0x0C},  {0, 0, 0x00},
        {0, 7, 0x70},  {4, 1, 0x14},  {15, 8, 0x0F}, {4, 15, 0x74},  {9, 12, 0x49},
        {16, 0, 0x80}, {28, 0, 0x8C}, {23, 3, 0xB7}, {31, 15, 0xFF},
    };
    for (const ColourCase& c : cases) {
        setColour(c.foreground, c.background);
        EXPECT_EQ(colourInForce(), c.attribute) << c.foreground << " on " << c.background;
    }
}

struct RangeCase {
    int first;
    int second;
    int code;  // of the RunError raised, 0 for none
};

TEST_F(ConsoleModel, SetColourOutOfRangeRaisesIllegalFunctionCall) {
    const std::vector<RangeCase> cases = {
        {0, 0, 0},  {31, 15, 0}, {16, 8, 0},  {-1, 0, 5},  {32, 0, 5},
        {0, -1, 5}, {0, 16, 5},  {7, 255, 5}, {256, 0, 5},
    };
    for (const RangeCase& c : cases) {
        setColour(7, 0);
        EXPECT_EQ(raisedCode([&] { setColour(c.first, c.second); }), c.code)
            << "setColour(" << c.first << ", " << c.second << ")";
        if (c.code != 0) {
            EXPECT_EQ(colourInForce(), 0x07) << "a refused colour changes nothing";
        }
    }
}

TEST_F(ConsoleModel, SetCursorOutOfRangeRaisesIllegalFunctionCall) {
    const std::vector<RangeCase> cases = {
        {1, 1, 0},  {24, 80, 0}, {25, 80, 0}, {25, 1, 0},  {0, 1, 5},
        {26, 1, 5}, {1, 0, 5},   {1, 81, 5},  {-1, -1, 5},
    };
    for (const RangeCase& c : cases) {
        setCursor(2, 3);
        EXPECT_EQ(raisedCode([&] { setCursor(c.first, c.second); }), c.code)
            << "setCursor(" << c.first << ", " << c.second << ")";
        if (c.code != 0) {
            EXPECT_EQ(screenImage().cursorRow, 2) << "a refused cursor stays";
            EXPECT_EQ(screenImage().cursorColumn, 3);
        }
    }
}

TEST_F(ConsoleModel, WriteLineTakesEveryByteAsACharacter) {
    const std::string bytes = std::string("\x00\x1b[2J\r\n\x81\xff", 9);
    writeAt(8, 1, bytes);
    EXPECT_EQ(rowText(8), rowWith(1, bytes));
    EXPECT_EQ(screenImage().cursorRow, 9);
}

// The colours of the run: the title's light green, the notices' bright white,
// the poll lines' and messages' light red.
constexpr Colour Title{10, 0};
constexpr Colour Notice{15, 0};
constexpr Colour Alert{12, 0};

// The banner and the configuration notices as the run writes them.
void writeBannerAndConfiguration() {
    useColour(Title);
    writeAt(2, 4, golden::TitleLine);
    useColour(Notice);
    writeAt(3, 4, golden::ContactLine);
    writeLine("");
    writeAt(4, 4, golden::ReadingConfigNotice);
    writeAt(4, 26, golden::ConfigReadNotice);
}

std::string pollLine(int poll) {
    return golden::pollScreenLine("2:241/" + std::to_string(poll));
}

void writePoll(int poll) {
    useColour(Alert);
    writeLine(golden::SessionFoundLine);
    writeLine(pollLine(poll));
}

TEST_F(ConsoleModel, BannerAndConfigurationRows) {
    writeBannerAndConfiguration();
    EXPECT_EQ(rowText(2), rowWith(4, golden::TitleLine));
    EXPECT_EQ(cellAt(2, 4).attribute, 0x0A);
    EXPECT_EQ(rowText(3), rowWith(4, golden::ContactLine));
    EXPECT_EQ(cellAt(3, 4).attribute, 0x0F);
    EXPECT_EQ(rowText(4), rowWith(4, std::string(golden::ReadingConfigNotice) + " " +
                                         std::string(golden::ConfigReadNotice)));
    // On purpose: the blank between notice and "OK" was never written and
    // keeps the colour of clearScreen.
    EXPECT_EQ(cellAt(4, 24).attribute, 0x0F);
    EXPECT_EQ(cellAt(4, 25).attribute, 0x07);
    EXPECT_EQ(cellAt(4, 26).attribute, 0x0F);
    EXPECT_EQ(screenImage().cursorRow, 5);
    EXPECT_EQ(screenImage().cursorColumn, 1);
}

TEST_F(ConsoleModel, PollPairsTakeTwoRowsEachFromRow5) {
    useColour(Title);
    writeAt(2, 4, golden::TitleLine);
    useColour(Notice);
    writeAt(3, 4, golden::ContactLine);
    writeLine("");
    for (int poll = 1; poll <= 9; ++poll) {
        writePoll(poll);
    }
    EXPECT_EQ(rowText(5), rowWith(1, golden::SessionFoundLine));
    EXPECT_EQ(rowText(6), rowWith(1, pollLine(1)));
    EXPECT_EQ(rowText(21), rowWith(1, golden::SessionFoundLine));
    EXPECT_EQ(rowText(22), rowWith(1, pollLine(9)));
    EXPECT_EQ(rowText(2), rowWith(4, golden::TitleLine)) << "nine polls scroll nothing";
    EXPECT_EQ(screenImage().cursorRow, 23);

    // The tenth writes its second line on row 24, and the line end after it
    // scrolls already.
    writePoll(10);
    EXPECT_EQ(rowText(1), rowWith(4, golden::TitleLine));
    EXPECT_EQ(rowText(22), rowWith(1, golden::SessionFoundLine));
    EXPECT_EQ(rowText(23), rowWith(1, pollLine(10)));
    EXPECT_EQ(rowText(24), BlankRow);
    EXPECT_TRUE(rowHasAttribute(24, 0x0C));
    EXPECT_EQ(screenImage().cursorRow, 24);

    // From then on every line scrolls: the banner leaves the screen.
    writePoll(11);
    EXPECT_NE(rowText(1), rowWith(4, golden::TitleLine));
    EXPECT_EQ(rowText(1), BlankRow) << "row 4 of the start, the empty line";
    EXPECT_EQ(rowText(2), rowWith(1, golden::SessionFoundLine));
    EXPECT_EQ(rowText(3), rowWith(1, pollLine(1)));
    EXPECT_EQ(rowText(23), rowWith(1, pollLine(11)));
    EXPECT_EQ(rowText(25), BlankRow);
    EXPECT_TRUE(rowHasAttribute(25, 0x07));
}

TEST_F(ConsoleModel, APollLineOverEightyColumnsPushesTheNextPairDown) {
    setCursor(5, 1);
    useColour(Alert);
    writeLine(golden::SessionFoundLine);
    const std::string longLine = golden::pollScreenLine(std::string(70, '9'));
    writeLine(longLine);
    EXPECT_EQ(rowText(7), rowWith(1, longLine.substr(80)));
    writePoll(2);
    EXPECT_EQ(rowText(8), rowWith(1, golden::SessionFoundLine));
    EXPECT_EQ(rowText(9), rowWith(1, pollLine(2)));
}

TEST_F(ConsoleModel, AHandlerMessageOverwritesOnlyItsOwnSpanOfRow7) {
    writeBannerAndConfiguration();
    writePoll(1);
    writePoll(2);  // its first line stands on row 7
    const std::string before = rowText(7);
    ASSERT_EQ(before, rowWith(1, golden::SessionFoundLine));

    useColour(Alert);
    writeAt(7, 4, golden::LogfileMissingMessage);
    useColour(Notice);
    EXPECT_EQ(rowText(7), std::string(golden::SessionFoundLine.substr(0, 3)) +
                              rowWith(4, golden::LogfileMissingMessage).substr(3));
    EXPECT_EQ(screenImage().cursorRow, 8);
    EXPECT_EQ(colourInForce(), 0x0F);

    // Over a row longer than the message, the rest of the row stays.
    const std::string longRow = letters(75);
    writeAt(7, 1, longRow);
    writeAt(7, 4, golden::DefaultConfigMissingMessage);
    const size_t end = 3 + golden::DefaultConfigMissingMessage.size();
    EXPECT_EQ(rowText(7), longRow.substr(0, 3) + std::string(golden::DefaultConfigMissingMessage) +
                              longRow.substr(end) + std::string(80 - 75, ' '));
}

// Standard output caught in a file for as long as the object lives.
class CapturedOutput {
  public:
    CapturedOutput() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
    }
    ~CapturedOutput() {
        restore();
        std::fclose(file_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string bytes() {
        restore();
        std::string bytes;
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
            bytes += static_cast<char>(c);
        }
        return bytes;
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// Every operation of a run, with a text that would drive a terminal if it
// reached one raw.
void writeAMixedRun() {
    clearScreen();
    setColour(10, 0);
    setCursor(2, 4);
    writeLine("title \x81");
    setColour(12, 0);
    writeLine("");
    setCursor(7, 4);
    writeLine("\x1b[31mred\x07");
    setColour(15, 0);
    finishConsole();
}

TEST(ConsoleOutput, RedirectedGetsTheBytesOfEachLineAndCrLfOnly) {
    CapturedOutput output;
    startConsole(ConsoleTarget::Redirected);
    writeAMixedRun();
    EXPECT_EQ(output.bytes(), "title \x81\r\n\r\n\x1b[31mred\x07\r\n");
}

TEST(ConsoleOutput, RedirectedStillKeepsTheModel) {
    CapturedOutput output;
    startConsole(ConsoleTarget::Redirected);
    writeAMixedRun();
    EXPECT_EQ(rowText(2), rowWith(4, "title \x81"));
    EXPECT_EQ(screenImage().cursorRow, 8);
}

TEST(ConsoleOutput, ModelOnlyWritesNothing) {
    CapturedOutput output;
    startConsole(ConsoleTarget::ModelOnly);
    writeAMixedRun();
    EXPECT_EQ(output.bytes(), "");
}

TEST(ConsoleOutput, TheTerminalNeverGetsTheTextRaw) {
    CapturedOutput output;
    startConsole(ConsoleTarget::Terminal);
    writeAMixedRun();
    const std::string bytes = output.bytes();
    EXPECT_EQ(bytes.find("\x1b[31m"), std::string::npos);
    EXPECT_EQ(bytes.find('\x07'), std::string::npos);
    EXPECT_NE(bytes.find("\xe2\x86\x90[31mred\xe2\x80\xa2"), std::string::npos)
        << "\u2190[31mred\u2022";
    EXPECT_NE(bytes.find("title \xc3\xbc"), std::string::npos);
    // The end: the terminal's own colours, its cursor at the model's.
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "\x1b[0m\x1b[8;1H");
}

}  // namespace
}  // namespace repoll::shared
