// The date stamps of a mailer log's entries: "? ", two decimal digits, a
// blank, a month name of the patterns in its exact case and a blank, as in
// "? 05 Mar ". The date a stamp names is its own, counted on by the whole
// days of the hour after it (two digits and a ":"): a DOS clock that ran on
// past midnight without a new date stamps 27 Dec 02:30 "? 26 Dec 26:30".
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "prims/text.h"
#include "shared/stamp.h"

namespace repoll::logscan {

inline constexpr std::size_t DateStampBytes = 9;

// The bytes, exactly DateStampBytes of them, are a date stamp.
bool isDateStamp(std::string_view bytes);

// The whole days by which the bytes after a date stamp count its date on:
// 1 for "26:30:05", 0 for "02:30:05" or for anything that is no hour.
int daysCountedOn(std::string_view afterStamp);

// True when a date stamp that names another date than the current or the
// previous minute's stands anywhere in the item.
bool holdsOtherDateStamp(std::string_view item, const shared::SearchPatterns& patterns);

// Texts that every date stamp of the two minutes' own dates at an hour of
// that day begins with ("? 05 Mar 0", "? 05 Mar 1", "? 05 Mar 20" to
// "? 05 Mar 23"), and no stamp of another date: whatever follows them.
std::vector<prims::Text> ownDateStampStarts(const shared::SearchPatterns& patterns);

}  // namespace repoll::logscan
