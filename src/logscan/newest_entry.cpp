#include "logscan/newest_entry.h"

#include <string_view>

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
