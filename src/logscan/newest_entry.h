// The newest dated entry of the scanned log, for the sysop's line when the
// scan found no start: the last item of the log's end that holds a date stamp
// and a time, "? 05 Mar 14:07". Only the log's last stretch is read again, so
// that a scan that found its start never pays for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "prims/text.h"
#include "shared/stamp.h"

namespace repoll::logscan {

// The log's last stretch: far more than the last entries of any log take.
inline constexpr std::size_t LookBackBytes = std::size_t{64} * 1024;

// nullopt when the log's last stretch holds no such entry, or when the log
// cannot be read again (a pipe).
std::optional<prims::Text> newestDatedEntry();

// How many minutes before the clock of the stamp the first date stamp and
// time of an entry lie: "? 05 Mar 14:05:20" is 2 at 14:07 on 5 March. The
// date is taken in the stamp's year, or in the year before where that would
// lie more than a day ahead of the clock; an hour from 24 on counts its date
// on. Negative for an entry ahead of the clock; nullopt for an entry without
// a date stamp and a time.
std::optional<std::int64_t> minutesBeforeClock(std::string_view entry,
                                               const shared::SessionStamp& stamp);

}  // namespace repoll::logscan
