// The scan of the log on channel 1: every item up to the first one holding a
// search pattern is only searched; from that item on, "Carrier lost" makes a
// poll and "Error receiving" a request file.
#pragma once

#include <string_view>

#include "run/run_context.h"

namespace repoll::logscan {

inline constexpr std::string_view CarrierLostText = "Carrier lost";
inline constexpr std::string_view ErrorReceivingText = "Error receiving";

// The two actions the scan takes; tests substitute their own.
struct ScanActions {
    void (*createPoll)(std::string_view item, run::RunContext& context);
    void (*requestFailedFile)(std::string_view item, run::RunContext& context);
};

extern const ScanActions OutboundActions;

void scanLog(run::RunContext& context, const ScanActions& actions = OutboundActions);

}  // namespace repoll::logscan
