#include "outbound/busy_flag.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "bytes/ascii.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/flag_content.h"
#include "platform/held_flag.h"
#include "platform/process.h"

namespace repoll::outbound {

using shared::FlagNote;
using shared::FlagNoteKind;

namespace {

constexpr int LookEveryMilliseconds = 100;
constexpr int RunWaitsAtMostMilliseconds = 10'000;
constexpr std::int64_t StaleAfterSeconds = std::int64_t{12} * 60 * 60;
constexpr std::string_view FlagExtension = ".bsy";
std::int64_t ageSeconds(const platform::StandingFlag& flag) {
    return platform::secondsSinceEpoch() - flag.modifiedSeconds;
}

// A flag of a process that no longer exists was left by a run or a mailer
// that was killed: nobody holds the node.
bool isLeftBehind(const platform::StandingFlag& flag) {
    return flagHolder(flag).processGone;
}

FlagNote noteOf(FlagNoteKind kind, const platform::DosPath& flagPath,
                const platform::StandingFlag& flag, std::string_view subject) {
    return FlagNote{.kind = kind,
                    .flagDosName = flagPath.text,
                    .flagHostPath = flag.hostPath,
                    .contents = flag.contents,
                    .ageSeconds = ageSeconds(flag),
                    .waitedMilliseconds = 0,
                    .subject = prims::Text(subject),
                    .node = {}};
}

// The same flag met by a poll and by its request is told once.
void tell(shared::RunContext& context, FlagNote note) {
    if (std::find(context.flagNotes.begin(), context.flagNotes.end(), note) ==
        context.flagNotes.end()) {
        context.flagNotes.push_back(std::move(note));
    }
}

// The flags that stand, but for those left behind, which are removed.
std::vector<platform::StandingFlag> flagsInTheWay(const platform::DosPath& flagPath,
                                                  std::string_view nodeText,
                                                  shared::RunContext& context) {
    std::vector<platform::StandingFlag> standing = platform::standingFlags(flagPath);
    std::erase_if(standing, [&](const platform::StandingFlag& flag) {
        if (!isLeftBehind(flag) || !platform::removeStandingFlag(flag)) {
            return false;
        }
        tell(context, noteOf(FlagNoteKind::GoneRemoved, flagPath, flag, nodeText));
        return true;
    });
    return standing;
}

const platform::StandingFlag& newest(const std::vector<platform::StandingFlag>& flags) {
    return *std::max_element(flags.begin(), flags.end(),
                             [](const platform::StandingFlag& a, const platform::StandingFlag& b) {
                                 return a.modifiedSeconds < b.modifiedSeconds;
                             });
}

}  // namespace

FlagHolder flagHolder(const platform::StandingFlag& flag) {
    FlagHolder holder;
    holder.processId = platform::processIdInFlag(flag.contents);
    holder.processGone = holder.processId && platform::processIsGone(*holder.processId);
    holder.ageSeconds = ageSeconds(flag);
    holder.stale = holder.ageSeconds > StaleAfterSeconds;
    return holder;
}

platform::DosPath busyFlagPath(const platform::DosPath& nodeFilePath) {
    const std::string& name = nodeFilePath.components.back();
    std::string flagName;
    for (const char c : std::string_view(name).substr(0, name.find('.'))) {
        flagName += bytes::lowerCase(c);
    }
    flagName += FlagExtension;
    return platform::siblingPath(nodeFilePath, flagName);
}

void HeldNodeFlag::giveBack() {
    if (state == NodeFlag::Taken) {
        platform::giveBackFlag();
        state = NodeFlag::Without;
    }
}

HeldNodeFlag takeNodeFlag(const std::optional<platform::DosPath>& nodeFilePath,
                          std::string_view nodeText, shared::RunContext& context) {
    if (!nodeFilePath) {
        return HeldNodeFlag(NodeFlag::Without);
    }
    const platform::DosPath flagPath = busyFlagPath(*nodeFilePath);
    for (;;) {
        const std::vector<platform::StandingFlag> standing =
            flagsInTheWay(flagPath, nodeText, context);
        std::optional<FlagNote> holder;
        if (standing.empty()) {
            switch (platform::takeFlag(flagPath)) {
                case platform::FlagOutcome::Made:
                    return HeldNodeFlag(NodeFlag::Taken);
                case platform::FlagOutcome::CannotMake:
                    return HeldNodeFlag(NodeFlag::Without);
                case platform::FlagOutcome::Exists:
                    // Another program made it since the look: it is waited for.
                    break;
            }
        } else if (flagHolder(newest(standing)).stale) {
            tell(context, noteOf(FlagNoteKind::Stale, flagPath, newest(standing), nodeText));
            return HeldNodeFlag(NodeFlag::Without);
        } else {
            holder = noteOf(FlagNoteKind::NodeBusy, flagPath, newest(standing), nodeText);
        }
        if (context.busyWaitMilliseconds >= RunWaitsAtMostMilliseconds) {
            FlagNote busy = holder.value_or(FlagNote{});
            busy.kind = FlagNoteKind::NodeBusy;
            busy.flagDosName = flagPath.text;
            busy.subject = prims::Text(nodeText);
            busy.waitedMilliseconds = context.busyWaitMilliseconds;
            return HeldNodeFlag(NodeFlag::Busy, std::move(busy));
        }
        platform::pauseMilliseconds(LookEveryMilliseconds);
        context.busyWaitMilliseconds += LookEveryMilliseconds;
    }
}

}  // namespace repoll::outbound
