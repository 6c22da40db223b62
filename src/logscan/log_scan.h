// The scan of the log on channel 1. The start item is the first item holding
// a search pattern, or one of its counted-on forms, after which no item, up
// to the end of the data or up to an item that cannot be read, holds a date
// stamp that names another date than the patterns' (logscan/date_stamp.h):
// an entry of the same minute a year ago, followed by the entries of the days
// since, is passed over. Every item before the start item is only searched;
// from it on, "Carrier lost" makes a poll and "Error receiving" a request
// file, where an earlier run has not answered the item already.
#pragma once

#include <string_view>

#include "shared/run_context.h"

namespace repoll::logscan {

inline constexpr std::string_view CarrierLostText = "Carrier lost";
inline constexpr std::string_view ErrorReceivingText = "Error receiving";

// The two actions the scan takes, and what it does in place of a poll for a
// lost carrier that an earlier run answered: that run polled its node, whose
// request file a failed transfer after it goes to, so the node becomes the
// last poll's as the poll makes it, with nothing written. The run wires in
// the outbound ones, tests their own.
struct ScanActions {
    void (*createPoll)(std::string_view item, shared::RunContext& context);
    void (*requestFailedFile)(std::string_view item, shared::RunContext& context);
    void (*rememberPoll)(std::string_view item, shared::RunContext& context);
};

void scanLog(shared::RunContext& context, const ScanActions& actions);

}  // namespace repoll::logscan
