#include "logscan/newest_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/stamp.h"

namespace repoll::logscan {
namespace {

shared::SessionStamp stampAt(const char* day, float month, int year, const char* hourMinute) {
    shared::SessionStamp stamp;
    stamp.dayText = day;
    stamp.monthNumber = month;
    stamp.year = year;
    stamp.hourMinuteText = hourMinute;
    stamp.secondsText = ":33";
    return stamp;
}

struct AgeCase {
    std::string_view entry;
    std::optional<std::int64_t> minutes;
};

TEST(MinutesBeforeClock, OfTheFirstDateStampAndTime) {
    const shared::SessionStamp stamp = stampAt("05", 3, 2026, "14:07");
    const AgeCase cases[] = {
        {"? 05 Mar 14:07:20 [7] Carrier lost", 0},
        {"? 05 Mar 14:05:20 [7] Carrier lost", 2},
        {"? 05 Mar 15:07:20 [7] an hour ahead", -60},
        {"? 04 Mar 14:07:20 [7] a day before", 24 * 60},
        // Counted on past midnight: 4 Mar 38:07 is 5 Mar 14:07.
        {"? 04 Mar 38:07:00 [7] counted on", 0},
        {"? 28 Feb 14:07:00 [7] over the end of February", 5 * 24 * 60},
        // More than a day ahead: last year's.
        {"? 06 Mar 14:07:00 [7] a day ahead", -24 * 60},
        {"? 07 Mar 14:07:00 [7] last year", (365 - 2) * 24 * 60},
        {"+ 05 Mar 14:07:00 ? 05 Mar 14:00:00 the second", 7},
        {"+ 05 Mar 14:07:00 no date stamp", std::nullopt},
        {"? 05 Mar 14:0", std::nullopt},
    };
    for (const AgeCase& c : cases) {
        EXPECT_EQ(minutesBeforeClock(c.entry, stamp), c.minutes) << c.entry;
    }
}

TEST(MinutesBeforeClock, OverTheYearAndALeapDay) {
    EXPECT_EQ(minutesBeforeClock("? 31 Dec 23:59:00 x", stampAt("01", 1, 2026, "00:01")), 2);
    EXPECT_EQ(minutesBeforeClock("? 29 Feb 23:59:00 x", stampAt("01", 3, 2024, "00:00")), 1);
}

}  // namespace
}  // namespace repoll::logscan
