// The run's clock stamp and its two search patterns, as the stages share them:
// taken once before the scan and written into every poll log line. The month
// texts are the ones the mailer writes in its log.
#pragma once

#include <array>
#include <string_view>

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

// The current minute and the minute before it. Each begins with the date
// stamp of its own minute ("? 05 Mar "); at 00:00 the two dates differ.
struct SearchPatterns {
    Text currentMinutePattern;   // "? 05 Mar 14:07"
    Text previousMinutePattern;  // "? 05 Mar 14:06"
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
