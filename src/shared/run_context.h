// RunContext: the one record of the run, handed to every stage. Each stage
// reads what earlier stages filled and fills its own fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "channels/channel_table.h"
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

enum class ConfigMode : int { None = 0, TaskConfig = 2, DefaultConfig = 3 };

// How far the run has come: the run moves it on, and its error handler reads
// it to choose a message and to tell what was being done.
enum class RunStep {
    Start,
    Environment,
    Configuration,
    OpeningScannedLog,
    Scan,
    Poll,
    Request,
    Closing,
};

// The file a stage is opening, so that a failure can say where its name came
// from: the command tail, KVT and TASK, or a line of the configuration file.
enum class FileRole {
    None,
    Configuration,  // KVT, and TASK in its name
    ScannedLog,     // the command tail
    MailerLog,      // the logfile line
    NodeFile,       // the outbound line: flow, marker and request files
    RescanFlag,     // KVT
};

// How the scan of the log began: at a start item, or not at all because the
// log holds no entry of the two minutes, or only ones that entries of other
// dates follow.
enum class ScanStart { NotScanned, Found, NoEntry, OnlyEarlierRuns };

// A busy flag that the sysop hears of: who held a node, a stale flag the
// node's files were written beside, a flag removed because the process it
// names is gone.
enum class FlagNoteKind { None, NodeBusy, RequestBusy, Stale, GoneRemoved };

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
    bool operator==(const FlagNote&) const = default;
};

struct RunContext {
    Text taskId;
    bool taskFound = false;
    Text mailerDir;
    // A "KVT=" entry was there, if with nothing after it.
    bool mailerDirFound = false;
    ConfigMode configMode = ConfigMode::None;
    Text outboundDir;
    Text mailerLogPath;
    // A logfile item was there, if with nothing after its key.
    bool logfileLineFound = false;
    // The first items probably meant as the outbound and the logfile line
    // (a near miss of the key, a first item behind a byte-order mark); empty
    // where there is none.
    Text outboundMeant;
    Text logfileMeant;
    Text scanLogPath;
    SessionStamp stamp;
    SearchPatterns patterns;
    bool sessionFound = false;
    Text requestPath;
    // The path of the configuration file, as it was opened.
    Text configPath;
    RunStep step = RunStep::Start;
    // The log item that the poll or request in progress was made for.
    Text stepItem;
    // What the run has waited so far for nodes that other programs held.
    int busyWaitMilliseconds = 0;
    // The address of the node of the most recent poll, whose request file a
    // failed transfer goes to.
    Text polledNode;
    FileRole opening = FileRole::None;
    ScanStart scanStart = ScanStart::NotScanned;
    // Told on standard error once the run is over, in their order.
    std::vector<FlagNote> flagNotes;
    // A poll or a request wrote its files under bare names, for want of an
    // outbound directory: told once, when the run is over.
    bool bareNodeFilesWritten = false;
};

}  // namespace repoll::shared
