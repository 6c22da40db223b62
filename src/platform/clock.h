// The wall clock: local time of day with hundredths of a second, and the local
// date. Each call reads the system clock once; tests substitute a source.
#pragma once

#include <cstdint>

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

// The host's own clock and pause, in force unless a test put others in place.
ClockReading readSystemClock();
void sleepMilliseconds(int milliseconds);

// The system clock as file times count it: seconds since 1970 (UTC).
std::int64_t secondsSinceEpoch();

// A Windows time, 100-nanosecond ticks since 1601 (UTC) in two 32-bit
// halves as its FILETIME holds them, in those seconds.
std::int64_t secondsSinceEpochOfTicks(std::uint32_t highTicks, std::uint32_t lowTicks);

// Lets the given time pass, whatever the clock says meanwhile. Tests put a
// pause of their own in place; nullptr restores the real one.
void pauseMilliseconds(int milliseconds);
using PauseSource = void (*)(int milliseconds);
void setPauseSource(PauseSource source);

}  // namespace repoll::platform
