// The wall clock: local time of day with hundredths of a second, and the local
// date. Each call reads the system clock once; tests substitute a source.
#pragma once

namespace repoll::platform {

struct ClockReading {
    int hours = 0;  // 0 to 23
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;  // 0 to 99, the fraction of the second cut, not rounded
    int day = 1;         // 1 to 31
    int month = 1;       // 1 to 12
    int year = 1980;
};

ClockReading readClock();

using ClockSource = ClockReading (*)();

// nullptr restores the system clock.
void setClockSource(ClockSource source);

}  // namespace repoll::platform
