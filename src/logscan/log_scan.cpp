#include "logscan/log_scan.h"

#include <optional>

#include "outbound/poll.h"
#include "outbound/request.h"
#include "prims/channels.h"

namespace repoll::logscan {

using prims::ScannedLogChannel;

const ScanActions OutboundActions = {outbound::createPoll, outbound::requestFailedFile};

namespace {

bool holds(std::string_view item, std::string_view text) {
    return prims::textFind(item, text) != 0;
}

// Searching: every item is read and looked at for the two patterns only.
std::optional<Text> findStartItem(const SearchPatterns& patterns) {
    while (!prims::atEnd(ScannedLogChannel)) {
        Text item = prims::readItem(ScannedLogChannel);
        if (holds(item, patterns.currentMinutePattern) ||
            holds(item, patterns.previousMinutePattern)) {
            return item;
        }
    }
    return std::nullopt;
}

}  // namespace

void scanLog(run::RunContext& context, const ScanActions& actions) {
    std::optional<Text> start = findStartItem(context.patterns);
    if (!start) {
        return;
    }
    Text item = std::move(*start);
    // A lost carrier is looked for before the next read and a failed transfer
    // right after it: so the last item is never taken for a lost carrier, the
    // start item never for a failed transfer, and an item with both texts
    // gets its request before its poll.
    while (!prims::atEnd(ScannedLogChannel)) {
        if (holds(item, CarrierLostText)) {
            actions.createPoll(item, context);
        }
        item = prims::readItem(ScannedLogChannel);
        if (holds(item, ErrorReceivingText)) {
            actions.requestFailedFile(item, context);
        }
    }
}

}  // namespace repoll::logscan
