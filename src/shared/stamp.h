// The run's clock stamp and its two search patterns, as the stages share them:
// taken once before the scan and written into every poll log line. The month
// texts are the ones the mailer writes in its log.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "prims/text.h"

namespace repoll::shared {

using prims::Text;

// What the clock gave, as the poll log line writes it, and the year the
// patterns need to count back over the end of February.
struct SessionStamp {
    Text dayText;           // "05", from the first date reading
    float monthNumber = 0;  // 3, from the second
    int year = 0;           // 2026, from the second, with the month
    Text hourMinuteText;    // "14:07"; "24:00" in the last half second of a day
    Text secondsText;       // ":33"
};

// A DOS clock that runs on past midnight without a new date stamps its
// entries with the old date and hours from 24 on: "? 26 Dec 26:30" is 27 Dec
// 02:30. An hour of two digits counts on at most this many whole days.
inline constexpr int MostDaysCountedOn = 4;

// The current minute and the minute before it. Each begins with the date
// stamp of its own minute ("? 05 Mar "); at 00:00 the two dates differ.
struct SearchPatterns {
    Text currentMinutePattern;   // "? 05 Mar 14:07"
    Text previousMinutePattern;  // "? 05 Mar 14:06"
    // Both minutes as such a clock stamps them from the dates before theirs,
    // 24 hours more a day while the hour has two digits: "? 04 Mar 38:07",
    // "? 03 Mar 62:07", "? 02 Mar 86:07" for 5 Mar 14:07.
    std::vector<Text> countedOnPatterns;
    // By the whole days a stamp's hour counts on, the date stamps that then
    // name the current or the previous minute's date: "? 05 Mar " at 0,
    // "? 04 Mar " at 1.
    std::array<std::array<Text, 2>, MostDaysCountedOn + 1> datesCountedBack;
};

// Indexed by month number 1 to 12; each entry has a blank on both sides.
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "",      " Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
    " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec ",
};

// MonthNames at that month.
std::string_view monthText(int month);
// The month text of the stamp: MonthNames at roundToInteger(monthNumber).
std::string_view monthText(const SessionStamp& stamp);

}  // namespace repoll::shared
