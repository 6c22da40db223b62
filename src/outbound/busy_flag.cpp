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

// A flag of a process that no longer exists, or one written before the host
// was started, was left by a run or a mailer that was killed: nobody holds
// the node.
std::optional<FlagNoteKind> leftBehind(const FlagHolder& holder) {
    if (holder.processGone) {
        return FlagNoteKind::GoneRemoved;
    }
    if (holder.beforeHostStart) {
        return FlagNoteKind::EarlierStartRemoved;
    }
    return std::nullopt;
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
                    .node = {},
                    .hostError = 0};
}

// What is told where the host would not remove the run's own flag.
FlagNote stayingNote(const platform::DosPath& flagPath, std::string_view subject) {
    FlagNote note;
    note.kind = FlagNoteKind::NotRemoved;
    note.flagDosName = flagPath.text;
    note.subject = prims::Text(subject);
    return note;
}

// The same flag met by a poll and by its request is told once.
void tell(shared::RunContext& context, FlagNote note) {
    if (std::find(context.flagNotes.begin(), context.flagNotes.end(), note) ==
        context.flagNotes.end()) {
        context.flagNotes.push_back(std::move(note));
    }
}

bool isStayingNoteOf(const FlagNote& note, std::string_view hostPath) {
    return note.kind == FlagNoteKind::NotRemoved && note.flagHostPath == hostPath;
}

// A flag that stays is told once, whatever the host said each time.
void tellStaying(shared::RunContext& context, FlagNote note) {
    if (std::none_of(context.flagNotes.begin(), context.flagNotes.end(), [&](const FlagNote& told) {
            return isStayingNoteOf(told, note.flagHostPath);
        })) {
        context.flagNotes.push_back(std::move(note));
    }
}

// What stands where the node's flag would be made.
struct FlagsFound {
    // Other programs' flags: those left behind are removed.
    std::vector<platform::StandingFlag> others;
    // The run's own, which the host would not remove.
    bool oursStays = false;
    // A flag made while one was aside to be removed: whoever holds the node
    // may not know that theirs is gone, so the node is left alone.
    bool nodeTaken = false;
};

// The run's own flag goes again; where it does, it no longer stands to be
// told of.
platform::FlagRemoval removedOurs(const platform::StandingFlag& flag, shared::RunContext& context) {
    const platform::FlagRemoval removal = platform::removeStandingFlag(flag);
    if (removal != platform::FlagRemoval::Removed) {
        return removal;
    }
    std::erase_if(context.flagNotes,
                  [&](const FlagNote& told) { return isStayingNoteOf(told, flag.hostPath); });
    return removal;
}

FlagsFound flagsInTheWay(const platform::DosPath& flagPath, std::string_view nodeText,
                         shared::RunContext& context) {
    FlagsFound found{platform::standingFlags(flagPath), false, false};
    std::erase_if(found.others, [&](const platform::StandingFlag& flag) {
        const FlagHolder holder = flagHolder(flag);
        if (!holder.processId || found.nodeTaken) {
            return false;
        }
        if (const std::optional<FlagNoteKind> left = leftBehind(holder)) {
            const platform::FlagRemoval removal = platform::removeStandingFlag(flag);
            found.nodeTaken = removal == platform::FlagRemoval::NodeTaken;
            if (removal != platform::FlagRemoval::Removed) {
                return false;
            }
            tell(context, noteOf(*left, flagPath, flag, nodeText));
            return true;
        }
        if (*holder.processId == platform::thisProcessId()) {
            const platform::FlagRemoval removal = removedOurs(flag, context);
            found.nodeTaken = removal == platform::FlagRemoval::NodeTaken;
            found.oursStays = found.oursStays || removal == platform::FlagRemoval::Stays;
            return true;
        }
        return false;
    });
    return found;
}

const platform::StandingFlag& newest(const std::vector<platform::StandingFlag>& flags) {
    return *std::max_element(flags.begin(), flags.end(),
                             [](const platform::StandingFlag& a, const platform::StandingFlag& b) {
                                 return a.modifiedSeconds < b.modifiedSeconds;
                             });
}

// The node that another program took while a flag was aside is busy at once,
// told with the flag that stands there now where there is one.
FlagNote takenNote(const platform::DosPath& flagPath, std::string_view nodeText,
                   const shared::RunContext& context) {
    const std::vector<platform::StandingFlag> standing = platform::standingFlags(flagPath);
    FlagNote busy = standing.empty()
                        ? FlagNote{}
                        : noteOf(FlagNoteKind::NodeBusy, flagPath, newest(standing), nodeText);
    busy.kind = FlagNoteKind::NodeBusy;
    busy.flagDosName = flagPath.text;
    busy.subject = prims::Text(nodeText);
    busy.waitedMilliseconds = context.busyWaitMilliseconds;
    return busy;
}

}  // namespace

FlagHolder flagHolder(const platform::StandingFlag& flag) {
    FlagHolder holder;
    holder.processId = platform::processIdInFlag(flag.contents);
    holder.processGone = holder.processId && platform::processIsGone(*holder.processId);
    // No process of an earlier start lives, whatever number it had.
    const std::optional<std::int64_t> hostStart = platform::hostStartSeconds();
    holder.beforeHostStart = holder.processId && hostStart && flag.modifiedSeconds < *hostStart;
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
    if (state != NodeFlag::Taken) {
        return;
    }
    state = NodeFlag::Without;
    const platform::GivenBackFlag given = platform::giveBackFlag();
    if (given.hostError != 0 && notes != nullptr) {
        FlagNote stays = staysNote;
        stays.flagHostPath = given.hostPath;
        stays.hostError = given.hostError;
        tellStaying(*notes, std::move(stays));
    }
}

HeldNodeFlag takeNodeFlag(const std::optional<platform::DosPath>& nodeFilePath,
                          std::string_view nodeText, shared::RunContext& context) {
    if (!nodeFilePath) {
        return HeldNodeFlag(NodeFlag::Without);
    }
    const platform::DosPath flagPath = busyFlagPath(*nodeFilePath);
    for (;;) {
        const FlagsFound found = flagsInTheWay(flagPath, nodeText, context);
        const std::vector<platform::StandingFlag>& standing = found.others;
        if (found.nodeTaken) {
            return HeldNodeFlag(NodeFlag::Busy, takenNote(flagPath, nodeText, context));
        }
        // The node is the run's own while its own flag stands.
        if (standing.empty() && found.oursStays) {
            return HeldNodeFlag(NodeFlag::Without);
        }
        std::optional<FlagNote> holder;
        if (standing.empty()) {
            switch (platform::takeFlag(flagPath)) {
                case platform::FlagOutcome::Made:
                    return HeldNodeFlag(context, stayingNote(flagPath, nodeText));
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
