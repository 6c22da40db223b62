// A node's busy flag, "nnnnnnnn.bsy" beside its flow files, as every mailer
// and tosser on this host keeps it: while it exists nobody else changes the
// node's files. A run takes the node's flag before a poll or a request
// touches them and gives it back once they are written. A flag of another
// program is waited for, a look every 100 ms, 10 seconds at most in the
// whole run; one older than 12 hours is stale, left where it is, and the
// files are written without a flag. A flag that holds nothing but the
// process id of a process that is gone was left by a run that was killed:
// it is removed, and the node is free.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::outbound {

enum class NodeFlag {
    Taken,    // ours until given back: the node's files are written
    Without,  // a stale flag, or none could be made: written without a flag
    Busy,     // another program still holds the node: its files are not touched
};

// What a standing flag tells of whoever holds it: the process id, when that
// is all it holds (with or without its line end); whether no such process
// exists on this host, so that the flag was left behind; its age, and
// whether that makes it stale.
struct FlagHolder {
    std::optional<long> processId;
    bool processGone = false;
    std::int64_t ageSeconds = 0;
    bool stale = false;
};
FlagHolder flagHolder(const platform::StandingFlag& flag);

// Beside a node's flow or request file: the same directory, the file's name
// part in lower case (as the Unix peers write and look for it), ".bsy".
platform::DosPath busyFlagPath(const platform::DosPath& nodeFilePath);

// A taken flag is given back at the latest when this goes, a RunError that
// ends the run included. A Busy one tells who held the node.
struct HeldNodeFlag {
    NodeFlag state;
    shared::FlagNote inTheWay;
    explicit HeldNodeFlag(NodeFlag taken, shared::FlagNote holder = {})
        : state(taken), inTheWay(std::move(holder)) {}
    ~HeldNodeFlag() { giveBack(); }
    HeldNodeFlag(const HeldNodeFlag&) = delete;
    HeldNodeFlag& operator=(const HeldNodeFlag&) = delete;
    void giveBack();
};

// Never raises: a flag that cannot be made (a node file whose name is
// refused, given as nullopt, a read-only outbound, a full disk) leaves the
// run as it was without flags. A stale flag and a flag removed as left
// behind are told in the run's notes, for the node named `nodeText`.
HeldNodeFlag takeNodeFlag(const std::optional<platform::DosPath>& nodeFilePath,
                          std::string_view nodeText, shared::RunContext& context);

}  // namespace repoll::outbound
