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

// The node's files and the rescan flag are the run's own, cut or made by it:
// whoever may write the outbound or the mailer directory cannot make the run
// write another file through a link at their names. The mailer log, the
// scanned log and the configuration are the sysop's to link.
platform::LastLink lastLinkOf(errors::FileRole role) {
    switch (role) {
        case errors::FileRole::FlowFile:
        case errors::FileRole::Marker:
        case errors::FileRole::Request:
        case errors::FileRole::RescanFlag:
        case errors::FileRole::BusyFlag:
        case errors::FileRole::AnsweredRecord:
            return platform::LastLink::Refuse;
        case errors::FileRole::None:
        case errors::FileRole::Configuration:
        case errors::FileRole::ScannedLog:
        case errors::FileRole::MailerLog:
            break;
    }
    return platform::LastLink::Follow;
}

// The open with the name resolved: the checks from the channel number on.
TextChannel& openResolved(const ChannelPath& path, ChannelNumber number, OpenMode mode,
                          platform::LastLink link) {
    if (path.refusal) {
        raise(*path.refusal);
    }
    const bool device = !path.deviceName.empty();
    const platform::DosPath dosPath = device ? platform::DosPath() : *path.path;
    const Text& fileName = dosPath.text;
    if (number < 1 || number > HighestChannel) {
        raise(ErrorCode::BadFileNameOrNumber);
    }
    if (findChannel(number) != nullptr) {
        raise(ErrorCode::FileAlreadyOpen);
    }
    if (device) {
        raise(RunError{.code = ErrorCode::DeviceUnavailable, .dosName = path.deviceName});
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
    TextChannel& opened = *channel;
    channelTable[static_cast<std::size_t>(number)] = std::move(channel);
    guard.registered = true;
    return opened;
}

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

ChannelPath resolveChannelPath(std::string_view path) {
    if (path.empty()) {
        return {std::nullopt,
                {},
                RunError{.code = ErrorCode::BadFileNameOrNumber,
                         .cause = errors::FailureCause::NoName}};
    }
    if (platform::isDeviceChannelPath(path)) {
        return {std::nullopt, std::string(path), std::nullopt};
    }
    platform::ResolvedDosPath resolved = platform::resolveKeepingRefusal(path);
    return {std::move(resolved.path), {}, std::move(resolved.refusal)};
}

void openChannel(const ChannelPath& path, const errors::NamedFile& file, ChannelNumber number,
                 OpenMode mode) {
    // The one place where an open's failure learns which file of the run it
    // was about; the failure then goes on as it came.
    try {
        openResolved(path, number, mode, lastLinkOf(file.role)).file.named = file;
    } catch (RunError& error) {
        error.file = file;
        throw;
    }
}

void openChannel(const errors::NamedFile& file, ChannelNumber number, OpenMode mode) {
    openChannel(resolveChannelPath(file.name), file, number, mode);
}

void openChannel(std::string_view path, ChannelNumber number, OpenMode mode) {
    openChannel(errors::NamedFile{.name = std::string(path)}, number, mode);
}

ChannelFile channelFile(ChannelNumber number) {
    const TextChannel& channel = openedChannel(number);
    return {channel.fileName, channel.file.hostPath};
}

std::optional<std::uint64_t> channelFileSizeBytes(ChannelNumber number) {
    const TextChannel& channel = openedChannel(number);
    if (!channel.file.regular || channel.file.nullDevice) {
        return std::nullopt;
    }
    return platform::dosFileSizeBytes(channel.file);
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
