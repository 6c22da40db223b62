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

// The same head, then " QEV  poll failed for " + the display text, or
// " QEV  request failed for " + the request line, and the code in
// parentheses.
prims::Text failedPollLogLine(const shared::SessionStamp& stamp, std::string_view displayText,
                              errors::ErrorCode code);
prims::Text failedRequestLogLine(const shared::SessionStamp& stamp, std::string_view requestLine,
                                 errors::ErrorCode code);

void createPoll(std::string_view item, shared::RunContext& context);

// For a lost carrier an earlier run polled: the node and its flow path become
// the last poll's, as createPoll makes them, and nothing is written or shown
// and no flag taken. Fails as createPoll fails on the item's address.
void rememberPoll(std::string_view item, shared::RunContext& context);

// For the run's handler, just before the run ends on `error`: a poll whose
// flow or marker file failed is told in the mailer log it holds open, a
// request whose request file failed in the mailer log opened for that line
// alone, each in one write. Nothing for any other failure. A mailer log
// that cannot take the line raises as any write does.
void tellFailureInMailerLog(const errors::RunError& error, const shared::RunContext& context);

}  // namespace repoll::outbound
