// RunContext: the one record of the run, handed to every stage. Each stage
// reads what earlier stages filled and fills its own fields.
#pragma once

#include "logscan/session_stamp.h"
#include "prims/text.h"

namespace repoll::run {

using prims::Text;

enum class ConfigMode : int { None = 0, TaskConfig = 2, DefaultConfig = 3 };

struct RunContext {
    Text taskId;
    bool taskFound = false;
    Text mailerDir;
    ConfigMode configMode = ConfigMode::None;
    Text outboundDir;
    Text mailerLogPath;
    Text scanLogPath;
    logscan::SessionStamp stamp;
    logscan::SearchPatterns patterns;
    bool sessionFound = false;
    Text requestPath;
};

}  // namespace repoll::run
