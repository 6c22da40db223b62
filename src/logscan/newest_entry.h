// The newest dated entry of the scanned log, for the sysop's line when the
// scan found no start: the last item of the log's end that holds a date stamp
// and a time, "? 05 Mar 14:07". Only the log's last stretch is read again, so
// that a scan that found its start never pays for it.
#pragma once

#include <cstddef>
#include <optional>

#include "prims/text.h"

namespace repoll::logscan {

// The log's last stretch: far more than the last entries of any log take.
inline constexpr std::size_t LookBackBytes = std::size_t{64} * 1024;

// nullopt when the log's last stretch holds no such entry, or when the log
// cannot be read again (a pipe).
std::optional<prims::Text> newestDatedEntry();

}  // namespace repoll::logscan
