#include "logscan/date_stamp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "logscan/session_stamp.h"

namespace repoll::logscan {
namespace {

struct StampCase {
    std::string item;
    bool otherDate;
};

// The patterns of 00:00 on 5 March 2026: the two minutes' dates are 05 Mar
// and 04 Mar.
shared::SearchPatterns midnightPatterns() {
    shared::SessionStamp stamp;
    stamp.dayText = "05";
    stamp.monthNumber = 3;
    stamp.year = 2026;
    stamp.hourMinuteText = "00:00";
    stamp.secondsText = ":10";
    return buildSearchPatterns(stamp);
}

TEST(DateStamp, AnotherDateAnywhereInTheItem) {
    const StampCase cases[] = {
        {"? 05 Mar 14:07:20 [7] Carrier lost", false},
        {"? 04 Mar 23:59:30 [7] x", false},
        {"? 06 Mar 00:00:00 [7] x", true},
        {"x ? 06 Mar y", true},
        {"? 05 Mar 14:07:20 then ? 06 Mar 00:00:00", true},
        {"? 05 Mar 14:07:20 then ? 04 Mar 23:59", false},
        // Any two digits make a day, but only these twelve a month.
        {"? 99 Mar x", true},
        {"? 00 Jan x", true},
        {"? 12 Sep x", true},
        {"? 31 Dec ", true},
        {"? 05 MAR x", false},
        {"? 05 mar x", false},
        {"? 05 Mrz x", false},
        {"? 5 Mar x", false},
        {"?  05 Mar x", false},
        {"?05 Mar x", false},
        {"! 06 Mar x", false},
        {"? 0a Mar x", false},
        {"? 06 Mar", false},
        {"? 06 Marx", false},
        // A stamp that a question mark just before it does not hide.
        {"?? 06 Mar x", true},
        {"", false},
        {"?", false},
    };
    const shared::SearchPatterns patterns = midnightPatterns();
    for (const StampCase& c : cases) {
        EXPECT_EQ(holdsOtherDateStamp(c.item, patterns), c.otherDate) << "[" << c.item << "]";
    }
}

// A stamp's hour of 24 and more counts its date on by its whole days.
TEST(DateStamp, AnHourFrom24OnCountsTheDateOn) {
    const StampCase cases[] = {
        {"? 04 Mar 24:00:00 x", false},
        {"? 04 Mar 47:59:59 x", false},
        {"? 04 Mar 48:00:00 x", true},
        {"? 05 Mar 24:00:00 x", true},
        {"? 03 Mar 24:10:00 x", false},
        {"? 03 Mar 48:10:00 x", false},
        {"? 03 Mar 72:00:00 x", true},
        {"? 01 Mar 96:00:00 x", false},
        {"? 28 Feb 99:59:59 x", false},
        {"? 29 Feb 96:00:00 x", true},
        // A real stamp of the day before the day before is that day's.
        {"? 03 Mar 10:00:00 x", true},
        // Only two digits and a ":" are an hour.
        {"? 03 Mar 24 x", true},
        {"? 04 Mar 48 x", false},
        {"? 03 Mar 24:", false},
        {"? 03 Mar 2:40:00 x", true},
        {"? 04 Mar 24:00 then ? 03 Mar 72:00", true},
        {"? 04 Mar 24:00 then ? 02 Mar 72:00", false},
    };
    const shared::SearchPatterns patterns = midnightPatterns();
    for (const StampCase& c : cases) {
        EXPECT_EQ(holdsOtherDateStamp(c.item, patterns), c.otherDate) << "[" << c.item << "]";
    }
}

TEST(DateStamp, DaysCountedOnByTheHour) {
    const std::pair<const char*, int> cases[] = {
        {"00:00:00", 0}, {"23:59", 0}, {"24:00", 1}, {"47:", 1}, {"48:", 2},
        {"72:", 3},      {"95:", 3},   {"96:", 4},   {"99:", 4}, {"24", 0},
        {"2:", 0},       {"ab:", 0},   {"2a:", 0},   {"", 0},    {"24 :", 0},
    };
    for (const auto& [after, days] : cases) {
        const std::string bytes = std::string("? 04 Mar ") + after;
        const std::optional<StampRead> stamp = readStamp(bytes, 0);
        ASSERT_TRUE(stamp.has_value()) << "[" << bytes << "]";
        EXPECT_EQ(stamp->daysCountedOn(), days) << "[" << bytes << "]";
    }
}

// What the reader makes of the bytes at a place: no stamp, a date alone, a
// date and an hour, or a date and a time.
TEST(DateStamp, TheReaderTellsTheDateTheHourAndTheMinute) {
    struct ReadCase {
        std::string bytes;
        std::size_t at;
        bool stamp;
        std::string date;
        std::optional<int> hour;
        bool minuteFollows;
    };
    const ReadCase cases[] = {
        {"? 05 Mar 14:07:20 [7] x", 0, true, "? 05 Mar ", 14, true},
        {"x ? 26 Dec 26:30", 2, true, "? 26 Dec ", 26, true},
        {"? 26 Dec 26:3", 0, true, "? 26 Dec ", 26, false},
        {"? 26 Dec 26:", 0, true, "? 26 Dec ", 26, false},
        {"? 26 Dec 26", 0, true, "? 26 Dec ", std::nullopt, false},
        {"? 26 Dec 2:30", 0, true, "? 26 Dec ", std::nullopt, false},
        {"? 26 Dec ", 0, true, "? 26 Dec ", std::nullopt, false},
        {"? 26 Dec", 0, false, "", std::nullopt, false},
        {"x ? 26 Dec 26:30", 0, false, "", std::nullopt, false},
        {"? 26 DEC 14:07", 0, false, "", std::nullopt, false},
        {"? 2x Dec 14:07", 0, false, "", std::nullopt, false},
        {"?", 1, false, "", std::nullopt, false},
    };
    for (const ReadCase& c : cases) {
        const std::optional<StampRead> stamp = readStamp(c.bytes, c.at);
        ASSERT_EQ(stamp.has_value(), c.stamp) << "[" << c.bytes << "] at " << c.at;
        if (stamp) {
            EXPECT_EQ(stamp->date, c.date) << "[" << c.bytes << "]";
            EXPECT_EQ(stamp->hour, c.hour) << "[" << c.bytes << "]";
            EXPECT_EQ(stamp->minuteFollows, c.minuteFollows) << "[" << c.bytes << "]";
        }
    }
}

// A "?" that begins one of them begins a stamp of the two minutes' dates at an
// hour of that day.
TEST(DateStamp, TheStartsOfTheTwoMinutesOwnStamps) {
    EXPECT_EQ(
        ownDateStampStarts(midnightPatterns()),
        (std::vector<prims::Text>{"? 05 Mar 0", "? 05 Mar 1", "? 05 Mar 20", "? 05 Mar 21",
                                  "? 05 Mar 22", "? 05 Mar 23", "? 04 Mar 0", "? 04 Mar 1",
                                  "? 04 Mar 20", "? 04 Mar 21", "? 04 Mar 22", "? 04 Mar 23"}));
    shared::SearchPatterns patterns = midnightPatterns();
    patterns.datesCountedBack[0] = {"? 05 Mar ", "? 05 Mar "};
    EXPECT_EQ(ownDateStampStarts(patterns),
              (std::vector<prims::Text>{"? 05 Mar 0", "? 05 Mar 1", "? 05 Mar 20", "? 05 Mar 21",
                                        "? 05 Mar 22", "? 05 Mar 23"}));
}

}  // namespace
}  // namespace repoll::logscan
