// The run's clock stamp and its two search patterns, as the stages share them:
// taken once before the scan and written into every poll log line. The month
// texts are the ones the mailer writes in its log.
#pragma once

#include <array>
#include <string_view>

#include "prims/text.h"

namespace repoll::shared {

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

// The month text of the stamp: MonthNames at roundToInteger(monthNumber).
std::string_view monthText(const SessionStamp& stamp);

}  // namespace repoll::shared
