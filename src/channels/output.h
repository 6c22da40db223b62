// The writing side of the text file channels: lines written to an Output or
// an Append channel, each ended by CR LF. Every failure raises RunError with
// its code. Each write-out puts its bytes in the file whole or not at all, as
// far as the host lets a program know (platform::writeDosFile); one that fails
// gives them up, and the channel writes nothing more.
#pragma once

#include <string_view>

#include "channels/channel_table.h"

namespace repoll::channels {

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

// Output or Append channel: true when its file held no byte when it was opened.
// An Append channel holds its file's lock from the opening to the close: the
// runs of other lines wait for it there, and a write-out cut short is taken
// back before they write.
bool channelFileWasEmpty(ChannelNumber number);

struct TextChannel;

// For the channel table: a channel just opened for Output or Append is made
// ready to take lines (for Append, its place in the file is fixed), and a
// channel being closed writes out what waits.
void startWriting(TextChannel& channel);
void writeOut(TextChannel& channel);

}  // namespace repoll::channels
