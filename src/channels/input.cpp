#include "channels/input.h"

#include <algorithm>
#include <cstring>

#include "channels/item_bytes.h"
#include "channels/item_skipper.h"
#include "channels/text_channel.h"
#include "errors/run_error.h"

namespace repoll::channels {

using errors::ErrorCode;
using errors::raise;
using errors::RunError;
using prims::MaxTextBytes;
using prims::Text;

namespace {

// A block far larger than DOS's 512 bytes gives the same items with fewer
// reads; one that fits the processor's second-level cache lets the skip scan
// bytes that the read has just brought there.
constexpr std::size_t InputBlockBytes = std::size_t{128} * 1024;

constexpr int EndOfData = -1;

using namespace item_bytes;

// Just past the last line end consumed in the block, or 0.
std::uint64_t lastLineEndInBlock(const InputBlock& input) {
    for (std::size_t at = input.pos; at > 0; --at) {
        if (isLineEndByte(input.bytes[at - 1])) {
            return input.blockStartBytes + at;
        }
    }
    return 0;
}

bool inConsumedPart(const InputBlock& input, std::uint64_t at) {
    return at >= input.blockStartBytes && at - input.blockStartBytes <= input.pos;
}

// The bytes consumed right before `endBytes`, a place in the block's
// consumed part, at most KeptConsumedBytes: the block's own after those kept
// from before it.
std::string consumedBefore(const InputBlock& input, std::uint64_t endBytes) {
    const auto inBlock = static_cast<std::size_t>(endBytes - input.blockStartBytes);
    const std::size_t fromBlock = std::min(inBlock, KeptConsumedBytes);
    const std::string& before = input.consumedBeforeBlock;
    const std::size_t fromBefore = std::min(before.size(), KeptConsumedBytes - fromBlock);
    std::string bytes = before.substr(before.size() - fromBefore);
    bytes.append(input.bytes.get() + (inBlock - fromBlock), fromBlock);
    return bytes;
}

// Before the block's consumed bytes go: the last line end they hold, and
// the bytes before it and before where the last item began, are kept.
void keepLineEnds(InputBlock& input) {
    if (const std::uint64_t lineEnd = lastLineEndInBlock(input);
        lineEnd > input.lineEndsBeforeBytes) {
        input.lineEndsBeforeBytes = lineEnd;
        input.consumedBeforeLineEnd = consumedBefore(input, lineEnd);
    }
    if (input.itemLimitBytes >= MostItemFileBytes) {
        const std::uint64_t itemBegan = input.itemLimitBytes - MostItemFileBytes;
        if (inConsumedPart(input, itemBegan)) {
            input.itemBeganBytes = itemBegan;
            input.consumedBeforeItem = consumedBefore(input, itemBegan);
        }
    }
}

// The next read of the file begins at `consumedBytes`, with nothing buffered.
void resumeInputAt(TextChannel& channel, std::uint64_t consumedBytes) {
    InputBlock& input = channel.input;
    keepLineEnds(input);
    input.consumedBeforeBlock =
        inConsumedPart(input, consumedBytes) ? consumedBefore(input, consumedBytes) : "";
    platform::seekDosFile(channel.file, consumedBytes);
    input.blockStartBytes = consumedBytes;
    input.fill = 0;
    input.pos = 0;
    input.dataEndsInBlock = false;
    input.endSeen = false;
}

// Nothing after the first Ctrl-Z of a file is ever delivered.
bool refill(TextChannel& channel) {
    InputBlock& input = channel.input;
    if (input.endSeen) {
        return false;
    }
    if (input.dataEndsInBlock) {
        input.endSeen = true;
        return false;
    }
    // The read takes the block's bytes, its place only once it has succeeded.
    keepLineEnds(input);
    std::string consumedBeforeNext = consumedBefore(input, input.blockStartBytes + input.fill);
    const std::size_t got = platform::readDosFile(channel.file, input.bytes.get(), InputBlockBytes);
    input.consumedBeforeBlock = std::move(consumedBeforeNext);
    input.blockStartBytes += input.fill;
    input.pos = 0;
    input.fill = got;
    if (const void* ctrlZ = std::memchr(input.bytes.get(), CtrlZ, input.fill)) {
        input.fill = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - input.bytes.get());
        input.dataEndsInBlock = true;
    }
    if (input.fill == 0) {
        input.endSeen = true;
        return false;
    }
    return true;
}

int peekByte(TextChannel& channel) {
    InputBlock& input = channel.input;
    if (input.pos == input.fill && !refill(channel)) {
        return EndOfData;
    }
    return static_cast<unsigned char>(input.bytes[input.pos]);
}

int takeByte(TextChannel& channel) {
    const int byte = peekByte(channel);
    if (byte != EndOfData) {
        ++channel.input.pos;
    }
    return byte;
}

// The skip passes over items that end within the text's limit, far within
// an item's reach in the file: it never passes one that readItem refuses.
static_assert(MostItemFileBytes > static_cast<std::uint64_t>(MaxTextBytes) + 2);

// An item begins at the reader's place.
void beginItem(TextChannel& channel) {
    InputBlock& input = channel.input;
    input.itemLimitBytes = input.blockStartBytes + input.pos + MostItemFileBytes;
}

// The item has taken bytes that did not end it: at its limit it is refused,
// whatever the next byte would be.
void takenWithoutEnd(const TextChannel& channel) {
    const InputBlock& input = channel.input;
    if (input.blockStartBytes + input.pos >= input.itemLimitBytes) {
        raise(RunError{.code = ErrorCode::IllegalFunctionCall,
                       .dosName = channel.fileName,
                       .hostPath = channel.file.hostPath,
                       .cause = errors::FailureCause::ItemWithoutEnd,
                       .file = channel.file.named});
    }
}

// Skips the blanks before an item, and after a quoted item's closing quote.
int skipBlanks(TextChannel& channel) {
    int byte = peekByte(channel);
    while (byte != EndOfData && roleOf(static_cast<char>(byte)) == Role::Blank) {
        ++channel.input.pos;
        takenWithoutEnd(channel);
        byte = peekByte(channel);
    }
    return byte;
}

// A text may not grow beyond MaxTextBytes; the item is refused as soon as that
// is certain, before its bytes are kept.
void makeRoom(const Text& text, std::size_t moreBytes, const errors::NamedFile& file) {
    if (moreBytes > static_cast<std::size_t>(MaxTextBytes) - text.size()) {
        raise(RunError{.code = ErrorCode::IllegalFunctionCall,
                       .cause = errors::FailureCause::ItemTooLong,
                       .file = file});
    }
}

// After the byte that ended an item: the second byte of a line end goes with
// its first.
void takeRestOfLineEnd(TextChannel& channel, char end) {
    if (end == LineEndFirst && peekByte(channel) == static_cast<unsigned char>(LineEndSecond)) {
        takeByte(channel);
    }
}

// The text of an unquoted item, trimmed as its bytes come: leading blanks go,
// a double quote then keeps only what stands up to the next one, and trailing
// spaces are counted, not kept, until a byte after them shows that they are
// not trailing.
struct TrimmedItem {
    enum class Phase { Leading, Body, Quoted, AfterQuote };
    const errors::NamedFile& file;
    Phase phase = Phase::Leading;
    Text text;
    std::size_t pendingSpaces = 0;

    void keep(std::string_view bytes) {
        makeRoom(text, pendingSpaces + bytes.size(), file);
        text.append(pendingSpaces, Space);
        pendingSpaces = 0;
        text += bytes;
    }

    // A run of Plain bytes, or one byte of another role that neither ends
    // the item nor is dropped.
    void add(std::string_view bytes, Role role) {
        if (phase == Phase::Leading) {
            if (isBlank(role)) {
                return;
            }
            phase = role == Role::Quotes ? Phase::Quoted : Phase::Body;
            if (phase == Phase::Quoted) {
                return;
            }
        }
        if (phase == Phase::Quoted && role == Role::Quotes) {
            phase = Phase::AfterQuote;
        } else if (phase == Phase::Body && role == Role::Blank) {
            ++pendingSpaces;
        } else if (phase != Phase::AfterQuote) {
            keep(bytes);
        }
    }
};

// Runs to the next double quote or the end of data; the line ends are bytes
// like any other here, so a quoted item may run over several lines.
Text readQuotedItem(TextChannel& channel) {
    Text text;
    for (int byte = takeByte(channel); byte != EndOfData; byte = takeByte(channel)) {
        const Role role = roleOf(static_cast<char>(byte));
        if (role == Role::Quotes) {
            break;
        }
        if (role != Role::Dropped) {
            makeRoom(text, 1, channel.file.named);
            text += static_cast<char>(byte);
        }
        takenWithoutEnd(channel);
    }
    const int next = skipBlanks(channel);
    if (next != EndOfData && endsItem(roleOf(static_cast<char>(next)))) {
        takeByte(channel);
        takeRestOfLineEnd(channel, static_cast<char>(next));
    }
    return text;
}

// Runs to the first byte that ends an item, or the end of data.
Text readUnquotedItem(TextChannel& channel) {
    InputBlock& input = channel.input;
    TrimmedItem item{.file = channel.file.named,
                     .phase = TrimmedItem::Phase::Leading,
                     .text = {},
                     .pendingSpaces = 0};
    while (input.pos < input.fill || refill(channel)) {
        const char* const bytes = input.bytes.get();
        std::size_t runEnd = input.pos;
        while (runEnd < input.fill && roleOf(bytes[runEnd]) == Role::Plain) {
            ++runEnd;
        }
        if (runEnd > input.pos) {
            item.add(std::string_view(bytes + input.pos, runEnd - input.pos), Role::Plain);
            input.pos = runEnd;
            takenWithoutEnd(channel);
            continue;
        }
        const char* const byte = bytes + input.pos++;
        const Role role = roleOf(*byte);
        if (endsItem(role)) {
            takeRestOfLineEnd(channel, *byte);
            break;
        }
        if (role != Role::Dropped) {
            item.add(std::string_view(byte, 1), role);
        }
        takenWithoutEnd(channel);
    }
    return std::move(item.text);
}

}  // namespace

void startInput(TextChannel& channel) {
    channel.input.bytes.reset(
        static_cast<char*>(::operator new[](InputBlockBytes, InputBlockAlignment)));
}

bool atEnd(ChannelNumber number) {
    return peekByte(inputChannel(number)) == EndOfData;
}

Text readItem(ChannelNumber number) {
    TextChannel& channel = inputChannel(number);
    beginItem(channel);
    const int first = skipBlanks(channel);
    if (first == EndOfData) {
        raise(RunError{.code = ErrorCode::InputPastEnd,
                       .dosName = channel.fileName,
                       .hostPath = channel.file.hostPath,
                       .cause = errors::FailureCause::OnlyBlanksLeft,
                       .file = channel.file.named});
    }
    if (roleOf(static_cast<char>(first)) == Role::Quotes) {
        takeByte(channel);
        return readQuotedItem(channel);
    }
    return readUnquotedItem(channel);
}

bool skipByteOrderMark(ChannelNumber number) {
    TextChannel& channel = inputChannel(number);
    InputBlock& input = channel.input;
    if (input.blockStartBytes != 0 || input.pos != 0 || peekByte(channel) == EndOfData) {
        return false;
    }
    const std::string_view buffered(input.bytes.get(), input.fill);
    if (!buffered.starts_with(Utf8ByteOrderMark)) {
        return false;
    }
    input.pos = Utf8ByteOrderMark.size();
    return true;
}

bool skipItemsWithout(ChannelNumber number, std::span<const std::string_view> needles,
                      std::span<const std::string_view> excused) {
    TextChannel& channel = inputChannel(number);
    if (!std::all_of(needles.begin(), needles.end(), isSkippableNeedle) ||
        !std::all_of(excused.begin(), excused.end(), isSkippableExcuse)) {
        return false;
    }
    InputBlock& input = channel.input;
    bool skipped = false;
    // A block is left at its first item that does not qualify or is cut by
    // the block's end; that one is readItem's. Only a block that ends where an
    // item ends leads on to the next, which readItem would read next as well.
    while (input.pos < input.fill || refill(channel)) {
        const std::string_view buffered(input.bytes.get() + input.pos, input.fill - input.pos);
        const std::size_t skippedBytes =
            skippableItemBytes(buffered, needles, channelByteScan(), excused);
        input.pos += skippedBytes;
        skipped = skipped || skippedBytes > 0;
        if (input.pos != input.fill) {
            break;
        }
    }
    return skipped;
}

std::uint64_t inputBytesConsumed(ChannelNumber number) {
    const InputBlock& input = inputChannel(number).input;
    return input.blockStartBytes + input.pos;
}

bool inputCanReturn(ChannelNumber number) {
    const platform::DosFile& file = inputChannel(number).file;
    return file.regular && !file.nullDevice;
}

std::uint64_t lastLineEndConsumed(ChannelNumber number) {
    const InputBlock& input = inputChannel(number).input;
    return std::max(input.lineEndsBeforeBytes, lastLineEndInBlock(input));
}

std::optional<std::string> dataConsumedBefore(ChannelNumber number, std::uint64_t endBytes) {
    const InputBlock& input = inputChannel(number).input;
    std::optional<std::string> bytes;
    if (inConsumedPart(input, endBytes)) {
        bytes = consumedBefore(input, endBytes);
    } else if (endBytes == input.lineEndsBeforeBytes) {
        bytes = input.consumedBeforeLineEnd;
    } else if (endBytes == input.itemBeganBytes) {
        bytes = input.consumedBeforeItem;
    }
    if (!bytes || bytes->size() != std::min<std::uint64_t>(endBytes, KeptConsumedBytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::string dataReadLast(ChannelNumber number, std::size_t maxBytes) {
    return dataBefore(number, inputBytesConsumed(number), maxBytes);
}

std::string dataBefore(ChannelNumber number, std::uint64_t endBytes, std::size_t maxBytes) {
    TextChannel& channel = inputChannel(number);
    if (!inputCanReturn(number)) {
        return {};
    }
    const InputBlock& input = channel.input;
    const std::uint64_t startBytes = endBytes > maxBytes ? endBytes - maxBytes : 0;
    // No read goes past the file's end, where a host may refuse the seek.
    const std::uint64_t stopBytes = std::min(endBytes, platform::dosFileSizeBytes(channel.file));
    if (startBytes >= stopBytes) {
        return {};
    }
    std::string bytes = platform::readDosFileFrom(channel.file, startBytes,
                                                  static_cast<std::size_t>(stopBytes - startBytes));
    // The block's next read goes on from where its last one ended.
    platform::seekDosFile(channel.file, input.blockStartBytes + input.fill);
    return bytes;
}

void returnToInput(ChannelNumber number, std::uint64_t consumedBytes) {
    TextChannel& channel = inputChannel(number);
    InputBlock& input = channel.input;
    // Still in the block: its bytes are the file's, and where its data ends
    // stays known.
    if (consumedBytes >= input.blockStartBytes &&
        consumedBytes - input.blockStartBytes <= input.pos) {
        input.pos = static_cast<std::size_t>(consumedBytes - input.blockStartBytes);
        return;
    }
    resumeInputAt(channel, consumedBytes);
}

}  // namespace repoll::channels
