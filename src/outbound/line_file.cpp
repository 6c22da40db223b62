#include "outbound/line_file.h"

#include <string>

#include "channels/output.h"

namespace repoll::outbound {

using errors::NameSource;

errors::NamedFile mailerLogFile(const shared::RunContext& context) {
    return {.name = context.mailerLogPath,
            .role = errors::FileRole::MailerLog,
            .origin = {.source = context.logfileLineFound ? NameSource::LogfileLine
                                                          : NameSource::NoLogfileLine,
                       .text = context.configPath,
                       .meant = context.logfileMeant}};
}

errors::NamedFile nodeFile(std::string_view name, errors::FileRole role,
                           const shared::RunContext& context) {
    const NameSource source =
        context.outboundDir.empty() ? NameSource::NoOutboundLine : NameSource::OutboundLine;
    return {.name = std::string(name),
            .role = role,
            .origin = {.source = source,
                       .text = context.configPath,
                       .meant = context.outboundDir.empty() ? context.outboundMeant : ""}};
}

void writeLineFile(const errors::NamedFile& file, channels::ChannelNumber channel,
                   channels::OpenMode mode, std::string_view line) {
    writeLineFile(channels::resolveChannelPath(file.name), file, channel, mode, line);
}

void writeLineFile(const channels::ChannelPath& path, const errors::NamedFile& file,
                   channels::ChannelNumber channel, channels::OpenMode mode,
                   std::string_view line) {
    channels::openChannel(path, file, channel, mode);
    channels::writeChannelLine(channel, line);
    channels::closeChannel(channel);
}

void appendLineFileOnce(const channels::ChannelPath& path, const errors::NamedFile& file,
                        channels::ChannelNumber channel, std::string_view line) {
    channels::openChannel(path, file, channel, channels::OpenMode::Append);
    channels::writeChannelLineOnce(channel, line);
    channels::closeChannel(channel);
}

}  // namespace repoll::outbound
