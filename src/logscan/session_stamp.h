// The clock of the run, read once: the stamp written into every poll log line
// and the two search patterns of the current and the previous minute.
#pragma once

#include "prims/text.h"
#include "shared/stamp.h"

namespace repoll::logscan {

using prims::Text;

using shared::SearchPatterns;
using shared::SessionStamp;

// "HH:MM:SS", hundredths of 50 and more adding a second ("24:00:00" in the
// last half second of a day, the date not advanced).
Text clockTimeText();
// "MM-DD-YYYY".
Text clockDateText();

// Reads the clock four times: time, time, date, date.
SessionStamp takeSessionStamp();
SearchPatterns buildSearchPatterns(const SessionStamp& stamp);

}  // namespace repoll::logscan
