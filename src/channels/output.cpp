#include "channels/output.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "channels/item_bytes.h"
#include "channels/text_channel.h"
#include "errors/run_error.h"

namespace repoll::channels {

using errors::ErrorCode;
using errors::raise;

namespace {

constexpr std::size_t OutputBufferBytes = 512;
// Append writes over a Ctrl-Z only when it stands this close to the end.
constexpr std::uint64_t AppendLookBackBytes = 128;

using item_bytes::Cr;
using item_bytes::CtrlZ;
using item_bytes::Lf;

// Cut once, then written from the first byte on by this channel's own
// descriptor: runs that write the same few bytes at once leave one copy.
void writeOutOutput(TextChannel& channel) {
    if (channel.truncatePending) {
        platform::cutDosFile(channel.file);
        channel.truncatePending = false;
    }
    platform::writeDosFile(channel.file, channel.waiting);
    channel.waiting.clear();
}

// Puts back the bytes over the Ctrl-Z unless the write-out got through: the
// lines are in the file whole or not at all.
struct PutBackUnlessWritten {
    const platform::DosFile& file;
    std::uint64_t offsetBytes;
    std::string_view replaced;
    bool written = false;
    ~PutBackUnlessWritten() {
        if (!written) {
            platform::putBackDosFile(file, offsetBytes, replaced);
        }
    }
};

// Over the Ctrl-Z the lines write only the bytes that stood in the file when
// it was looked at; the rest goes to the end in one write, so that lines
// another program appended meanwhile are kept. The room at the end is set
// aside before a byte goes over the Ctrl-Z.
void writeOverCtrlZ(TextChannel& channel, std::string_view bytes) {
    const AppendPlace& place = channel.appendPlace;
    const std::size_t inPlace = std::min(bytes.size(), place.overCtrlZ.size());
    const std::string_view replaced = std::string_view(place.overCtrlZ).substr(0, inPlace);
    platform::reserveDosFileEnd(channel.file, bytes.size() - inPlace);
    platform::writeDosFileOver(channel.file, *place.ctrlZ, bytes.substr(0, inPlace), replaced);
    PutBackUnlessWritten putBack{channel.file, *place.ctrlZ, replaced};
    platform::writeDosFile(channel.file, bytes.substr(inPlace));
    putBack.written = true;
}

void writeOutAppend(TextChannel& channel) {
    if (channel.waiting.empty()) {
        return;
    }
    AppendPlace& place = channel.appendPlace;
    if (place.used) {
        platform::writeDosFile(channel.file, channel.waiting);
        channel.waiting.clear();
        return;
    }
    place.used = true;
    if (place.needsLineEnd) {
        channel.waiting.insert(0, "\r\n");
    }
    if (place.ctrlZ) {
        writeOverCtrlZ(channel, channel.waiting);
    } else {
        platform::writeDosFile(channel.file, channel.waiting);
    }
    channel.waiting.clear();
}

// Gives up the bytes of a write-out that fails: they are never tried again,
// so that what the failure says was not written never lands in the file
// later, after the run has let go of the node.
struct GiveUpUnlessWritten {
    TextChannel& channel;
    bool written = false;
    ~GiveUpUnlessWritten() {
        if (!written) {
            channel.waiting.clear();
            channel.truncatePending = false;
            channel.writeFailed = true;
        }
    }
};

void putBytes(TextChannel& channel, std::string_view bytes) {
    while (!bytes.empty()) {
        if (channel.waiting.size() >= OutputBufferBytes) {
            writeOut(channel);
        }
        const std::size_t room = OutputBufferBytes - channel.waiting.size();
        const std::size_t taken = std::min(room, bytes.size());
        channel.waiting.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (channel.waiting.size() == OutputBufferBytes) {
            writeOut(channel);
        }
    }
}

// Under the file's lock, which the channel holds until it is closed: no other
// run looks at this end of the file and writes to it in between.
void placeAppendPosition(TextChannel& channel) {
    platform::lockDosFile(channel.file);
    AppendPlace& place = channel.appendPlace;
    place.sizeBytes = platform::dosFileSizeBytes(channel.file);
    channel.fileWasEmpty = place.sizeBytes == 0;
    if (place.sizeBytes == 0 || !channel.file.regular) {
        return;
    }
    // One byte more than is searched, to see what stands before the place.
    const std::uint64_t start =
        place.sizeBytes > AppendLookBackBytes ? place.sizeBytes - AppendLookBackBytes - 1 : 0;
    const std::string tail = platform::readDosFileFrom(
        channel.file, start, static_cast<std::size_t>(place.sizeBytes - start));
    place.sizeBytes = start + tail.size();
    const std::size_t searchFrom =
        place.sizeBytes > AppendLookBackBytes
            ? static_cast<std::size_t>(place.sizeBytes - AppendLookBackBytes - start)
            : 0;
    const std::size_t ctrlZ = tail.find(static_cast<char>(CtrlZ), searchFrom);
    const std::size_t at = ctrlZ == std::string::npos ? tail.size() : ctrlZ;
    if (ctrlZ != std::string::npos) {
        place.ctrlZ = start + ctrlZ;
        place.overCtrlZ = tail.substr(ctrlZ);
    }
    place.needsLineEnd = at > 0 && tail[at - 1] != Cr && tail[at - 1] != Lf;
}

// Whether a line of exactly these bytes stands in the bytes given, line by
// line: a line ends at CR LF, a CR or an LF, and bytes after the last line
// end are a line too.
struct LineFinder {
    std::string_view line;
    std::size_t matched = 0;
    bool matching = true;
    bool inLine = false;
    bool afterCr = false;
    bool found = false;

    void endLine() {
        found = found || (matching && matched == line.size());
        matched = 0;
        matching = true;
        inLine = false;
    }
    void add(std::string_view bytes) {
        for (const char byte : bytes) {
            if (byte == Lf && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = byte == Cr;
            if (byte == Cr || byte == Lf) {
                endLine();
                continue;
            }
            inLine = true;
            matching = matching && matched < line.size() && line[matched] == byte;
            ++matched;
        }
    }
    void finish() {
        if (inLine) {
            endLine();
        }
        afterCr = false;
    }
};

// The file's data runs to its first Ctrl-Z; the lines still waiting count too.
bool holdsLine(TextChannel& channel, std::string_view line) {
    LineFinder finder{line};
    if (channel.file.regular && !channel.file.nullDevice) {
        std::array<char, 4096> block{};
        platform::seekDosFile(channel.file, 0);
        for (std::size_t got;
             !finder.found &&
             (got = platform::readDosFile(channel.file, block.data(), block.size())) > 0;) {
            const std::string_view bytes(block.data(), got);
            const std::size_t ctrlZ = bytes.find(static_cast<char>(CtrlZ));
            finder.add(bytes.substr(0, ctrlZ));
            if (ctrlZ != std::string_view::npos) {
                break;
            }
        }
    }
    finder.finish();
    finder.add(channel.waiting);
    finder.finish();
    return finder.found;
}

}  // namespace

void writeOut(TextChannel& channel) {
    if (channel.writeFailed) {
        return;
    }
    GiveUpUnlessWritten giveUp{channel};
    if (channel.mode == OpenMode::Append) {
        writeOutAppend(channel);
    } else {
        writeOutOutput(channel);
    }
    giveUp.written = true;
}

void startWriting(TextChannel& channel) {
    if (channel.mode == OpenMode::Append) {
        placeAppendPosition(channel);
        return;
    }
    // The old contents go at the first write-out, not at opening.
    channel.truncatePending = true;
    channel.waiting.reserve(OutputBufferBytes);
}

void writeChannelLine(ChannelNumber number, std::string_view text) {
    TextChannel& channel = writingChannel(number);
    // Its failure has been raised: what would follow it is given up as well.
    if (channel.writeFailed) {
        return;
    }
    if (channel.mode == OpenMode::Append) {
        channel.waiting += text;
        channel.waiting += "\r\n";
        return;
    }
    putBytes(channel, text);
    putBytes(channel, "\r\n");
}

void writeChannelLineOnce(ChannelNumber number, std::string_view text) {
    TextChannel& channel = writingChannel(number);
    if (channel.mode != OpenMode::Append) {
        raise(ErrorCode::BadFileMode);
    }
    if (!holdsLine(channel, text)) {
        writeChannelLine(number, text);
    }
}

bool channelFileWasEmpty(ChannelNumber number) {
    return writingChannel(number).fileWasEmpty;
}

}  // namespace repoll::channels
