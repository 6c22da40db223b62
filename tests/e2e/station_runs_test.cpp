// What a run shows, held to the screen it describes: the description decides
// many run tests, so it must refuse every screen that differs from it.
#include "e2e/station_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace repoll::e2e {
namespace {

const Shown TwoLines = {{2, 4, "title", 10}, {3, 4, "notice", 15}};

RunResult onTheTerminal(const std::string& bytes) {
    RunResult result;
    result.screen = emulateTerminal(bytes);
    return result;
}

RunResult onAPipe(const std::string& bytes) {
    RunResult result;
    result.standardOutput = bytes;
    return result;
}

struct ScreenCase {
    const char* why;
    std::string bytes;  // what the terminal was sent
    bool shown;         // as TwoLines describes it
};

// 14:07:33 on 5 March 2026, UTC, as a flag's time of change.
TEST(StationClock, InSecondsSince1970) {
    EXPECT_EQ(StationSeconds, 1772719653);
}

TEST(ShowsExactly, TheTerminalShowsTheLinesInTheirPlacesAndColoursAndNothingElse) {
    const std::string title = "\x1b[2;4H\x1b[92;40mtitle";
    const std::string notice = "\x1b[3;4H\x1b[97;40mnotice";
    const std::string cursor = "\x1b[4;1H";
    const ScreenCase cases[] = {
        {"as described", title + notice + cursor, true},
        {"a line missing", title + cursor, false},
        {"a line one column on", "\x1b[2;5H\x1b[92;40mtitle" + notice + cursor, false},
        {"a line in another colour", "\x1b[2;4H\x1b[91;40mtitle" + notice + cursor, false},
        {"a line on another background", "\x1b[2;4H\x1b[92;44mtitle" + notice + cursor, false},
        {"a letter wrong", "\x1b[2;4H\x1b[92;40mtitel" + notice + cursor, false},
        {"a cell more", title + notice + "\x1b[10;10Hx" + cursor, false},
        {"the cursor on the last line", title + notice, false},
        {"the cursor a column on", title + notice + "\x1b[4;2H", false},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(static_cast<bool>(showsExactly(onTheTerminal(c.bytes), TwoLines)), c.shown);
    }
}

TEST(ShowsExactly, APipeHoldsTheLinesInOrderEachWithCrLf) {
    const ScreenCase cases[] = {
        {"as described", "title\r\nnotice\r\n", true},
        {"the last line end missing", "title\r\nnotice", false},
        {"a lone LF", "title\nnotice\r\n", false},
        {"an empty line more", "title\r\nnotice\r\n\r\n", false},
        {"the lines the other way round", "notice\r\ntitle\r\n", false},
        {"nothing", "", false},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(static_cast<bool>(showsExactly(onAPipe(c.bytes), TwoLines)), c.shown);
    }
    EXPECT_TRUE(showsExactly(onAPipe(""), {}));
}

// The empty line of the banner has no cells, but moves the cursor on.
TEST(ShowsExactly, AnEmptyLineOnlyMovesTheCursor) {
    const Shown withEmptyLine = TwoLines + ShownLine{4, 1, "", 15};
    const std::string bytes = "\x1b[2;4H\x1b[92;40mtitle\x1b[3;4H\x1b[97;40mnotice";
    EXPECT_TRUE(showsExactly(onTheTerminal(bytes + "\x1b[5;1H"), withEmptyLine));
    EXPECT_FALSE(showsExactly(onTheTerminal(bytes + "\x1b[4;1H"), withEmptyLine));
    EXPECT_TRUE(showsExactly(onAPipe("title\r\nnotice\r\n\r\n"), withEmptyLine));
}

// A description the terminal rules above cannot hold is refused, whatever the
// screen shows, and says so.
TEST(ShowsExactly, RefusesADescriptionItCannotHold) {
    const Shown descriptions[] = {
        {{2, 4, "title", 10}, {2, 6, "over", 12}},
        {{2, 75, "past the edge", 10}},
        {{24, 1, "on row 24, the last scrolling row", 10}},
        {{0, 1, "above the screen", 10}},
    };
    for (const Shown& shown : descriptions) {
        SCOPED_TRACE(shown.back().text);
        const ::testing::AssertionResult result = showsExactly(onTheTerminal(""), shown);
        EXPECT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find("describe this screen another way"),
                  std::string::npos)
            << result.message();
    }
}

}  // namespace
}  // namespace repoll::e2e
