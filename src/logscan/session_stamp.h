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

// Reads the clock four times: time, time, date, date. The hour and minute come
// from the first time, the seconds from the second, the day from the first
// date and the month and year from the second.
SessionStamp takeSessionStamp();
// The clock minute of the stamp and the one before it, across the hour, the
// day, the month and the year: at 00:00 on 1 March 2024 they are
// "? 01 Mar 00:00" and "? 29 Feb 23:59". A stamp of 24:00 names 00:00 of the
// next day. Beside them their counted-on forms of the four dates before, and
// the dates a stamp names that counts on, all counted back in the years of
// the run's clock.
SearchPatterns buildSearchPatterns(const SessionStamp& stamp);

}  // namespace repoll::logscan
