// Numbered text file channels. A channel is opened on a DOS path with a number
// from 1 to 255 and a mode, then read item by item (Input) or written line by
// line (Output, Append), and closed. An item ends at a comma, a CR or an LF; a
// CR and the LF right after it are one line end. Every failure raises RunError
// with its code.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_files.h"
#include "prims/text.h"

namespace repoll::prims {

using platform::OpenMode;

using ChannelNumber = int;

// Each channel number has one purpose in the run.
inline constexpr ChannelNumber ScannedLogChannel = 1;
inline constexpr ChannelNumber OutboundFileChannel = 2;  // flow, marker and request files
inline constexpr ChannelNumber ConfigChannel = 3;
inline constexpr ChannelNumber RescanFlagChannel = 4;
inline constexpr ChannelNumber MailerLogChannel = 5;

// The checks come in a fixed order, which is part of the contract: the first
// that fails gives the code. An empty path (52); the name's own rules (64, and
// 68 for a relative name on a missing drive), a device name such as "KYBD:"
// passing them; the number (52 outside 1 to 255, 55 when it is taken); only
// then the device path (68), so that a device on a bad number says 52; for a
// writer, the same name open on any channel (55); then the host's answers
// (53, 76, 70, 75, 67), and 55 for a writer's file that another spelling of
// its name has open.
void openChannel(std::string_view path, ChannelNumber number, OpenMode mode);

// True when no further data can be read; consumes nothing.
bool atEnd(ChannelNumber number);

Text readItem(ChannelNumber number);

// Consumes, from where the next readItem would begin, whole items that hold
// none of the needles (but where an excused text stands at a needle's place)
// and that readItem would read without raising and without dropping or
// unquoting any byte. Stops before the first item that is not such an item,
// or that is not yet wholly buffered, and leaves the channel exactly as
// readItem would have after the items it consumed. Its own reads go no
// farther than readItem's would. Skips nothing when a needle fails
// isSkippableNeedle or an excused text isSkippableExcuse
// (prims/item_skipper.h). True when it consumed at least one item. A reader
// that only asks whether an item holds a needle may call this before each
// readItem.
bool skipItemsWithout(ChannelNumber number, std::span<const std::string_view> needles,
                      std::span<const std::string_view> excused = {});

// Input: how many bytes of the file the items read or skipped so far took up:
// where a reader stands, and a place it may come back to.
std::uint64_t inputBytesConsumed(ChannelNumber number);

// Input: true when the channel can come back to an earlier place, that is when
// its file is a regular file (a pipe's bytes are gone once read).
bool inputCanReturn(ChannelNumber number);

// Input: the next read begins at `consumedBytes`, a value inputBytesConsumed
// gave on this channel, as if nothing after it had been read: the file is
// read again from there, up to its end of data as it is now.
void returnToInput(ChannelNumber number, std::uint64_t consumedBytes);

// The text unchanged, then CR LF. Output writes out its 512-byte buffer
// whenever it is full. Append keeps its lines until the close and writes
// them out there with one write: over the Ctrl-Z it was opened to, as far as
// the file then reached, and the rest at the end of the file, where nothing
// another program appends meanwhile is written over. Lines whose file does
// not end with a line end at that place start on a line of their own.
void writeChannelLine(ChannelNumber number, std::string_view text);

// Append only: as writeChannelLine, unless the file's data (up to its first
// Ctrl-Z) or the lines still waiting already hold a line of exactly these
// bytes, the last line without a line end too; then nothing is written.
void writeChannelLineOnce(ChannelNumber number, std::string_view text);

// Does nothing when the number is not open (0 included).
void closeChannel(ChannelNumber number);

// Closes every open channel, writing out what is buffered. Called at every end
// of the run; it never raises: a write-out that fails once more is given up.
// The channel table is empty afterwards, which is also how tests reset it.
void closeAllChannels();

// Output or Append channel: true when its file held no byte when it was opened.
// An Append channel holds its file's lock from the opening to the close: the
// runs of other lines wait for it there.
bool channelFileWasEmpty(ChannelNumber number);

}  // namespace repoll::prims
