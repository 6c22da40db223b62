#include <windows.h>

#include "platform/clock.h"

namespace repoll::platform {

namespace {

// 100-nanosecond ticks from 1601 to 1970, and in a second.
constexpr std::int64_t TicksFrom1601To1970 = 116'444'736'000'000'000;
constexpr std::int64_t TicksPerSecond = 10'000'000;

}  // namespace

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
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return (ticks - TicksFrom1601To1970) / TicksPerSecond;
}

// The clock now less the milliseconds since the start, sleep included.
std::optional<std::int64_t> systemHostStartSeconds() {
    return secondsSinceEpoch() - static_cast<std::int64_t>(GetTickCount64() / 1000);
}

}  // namespace repoll::platform
