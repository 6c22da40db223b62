#include "prims/channels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "errors/run_error.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "prims/canonical_name.h"
#include "prims/item_bytes.h"
#include "prims/item_skipper.h"

namespace repoll::prims {

using errors::ErrorCode;
using errors::raise;
using errors::RunError;

namespace {

constexpr ChannelNumber HighestChannel = 255;

// A block far larger than DOS's 512 bytes gives the same items with fewer
// reads; one that fits the processor's second-level cache lets the skip scan
// bytes that the read has just brought there.
constexpr std::size_t InputBlockBytes = std::size_t{128} * 1024;
// The block starts on a page boundary: copying from the file cache into a
// block that starts a few bytes past one runs at a third of the speed on some
// machines.
constexpr std::align_val_t InputBlockAlignment{4096};
constexpr std::size_t OutputBufferBytes = 512;
// Append writes over a Ctrl-Z only when it stands this close to the end.
constexpr std::uint64_t AppendLookBackBytes = 128;

constexpr int EndOfData = -1;
using namespace item_bytes;

// Channels that this system does not provide, named "KYBD:" and the like.
constexpr std::array<std::string_view, 9> DeviceChannelNames = {
    "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};

struct AlignedBlockDelete {
    void operator()(char* bytes) const { ::operator delete[](bytes, InputBlockAlignment); }
};

// The Input side reads its file in one forward pass through a fixed block.
// Between two items the reader keeps nothing but its place in the block, so a
// scanner may work on the bytes [pos, fill) in place and hand back to
// readItem at any item boundary.
struct InputBlock {
    std::unique_ptr<char[], AlignedBlockDelete> bytes;
    std::size_t fill = 0;
    std::size_t pos = 0;
    // Where in the file the block begins.
    std::uint64_t blockStartBytes = 0;
    // The data ends at `fill`, where the block holds a Ctrl-Z.
    bool dataEndsInBlock = false;
    bool endSeen = false;
};

// Where an Append channel's lines go, fixed when it is opened: over the first
// Ctrl-Z among the last 128 bytes of the file, else at its end. Its lines are
// written out whole at the close, so that each goes with one write.
struct AppendPlace {
    std::optional<std::uint64_t> ctrlZ;
    // The file's length when it was looked at: what other programs append
    // after that lies beyond it, and is never written over.
    std::uint64_t sizeBytes = 0;
    // The data before the place does not end with a line end: the lines are
    // put on a line of their own.
    bool needsLineEnd = false;
};

// An Append write-out once placed: what is still to go over the Ctrl-Z, and
// what is still to go to the end. A failed write-out goes on from here.
struct AppendWrite {
    bool placed = false;
    std::uint64_t inPlaceOffset = 0;
    std::string inPlace;
    std::string atEnd;
};

struct TextChannel {
    ChannelNumber number = 0;
    OpenMode mode = OpenMode::Input;
    Text fileName;
    platform::DosFile file;
    InputBlock input;
    // Output and Append: the bytes not yet written to the file.
    std::string waiting;
    bool truncatePending = false;
    bool fileWasEmpty = false;
    AppendPlace appendPlace;
    AppendWrite appendWrite;
};

std::array<std::unique_ptr<TextChannel>, HighestChannel + 1> channelTable;

TextChannel* findChannel(ChannelNumber number) {
    if (number < 1 || number > HighestChannel) {
        return nullptr;
    }
    return channelTable[static_cast<std::size_t>(number)].get();
}

TextChannel& openedChannel(ChannelNumber number) {
    TextChannel* channel = findChannel(number);
    if (channel == nullptr) {
        raise(ErrorCode::BadFileNameOrNumber);
    }
    return *channel;
}

TextChannel& inputChannel(ChannelNumber number) {
    TextChannel& channel = openedChannel(number);
    if (channel.mode != OpenMode::Input) {
        raise(ErrorCode::BadFileMode);
    }
    return channel;
}

TextChannel& writingChannel(ChannelNumber number) {
    TextChannel& channel = openedChannel(number);
    if (channel.mode == OpenMode::Input) {
        raise(ErrorCode::BadFileMode);
    }
    return channel;
}

bool isDeviceChannelPath(std::string_view path) {
    if (path.size() < 5 || path[4] != ':') {
        return false;
    }
    const std::string device = platform::dosUpper(path.substr(0, 4));
    return std::find(DeviceChannelNames.begin(), DeviceChannelNames.end(), device) !=
           DeviceChannelNames.end();
}

// The channel that has the file open, by its canonical name or by its host
// identity; nullptr when none has.
const TextChannel* channelWithName(std::string_view fileName) {
    const auto found = std::find_if(channelTable.begin(), channelTable.end(),
                                    [&](const std::unique_ptr<TextChannel>& channel) {
                                        return channel && channel->fileName == fileName;
                                    });
    return found == channelTable.end() ? nullptr : found->get();
}

const TextChannel* channelWithHostFile(const platform::DosFile& file) {
    const auto found = std::find_if(
        channelTable.begin(), channelTable.end(), [&](const std::unique_ptr<TextChannel>& channel) {
            return channel && platform::sameHostFile(channel->file, file);
        });
    return found == channelTable.end() ? nullptr : found->get();
}

[[noreturn]] void raiseOpenElsewhere(std::string_view fileName, const TextChannel& holder) {
    raise(RunError{.code = ErrorCode::FileAlreadyOpen,
                   .dosName = std::string(fileName),
                   .hostPath = holder.file.hostPath,
                   .cause = errors::FailureCause::OpenOnChannel,
                   .channel = holder.number});
}

// ---- Reading bytes ----

// The next read of the file begins at `consumedBytes`, with nothing buffered.
void resumeInputAt(TextChannel& channel, std::uint64_t consumedBytes) {
    InputBlock& input = channel.input;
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
    // The block changes only once the read has succeeded.
    const std::size_t got = platform::readDosFile(channel.file, input.bytes.get(), InputBlockBytes);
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

// Skips the blanks before an item, and after a quoted item's closing quote.
int skipBlanks(TextChannel& channel) {
    int byte = peekByte(channel);
    while (byte != EndOfData && roleOf(static_cast<char>(byte)) == Role::Blank) {
        ++channel.input.pos;
        byte = peekByte(channel);
    }
    return byte;
}

// A text may not grow beyond MaxTextBytes; the item is refused as soon as that
// is certain, before its bytes are kept.
void makeRoom(const Text& text, std::size_t moreBytes) {
    if (moreBytes > static_cast<std::size_t>(MaxTextBytes) - text.size()) {
        raise(ErrorCode::IllegalFunctionCall);
    }
}

// ---- Items ----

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
    Phase phase = Phase::Leading;
    Text text;
    std::size_t pendingSpaces = 0;

    void keep(std::string_view bytes) {
        makeRoom(text, pendingSpaces + bytes.size());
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
            makeRoom(text, 1);
            text += static_cast<char>(byte);
        }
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
    TrimmedItem item;
    while (input.pos < input.fill || refill(channel)) {
        const char* const bytes = input.bytes.get();
        std::size_t runEnd = input.pos;
        while (runEnd < input.fill && roleOf(bytes[runEnd]) == Role::Plain) {
            ++runEnd;
        }
        if (runEnd > input.pos) {
            item.add(std::string_view(bytes + input.pos, runEnd - input.pos), Role::Plain);
            input.pos = runEnd;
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
    }
    return std::move(item.text);
}

// ---- Writing ----

// Cut once, then written from the first byte on by this channel's own
// descriptor: runs that write the same few bytes at once leave one copy.
void writeOutOutput(TextChannel& channel) {
    if (channel.truncatePending) {
        platform::cutDosFile(channel.file);
        channel.truncatePending = false;
    }
    platform::writeDosFile(channel.file, channel.waiting);
}

// Over the Ctrl-Z the lines write only the bytes that stood in the file when
// it was looked at; the rest goes to the end in one write, so that lines
// another program appended meanwhile are kept.
void placeAppendWrite(TextChannel& channel) {
    const AppendPlace& place = channel.appendPlace;
    AppendWrite& write = channel.appendWrite;
    std::string bytes = place.needsLineEnd ? "\r\n" : "";
    bytes += channel.waiting;
    channel.waiting.clear();
    if (place.ctrlZ) {
        const std::size_t inPlace = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes.size(), place.sizeBytes - *place.ctrlZ));
        write.inPlaceOffset = *place.ctrlZ;
        write.inPlace = bytes.substr(0, inPlace);
        bytes.erase(0, inPlace);
    }
    write.atEnd = std::move(bytes);
    write.placed = true;
}

void writeOutAppend(TextChannel& channel) {
    AppendWrite& write = channel.appendWrite;
    if (!write.placed) {
        if (channel.waiting.empty()) {
            return;
        }
        placeAppendWrite(channel);
    } else {
        write.atEnd += channel.waiting;
        channel.waiting.clear();
    }
    platform::writeDosFileAt(channel.file, write.inPlaceOffset, write.inPlace);
    platform::writeDosFile(channel.file, write.atEnd);
}

void writeOut(TextChannel& channel) {
    if (channel.mode == OpenMode::Append) {
        writeOutAppend(channel);
    } else {
        writeOutOutput(channel);
    }
}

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

// Reads from an offset until `wanted` bytes or the end.
std::string readFrom(const platform::DosFile& file, std::uint64_t offset, std::size_t wanted) {
    std::string bytes(wanted, '\0');
    platform::seekDosFile(file, offset);
    std::size_t got = 0;
    while (got < wanted) {
        const std::size_t more = platform::readDosFile(file, bytes.data() + got, wanted - got);
        if (more == 0) {
            break;
        }
        got += more;
    }
    bytes.resize(got);
    return bytes;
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
    const std::string tail =
        readFrom(channel.file, start, static_cast<std::size_t>(place.sizeBytes - start));
    place.sizeBytes = start + tail.size();
    const std::size_t searchFrom =
        place.sizeBytes > AppendLookBackBytes
            ? static_cast<std::size_t>(place.sizeBytes - AppendLookBackBytes - start)
            : 0;
    const std::size_t ctrlZ = tail.find(static_cast<char>(CtrlZ), searchFrom);
    const std::size_t at = ctrlZ == std::string::npos ? tail.size() : ctrlZ;
    if (ctrlZ != std::string::npos) {
        place.ctrlZ = start + ctrlZ;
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

// Closes the file of a channel that never made it into the table.
struct OpeningGuard {
    TextChannel& channel;
    bool registered = false;
    ~OpeningGuard() {
        if (!registered) {
            platform::closeDosFile(channel.file);
        }
    }
};

}  // namespace

void openChannel(std::string_view path, ChannelNumber number, OpenMode mode) {
    if (path.empty()) {
        raise(ErrorCode::BadFileNameOrNumber);
    }
    const bool device = isDeviceChannelPath(path);
    const Text fileName = device ? Text() : canonicalFileName(path);
    if (number < 1 || number > HighestChannel) {
        raise(ErrorCode::BadFileNameOrNumber);
    }
    if (findChannel(number) != nullptr) {
        raise(ErrorCode::FileAlreadyOpen);
    }
    if (device) {
        raise(RunError{.code = ErrorCode::DeviceUnavailable, .dosName = std::string(path)});
    }
    // Input may share a file with other channels; a writer has it alone.
    if (const TextChannel* holder = channelWithName(fileName);
        mode != OpenMode::Input && holder != nullptr) {
        raiseOpenElsewhere(fileName, *holder);
    }

    auto channel = std::make_unique<TextChannel>();
    channel->number = number;
    channel->mode = mode;
    channel->fileName = fileName;
    channel->file = platform::openDosFile(fileName, lastComponentAsWritten(path), mode);
    OpeningGuard guard{*channel};
    // A name spelt another way ("/" for "\", a doubled "\", a second drive on
    // the same directory) still reaches the same host file: a writer has it
    // alone all the same.
    if (const TextChannel* holder = channelWithHostFile(channel->file);
        mode != OpenMode::Input && holder != nullptr) {
        raiseOpenElsewhere(fileName, *holder);
    }
    channel->fileWasEmpty = channel->file.sizeAtOpenBytes == 0;
    switch (mode) {
        case OpenMode::Input:
            channel->input.bytes.reset(
                static_cast<char*>(::operator new[](InputBlockBytes, InputBlockAlignment)));
            break;
        case OpenMode::Output:
            // The old contents go at the first write-out, not at opening.
            channel->truncatePending = true;
            channel->waiting.reserve(OutputBufferBytes);
            break;
        case OpenMode::Append:
            placeAppendPosition(*channel);
            break;
    }
    channelTable[static_cast<std::size_t>(number)] = std::move(channel);
    guard.registered = true;
}

bool atEnd(ChannelNumber number) {
    return peekByte(inputChannel(number)) == EndOfData;
}

Text readItem(ChannelNumber number) {
    TextChannel& channel = inputChannel(number);
    const int first = skipBlanks(channel);
    if (first == EndOfData) {
        raise(RunError{.code = ErrorCode::InputPastEnd,
                       .dosName = channel.fileName,
                       .hostPath = channel.file.hostPath,
                       .cause = errors::FailureCause::OnlyBlanksLeft});
    }
    if (roleOf(static_cast<char>(first)) == Role::Quotes) {
        takeByte(channel);
        return readQuotedItem(channel);
    }
    return readUnquotedItem(channel);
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

void writeChannelLine(ChannelNumber number, std::string_view text) {
    TextChannel& channel = writingChannel(number);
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

void closeChannel(ChannelNumber number) {
    TextChannel* channel = findChannel(number);
    if (channel == nullptr) {
        return;
    }
    // A failed write-out leaves the channel open: the end of the run tries again.
    if (channel->mode != OpenMode::Input) {
        writeOut(*channel);
    }
    platform::closeDosFile(channel->file);
    channelTable[static_cast<std::size_t>(number)].reset();
}

void closeAllChannels() {
    for (std::unique_ptr<TextChannel>& channel : channelTable) {
        if (!channel) {
            continue;
        }
        if (channel->mode != OpenMode::Input) {
            try {
                writeOut(*channel);
            } catch (const RunError&) {
                // The run is ending and this was the last try: the bytes are given up.
            }
        }
        platform::closeDosFile(channel->file);
        channel.reset();
    }
}

bool channelFileWasEmpty(ChannelNumber number) {
    return writingChannel(number).fileWasEmpty;
}

}  // namespace repoll::prims
