#include "logscan/log_scan.h"

#include <array>
#include <optional>

#include "prims/channels.h"

namespace repoll::logscan {

using prims::ScannedLogChannel;
using prims::Text;
using shared::SearchPatterns;

namespace {

bool holds(std::string_view item, std::string_view text) {
    return prims::textFind(item, text) != 0;
}

// Searching: every item is read and looked at for the two patterns only. An
// item that the channel skips is one that would have been read here and found
// without either pattern, so the skipping changes nothing but the speed.
std::optional<Text> findStartItem(const SearchPatterns& patterns) {
    const std::array<std::string_view, 2> wanted = {patterns.currentMinutePattern,
                                                    patterns.previousMinutePattern};
    while (!prims::atEnd(ScannedLogChannel)) {
        prims::skipItemsWithout(ScannedLogChannel, wanted);
        if (prims::atEnd(ScannedLogChannel)) {
            break;
        }
        Text item = prims::readItem(ScannedLogChannel);
        if (holds(item, patterns.currentMinutePattern) ||
            holds(item, patterns.previousMinutePattern)) {
            return item;
        }
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 2> TriggerTexts = {CarrierLostText, ErrorReceivingText};

}  // namespace

void scanLog(shared::RunContext& context, const ScanActions& actions) {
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
        // Each skipped item would have been read here, found without a failed
        // transfer, and, unless the file ended after it, found without a lost
        // carrier at the next turn. The last one skipped becomes the current
        // item; all that is left to ask of it, whether the file has ended, the
        // loop asks next. The empty text stands for it: it holds neither text.
        if (prims::skipItemsWithout(ScannedLogChannel, TriggerTexts)) {
            item.clear();
            continue;
        }
        item = prims::readItem(ScannedLogChannel);
        if (holds(item, ErrorReceivingText)) {
            actions.requestFailedFile(item, context);
        }
    }
}

}  // namespace repoll::logscan
