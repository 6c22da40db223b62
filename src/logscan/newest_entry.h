// The newest dated entry of the scanned log, for the sysop's line when the
// scan found no start: the last item of the log's end that holds a date stamp
// and a time, "? 05 Mar 14:07". Only the log's last stretch is read again, so
// that a scan that found its start never pays for it.
#pragma once

#include <optional>

#include "prims/text.h"

namespace repoll::logscan {

// nullopt when the log's last stretch holds no such entry, or when the log
// cannot be read again (a pipe).
std::optional<prims::Text> newestDatedEntry();

}  // namespace repoll::logscan
