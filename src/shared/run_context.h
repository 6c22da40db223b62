// RunContext: the one record of the run, handed to every stage. Each stage
// reads what earlier stages filled and fills its own fields.
#pragma once

#include "prims/text.h"
#include "shared/stamp.h"

namespace repoll::shared {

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
    SessionStamp stamp;
    SearchPatterns patterns;
    bool sessionFound = false;
    Text requestPath;
};

}  // namespace repoll::shared
