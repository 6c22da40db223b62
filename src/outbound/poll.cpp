#include "outbound/poll.h"

#include "channels/channel_table.h"
#include "channels/output.h"
#include "errors/run_error.h"
#include "outbound/busy_flag.h"
#include "outbound/line_file.h"
#include "outbound/node_address.h"
#include "shared/console.h"
#include "shared/screen_texts.h"

namespace repoll::outbound {

using channels::OpenMode;
using prims::Text;

namespace {

constexpr std::string_view PollLogTag = " QEV  creating poll for ";
constexpr std::string_view BusyPollLogTag = " QEV  node busy, no poll for ";
constexpr std::string_view BusyRequestLogTag = " QEV  node busy, no request for ";
constexpr std::string_view FailedPollLogTag = " QEV  poll failed for ";
constexpr std::string_view FailedRequestLogTag = " QEV  request failed for ";

void showPoll(const shared::ScreenText& pollLine, std::string_view displayText) {
    shared::setColour(shared::AlertColour);
    shared::writeLine(shared::SessionFoundLine.text);
    shared::writeLine(prims::textConcat(pollLine.text, displayText));
}

// A mailer log line with the head of the mailer's own: its mark, the day,
// the month text and the time with seconds.
Text mailerLogLine(const shared::SessionStamp& stamp, std::string_view tag,
                   std::string_view subject) {
    return prims::textJoin({"P ", stamp.dayText, shared::monthText(stamp), stamp.hourMinuteText,
                            stamp.secondsText, tag, subject});
}

// A file beside the node's flow file, resolved from it. A flow path that is
// refused is never got past: the flow file's open raises its refusal first.
channels::ChannelPath besideFlowFile(const channels::ChannelPath& flow, std::string_view name) {
    if (!flow.path) {
        return flow;
    }
    return {platform::siblingPath(*flow.path, name), {}, std::nullopt};
}

std::string_view nameOf(const channels::ChannelPath& path) {
    return path.path ? std::string_view(path.path->text) : std::string_view(path.deviceName);
}

// A flow file that already holds anything is left as it is: its entries are
// mail queued for the node, and its being there already asks for the call.
// The empty line of an empty one goes to its end, after any entry a tosser
// queued since the look.
void writeFlowFile(const channels::ChannelPath& path, const errors::NamedFile& file) {
    channels::openChannel(path, file, shared::OutboundFileChannel, OpenMode::Append);
    if (channels::channelFileWasEmpty(shared::OutboundFileChannel)) {
        channels::writeChannelLine(shared::OutboundFileChannel, "");
    }
    channels::closeChannel(shared::OutboundFileChannel);
}

std::string withCode(errors::ErrorCode code) {
    return " (" + std::to_string(static_cast<int>(code)) + ")";
}

}  // namespace

errors::NamedFile rescanFlagFile(const shared::RunContext& context) {
    return {.name = prims::textConcat(context.mailerDir, RescanFlagName),
            .role = errors::FileRole::RescanFlag,
            .origin = {.source = errors::NameSource::Kvt, .text = context.mailerDir}};
}

Text pollLogLine(const shared::SessionStamp& stamp, std::string_view displayText) {
    return mailerLogLine(stamp, PollLogTag, displayText);
}

Text busyPollLogLine(const shared::SessionStamp& stamp, std::string_view displayText) {
    return mailerLogLine(stamp, BusyPollLogTag, displayText);
}

Text busyRequestLogLine(const shared::SessionStamp& stamp, std::string_view requestLine) {
    return mailerLogLine(stamp, BusyRequestLogTag, requestLine);
}

Text failedPollLogLine(const shared::SessionStamp& stamp, std::string_view displayText,
                       errors::ErrorCode code) {
    return mailerLogLine(stamp, FailedPollLogTag, prims::textJoin({displayText, withCode(code)}));
}

Text failedRequestLogLine(const shared::SessionStamp& stamp, std::string_view requestLine,
                          errors::ErrorCode code) {
    return mailerLogLine(stamp, FailedRequestLogTag,
                         prims::textJoin({requestLine, withCode(code)}));
}

namespace {

// The node a lost carrier names, and its flow file, resolved once for all of
// the node's files.
struct PolledNode {
    NodeAddress address;
    Text base;
    Text flowName;
    channels::ChannelPath flow;
};

PolledNode polledNode(std::string_view item, const shared::RunContext& context) {
    PolledNode node{.address = parseNodeAddress(item), .base = {}, .flowName = {}, .flow = {}};
    node.base = makeOutboundBase(node.address.net, node.address.node);
    // Blanks before the configured outbound directory are not part of a path.
    node.flowName =
        prims::textTrimLeft(prims::textConcat(context.outboundDir, flowFileName(node.base)));
    node.flow = channels::resolveChannelPath(node.flowName);
    return node;
}

}  // namespace

void rememberPoll(std::string_view item, shared::RunContext& context) {
    const PolledNode polled = polledNode(item, context);
    context.lastPoll = {polled.address.displayText, polled.flow.path};
}

void createPoll(std::string_view item, shared::RunContext& context) {
    const PolledNode polled = polledNode(item, context);
    const NodeAddress& address = polled.address;
    const Text& base = polled.base;
    const Text& flowName = polled.flowName;
    const channels::ChannelPath& flow = polled.flow;
    context.lastPoll = {address.displayText, flow.path};
    context.sessionFound = true;
    // Any wait for the node comes before its lines on the screen.
    HeldNodeFlag flag = takeNodeFlag(flow.path, address.displayText, context);
    if (flag.state == NodeFlag::Busy) {
        // Nothing new for the mailer to find: no rescan flag either.
        showPoll(shared::NodeBusyLinePrefix, address.displayText);
        context.flagNotes.push_back(flag.inTheWay);
        writeLineFile(mailerLogFile(context), shared::MailerLogChannel, OpenMode::Append,
                      busyPollLogLine(context.stamp, address.displayText));
        return;
    }
    showPoll(shared::PollLinePrefix, address.displayText);

    // The mailer log is opened first, so that nothing is written when it
    // cannot be; its poll line follows the files it tells of, so that it
    // never tells of a poll whose files are not there.
    channels::openChannel(mailerLogFile(context), shared::MailerLogChannel, OpenMode::Append);
    writeFlowFile(flow, nodeFile(flowName, errors::FileRole::FlowFile, context));
    const channels::ChannelPath marker = besideFlowFile(flow, markerFileName(base));
    writeLineFile(marker, nodeFile(nameOf(marker), errors::FileRole::Marker, context),
                  shared::OutboundFileChannel, OpenMode::Output, "");
    channels::writeChannelLine(shared::MailerLogChannel,
                               pollLogLine(context.stamp, address.displayText));
    channels::closeChannel(shared::MailerLogChannel);
    flag.giveBack();
    writeLineFile(rescanFlagFile(context), shared::RescanFlagChannel, OpenMode::Output, " ");
}

void tellFailureInMailerLog(const errors::RunError& error, const shared::RunContext& context) {
    // A mailer log that is the node's own file takes no line about it.
    if (error.cause == errors::FailureCause::OpenOnChannel &&
        error.channel == shared::MailerLogChannel) {
        return;
    }
    switch (error.file.role) {
        case errors::FileRole::FlowFile:
        case errors::FileRole::Marker:
            // Opened before the node's files, it waits for the poll line.
            channels::writeChannelLine(
                shared::MailerLogChannel,
                failedPollLogLine(context.stamp, context.lastPoll.node, error.code));
            channels::closeChannel(shared::MailerLogChannel);
            return;
        case errors::FileRole::Request:
            writeLineFile(mailerLogFile(context), shared::MailerLogChannel, OpenMode::Append,
                          failedRequestLogLine(context.stamp, context.requestedFile, error.code));
            return;
        default:
            return;
    }
}

}  // namespace repoll::outbound
