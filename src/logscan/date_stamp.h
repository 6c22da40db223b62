// The date stamps of a mailer log's entries: "? ", two decimal digits, a
// blank, a month name of the patterns in its exact case and a blank, as in
// "? 05 Mar ". The date a stamp names is its own, counted on by the whole
// days of the hour after it (two digits and a ":"): a DOS clock that ran on
// past midnight without a new date stamps 27 Dec 02:30 "? 26 Dec 26:30".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "prims/text.h"
#include "shared/stamp.h"

namespace repoll::logscan {

inline constexpr std::size_t DateStampBytes = 9;

// A date stamp as it stands in a log's bytes, with what follows it.
struct StampRead {
    std::string_view date;    // the DateStampBytes of the stamp itself
    std::optional<int> hour;  // two digits and a ":" right after it
    bool minuteFollows;       // and two more digits after that ":"

    // The whole days by which the hour counts the date on: 1 for "26:30",
    // 0 for "02:30" or where no hour follows.
    int daysCountedOn() const { return hour ? *hour / 24 : 0; }
};

// The one reader of stamps: the date stamp that begins `at` bytes into
// `bytes`, or nullopt where none does.
std::optional<StampRead> readStamp(std::string_view bytes, std::size_t at);

// True when a date stamp that names another date than the current or the
// previous minute's stands anywhere in the item.
bool holdsOtherDateStamp(std::string_view item, const shared::SearchPatterns& patterns);

// Texts that every date stamp of the two minutes' own dates at an hour of
// that day begins with ("? 05 Mar 0", "? 05 Mar 1", "? 05 Mar 20" to
// "? 05 Mar 23"), and no stamp of another date: whatever follows them.
std::vector<prims::Text> ownDateStampStarts(const shared::SearchPatterns& patterns);

}  // namespace repoll::logscan
