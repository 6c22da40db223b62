// The item reader over arbitrary bytes, against a plain byte-by-byte reading
// of the item rules: the same items, in the same order, and the same failure
// where there is one, wherever the host cuts its reads.
//
// The fast skip besides: with needles of the input's choosing, a reader that
// skips before every read gets the same items but for some that hold none of
// the needles, and the same failure, with every byte scan alike; and the scan
// behind it takes exactly the whole items that its rules let it take.
//
// Input: one byte of settings, then texts for the skip, then the file. Each
// text is a length byte, 0 to 15 in its low four bits, and its bytes; the
// first is a needle, each after it an excused text when its length byte's
// top bit is set and a needle otherwise. There are two texts, and more up to
// twelve while the last length byte has bit 0x40 set: up to eight patterns,
// or three needles with eight excused texts, as the log scan looks for. The
// settings' low five bits give the size of each host read (1 to 31 bytes, or
// 0 for reads as large as asked); the top three bits all set repeat the file
// up to 33000 bytes, past the longest item, and read it in pieces 211 times
// as large.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "channels/item_skipper.h"
#include "errors/run_error.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "platform/dos_files.h"

namespace repoll::fuzz {
namespace {

using errors::ErrorCode;

constexpr int EndOfData = -1;
constexpr channels::ChannelNumber ItemsChannel = 1;
constexpr std::size_t LongestItemBytes = 32767;
constexpr std::size_t RepeatedFileBytes = 33000;
constexpr std::size_t MostTexts = 12;
// Where C:\ITEMS.TXT is, drive C being the host's root.
const std::string ItemsFile = "/ITEMS.TXT";

// What a reader gives for one file: the items up to its end, and the failure
// that stopped it, if one did.
struct Reading {
    std::vector<std::string> items;
    std::optional<ErrorCode> failure;
    bool operator==(const Reading&) const = default;
};

// The rules, one byte at a time. Not instrumented: its branches are no news.
struct PlainReader {
    std::string data;
    std::size_t pos = 0;

    NOT_COVERED explicit PlainReader(std::string bytes) : data(std::move(bytes)) {
        // Nothing after the first Ctrl-Z is data.
        data = data.substr(0, data.find('\x1A'));
    }
    NOT_COVERED int peek() const {
        return pos < data.size() ? static_cast<unsigned char>(data[pos]) : EndOfData;
    }
    NOT_COVERED int take() {
        const int byte = peek();
        pos += byte == EndOfData ? 0 : 1;
        return byte;
    }
    NOT_COVERED void skipSpaces() {
        while (peek() == ' ') {
            ++pos;
        }
    }

    NOT_COVERED std::string quotedItem() {
        std::string text;
        for (int byte = take(); byte != EndOfData && byte != '"'; byte = take()) {
            if (byte != 0) {
                text += static_cast<char>(byte);
            }
        }
        skipSpaces();
        if (peek() == ',' || peek() == '\n') {
            take();
        } else if (peek() == '\r') {
            take();
            if (peek() == '\n') {
                take();
            }
        }
        return text;
    }

    NOT_COVERED std::string unquotedItem() {
        std::string raw;
        for (;;) {
            const int byte = take();
            if (byte == EndOfData || byte == ',' || byte == '\n') {
                break;
            }
            if (byte == '\r') {
                if (peek() == '\n') {
                    take();
                }
                break;
            }
            if (byte != 0) {
                raw += static_cast<char>(byte);
            }
        }
        const std::size_t start = raw.find_first_not_of(" \t");
        raw = start == std::string::npos ? std::string() : raw.substr(start);
        if (!raw.empty() && raw.front() == '"') {
            return raw.substr(1, raw.find('"', 1) - 1);
        }
        return raw.substr(0, raw.find_last_not_of(' ') + 1);
    }

    NOT_COVERED bool atEnd() const { return peek() == EndOfData; }

    // nullopt: the read fails with InputPastEnd.
    NOT_COVERED std::optional<std::string> item() {
        skipSpaces();
        if (peek() == EndOfData) {
            return std::nullopt;
        }
        if (peek() == '"') {
            take();
            return quotedItem();
        }
        return unquotedItem();
    }
};

NOT_COVERED Reading readPlainly(const std::string& file) {
    PlainReader reader(file);
    Reading reading;
    while (!reader.atEnd()) {
        std::optional<std::string> item = reader.item();
        if (!item) {
            reading.failure = ErrorCode::InputPastEnd;
            return reading;
        }
        if (item->size() > LongestItemBytes) {
            reading.failure = ErrorCode::IllegalFunctionCall;
            return reading;
        }
        reading.items.push_back(*item);
    }
    return reading;
}

// The file the host holds, read through a channel.
Reading readThroughChannel() {
    Reading reading;
    try {
        channels::openChannel("C:\\ITEMS.TXT", ItemsChannel, channels::OpenMode::Input);
        while (!channels::atEnd(ItemsChannel)) {
            reading.items.push_back(channels::readItem(ItemsChannel));
        }
    } catch (const errors::RunError& error) {
        reading.failure = error.code;
    }
    if (!reading.failure) {
        // At the end, a read meets nothing but the end.
        try {
            channels::readItem(ItemsChannel);
            fail("a read after the end gave an item");
        } catch (const errors::RunError& error) {
            check(error.code == ErrorCode::InputPastEnd,
                  "a read after the end failed with code " +
                      std::to_string(static_cast<int>(error.code)));
        }
    }
    channels::closeAllChannels();
    return reading;
}

// What a skip looks for: the needles, and the texts at whose places an
// occurrence of a needle does not count.
struct SkipTexts {
    std::vector<std::string> needles;
    std::vector<std::string> excused;

    std::vector<std::string_view> needleViews() const { return {needles.begin(), needles.end()}; }
    std::vector<std::string_view> excusedViews() const { return {excused.begin(), excused.end()}; }
};

// The texts a skip may be excused by: not empty, none of the bytes that end,
// drop or quote.
NOT_COVERED bool plainSkippableExcuse(std::string_view text) {
    return !text.empty() &&
           text.find_first_of(std::string_view(",\r\n\0\"\x1A", 6)) == std::string_view::npos;
}

// The needles a skip may pass over items without: as those, and no blank or
// tab at either end.
NOT_COVERED bool plainSkippableNeedle(std::string_view needle) {
    return plainSkippableExcuse(needle) && needle.front() != ' ' && needle.front() != '\t' &&
           needle.back() != ' ' && needle.back() != '\t';
}

// A needle stands in the item's bytes at a place where no excused text does.
NOT_COVERED bool holdsCountedNeedle(std::string_view item, const SkipTexts& texts) {
    for (const std::string& needle : texts.needles) {
        for (std::size_t at = item.find(needle); at != std::string_view::npos;
             at = item.find(needle, at + 1)) {
            const std::string_view rest = item.substr(at);
            if (std::none_of(texts.excused.begin(), texts.excused.end(),
                             [&](const std::string& text) { return rest.starts_with(text); })) {
                return true;
            }
        }
    }
    return false;
}

// The same in an item's text, which lost the spaces at its end: an excused
// text may run on into them.
NOT_COVERED bool textHoldsCountedNeedle(std::string_view text, const SkipTexts& texts) {
    for (const std::string& needle : texts.needles) {
        for (std::size_t at = text.find(needle); at != std::string_view::npos;
             at = text.find(needle, at + 1)) {
            const std::string_view rest = text.substr(at);
            const auto excuses = [&](std::string_view excuse) {
                return rest.starts_with(excuse) ||
                       (excuse.starts_with(rest) &&
                        excuse.substr(rest.size()).find_first_not_of(' ') == std::string::npos);
            };
            if (std::none_of(texts.excused.begin(), texts.excused.end(), excuses)) {
                return true;
            }
        }
    }
    return false;
}

// Whole items from the start of the bytes, each ended inside them (at a
// comma, an LF, or a CR that is not the last byte, with the LF after it), of
// at most 32767 bytes, without a quote, NUL or Ctrl-Z, and holding no needle
// but where an excused text stands.
NOT_COVERED std::size_t plainSkippableBytes(std::string_view bytes, const SkipTexts& texts) {
    std::size_t pos = 0;
    for (;;) {
        std::size_t end = pos;
        while (end < bytes.size() && bytes[end] != ',' && bytes[end] != '\r' &&
               bytes[end] != '\n') {
            const char c = bytes[end];
            if (c == '"' || c == '\0' || c == '\x1A') {
                return pos;
            }
            ++end;
        }
        if (end == bytes.size() || (bytes[end] == '\r' && end + 1 == bytes.size()) ||
            end - pos > LongestItemBytes) {
            return pos;
        }
        if (holdsCountedNeedle(bytes.substr(pos, end - pos), texts)) {
            return pos;
        }
        pos = end + 1;
        if (bytes[end] == '\r' && bytes[pos] == '\n') {
            ++pos;
        }
    }
}

// The file the host holds, read by a reader that asks the channel to skip
// before every read.
Reading readSkipping(const SkipTexts& texts, channels::ByteScan scan) {
    channels::chooseChannelByteScan(scan);
    const std::vector<std::string_view> needles = texts.needleViews();
    const std::vector<std::string_view> excused = texts.excusedViews();
    Reading reading;
    try {
        channels::openChannel("C:\\ITEMS.TXT", ItemsChannel, channels::OpenMode::Input);
        while (!channels::atEnd(ItemsChannel)) {
            channels::skipItemsWithout(ItemsChannel, needles, excused);
            if (channels::atEnd(ItemsChannel)) {
                break;
            }
            reading.items.push_back(channels::readItem(ItemsChannel));
        }
    } catch (const errors::RunError& error) {
        reading.failure = error.code;
    }
    channels::closeAllChannels();
    return reading;
}

std::string describe(const Reading& reading) {
    std::string text;
    for (const std::string& item : reading.items) {
        text += "  [" + shown(item) + "]\n";
    }
    text += reading.failure ? "  failure " + std::to_string(static_cast<int>(*reading.failure))
                            : std::string("  end");
    return text;
}

std::string describeTexts(const SkipTexts& texts) {
    std::string text = "needles";
    for (const std::string& needle : texts.needles) {
        text += " [" + shown(needle) + "]";
    }
    for (const std::string& excuse : texts.excused) {
        text += " excused [" + shown(excuse) + "]";
    }
    return text;
}

// What the skipping reader got is the plain reading without some items,
// each of which holds no needle but where an excused text stands; nothing
// else differs.
void checkSkippedOnly(const Reading& skipping, const Reading& plain, const SkipTexts& texts,
                      bool skippable, std::string_view reader) {
    const auto account = [&] {
        return "with " + describeTexts(texts) + ", the " + std::string(reader) + " read\n" +
               describe(skipping) + "\nwhere the rules read\n" + describe(plain);
    };
    check(skipping.failure == plain.failure, account);
    std::size_t next = 0;
    for (const std::string& item : plain.items) {
        if (next < skipping.items.size() && skipping.items[next] == item) {
            ++next;
            continue;
        }
        check(skippable, account);
        check(!textHoldsCountedNeedle(item, texts), account);
    }
    check(next == skipping.items.size(), account);
}

// Whether the skip takes these texts at all, by the rules and by the skip.
bool skippableTexts(const SkipTexts& texts) {
    bool skippable = true;
    for (const std::string& needle : texts.needles) {
        const bool got = channels::isSkippableNeedle(needle);
        check(got == plainSkippableNeedle(needle), [&] {
            return "isSkippableNeedle([" + shown(needle) + "]) gave " + (got ? "true" : "false");
        });
        skippable = skippable && got;
    }
    for (const std::string& excuse : texts.excused) {
        const bool got = channels::isSkippableExcuse(excuse);
        check(got == plainSkippableExcuse(excuse), [&] {
            return "isSkippableExcuse([" + shown(excuse) + "]) gave " + (got ? "true" : "false");
        });
        skippable = skippable && got;
    }
    return skippable;
}

void checkSkipping(const std::string& file, const SkipTexts& texts, const Reading& plain) {
    const bool skippable = skippableTexts(texts);
    const std::vector<std::string_view> needles = texts.needleViews();
    const std::vector<std::string_view> excused = texts.excusedViews();
    std::optional<Reading> first;
    for (const channels::ByteScan scan : channels::EveryByteScan) {
        if (skippable) {
            const std::size_t got = channels::skippableItemBytes(file, needles, scan, excused);
            const std::size_t expected = plainSkippableBytes(file, texts);
            check(got == expected, [&] {
                return "scan " + std::to_string(static_cast<int>(scan)) + " would skip " +
                       std::to_string(got) + " bytes, not " + std::to_string(expected) + ", with " +
                       describeTexts(texts);
            });
        }
        const Reading skipping = readSkipping(texts, scan);
        if (first) {
            check(skipping == *first, [&] {
                return "scan " + std::to_string(static_cast<int>(scan)) + " read\n" +
                       describe(skipping) + "\nwhere the first scan read\n" + describe(*first);
            });
        } else {
            first = skipping;
        }
    }
    checkSkippedOnly(*first, plain, texts, skippable, "skipping reader");
    channels::chooseChannelByteScan(channels::widestByteScan());
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    repoll::fuzz::useFakeHost("C=/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    if (size == 0) {
        return 0;
    }
    const std::uint8_t settings = data[0];
    // Seldom, as a long file costs as much as a hundred short ones.
    const bool repeated = (settings & 0xE0) == 0xE0;
    std::size_t pos = 1;
    SkipTexts texts;
    bool more = true;
    for (std::size_t i = 0; more && i < MostTexts && pos < size; ++i) {
        const std::uint8_t lengthByte = data[pos++];
        const std::size_t length = std::min<std::size_t>(lengthByte % 16, size - pos);
        const bool excuse = i > 0 && (lengthByte & 0x80) != 0;
        if (length > 0) {
            (excuse ? texts.excused : texts.needles)
                .emplace_back(reinterpret_cast<const char*>(data + pos), length);
        }
        pos += length;
        more = i == 0 || (lengthByte & 0x40) != 0;
    }
    const std::string_view once(reinterpret_cast<const char*>(data + pos), size - pos);
    const std::string file = repeatedUpTo(once, repeated ? RepeatedFileBytes : 0);
    putFile(ItemsFile, file, readBytesOf(settings, repeated));

    const Reading expected = readPlainly(file);
    const Reading got = readThroughChannel();
    if (!(got == expected)) {
        fail("the channel read\n" + describe(got) + "\nwhere the rules read\n" +
             describe(expected));
    }
    checkSkipping(file, texts, expected);
    return 0;
}
