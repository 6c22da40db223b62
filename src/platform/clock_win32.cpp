#include <windows.h>

#include "platform/clock.h"

namespace repoll::platform {

// Local time as Windows keeps it, by its own time zone rules; the
// milliseconds are cut to hundredths, not rounded.
ClockReading readSystemClock() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    ClockReading reading;
    reading.hours = local.wHour;
    reading.minutes = local.wMinute;
    reading.seconds = local.wSecond > 59 ? 59 : local.wSecond;
    reading.hundredths = local.wMilliseconds / 10;
    reading.day = local.wDay;
    reading.month = local.wMonth;
    reading.year = local.wYear;
    return reading;
}

void sleepMilliseconds(int milliseconds) {
    Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

std::int64_t secondsSinceEpoch() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return secondsSinceEpochOfTicks(now.dwHighDateTime, now.dwLowDateTime);
}

}  // namespace repoll::platform
