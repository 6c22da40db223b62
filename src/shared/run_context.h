// RunContext: the one record of the run, handed to every stage. Each stage
// reads what earlier stages filled and fills its own fields.
#pragma once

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

struct RunContext {
    Text taskId;
    bool taskFound = false;
    Text mailerDir;
    ConfigMode configMode = ConfigMode::None;
    Text outboundDir;
    Text mailerLogPath;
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
};

}  // namespace repoll::shared
