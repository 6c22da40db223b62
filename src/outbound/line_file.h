// Every file the outbound actions write is opened, written with one line and
// closed at once, so that at most one of them is ever open.
#pragma once

#include <string_view>

#include "channels/channel_table.h"

namespace repoll::outbound {

void writeLineFile(std::string_view path, channels::ChannelNumber channel, channels::OpenMode mode,
                   std::string_view line);

// Appends the line unless the file holds that very line already.
void appendLineFileOnce(std::string_view path, channels::ChannelNumber channel,
                        std::string_view line);

}  // namespace repoll::outbound
