#include "logscan/date_stamp.h"

#include <algorithm>

#include "shared/stamp.h"

namespace repoll::logscan {

namespace {

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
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

std::string_view dateStampOf(std::string_view pattern) {
    return pattern.substr(0, DateStampBytes);
}

bool holdsOtherDateStamp(std::string_view item, std::string_view first, std::string_view second) {
    for (std::size_t at = item.find('?');
         at != std::string_view::npos && at + DateStampBytes <= item.size();
         at = item.find('?', at + 1)) {
        const std::string_view stamp = item.substr(at, DateStampBytes);
        if (isDateStamp(stamp) && stamp != first && stamp != second) {
            return true;
        }
    }
    return false;
}

}  // namespace repoll::logscan
