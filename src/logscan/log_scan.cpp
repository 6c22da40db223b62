#include "logscan/log_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "logscan/answered_record.h"
#include "logscan/date_stamp.h"

namespace repoll::logscan {

using prims::Text;
using shared::ScannedLogChannel;
using shared::SearchPatterns;

namespace {

constexpr std::array<std::string_view, 2> TriggerTexts = {CarrierLostText, ErrorReceivingText};

// After a start, an item matters when it may hold a date stamp of another
// date, which begins with "?", or when it holds a trigger text. A "?" that
// begins the date stamp of one of the patterns' dates at an hour of that day
// is no such stamp.
constexpr std::array<std::string_view, 3> HeldStartNeedles = {"?", CarrierLostText,
                                                              ErrorReceivingText};

// The items kept after a start take up at most about this much memory; beyond
// it they are let go, and the items after the start are read once more.
constexpr std::size_t KeptItemsBytes = 1 << 20;

bool holds(std::string_view item, std::string_view text) {
    return prims::textFind(item, text) != 0;
}

std::vector<std::string_view> viewsOf(const std::vector<Text>& texts) {
    return {texts.begin(), texts.end()};
}

std::size_t commonStartBytes(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

// What the channel's skip looks for while no start is held: the patterns of
// one date whose hours share their first digit by the bytes they begin with,
// so that it looks for few texts. Only an item holding one of them is read;
// it holds a pattern when the scan finds one in it.
std::vector<Text> skipNeedlesOf(const std::vector<std::string_view>& patterns) {
    std::vector<Text> needles;
    for (const std::string_view pattern : patterns) {
        // A needle of the pattern's date and hour's first digit: it shares
        // more than the date stamp with the pattern, and is cut to what they
        // share.
        const auto sameDateAndDigit = std::find_if(
            needles.begin(), needles.end(),
            [&](const Text& needle) { return commonStartBytes(needle, pattern) > DateStampBytes; });
        if (sameDateAndDigit == needles.end()) {
            needles.emplace_back(pattern);
        } else {
            sameDateAndDigit->resize(commonStartBytes(*sameDateAndDigit, pattern));
        }
    }
    return needles;
}

// The set of texts the scan looks for, made once from the run's patterns:
// every pattern a start item may hold (the two minutes and their counted-on
// forms), the skip's needles made of them, and the starts of the stamps of
// the two minutes' own dates.
struct PatternSet {
    const SearchPatterns& search;
    std::vector<std::string_view> patterns;
    std::vector<Text> skipNeedles;
    // The two minutes' own dates at an hour of their day
    // (ownDateStampStarts): a "?" that begins one of these begins no date
    // stamp of another date.
    std::vector<Text> ownDateStarts;

    explicit PatternSet(const SearchPatterns& searched)
        : search(searched),
          patterns(allPatterns(searched)),
          skipNeedles(skipNeedlesOf(patterns)),
          ownDateStarts(ownDateStampStarts(searched)) {}

    static std::vector<std::string_view> allPatterns(const SearchPatterns& searched) {
        std::vector<std::string_view> all = {searched.currentMinutePattern,
                                             searched.previousMinutePattern};
        all.insert(all.end(), searched.countedOnPatterns.begin(), searched.countedOnPatterns.end());
        return all;
    }

    bool opensAt(std::string_view item) const {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](std::string_view pattern) { return holds(item, pattern); });
    }
    bool holdsOtherDate(std::string_view item) const { return holdsOtherDateStamp(item, search); }
};

// What the examining sees of an item: its text, and whether an earlier run
// answered it. Of an answered item it sees only a lost carrier, whose node
// that run polled; the empty text stands for an item it sees nothing of.
struct Examined {
    Text text;
    bool answered = false;
};

// Where an earlier run's answering ended.
struct AnsweredBefore {
    std::uint64_t bytes = 0;
    Examined examined(Text item, std::uint64_t beginsBytes) const {
        if (beginsBytes >= bytes) {
            return {std::move(item), false};
        }
        return {holds(item, CarrierLostText) ? std::move(item) : Text(), true};
    }
};

// An item read, and where in the file it begins.
struct PlacedItem {
    Text text;
    std::uint64_t beginsBytes = 0;
};

PlacedItem readPlacedItem() {
    const std::uint64_t begins = channels::inputBytesConsumed(ScannedLogChannel);
    return {channels::readItem(ScannedLogChannel), begins};
}

// An item holding a pattern, and what the scan has met after it. It is the
// start item when no item after it, up to the end of the data or up to an
// item that cannot be read, holds a date stamp of another date than the two
// patterns'; its own stamps do not count.
struct HeldStart {
    Examined item;
    // Where the channel stood right after it.
    std::uint64_t placeAfter = 0;
    // Where the last item met so far begins, and whether the examining will
    // have taken it for a lost carrier but for its being the last, with no
    // action taken on it: a request for a failed transfer it holds as well
    // is one.
    std::uint64_t lastBeginsBytes = 0;
    bool lastAwaitsItsPoll = false;
    // The items after it that hold a trigger text, in order; an empty text
    // stands for each run of items that hold neither.
    std::vector<Examined> later;
    std::size_t keptBytes = 0;
    // The kept items were let go: the items after it are read once more.
    bool readAgain = false;
};

HeldStart holdStart(PlacedItem placed, const AnsweredBefore& answered) {
    HeldStart held;
    held.item = answered.examined(std::move(placed.text), placed.beginsBytes);
    held.placeAfter = channels::inputBytesConsumed(ScannedLogChannel);
    held.lastBeginsBytes = placed.beginsBytes;
    // The start item is never taken for a failed transfer.
    held.lastAwaitsItsPoll = !held.item.answered && holds(held.item.text, CarrierLostText);
    return held;
}

// `item` is what the examining sees of an item that begins at `beginsBytes`,
// or the empty text for items that hold no trigger text.
void keepItem(HeldStart& held, Examined item, std::uint64_t beginsBytes) {
    const bool lostCarrier = holds(item.text, CarrierLostText);
    const bool failedTransfer = holds(item.text, ErrorReceivingText);
    held.lastBeginsBytes = beginsBytes;
    held.lastAwaitsItsPoll = !item.answered && lostCarrier && !failedTransfer;
    if (held.readAgain) {
        return;
    }
    // An item without a trigger text is only an item: one that follows a
    // lost carrier makes it no last item, and a run of them does no more.
    const bool trigger = lostCarrier || failedTransfer;
    if (!trigger && !held.later.empty() && held.later.back().text.empty()) {
        return;
    }
    held.later.push_back(trigger ? std::move(item) : Examined{});
    held.keptBytes += sizeof(Examined) + held.later.back().text.capacity();
    // A pipe cannot be read again: what it gave stays in memory.
    if (held.keptBytes > KeptItemsBytes && channels::inputCanReturn(ScannedLogChannel)) {
        held.later = {};
        held.readAgain = true;
    }
}

// How the data after a start ends: at its end, or at a read that fails, which
// comes after atEnd has said that more is to come.
enum class HeldEnd { DataEnd, FailedRead };

// The items after the start, as the scan read them the first time.
struct KeptItems {
    std::vector<Examined>& later;
    std::size_t next = 0;
    bool more() const { return next < later.size(); }
    Examined take() { return std::move(later[next++]); }
};

// The items after the start, read once more from the channel, up to where the
// first reading of them ended, whatever the file has gained since.
struct ItemsReadAgain {
    std::uint64_t endBytes;
    const AnsweredBefore& answered;
    bool more() const {
        return channels::inputBytesConsumed(ScannedLogChannel) < endBytes &&
               !channels::atEnd(ScannedLogChannel);
    }
    // The channel skips items without a trigger text: each would have been
    // read here and found without a failed transfer, and unless the data ended
    // after it, without a lost carrier at the next turn. The empty text stands
    // for the last one skipped; it holds neither text.
    Examined take() const {
        if (channels::skipItemsWithout(ScannedLogChannel, TriggerTexts)) {
            return {};
        }
        PlacedItem placed = readPlacedItem();
        return answered.examined(std::move(placed.text), placed.beginsBytes);
    }
};

// A lost carrier that an earlier run answered was polled by it: its node is
// the last poll's all the same.
void pollFor(const Examined& item, shared::RunContext& context, const ScanActions& actions) {
    if (!holds(item.text, CarrierLostText)) {
        return;
    }
    if (item.answered) {
        actions.rememberPoll(item.text, context);
    } else {
        actions.createPoll(item.text, context);
    }
}

// A lost carrier is looked for before the next item is taken and a failed
// transfer right after it: so the last item is never taken for a lost
// carrier, the start item never for a failed transfer, and an item with both
// texts gets its request before its poll.
template <typename Items>
void examine(Examined item, Items&& items, HeldEnd end, shared::RunContext& context,
             const ScanActions& actions) {
    while (items.more()) {
        pollFor(item, context, actions);
        item = items.take();
        if (!item.answered && holds(item.text, ErrorReceivingText)) {
            actions.requestFailedFile(item.text, context);
        }
    }
    if (end == HeldEnd::FailedRead) {
        pollFor(item, context, actions);
    }
}

void examineHeld(HeldStart& held, const AnsweredBefore& answered, HeldEnd end,
                 std::uint64_t endBytes, shared::RunContext& context, const ScanActions& actions) {
    if (!held.readAgain) {
        examine(std::move(held.item), KeptItems{held.later}, end, context, actions);
        return;
    }
    channels::returnToInput(ScannedLogChannel, held.placeAfter);
    examine(std::move(held.item), ItemsReadAgain{endBytes, answered}, end, context, actions);
}

// With no start held, only an item holding a pattern matters; the channel
// skips items that hold none of the needles, which every pattern begins
// with, as channels/item_skipper.h says a reader may that asks no more.
std::optional<HeldStart> findCandidate(const PatternSet& patternSet,
                                       const AnsweredBefore& answered) {
    const std::vector<std::string_view> needles = viewsOf(patternSet.skipNeedles);
    while (!channels::atEnd(ScannedLogChannel)) {
        channels::skipItemsWithout(ScannedLogChannel, needles);
        if (channels::atEnd(ScannedLogChannel)) {
            break;
        }
        PlacedItem placed = readPlacedItem();
        if (patternSet.opensAt(placed.text)) {
            return holdStart(std::move(placed), answered);
        }
    }
    return std::nullopt;
}

// A read that fails ends the run there: no item after the held start up to
// it holds another date, so that start is the start item, and its items are
// examined before the failure goes on to the run's handler.
PlacedItem readHolding(HeldStart& held, const AnsweredBefore& answered, shared::RunContext& context,
                       const ScanActions& actions) {
    const std::uint64_t before = channels::inputBytesConsumed(ScannedLogChannel);
    try {
        return readPlacedItem();
    } catch (...) {
        examineHeld(held, answered, HeldEnd::FailedRead, before, context, actions);
        throw;
    }
}

// Just past the last line end the scan read, or, where the last item would
// have been taken for a lost carrier but for its being the last and nothing
// was done with it, where that item begins: the next run reads it again, and
// polls once more follows it. A last item whose failed transfer was asked for
// is answered: read again, it would be asked for twice.
std::uint64_t answeringEnd(const HeldStart& held) {
    const std::uint64_t lineEnd = channels::lastLineEndConsumed(ScannedLogChannel);
    return held.lastAwaitsItsPoll ? std::min(lineEnd, held.lastBeginsBytes) : lineEnd;
}

}  // namespace

// Today's entries stand at the end of a log, so the start item is mostly
// found in its last few kilobytes, and the items after it are read once:
// kept while they may still belong to a start that falls, examined when the
// data ends. Only a start followed by more than a bound of items that hold a
// trigger text has them read a second time.
void scanLog(shared::RunContext& context, const ScanActions& actions) {
    const PatternSet patternSet(context.patterns);
    const AnsweredBefore answered{context.answered.recordedBytes};
    const std::vector<std::string_view> ownDateStarts = viewsOf(patternSet.ownDateStarts);
    std::optional<HeldStart> held = findCandidate(patternSet, answered);
    // Whether the log holds an entry of the two minutes at all, for the
    // sysop's line when no start is found.
    bool metAnEntry = held.has_value();
    while (held && !channels::atEnd(ScannedLogChannel)) {
        // Held, an item matters when it holds a trigger text or a date stamp
        // of another date, which begins with a "?" that begins none of the
        // own date starts, and a stamp cut short is no stamp: a reader that
        // asks no more may skip (channels/item_skipper.h). For the start and
        // for the examining a skipped item is only an item.
        const std::uint64_t skipFrom = channels::inputBytesConsumed(ScannedLogChannel);
        if (channels::skipItemsWithout(ScannedLogChannel, HeldStartNeedles, ownDateStarts)) {
            keepItem(*held, Examined{}, skipFrom);
            continue;
        }
        PlacedItem placed = readHolding(*held, answered, context, actions);
        if (!patternSet.holdsOtherDate(placed.text)) {
            keepItem(*held, answered.examined(std::move(placed.text), placed.beginsBytes),
                     placed.beginsBytes);
        } else if (patternSet.opensAt(placed.text)) {
            held = holdStart(std::move(placed), answered);
        } else {
            held = findCandidate(patternSet, answered);
        }
    }
    context.scanStart = held         ? shared::ScanStart::Found
                        : metAnEntry ? shared::ScanStart::OnlyEarlierRuns
                                     : shared::ScanStart::NoEntry;
    if (held) {
        keepAnsweringEnd(context, answeringEnd(*held));
        examineHeld(*held, answered, HeldEnd::DataEnd,
                    channels::inputBytesConsumed(ScannedLogChannel), context, actions);
    }
}

}  // namespace repoll::logscan
