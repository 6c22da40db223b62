// The mailer's configuration file (DURAZA.cfg, or DURAZA<task>.cfg when a task
// is set) in the mailer directory: the "outbound" and "logfile" keys.
#pragma once

#include "shared/run_context.h"

namespace repoll::setup {

// Sets configPath, reads the file on channel 3 to its end and fills
// outboundDir and mailerLogPath. Channel 3 is left open. A failure names the
// file with its name's origin, KVT and TASK.
void readMailerConfig(shared::RunContext& context);

}  // namespace repoll::setup
