#include "logscan/date_stamp.h"

#include <algorithm>

#include "bytes/ascii.h"

namespace repoll::logscan {

namespace {

using bytes::isDigit;

bool isDateStampAt(std::string_view bytes, std::size_t at) {
    if (bytes.size() - at < DateStampBytes || bytes[at] != '?' || bytes[at + 1] != ' ' ||
        !isDigit(bytes[at + 2]) || !isDigit(bytes[at + 3])) {
        return false;
    }
    const std::string_view month = bytes.substr(at + 4, DateStampBytes - 4);
    return std::find(shared::MonthNames.begin() + 1, shared::MonthNames.end(), month) !=
           shared::MonthNames.end();
}

bool twoDigitsAt(std::string_view bytes, std::size_t at) {
    return bytes.size() - at >= 2 && isDigit(bytes[at]) && isDigit(bytes[at + 1]);
}

int twoDigitValue(std::string_view bytes, std::size_t at) {
    return bytes::digitValue(bytes[at]) * 10 + bytes::digitValue(bytes[at + 1]);
}

bool namesAPatternsDate(const StampRead& stamp, const shared::SearchPatterns& patterns) {
    const auto& dates = patterns.datesCountedBack[static_cast<std::size_t>(stamp.daysCountedOn())];
    return std::find(dates.begin(), dates.end(), stamp.date) != dates.end();
}

}  // namespace

std::optional<StampRead> readStamp(std::string_view bytes, std::size_t at) {
    if (at > bytes.size() || !isDateStampAt(bytes, at)) {
        return std::nullopt;
    }
    StampRead stamp{bytes.substr(at, DateStampBytes), std::nullopt, false};
    const std::size_t hourAt = at + DateStampBytes;
    if (twoDigitsAt(bytes, hourAt) && bytes.size() - hourAt > 2 && bytes[hourAt + 2] == ':') {
        stamp.hour = twoDigitValue(bytes, hourAt);
        stamp.minuteFollows = twoDigitsAt(bytes, hourAt + 3);
    }
    return stamp;
}

bool holdsOtherDateStamp(std::string_view item, const shared::SearchPatterns& patterns) {
    for (std::size_t at = item.find('?');
         at != std::string_view::npos && at + DateStampBytes <= item.size();
         at = item.find('?', at + 1)) {
        const std::optional<StampRead> stamp = readStamp(item, at);
        if (stamp && !namesAPatternsDate(*stamp, patterns)) {
            return true;
        }
    }
    return false;
}

std::vector<prims::Text> ownDateStampStarts(const shared::SearchPatterns& patterns) {
    static constexpr std::string_view HourStarts[] = {"0", "1", "20", "21", "22", "23"};
    std::vector<prims::Text> starts;
    for (const prims::Text& date : patterns.datesCountedBack[0]) {
        for (const std::string_view hour : HourStarts) {
            prims::Text start = date + std::string(hour);
            if (std::find(starts.begin(), starts.end(), start) == starts.end()) {
                starts.push_back(std::move(start));
            }
        }
    }
    return starts;
}

}  // namespace repoll::logscan
