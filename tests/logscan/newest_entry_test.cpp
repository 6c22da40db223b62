#include "logscan/newest_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "shared/run_context.h"
#include "shared/stamp.h"
#include "support/fake_host.h"

namespace repoll::logscan {
namespace {

using repoll::testing::FakeHostScope;

// The newest dated entry of a log read to its end as the scan reads it.
std::optional<prims::Text> newestOfLog(const std::string& log) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/bink.log", log);
    channels::openChannel("C:\\BINK.LOG", shared::ScannedLogChannel, channels::OpenMode::Input);
    while (!channels::atEnd(shared::ScannedLogChannel)) {
        channels::readItem(shared::ScannedLogChannel);
    }
    std::optional<prims::Text> newest = newestDatedEntry();
    channels::closeAllChannels();
    return newest;
}

TEST(NewestEntry, TheLastItemWithADateStampAndATime) {
    const struct {
        const char* name;
        std::string log;
        std::optional<std::string> newest;
    } cases[] = {
        {"an item of a line with a comma",
         "? 05 Mar 15:07:20 [7] call,  ? 05 Mar 15:07:21 second  \r\nno stamp in this one\r\n",
         "? 05 Mar 15:07:21 second"},
        {"the stamp inside the item", "+ 05 Mar 14:07 x ? 26 Dec 26:30:05 counted on\r\n",
         "+ 05 Mar 14:07 x ? 26 Dec 26:30:05 counted on"},
        {"blanks and tabs before it", "  \t? 05 Mar 14:07 lead\r\n", "? 05 Mar 14:07 lead"},
        {"line feeds alone", "? 05 Mar 14:07 a\n? 05 Mar 14:08 b\n", "? 05 Mar 14:08 b"},
        {"carriage returns alone", "? 05 Mar 14:07 a\r? 05 Mar 14:08 b\r", "? 05 Mar 14:08 b"},
        {"no line end at the end", "? 05 Mar 14:07 a\r\n? 05 Mar 14:08", "? 05 Mar 14:08"},
        {"a month in other letters is no stamp", "? 05 Mar 14:07 a\r\n? 05 MAR 15:00 b\r\n",
         "? 05 Mar 14:07 a"},
        {"a date without a time is none", "? 05 Mar 14:07 a\r\n? 06 Mar 1 b\r\n? 06 Mar 9:00\r\n",
         "? 05 Mar 14:07 a"},
        {"an hour without its minute is none", "? 05 Mar 14:07 a\r\n? 06 Mar 14:\r\n",
         "? 05 Mar 14:07 a"},
        {"an empty log", "", std::nullopt},
        {"no dated entry", "+ mailer started\r\n? no date\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<prims::Text> newest = newestOfLog(c.log);
        EXPECT_EQ(newest, c.newest) << c.name;
    }
}

// Only the log's last 64 KiB are read again: an entry just before them is not
// found, one that ends within them is.
TEST(NewestEntry, OnlyTheLastStretchOfTheLogIsLookedAt) {
    const std::string entry = "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n";
    const std::string line = std::string(62, 'x') + "\r\n";  // 64 bytes
    std::string within = entry;
    std::string beyond = entry;
    for (int lines = 0; lines < 1023; ++lines) {
        within += line;
        beyond += line;
    }
    // After the entry, 64 KiB less one line, and 64 KiB.
    beyond += line;
    EXPECT_EQ(newestOfLog(within),
              std::optional<std::string>("? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)"));
    EXPECT_EQ(newestOfLog(beyond), std::nullopt);
}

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
