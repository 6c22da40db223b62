#include "platform/clock.h"

namespace repoll::platform {

namespace {

ClockSource currentSource = readSystemClock;
PauseSource currentPause = sleepMilliseconds;

}  // namespace

ClockReading readClock() {
    return currentSource();
}

void setClockSource(ClockSource source) {
    currentSource = source != nullptr ? source : readSystemClock;
}

void pauseMilliseconds(int milliseconds) {
    currentPause(milliseconds);
}

void setPauseSource(PauseSource source) {
    currentPause = source != nullptr ? source : sleepMilliseconds;
}

}  // namespace repoll::platform
