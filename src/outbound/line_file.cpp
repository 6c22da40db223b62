#include "outbound/line_file.h"

#include "channels/output.h"

namespace repoll::outbound {

void writeLineFile(std::string_view path, channels::ChannelNumber channel, channels::OpenMode mode,
                   channels::LastLink link, std::string_view line) {
    channels::openChannel(path, channel, mode, link);
    channels::writeChannelLine(channel, line);
    channels::closeChannel(channel);
}

void appendLineFileOnce(std::string_view path, channels::ChannelNumber channel,
                        channels::LastLink link, std::string_view line) {
    channels::openChannel(path, channel, channels::OpenMode::Append, link);
    channels::writeChannelLineOnce(channel, line);
    channels::closeChannel(channel);
}

}  // namespace repoll::outbound
