// Every file the outbound actions write is opened, written with one line and
// closed at once, so that at most one of them is ever open. The files of the
// outbound and the rescan flag refuse a symbolic link at their name
// (LastLink::Refuse): whoever may write the outbound cannot make the run
// write another file through one. The mailer log is followed where it leads.
#pragma once

#include <string_view>

#include "channels/channel_table.h"

namespace repoll::outbound {

void writeLineFile(std::string_view path, channels::ChannelNumber channel, channels::OpenMode mode,
                   channels::LastLink link, std::string_view line);

// Appends the line unless the file holds that very line already.
void appendLineFileOnce(std::string_view path, channels::ChannelNumber channel,
                        channels::LastLink link, std::string_view line);

}  // namespace repoll::outbound
