// Every file the outbound actions write is opened, written with one line and
// closed at once, so that at most one of them is ever open. Each is named as
// the run knows it: what it is to the run and where its name came from. By
// what it is, a link at its name is written through (the mailer log) or
// refused (the node's files, the rescan flag): channels/channel_table.h.
#pragma once

#include <string_view>

#include "channels/channel_table.h"
#include "errors/run_error.h"
#include "shared/run_context.h"

namespace repoll::outbound {

// The mailer log, named by the logfile line of the configuration.
errors::NamedFile mailerLogFile(const shared::RunContext& context);

// A file of the node in the outbound directory, whose name the outbound line
// of the configuration begins, or, without one, the current directory.
errors::NamedFile nodeFile(std::string_view name, errors::FileRole role,
                           const shared::RunContext& context);

void writeLineFile(const errors::NamedFile& file, channels::ChannelNumber channel,
                   channels::OpenMode mode, std::string_view line);
void writeLineFile(const channels::ChannelPath& path, const errors::NamedFile& file,
                   channels::ChannelNumber channel, channels::OpenMode mode, std::string_view line);

// Appends the line unless the file holds that very line already.
void appendLineFileOnce(const channels::ChannelPath& path, const errors::NamedFile& file,
                        channels::ChannelNumber channel, std::string_view line);

}  // namespace repoll::outbound
