#include "channels/channel_table.h"

#include <algorithm>
#include <array>
#include <memory>

#include "channels/input.h"
#include "channels/output.h"
#include "channels/text_channel.h"
#include "errors/run_error.h"
#include "platform/dos_path.h"

namespace repoll::channels {

using errors::ErrorCode;
using errors::raise;
using errors::RunError;
using prims::Text;

namespace {

constexpr ChannelNumber HighestChannel = 255;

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

// Takes the channel out of the table, its file closed, however its close
// ends.
struct ChannelRemoval {
    ChannelNumber number;
    ~ChannelRemoval() {
        std::unique_ptr<TextChannel>& channel = channelTable[static_cast<std::size_t>(number)];
        platform::closeDosFile(channel->file);
        channel.reset();
    }
};

}  // namespace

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

void openChannel(std::string_view path, ChannelNumber number, OpenMode mode, LastLink link) {
    if (path.empty()) {
        raise(ErrorCode::BadFileNameOrNumber);
    }
    const bool device = platform::isDeviceChannelPath(path);
    const platform::DosPath dosPath = device ? platform::DosPath() : platform::resolveDosPath(path);
    const Text& fileName = dosPath.text;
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
    channel->file = platform::openDosFile(dosPath, mode, link);
    OpeningGuard guard{*channel};
    // A name spelt another way ("/" for "\", a doubled "\", a second drive on
    // the same directory) still reaches the same host file: a writer has it
    // alone all the same.
    if (const TextChannel* holder = channelWithHostFile(channel->file);
        mode != OpenMode::Input && holder != nullptr) {
        raiseOpenElsewhere(fileName, *holder);
    }
    channel->fileWasEmpty = channel->file.sizeAtOpenBytes == 0;
    if (mode == OpenMode::Input) {
        startInput(*channel);
    } else {
        startWriting(*channel);
    }
    channelTable[static_cast<std::size_t>(number)] = std::move(channel);
    guard.registered = true;
}

ChannelFile channelFile(ChannelNumber number) {
    const TextChannel& channel = openedChannel(number);
    return {channel.fileName, channel.file.hostPath};
}

void closeChannel(ChannelNumber number) {
    TextChannel* channel = findChannel(number);
    if (channel == nullptr) {
        return;
    }
    const ChannelRemoval removal{number};
    if (channel->mode != OpenMode::Input) {
        writeOut(*channel);
        platform::closeWrittenDosFile(channel->file);
    }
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
                // The run is ending: the bytes are given up.
            }
        }
        platform::closeDosFile(channel->file);
        channel.reset();
    }
}

}  // namespace repoll::channels
