// The scan of the log on channel 1: every item up to the first one holding a
// search pattern is only searched; from that item on, "Carrier lost" makes a
// poll and "Error receiving" a request file.
#pragma once

#include <string_view>

#include "shared/run_context.h"

namespace repoll::logscan {

inline constexpr std::string_view CarrierLostText = "Carrier lost";
inline constexpr std::string_view ErrorReceivingText = "Error receiving";

// The two actions the scan takes: the run wires in the outbound ones, tests
// their own.
struct ScanActions {
    void (*createPoll)(std::string_view item, shared::RunContext& context);
    void (*requestFailedFile)(std::string_view item, shared::RunContext& context);
};

void scanLog(shared::RunContext& context, const ScanActions& actions);

}  // namespace repoll::logscan
