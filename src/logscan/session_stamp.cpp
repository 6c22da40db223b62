#include "logscan/session_stamp.h"

#include <cstdio>

#include "errors/run_error.h"
#include "platform/clock.h"
#include "prims/number.h"

namespace repoll::logscan {

namespace {

Text twoDigits(int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", value);
    return digits;
}

Text previousMinuteText(std::string_view hourMinuteText) {
    float minute =
        prims::keepAsSingle(prims::numberFromText(prims::textRight(hourMinuteText, 2)) - 1);
    // The hour is left alone: at 14:00 the minute before is 14:59.
    if (minute == -1) {
        minute = 59;
    }
    Text text = prims::textTrimLeft(prims::singleToText(minute));
    if (prims::textLength(text) < 2) {
        text = prims::textConcat("0", text);
    }
    return text;
}

}  // namespace

Text clockTimeText() {
    const platform::ClockReading now = platform::readClock();
    int hours = now.hours;
    int minutes = now.minutes;
    int seconds = now.seconds;
    // The hours are not wrapped: the last half second of a day is 24:00:00.
    if (now.hundredths >= 50 && ++seconds == 60) {
        seconds = 0;
        if (++minutes == 60) {
            minutes = 0;
            ++hours;
        }
    }
    return prims::textJoin({twoDigits(hours), ":", twoDigits(minutes), ":", twoDigits(seconds)});
}

Text clockDateText() {
    const platform::ClockReading now = platform::readClock();
    char date[32];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month, now.day, now.year);
    return date;
}

SessionStamp takeSessionStamp() {
    SessionStamp stamp;
    const Text firstTime = clockTimeText();
    const Text secondTime = clockTimeText();
    stamp.secondsText = prims::textRight(secondTime, 3);
    stamp.hourMinuteText = prims::textMid(firstTime, 1, 5);
    const Text firstDate = clockDateText();
    stamp.dayText = prims::textMid(firstDate, 4, 2);
    const Text secondDate = clockDateText();
    stamp.monthNumber = prims::keepAsSingle(prims::numberFromText(prims::textLeft(secondDate, 2)));
    stamp.previousMinuteText = previousMinuteText(stamp.hourMinuteText);
    return stamp;
}

SearchPatterns buildSearchPatterns(const SessionStamp& stamp) {
    const std::string_view month = shared::monthText(stamp);
    SearchPatterns patterns;
    patterns.currentMinutePattern =
        prims::textJoin({"? ", stamp.dayText, month, stamp.hourMinuteText});
    patterns.previousMinutePattern =
        prims::textJoin({"? ", stamp.dayText, month, prims::textLeft(stamp.hourMinuteText, 3),
                         stamp.previousMinuteText});
    return patterns;
}

}  // namespace repoll::logscan
