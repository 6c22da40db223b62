#include "platform/clock.h"

namespace repoll::platform {

namespace {

// 100-nanosecond ticks from 1601 to 1970, and in a second.
constexpr std::int64_t TicksFrom1601To1970 = 116'444'736'000'000'000;
constexpr std::int64_t TicksPerSecond = 10'000'000;

ClockSource currentSource = readSystemClock;
PauseSource currentPause = sleepMilliseconds;

}  // namespace

ClockReading readClock() {
    return currentSource();
}

void setClockSource(ClockSource source) {
    currentSource = source != nullptr ? source : readSystemClock;
}

std::int64_t secondsSinceEpochOfTicks(std::uint32_t highTicks, std::uint32_t lowTicks) {
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(highTicks) << 32) | lowTicks);
    return (ticks - TicksFrom1601To1970) / TicksPerSecond;
}

void pauseMilliseconds(int milliseconds) {
    currentPause(milliseconds);
}

void setPauseSource(PauseSource source) {
    currentPause = source != nullptr ? source : sleepMilliseconds;
}

}  // namespace repoll::platform
