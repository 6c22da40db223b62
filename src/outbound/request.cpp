#include "outbound/request.h"

#include "outbound/busy_flag.h"
#include "outbound/line_file.h"
#include "outbound/poll.h"

namespace repoll::outbound {

using prims::Text;

namespace {

constexpr int NameBeforeDot = 8;
constexpr int WindowLength = 12;  // eight characters, the dot and three

}  // namespace

// The name is cut by position only: whatever stands in the window is written,
// log text before the name included.
Text requestLine(std::string_view item) {
    const int dot = prims::textFind(item, ".");
    Text window = prims::textMid(item, dot - NameBeforeDot, WindowLength);
    const int cut = prims::textFind(window, "\\");
    if (cut != 0) {
        window = prims::textMid(window, cut + 1, prims::textLength(window));
    }
    return window;
}

void requestFailedFile(std::string_view item, shared::RunContext& context) {
    // The request goes to the node of the most recent poll, named by its flow
    // file; with no poll yet the count is negative and the run ends.
    const int length = prims::textLength(context.requestPath);
    context.requestPath =
        prims::textConcat(prims::textLeft(context.requestPath, length - 3), "REQ");
    const Text line = requestLine(item);
    const HeldNodeFlag flag = takeNodeFlag(context.requestPath, context.polledNode, context);
    if (flag.state == NodeFlag::Busy) {
        // The sysop can ask for it by hand.
        shared::FlagNote busy = flag.inTheWay;
        busy.kind = shared::FlagNoteKind::RequestBusy;
        busy.subject = line;
        busy.node = context.polledNode;
        context.flagNotes.push_back(std::move(busy));
        context.opening = shared::FileRole::MailerLog;
        writeLineFile(context.mailerLogPath, shared::MailerLogChannel, channels::OpenMode::Append,
                      channels::LastLink::Follow, busyRequestLogLine(context.stamp, line));
        context.opening = shared::FileRole::None;
        return;
    }
    // Appended, so that every file asked for before is still asked for, and
    // only once.
    context.opening = shared::FileRole::NodeFile;
    appendLineFileOnce(context.requestPath, shared::OutboundFileChannel, channels::LastLink::Refuse,
                       line);
    context.opening = shared::FileRole::None;
}

}  // namespace repoll::outbound
