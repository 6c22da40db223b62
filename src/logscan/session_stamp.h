// The clock of the run, read once: the stamp written into every poll log line
// and the two search patterns of the current and the previous minute.
#pragma once

#include <array>
#include <string_view>

#include "prims/text.h"

namespace repoll::logscan {

using prims::Text;

struct SessionStamp {
    Text dayText;             // "05"
    float monthNumber = 0;    // 3
    Text hourMinuteText;      // "14:07"
    Text secondsText;         // ":33"
    Text previousMinuteText;  // "06"
};

struct SearchPatterns {
    Text currentMinutePattern;   // "? 05 Mar 14:07"
    Text previousMinutePattern;  // "? 05 Mar 14:06"
};

// Indexed by month number 1 to 12; each entry has a blank on both sides.
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "",      " Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
    " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec ",
};

// "HH:MM:SS", hundredths of 50 and more adding a second ("24:00:00" in the
// last half second of a day, the date not advanced).
Text clockTimeText();
// "MM-DD-YYYY".
Text clockDateText();

// Reads the clock four times: time, time, date, date.
SessionStamp takeSessionStamp();
SearchPatterns buildSearchPatterns(const SessionStamp& stamp);

// The month text of the stamp: MonthNames at roundToInteger(monthNumber).
std::string_view monthText(const SessionStamp& stamp);

}  // namespace repoll::logscan
