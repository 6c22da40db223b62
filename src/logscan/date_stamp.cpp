#include "logscan/date_stamp.h"

#include <algorithm>

namespace repoll::logscan {

namespace {

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

bool namesAPatternsDate(std::string_view stamp, int days, const shared::SearchPatterns& patterns) {
    const auto& dates = patterns.datesCountedBack[static_cast<std::size_t>(days)];
    return std::find(dates.begin(), dates.end(), stamp) != dates.end();
}

}  // namespace

bool isDateStamp(std::string_view bytes) {
    if (bytes.size() != DateStampBytes || bytes[0] != '?' || bytes[1] != ' ' ||
        !isDigit(bytes[2]) || !isDigit(bytes[3])) {
        return false;
    }
    const std::string_view month = bytes.substr(4);
    return std::find(shared::MonthNames.begin() + 1, shared::MonthNames.end(), month) !=
           shared::MonthNames.end();
}

int daysCountedOn(std::string_view afterStamp) {
    if (afterStamp.size() < 3 || !isDigit(afterStamp[0]) || !isDigit(afterStamp[1]) ||
        afterStamp[2] != ':') {
        return 0;
    }
    return ((afterStamp[0] - '0') * 10 + (afterStamp[1] - '0')) / 24;
}

bool holdsOtherDateStamp(std::string_view item, const shared::SearchPatterns& patterns) {
    for (std::size_t at = item.find('?');
         at != std::string_view::npos && at + DateStampBytes <= item.size();
         at = item.find('?', at + 1)) {
        const std::string_view stamp = item.substr(at, DateStampBytes);
        if (isDateStamp(stamp) &&
            !namesAPatternsDate(stamp, daysCountedOn(item.substr(at + DateStampBytes)), patterns)) {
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
