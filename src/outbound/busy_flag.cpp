#include "outbound/busy_flag.h"

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/held_flag.h"
#include "platform/dos_path.h"

namespace repoll::outbound {

namespace {

constexpr int LookEveryMilliseconds = 100;
constexpr int RunWaitsAtMostMilliseconds = 10'000;
constexpr std::int64_t StaleAfterSeconds = std::int64_t{12} * 60 * 60;
constexpr std::string_view FlagExtension = ".bsy";

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isStale(std::int64_t modifiedSeconds) {
    return platform::secondsSinceEpoch() - modifiedSeconds > StaleAfterSeconds;
}

}  // namespace

prims::Text busyFlagPath(std::string_view nodeFilePath) {
    const std::size_t nameStart =
        nodeFilePath.size() - platform::lastComponentAsWritten(nodeFilePath).size();
    std::string_view name = nodeFilePath.substr(nameStart);
    name = name.substr(0, name.find('.'));
    prims::Text path(nodeFilePath.substr(0, nameStart));
    for (const char c : name) {
        path += lowerCase(c);
    }
    path += FlagExtension;
    return path;
}

void HeldNodeFlag::giveBack() {
    if (state == NodeFlag::Taken) {
        platform::giveBackFlag();
        state = NodeFlag::Without;
    }
}

HeldNodeFlag takeNodeFlag(std::string_view nodeFilePath, shared::RunContext& context) {
    const std::optional<platform::DosPath> flagPath =
        platform::acceptedDosPath(busyFlagPath(nodeFilePath));
    if (!flagPath) {
        return HeldNodeFlag(NodeFlag::Without);
    }
    for (;;) {
        const std::optional<std::int64_t> newest =
            platform::newestSpellingModifiedSeconds(*flagPath);
        if (!newest) {
            switch (platform::takeFlag(*flagPath)) {
                case platform::FlagOutcome::Made:
                    return HeldNodeFlag(NodeFlag::Taken);
                case platform::FlagOutcome::CannotMake:
                    return HeldNodeFlag(NodeFlag::Without);
                case platform::FlagOutcome::Exists:
                    // Another program made it since the look: it is waited for.
                    break;
            }
        } else if (isStale(*newest)) {
            return HeldNodeFlag(NodeFlag::Without);
        }
        if (context.busyWaitMilliseconds >= RunWaitsAtMostMilliseconds) {
            return HeldNodeFlag(NodeFlag::Busy);
        }
        platform::pauseMilliseconds(LookEveryMilliseconds);
        context.busyWaitMilliseconds += LookEveryMilliseconds;
    }
}

}  // namespace repoll::outbound
