#include "outbound/request.h"

#include <optional>
#include <string>

#include "errors/run_error.h"
#include "outbound/busy_flag.h"
#include "outbound/line_file.h"
#include "outbound/node_address.h"
#include "outbound/poll.h"

namespace repoll::outbound {

using prims::Text;

namespace {

// The cut of an item that holds the name: eight characters, the dot and three.
constexpr int NameCutLength = 12;

}  // namespace

// The name is cut by position only: whatever stands in the cut is written,
// log text before the name included.
Text requestLine(std::string_view item) {
    const int dot = prims::textFind(item, ".");
    if (dot - NameBeforeDot < 1) {
        errors::raise(errors::RunError{.code = errors::ErrorCode::IllegalFunctionCall,
                                       .cause = errors::FailureCause::NoNameBeforeDot,
                                       .activity = errors::Activity::TakingFileName,
                                       .item = std::string(item)});
    }
    Text name = prims::textMid(item, dot - NameBeforeDot, NameCutLength);
    const int backslash = prims::textFind(name, "\\");
    if (backslash != 0) {
        name = prims::textMid(name, backslash + 1, prims::textLength(name));
    }
    return name;
}

void requestFailedFile(std::string_view item, shared::RunContext& context) {
    // The request goes to the node of the most recent poll, named by its flow
    // file.
    const std::optional<platform::DosPath>& flowPath = context.lastPoll.flowPath;
    if (!flowPath) {
        errors::raise(errors::RunError{.code = errors::ErrorCode::IllegalFunctionCall,
                                       .cause = errors::FailureCause::NoPollBefore,
                                       .activity = errors::Activity::TakingFileName,
                                       .item = std::string(item)});
    }
    const platform::DosPath requestPath = requestPathOf(*flowPath);
    const Text line = requestLine(item);
    const Text& node = context.lastPoll.node;
    const HeldNodeFlag flag = takeNodeFlag(requestPath, node, context);
    if (flag.state == NodeFlag::Busy) {
        // The sysop can ask for it by hand.
        shared::FlagNote busy = flag.inTheWay;
        busy.kind = shared::FlagNoteKind::RequestBusy;
        busy.subject = line;
        busy.node = node;
        context.flagNotes.push_back(std::move(busy));
        writeLineFile(mailerLogFile(context), shared::MailerLogChannel, channels::OpenMode::Append,
                      busyRequestLogLine(context.stamp, line));
        return;
    }
    context.requestedFile = line;
    // Appended, so that every file asked for before is still asked for, and
    // only once.
    appendLineFileOnce({requestPath, {}, std::nullopt},
                       nodeFile(requestPath.text, errors::FileRole::Request, context),
                       shared::OutboundFileChannel, line);
}

}  // namespace repoll::outbound
