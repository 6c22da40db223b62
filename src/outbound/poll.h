// A poll for a broken call: two lines on the screen, a line in the mailer's
// log, the node's immediate flow file and its companion in the outbound
// directory, and the rescan flag file in the mailer directory.
#pragma once

#include <string_view>

#include "shared/run_context.h"

namespace repoll::outbound {

// "P " + day + month text + time with seconds + " QEV  creating poll for " +
// the node's display text.
prims::Text pollLogLine(const shared::SessionStamp& stamp, std::string_view displayText);

void createPoll(std::string_view item, shared::RunContext& context);

}  // namespace repoll::outbound
