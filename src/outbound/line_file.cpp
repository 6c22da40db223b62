#include "outbound/line_file.h"

namespace repoll::outbound {

void writeLineFile(std::string_view path, prims::ChannelNumber channel, prims::OpenMode mode,
                   std::string_view line) {
    prims::openChannel(path, channel, mode);
    prims::writeChannelLine(channel, line);
    prims::closeChannel(channel);
}

}  // namespace repoll::outbound
