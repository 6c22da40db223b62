#include <cerrno>
#include <ctime>

#include "platform/clock.h"

namespace repoll::platform {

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

void sleepMilliseconds(int milliseconds) {
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

std::int64_t secondsSinceEpoch() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

// The clock now less the time since the start, sleep included: the start
// as this process's clock tells it, the clock that file times are read by.
std::optional<std::int64_t> systemHostStartSeconds() {
    timespec now{};
    timespec sinceStart{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        clock_gettime(CLOCK_BOOTTIME, &sinceStart) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(now.tv_sec - sinceStart.tv_sec);
}

}  // namespace repoll::platform
