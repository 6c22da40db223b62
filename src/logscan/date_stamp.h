// The date stamps of a mailer log's entries: "? ", two decimal digits, a
// blank, a month name of the patterns in its exact case and a blank, as in
// "? 05 Mar ". Each search pattern begins with the stamp of its own date.
#pragma once

#include <cstddef>
#include <string_view>

namespace repoll::logscan {

inline constexpr std::size_t DateStampBytes = 9;

// The bytes, exactly DateStampBytes of them, are a date stamp.
bool isDateStamp(std::string_view bytes);

// The date stamp a search pattern begins with.
std::string_view dateStampOf(std::string_view pattern);

// True when a date stamp other than `first` and `second` stands anywhere in
// the item.
bool holdsOtherDateStamp(std::string_view item, std::string_view first, std::string_view second);

}  // namespace repoll::logscan
