#include "logscan/newest_entry.h"

#include <string_view>

#include "bytes/ascii.h"
#include "channels/input.h"
#include "channels/item_bytes.h"
#include "logscan/date_stamp.h"
#include "shared/run_context.h"

namespace repoll::logscan {

namespace {

// A date stamp followed by a time, "HH:MM".
bool isDatedEntryAt(std::string_view bytes, std::size_t at) {
    const std::optional<StampRead> stamp = readStamp(bytes, at);
    return stamp && stamp->minuteFollows;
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

int twoDigits(std::string_view digits) {
    return bytes::digitValue(digits[0]) * 10 + bytes::digitValue(digits[1]);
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
    std::optional<StampRead> read;
    std::size_t at = entry.find('?');
    for (; at != std::string_view::npos; at = entry.find('?', at + 1)) {
        read = readStamp(entry, at);
        if (read && read->minuteFollows) {
            break;
        }
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // "? 05 Mar 14:07": the day and the month text with its blanks in the
    // date stamp, the minute after the hour and its ":".
    const std::string_view date = read->date;
    const std::string_view minute = entry.substr(at + DateStampBytes + 3, 2);
    const std::string_view clock = stamp.hourMinuteText;
    const std::int64_t clockMinutes =
        minutesOf(stamp.year, monthOf(shared::monthText(stamp)), twoDigits(stamp.dayText),
                  twoDigits(clock), twoDigits(clock.substr(3)));
    const auto entryMinutes = [&](std::int64_t year) {
        return minutesOf(year, monthOf(date.substr(4, 5)), twoDigits(date.substr(2)),
                         read->hour.value_or(0), twoDigits(minute));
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
