// Placeholder until the text file channels land.
#include "prims/channels.h"

#include "prims/run_error.h"

namespace repoll::prims {

void openChannel(std::string_view path, ChannelNumber, OpenMode) {
    if (path.empty()) raise(ErrorCode::BadFileNameOrNumber);
    raise(ErrorCode::FileNotFound);
}
bool atEnd(ChannelNumber) { raise(ErrorCode::BadFileNameOrNumber); }
Text readItem(ChannelNumber) { raise(ErrorCode::BadFileNameOrNumber); }
void writeChannelLine(ChannelNumber, std::string_view) { raise(ErrorCode::BadFileNameOrNumber); }
void closeChannel(ChannelNumber) {}
void closeAllChannels() {}
bool channelFileWasEmpty(ChannelNumber) { raise(ErrorCode::BadFileNameOrNumber); }

}  // namespace repoll::prims
