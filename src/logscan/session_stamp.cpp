#include "logscan/session_stamp.h"

#include <cstdio>
#include <optional>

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

Text dateStampOf(const PatternDate& date) {
    return prims::textJoin({"? ", twoDigits(date.day), shared::monthText(date.month)});
}

Text patternOf(const PatternMinute& at) {
    return prims::textJoin({dateStampOf(at.date), twoDigits(at.hour), ":", twoDigits(at.minute)});
}

PatternDate daysBefore(PatternDate date, int days) {
    for (int day = 0; day < days; ++day) {
        date = dayBefore(date);
    }
    return date;
}

// The minute as a clock stamps it that has counted on `days` past midnight
// since its date was set, while the hour keeps two digits.
std::optional<PatternMinute> countedOn(const PatternMinute& at, int days) {
    const int hour = at.hour + 24 * days;
    if (hour > 99) {
        return std::nullopt;
    }
    return PatternMinute{daysBefore(at.date, days), hour, at.minute};
}

SearchPatterns patternsOf(const PatternMinute& current, const PatternMinute& previous) {
    SearchPatterns patterns{patternOf(current), patternOf(previous), {}, {}};
    for (int days = 0; days <= shared::MostDaysCountedOn; ++days) {
        patterns.datesCountedBack[static_cast<std::size_t>(days)] = {
            dateStampOf(daysBefore(current.date, days)),
            dateStampOf(daysBefore(previous.date, days))};
        if (days == 0) {
            continue;
        }
        for (const PatternMinute* minute : {&current, &previous}) {
            if (const std::optional<PatternMinute> form = countedOn(*minute, days)) {
                patterns.countedOnPatterns.push_back(patternOf(*form));
            }
        }
    }
    return patterns;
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
    return patternsOf(current, previous);
}

}  // namespace repoll::logscan
