#include "outbound/line_file.h"

namespace repoll::outbound {

void writeLineFile(std::string_view path, prims::ChannelNumber channel, prims::OpenMode mode,
                   std::string_view line) {
    prims::openChannel(path, channel, mode);
    prims::writeChannelLine(channel, line);
    prims::closeChannel(channel);
}

void appendLineFileOnce(std::string_view path, prims::ChannelNumber channel,
                        std::string_view line) {
    prims::openChannel(path, channel, prims::OpenMode::Append);
    prims::writeChannelLineOnce(channel, line);
    prims::closeChannel(channel);
}

}  // namespace repoll::outbound
