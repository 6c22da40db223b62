// RunContext: the one record of the run, handed to every stage. Each stage
// reads what earlier stages filled and fills its own fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channels/channel_table.h"
#include "platform/dos_path.h"
#include "prims/text.h"
#include "shared/stamp.h"

namespace repoll::shared {

using prims::Text;

// Each channel number has one purpose in the run.
inline constexpr channels::ChannelNumber ScannedLogChannel = 1;
inline constexpr channels::ChannelNumber OutboundFileChannel = 2;  // flow, marker and request files
inline constexpr channels::ChannelNumber ConfigChannel = 3;
inline constexpr channels::ChannelNumber RescanFlagChannel = 4;
inline constexpr channels::ChannelNumber MailerLogChannel = 5;

// How the scan of the log began: at a start item, or not at all because the
// log holds no entry of the two minutes, or only ones that entries of other
// dates follow.
enum class ScanStart { NotScanned, Found, NoEntry, OnlyEarlierRuns };

// A busy flag that the sysop hears of: who held a node, a stale flag the
// node's files were written beside, a flag removed because the process it
// names is gone or because it was written before the host was started, the
// run's own flag that the host would not remove.
enum class FlagNoteKind {
    None,
    NodeBusy,
    RequestBusy,
    Stale,
    GoneRemoved,
    EarlierStartRemoved,
    NotRemoved
};

struct FlagNote {
    FlagNoteKind kind = FlagNoteKind::None;
    Text flagDosName;
    std::string flagHostPath;
    // What the flag holds, as far as it was read.
    std::string contents;
    std::int64_t ageSeconds = 0;
    // What the run had waited for busy nodes in all.
    int waitedMilliseconds = 0;
    // The node's address, or the file a request asked for.
    Text subject;
    // The node's address beside the file a request asked for.
    Text node;
    // Why the host would not remove the flag (an errno).
    int hostError = 0;
    bool operator==(const FlagNote&) const = default;
};

// The most recent poll: the node's address, whose request file a failed
// transfer goes to, and the node's flow file, resolved once for all of its
// files. The flow path is nullopt before the first poll, and where its name
// is refused, which ends the run at the flow file's open.
struct LastPoll {
    Text node;
    std::optional<platform::DosPath> flowPath;
};

// How far the scanned log is answered. An earlier run's record says where
// the items this run examines begin; the scan says where this run's answering
// ends, which the record it leaves holds.
struct AnsweredLog {
    // Every item that begins before it was answered by an earlier run.
    std::uint64_t recordedBytes = 0;
    // Where this run's answering ends; 0 leaves the record as it is.
    std::uint64_t reachedBytes = 0;
    // The CRC-32 of the bytes the scan read right before it.
    std::uint32_t reachedChecksum = 0;
};

struct RunContext {
    Text taskId;
    bool taskFound = false;
    Text mailerDir;
    // A "KVT=" entry was there, if with nothing after it.
    bool mailerDirFound = false;
    // The path of the configuration file, as it was opened.
    Text configPath;
    Text outboundDir;
    Text mailerLogPath;
    // A logfile item was there, if with nothing after its key.
    bool logfileLineFound = false;
    // The first items probably meant as the outbound and the logfile line
    // (a near miss of the key, a first item behind a byte-order mark); empty
    // where there is none.
    Text outboundMeant;
    Text logfileMeant;
    SessionStamp stamp;
    SearchPatterns patterns;
    bool sessionFound = false;
    ScanStart scanStart = ScanStart::NotScanned;
    LastPoll lastPoll;
    // The file the request under way asks for, whose failure the mailer log
    // is told of.
    Text requestedFile;
    // What the run has waited so far for nodes that other programs held.
    int busyWaitMilliseconds = 0;
    AnsweredLog answered;
    // Told on standard error once the run is over, in their order.
    std::vector<FlagNote> flagNotes;
    // A poll or a request wrote its files under bare names, for want of an
    // outbound directory: told once, when the run is over.
    bool bareNodeFilesWritten = false;
};

}  // namespace repoll::shared
