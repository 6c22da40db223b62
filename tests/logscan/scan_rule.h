// The log scan's pattern set written plainly, with the calendar of <chrono>,
// for the tests and the fuzz target to hold the scan to: which texts start the
// scan at a clock minute, and which date a stamp in an item names. A DOS clock that ran
// on past midnight stamps 27 Dec 02:30 as "? 26 Dec 26:30": the minutes are
// looked for from the dates before theirs too, 24 hours more a day while the
// hour has two digits, and a stamp's hour of two digits and a ":" counts its
// date on by its whole days.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace repoll::testing::scan_rule {

namespace chrono = std::chrono;

inline constexpr std::string_view MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Minute {
    chrono::sys_days date;
    int hour = 0;
    int minute = 0;
};

// "05 Mar".
inline std::string dayAndMonth(chrono::sys_days date) {
    const chrono::year_month_day ymd(date);
    char text[16];
    std::snprintf(text, sizeof text, "%02u %s", static_cast<unsigned>(ymd.day()),
                  MonthNames[static_cast<unsigned>(ymd.month()) - 1].data());
    return text;
}

inline std::string patternOf(chrono::sys_days date, int hour, int minute) {
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d", hour, minute);
    return "? " + dayAndMonth(date) + time;
}

// The current clock minute, below 24:00, and the one before it: every text
// whose occurrence in an item makes it a start, and by the days a stamp's
// hour counts on (0 to 4), the day and month of a stamp that then names the
// date of one of the two minutes.
struct PatternSet {
    std::vector<std::string> patterns;
    std::vector<std::string> namedDates[5];
};

inline PatternSet patternSetAt(chrono::year_month_day date, int hour, int minute) {
    const Minute current{chrono::sys_days(date), hour, minute};
    const int before = hour * 60 + minute - 1;
    const Minute previous = before < 0 ? Minute{current.date - chrono::days(1), 23, 59}
                                       : Minute{current.date, before / 60, before % 60};
    PatternSet set;
    for (const Minute& at : {current, previous}) {
        for (int days = 0; days < 5; ++days) {
            const chrono::sys_days counted = at.date - chrono::days(days);
            set.namedDates[days].push_back(dayAndMonth(counted));
            if (at.hour + 24 * days <= 99) {
                set.patterns.push_back(patternOf(counted, at.hour + 24 * days, at.minute));
            }
        }
    }
    return set;
}

inline bool opens(std::string_view item, const PatternSet& set) {
    return std::any_of(set.patterns.begin(), set.patterns.end(), [&](const std::string& pattern) {
        return item.find(pattern) != std::string_view::npos;
    });
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "? ", two digits, a blank, a month name and a blank, anywhere, whose day
// and month, with the whole days of the hour after it, name neither minute's
// date.
inline bool holdsAnotherDate(std::string_view item, const PatternSet& set) {
    for (std::size_t at = 0; at + 9 <= item.size(); ++at) {
        const std::string_view stamp = item.substr(at, 9);
        const std::string_view month = stamp.substr(5, 3);
        if (stamp[0] != '?' || stamp[1] != ' ' || !isDigit(stamp[2]) || !isDigit(stamp[3]) ||
            stamp[4] != ' ' || stamp[8] != ' ' ||
            std::find(std::begin(MonthNames), std::end(MonthNames), month) ==
                std::end(MonthNames)) {
            continue;
        }
        const std::string_view hour = item.substr(at + 9, 3);
        const int days = hour.size() == 3 && isDigit(hour[0]) && isDigit(hour[1]) && hour[2] == ':'
                             ? ((hour[0] - '0') * 10 + (hour[1] - '0')) / 24
                             : 0;
        const std::vector<std::string>& named = set.namedDates[days];
        if (std::find(named.begin(), named.end(), stamp.substr(2, 6)) == named.end()) {
            return true;
        }
    }
    return false;
}

}  // namespace repoll::testing::scan_rule
