// The mailer's configuration file (DURAZA.cfg, or DURAZA<task>.cfg when a task
// is set) in the mailer directory: the "outbound" and "logfile" keys.
#pragma once

#include <string_view>

#include "shared/run_context.h"

namespace repoll::setup {

// The keys, as an item's first characters in any case give them.
inline constexpr std::string_view OutboundKey = "OUTBOUND";
inline constexpr std::string_view LogfileKey = "LOGFILE";

// Sets configPath, reads the file on channel 3 to its end and fills
// outboundDir and mailerLogPath, and the items probably meant as their lines
// (setup/near_key.h). A UTF-8 byte-order mark at the very start of the file
// is no part of its first item. Channel 3 is left open. A failure names the
// file with its name's origin, KVT and TASK.
void readMailerConfig(shared::RunContext& context);

}  // namespace repoll::setup
