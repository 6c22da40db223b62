#include "platform/clock.h"

namespace repoll::platform {

namespace {

ClockSource currentSource = readSystemClock;
PauseSource currentPause = sleepMilliseconds;
HostStartSource currentHostStart = systemHostStartSeconds;

}  // namespace

ClockReading readClock() {
    return currentSource();
}

void setClockSource(ClockSource source) {
    currentSource = source != nullptr ? source : readSystemClock;
}

std::optional<std::int64_t> hostStartSeconds() {
    return currentHostStart();
}

void setHostStartSource(HostStartSource source) {
    currentHostStart = source != nullptr ? source : systemHostStartSeconds;
}

void pauseMilliseconds(int milliseconds) {
    currentPause(milliseconds);
}

void setPauseSource(PauseSource source) {
    currentPause = source != nullptr ? source : sleepMilliseconds;
}

}  // namespace repoll::platform
