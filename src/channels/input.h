// The Input side of the text file channels: one forward pass through the
// file in blocks, item by item. An item ends at a comma, a CR or an LF; a CR
// and the LF right after it are one line end. Every failure raises RunError
// with its code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "channels/channel_table.h"
#include "prims/text.h"

namespace repoll::channels {

// The most bytes of the file one item may take, its leading blanks and the
// bytes dropped from it (NUL) counted: so every read ends, even in a file of
// nothing but NULs.
inline constexpr std::uint64_t MostItemFileBytes = std::uint64_t{1} << 20;

// True when no further data can be read; consumes nothing.
bool atEnd(ChannelNumber number);

// The next item. IllegalFunctionCall when its text would be longer than
// prims::MaxTextBytes, or when it has taken MostItemFileBytes without ending
// (cause ItemWithoutEnd); InputPastEnd when only blanks are left.
prims::Text readItem(ChannelNumber number);

// The bytes of a UTF-8 byte-order mark, which editors put before a text.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// At the very start of the file, before anything is read, consumes a UTF-8
// byte-order mark that stands there and tells whether it did; anywhere else,
// or without one, it consumes nothing. The mark is then no part of the first
// item, and every other byte is read as it stands.
bool skipByteOrderMark(ChannelNumber number);

// Consumes, from where the next readItem would begin, whole items that hold
// none of the needles (but where an excused text stands at a needle's place)
// and that readItem would read without raising and without dropping or
// unquoting any byte. Stops before the first item that is not such an item,
// or that is not yet wholly buffered, and leaves the channel exactly as
// readItem would have after the items it consumed. Its own reads go no
// farther than readItem's would. Skips nothing when a needle fails
// isSkippableNeedle or an excused text isSkippableExcuse. True when it
// consumed at least one item. Which readers may call this before each
// readItem, and why they then find what reading every item finds, is the
// contract of channels/item_skipper.h.
bool skipItemsWithout(ChannelNumber number, std::span<const std::string_view> needles,
                      std::span<const std::string_view> excused = {});

// How many bytes of the file the items read or skipped so far took up:
// where a reader stands, and a place it may come back to.
std::uint64_t inputBytesConsumed(ChannelNumber number);

// True when the channel can come back to an earlier place, that is when
// its file is a regular file (a pipe's bytes are gone once read).
bool inputCanReturn(ChannelNumber number);

// The next read begins at `consumedBytes`, a value inputBytesConsumed
// gave on this channel, as if nothing after it had been read: the file is
// read again from there, up to its end of data as it is now.
void returnToInput(ChannelNumber number, std::uint64_t consumedBytes);

// Up to `maxBytes` of the data read so far, those right before where the
// reader stands, read again from the file: for a reader that looks back once
// it has come to the end. Nothing where the channel cannot return (a pipe).
// The reader stands where it stood.
std::string dataReadLast(ChannelNumber number, std::size_t maxBytes);

// The same for the bytes right before `endBytes`, read or not: fewer where
// the file holds fewer, none where it ends before them. The bytes of the file as they are, a Ctrl-Z
// among them.
std::string dataBefore(ChannelNumber number, std::uint64_t endBytes, std::size_t maxBytes);

// Just past the last CR or LF among the bytes the items read or skipped so
// far took up, wherever the reader went back to since; 0 when they hold
// none.
std::uint64_t lastLineEndConsumed(ChannelNumber number);

// The most bytes dataConsumedBefore gives.
inline constexpr std::size_t KeptConsumedBytes = 256;

// The bytes the reader itself took right before `endBytes`, as many as
// there are up to KeptConsumedBytes, whatever the file holds now: for
// `endBytes` where the reader stands or before it in the block it reads,
// lastLineEndConsumed, and where the last item read began. nullopt for any
// other place, and where the reader came back to a place outside its block
// and has not read all of those bytes since.
std::optional<std::string> dataConsumedBefore(ChannelNumber number, std::uint64_t endBytes);

struct TextChannel;

// For the channel table: a channel just opened for Input gets its block.
void startInput(TextChannel& channel);

}  // namespace repoll::channels
