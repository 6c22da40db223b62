// The item reader over arbitrary bytes, against a plain byte-by-byte reading
// of the item rules: the same items, in the same order, and the same failure
// where there is one, wherever the host cuts its reads.
//
// Input: one byte of settings, then the file. The settings' low five bits
// give the size of each host read (1 to 31 bytes, or 0 for reads as large as
// asked); the top three bits all set repeat the file up to 33000 bytes, past the longest item,
// and reads it in pieces 211 times as large.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "memory_host.h"
#include "platform/drives.h"
#include "prims/channels.h"
#include "prims/run_error.h"

namespace repoll::fuzz {
namespace {

using prims::ErrorCode;

constexpr int EndOfData = -1;
constexpr std::size_t LongestItemBytes = 32767;
constexpr std::size_t RepeatedFileBytes = 33000;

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
        if (peek() == ',') {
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
        bool afterLf = false;
        for (;;) {
            const int byte = take();
            if (byte == EndOfData || byte == ',') {
                break;
            }
            if (byte == '\r') {
                if (afterLf) {
                    afterLf = false;
                    continue;
                }
                if (peek() == '\n') {
                    take();
                }
                break;
            }
            afterLf = byte == '\n';
            if (byte != '\n' && byte != 0) {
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

Reading readThroughChannel(const std::string& file) {
    memoryHost.files = {{"ITEMS.TXT", file}};
    Reading reading;
    try {
        prims::openChannel("C:\\ITEMS.TXT", prims::ScannedLogChannel, prims::OpenMode::Input);
        while (!prims::atEnd(prims::ScannedLogChannel)) {
            reading.items.push_back(prims::readItem(prims::ScannedLogChannel));
        }
    } catch (const prims::RunError& error) {
        reading.failure = error.code;
    }
    if (!reading.failure) {
        // At the end, a read meets nothing but the end.
        try {
            prims::readItem(prims::ScannedLogChannel);
            fail("a read after the end gave an item");
        } catch (const prims::RunError& error) {
            check(error.code == ErrorCode::InputPastEnd,
                  "a read after the end failed with code " +
                      std::to_string(static_cast<int>(error.code)));
        }
    }
    prims::closeAllChannels();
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

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    repoll::fuzz::useMemoryHost();
    repoll::platform::loadDrives("C=/");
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
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (repeated && !file.empty()) {
        const std::string once = file;
        while (file.size() < RepeatedFileBytes) {
            file += once;
        }
    }
    // Long files are read in longer pieces, still cut at odd places.
    const std::size_t chunkBytes =
        (settings & 0x40) != 0 ? (settings & 0x1F) * 211u : settings & 0x1F;
    memoryHost.readChunkBytes = chunkBytes == 0 ? std::size_t{1} << 20 : chunkBytes;

    const Reading expected = readPlainly(file);
    const Reading got = readThroughChannel(file);
    if (!(got == expected)) {
        fail("the channel read\n" + describe(got) + "\nwhere the rules read\n" +
             describe(expected));
    }
    return 0;
}
