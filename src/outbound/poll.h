// A poll for a broken call: two lines on the screen, a line in the mailer's
// log, the node's immediate flow file and its companion in the outbound
// directory, and the rescan flag file in the mailer directory. The node's
// busy flag is held while its files are written; a node that another
// program holds gets no poll, and the screen and the mailer log say so.
#pragma once

#include <string_view>

#include "errors/run_error.h"
#include "shared/run_context.h"

namespace repoll::outbound {

// The rescan flag, after the mailer directory: the mailer rescans its
// outbound when it finds it.
inline constexpr std::string_view RescanFlagName = "\\KVTSCAN.ALL";

// The rescan flag as the poll writes it: named by KVT.
errors::NamedFile rescanFlagFile(const shared::RunContext& context);

// "P " + day + month text + time with seconds + " QEV  creating poll for " +
// the node's display text.
prims::Text pollLogLine(const shared::SessionStamp& stamp, std::string_view displayText);
// The same head, then " QEV  node busy, no poll for " + the display text.
prims::Text busyPollLogLine(const shared::SessionStamp& stamp, std::string_view displayText);
// The same head, then " QEV  node busy, no request for " + the request line.
prims::Text busyRequestLogLine(const shared::SessionStamp& stamp, std::string_view requestLine);

void createPoll(std::string_view item, shared::RunContext& context);

}  // namespace repoll::outbound
