#include <ctime>

#include "platform/clock.h"

namespace repoll::platform {

namespace {

ClockReading readSystemClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    ClockReading reading;
    reading.hours = local.tm_hour;
    reading.minutes = local.tm_min;
    // A leap second reads as the last second of its minute, as DOS never
    // showed a 60.
    reading.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    reading.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    reading.day = local.tm_mday;
    reading.month = local.tm_mon + 1;
    reading.year = local.tm_year + 1900;
    return reading;
}

ClockSource currentSource = readSystemClock;

}  // namespace

ClockReading readClock() { return currentSource(); }

void setClockSource(ClockSource source) {
    currentSource = source != nullptr ? source : readSystemClock;
}

}  // namespace repoll::platform
