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

}  // namespace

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
