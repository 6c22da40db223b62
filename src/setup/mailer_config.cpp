#include "setup/mailer_config.h"

#include "channels/channel_table.h"
#include "channels/input.h"
#include "prims/text.h"
#include "setup/near_key.h"

namespace repoll::setup {

using prims::Text;
using shared::RunContext;

namespace {

constexpr std::string_view TaskPlaceholder = "$T";

// Only the first "$T" is replaced, and what the task brings in is not searched.
Text replaceTaskPlaceholder(std::string_view value, std::string_view taskId) {
    const int at = prims::textFind(value, TaskPlaceholder);
    if (at == 0) {
        return Text(value);
    }
    const int after = at + prims::textLength(TaskPlaceholder);
    return prims::textJoin({prims::textLeft(value, at - 1), taskId,
                            prims::textMid(value, after, prims::textLength(value) - after + 1)});
}

// A key is known by its first characters in any case; whatever follows them
// is the value, an equals sign or the blank before the path included.
void takeKeys(std::string_view item, RunContext& context) {
    using prims::LetterCase;
    if (const auto value = prims::textAfterPrefix(item, OutboundKey, LetterCase::AnyCase)) {
        context.outboundDir = prims::textConcat(*value, "\\");
    }
    if (const auto value = prims::textAfterPrefix(item, LogfileKey, LetterCase::AnyCase)) {
        context.mailerLogPath = replaceTaskPlaceholder(prims::textTrimLeft(*value), context.taskId);
        context.logfileLineFound = true;
    }
}

// The first item that was probably meant as a key's line, kept for where
// that line is missing.
void keepNearMisses(std::string_view item, bool firstItem, RunContext& context) {
    const bool hiddenKey = firstItem && beginsWithByteOrderMark(item);
    if (context.outboundMeant.empty() && (hiddenKey || isNearMissOf(item, OutboundKey))) {
        context.outboundMeant = item;
    }
    if (context.logfileMeant.empty() && (hiddenKey || isNearMissOf(item, LogfileKey))) {
        context.logfileMeant = item;
    }
}

Text configurationPath(const RunContext& context) {
    if (context.taskFound) {
        return prims::textJoin({context.mailerDir, "\\", "DURAZA", context.taskId, ".cfg"});
    }
    return prims::textJoin({context.mailerDir, "\\", "DURAZA.cfg"});
}

}  // namespace

void readMailerConfig(RunContext& context) {
    context.configPath = configurationPath(context);
    const errors::NamedFile file{.name = context.configPath,
                                 .role = errors::FileRole::Configuration,
                                 .origin = {.source = errors::NameSource::KvtAndTask,
                                            .text = context.mailerDir,
                                            .taskSet = context.taskFound,
                                            .task = context.taskId}};
    channels::openChannel(file, shared::ConfigChannel, channels::OpenMode::Input);
    // Editors put one before the first key, which it would hide.
    channels::skipByteOrderMark(shared::ConfigChannel);
    for (bool firstItem = true; !channels::atEnd(shared::ConfigChannel); firstItem = false) {
        const Text item = channels::readItem(shared::ConfigChannel);
        takeKeys(item, context);
        keepNearMisses(item, firstItem, context);
    }
}

}  // namespace repoll::setup
