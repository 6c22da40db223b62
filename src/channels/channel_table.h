// Numbered text file channels. A channel is opened on a DOS path with a number
// from 1 to 255 and a mode, then read item by item (channels/input.h) or
// written line by line (channels/output.h), and closed. Every failure raises
// RunError with its code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"

namespace repoll::channels {

using platform::OpenMode;

using ChannelNumber = int;

// A path as an open takes it, resolved once: the DOS path, or a device
// channel's name, or the refusal of an empty name or of the name's own rules
// (64, and 68 for a relative name on a missing drive), which the open raises
// in its turn.
struct ChannelPath {
    std::optional<platform::DosPath> path;
    std::string deviceName;
    std::optional<errors::RunError> refusal;
};
ChannelPath resolveChannelPath(std::string_view path);

// The checks come in a fixed order, which is part of the contract: the first
// that fails gives the code. An empty path (52); the name's own rules (64, and
// 68 for a relative name on a missing drive), a device name such as "KYBD:"
// passing them; the number (52 outside 1 to 255, 55 when it is taken); only
// then the device path (68), so that a device on a bad number says 52; for a
// writer, the same name open on any channel (55); then the host's answers
// (53, 76, 70, 75, 67), and 55 for a writer's file that another spelling of
// its name has open. Every failure of the open, and of every later read and
// write on the channel, carries `file`: its name, role and origin. A writer of
// the node's files or of the rescan flag refuses a symbolic link at the
// path's last component (75) rather than write through it.
void openChannel(const errors::NamedFile& file, ChannelNumber number, OpenMode mode);

// The same for a path resolved already, as `file` names it.
void openChannel(const ChannelPath& path, const errors::NamedFile& file, ChannelNumber number,
                 OpenMode mode);

// A file that is nothing in particular to the run.
void openChannel(std::string_view path, ChannelNumber number, OpenMode mode);

// The file open on a channel: its canonical DOS name and where it is on the
// host. BadFileNameOrNumber when the number is not open.
struct ChannelFile {
    std::string dosName;
    std::string hostPath;
};
ChannelFile channelFile(ChannelNumber number);

// The length of the regular file open on a channel, now; nullopt for a device
// or a pipe, which has none.
std::optional<std::uint64_t> channelFileSizeBytes(ChannelNumber number);

// Does nothing when the number is not open (0 included). The number is free
// afterwards however the close ends: a write-out or a close of a written
// file that fails raises its failure here, once, and what it held is given
// up, never tried again.
void closeChannel(ChannelNumber number);

// Closes every open channel, writing out what a writer holds that never
// failed. Called at every end of the run; it never raises: a write-out that
// fails is given up. The channel table is empty afterwards, which is also how
// tests reset it.
void closeAllChannels();

}  // namespace repoll::channels
