#include "logscan/session_stamp.h"

#include <cstdio>

#include "platform/clock.h"
#include "prims/number.h"

namespace repoll::logscan {

namespace {

Text twoDigits(int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", value);
    return digits;
}

int numberOf(std::string_view digits) {
    return prims::roundToInteger(prims::numberFromText(digits));
}

// A date as the patterns name it; the year only tells how long February is.
struct PatternDate {
    int day = 1;
    int month = 1;
    int year = 0;
};

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int month, int year) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : Days[month - 1];
}

// Day and month come from two readings, so around a midnight at a month's
// end they may name a day the month lacks ("31 Feb"): the day after it is
// the first of the next month, the day before it the one below.
PatternDate dayAfter(PatternDate date) {
    if (date.day < daysInMonth(date.month, date.year)) {
        ++date.day;
        return date;
    }
    date.day = 1;
    if (++date.month > 12) {
        date.month = 1;
        ++date.year;
    }
    return date;
}

PatternDate dayBefore(PatternDate date) {
    if (date.day > 1) {
        --date.day;
        return date;
    }
    if (--date.month < 1) {
        date.month = 12;
        --date.year;
    }
    date.day = daysInMonth(date.month, date.year);
    return date;
}

struct PatternMinute {
    PatternDate date;
    int hour = 0;
    int minute = 0;
};

PatternMinute minuteBefore(PatternMinute at) {
    if (at.minute > 0) {
        --at.minute;
    } else if (at.hour > 0) {
        --at.hour;
        at.minute = 59;
    } else {
        at = {dayBefore(at.date), 23, 59};
    }
    return at;
}

Text patternOf(const PatternMinute& at) {
    return prims::textJoin({"? ", twoDigits(at.date.day), shared::monthText(at.date.month),
                            twoDigits(at.hour), ":", twoDigits(at.minute)});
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
    stamp.year = numberOf(prims::textRight(secondDate, 4));
    return stamp;
}

SearchPatterns buildSearchPatterns(const SessionStamp& stamp) {
    // A month outside the twelve raises here, before any day is counted in it;
    // the clock never gives one.
    shared::monthText(stamp);
    const PatternDate read{numberOf(stamp.dayText), prims::roundToInteger(stamp.monthNumber),
                           stamp.year};
    const PatternMinute stamped{read, numberOf(prims::textLeft(stamp.hourMinuteText, 2)),
                                numberOf(prims::textRight(stamp.hourMinuteText, 2))};
    // The last half second of a day rounds to 24:00, which no entry carries:
    // it stands for 00:00 of the next day, and the minute before that is
    // 23:59 of the date read.
    const bool endOfDay = stamped.hour == 24;
    const PatternMinute current = endOfDay ? PatternMinute{dayAfter(read), 0, 0} : stamped;
    const PatternMinute previous = endOfDay ? PatternMinute{read, 23, 59} : minuteBefore(current);
    return SearchPatterns{patternOf(current), patternOf(previous)};
}

}  // namespace repoll::logscan
