#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <string>
#include <string_view>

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

namespace {

// The "btime" line of /proc/stat: the kernel's own figure, which a fake
// clock of the process does not change.
std::optional<std::int64_t> bootTimeOfProcStat() {
    const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break;
        }
        text.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    constexpr std::string_view Key = "\nbtime ";
    const std::size_t at = text.find(Key);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    const char* first = text.data() + at + Key.size();
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), seconds);
    return error == std::errc() && end != first ? std::optional(seconds) : std::nullopt;
}

}  // namespace

// Where /proc is not there: the clock now less the time since the start.
std::optional<std::int64_t> systemHostStartSeconds() {
    if (const std::optional<std::int64_t> boot = bootTimeOfProcStat()) {
        return boot;
    }
    timespec now{};
    timespec sinceStart{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        clock_gettime(CLOCK_BOOTTIME, &sinceStart) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(now.tv_sec - sinceStart.tv_sec);
}

}  // namespace repoll::platform
