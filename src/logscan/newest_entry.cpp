#include "logscan/newest_entry.h"

#include <string_view>

#include "channels/input.h"
#include "channels/item_bytes.h"
#include "logscan/date_stamp.h"
#include "shared/run_context.h"

namespace repoll::logscan {

namespace {

// "HH:MM" after the date stamp.
constexpr std::size_t TimeBytes = 5;

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

bool isDatedEntryAt(std::string_view bytes, std::size_t at) {
    if (bytes.size() - at < DateStampBytes + TimeBytes) {
        return false;
    }
    const std::string_view time = bytes.substr(at + DateStampBytes, TimeBytes);
    return isDateStamp(bytes.substr(at, DateStampBytes)) && isDigit(time[0]) && isDigit(time[1]) &&
           time[2] == ':' && isDigit(time[3]) && isDigit(time[4]);
}

bool endsItem(char byte) {
    return channels::item_bytes::endsItem(channels::item_bytes::roleOf(byte));
}

// The item around a place, as the log writes it, without the blanks at its
// ends.
std::string_view itemAround(std::string_view bytes, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && !endsItem(bytes[start - 1])) {
        --start;
    }
    std::size_t end = at;
    while (end < bytes.size() && !endsItem(bytes[end])) {
        ++end;
    }
    std::string_view item = bytes.substr(start, end - start);
    item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
    item.remove_suffix(item.size() - (item.find_last_not_of(' ') + 1));
    return item;
}

constexpr std::int64_t DayMinutes = std::int64_t{24} * 60;

int twoDigits(std::string_view bytes) {
    return (bytes[0] - '0') * 10 + (bytes[1] - '0');
}

// Days since 1 March of year 0, by the Gregorian calendar's rule.
std::int64_t daysOfDate(std::int64_t year, int month, int day) {
    if (month <= 2) {
        --year;
    }
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
}

// An hour from 24 on counts the date on by itself.
std::int64_t minutesOf(std::int64_t year, int month, int day, int hour, int minute) {
    return daysOfDate(year, month, day) * DayMinutes + std::int64_t{hour} * 60 + minute;
}

int monthOf(std::string_view monthText) {
    for (int month = 1; month <= 12; ++month) {
        if (shared::MonthNames[static_cast<std::size_t>(month)] == monthText) {
            return month;
        }
    }
    return 0;
}

}  // namespace

std::optional<std::int64_t> minutesBeforeClock(std::string_view entry,
                                               const shared::SessionStamp& stamp) {
    std::size_t at = entry.find('?');
    while (at != std::string_view::npos && !isDatedEntryAt(entry, at)) {
        at = entry.find('?', at + 1);
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // "? 05 Mar 14:07": the day, the month text with its blanks, the hour and
    // the minute at their places.
    const std::string_view dated = entry.substr(at, DateStampBytes + TimeBytes);
    const std::string_view clock = stamp.hourMinuteText;
    const std::int64_t clockMinutes =
        minutesOf(stamp.year, monthOf(shared::monthText(stamp)), twoDigits(stamp.dayText),
                  twoDigits(clock), twoDigits(clock.substr(3)));
    const auto entryMinutes = [&](std::int64_t year) {
        return minutesOf(year, monthOf(dated.substr(4, 5)), twoDigits(dated.substr(2)),
                         twoDigits(dated.substr(9)), twoDigits(dated.substr(12)));
    };
    const std::int64_t before = clockMinutes - entryMinutes(stamp.year);
    return before < -DayMinutes ? clockMinutes - entryMinutes(stamp.year - 1) : before;
}

std::optional<prims::Text> newestDatedEntry() {
    const std::string tail = channels::dataReadLast(shared::ScannedLogChannel, LookBackBytes);
    const std::string_view bytes(tail);
    for (std::size_t at = bytes.rfind('?'); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : bytes.rfind('?', at - 1)) {
        if (isDatedEntryAt(bytes, at)) {
            return prims::Text(itemAround(bytes, at));
        }
    }
    return std::nullopt;
}

}  // namespace repoll::logscan
