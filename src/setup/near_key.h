// The line of the configuration that was probably meant as one of its keys'
// lines, where no item is: an item whose key word is a near miss of the
// key, or one that begins with the bytes of a byte-order mark, which hide
// its key. The run names it when a key's line is missing, and the setup
// check names every one.
#pragma once

#include <string_view>

namespace repoll::setup {

// The bytes of an item before its first blank, tab, "=" or ";": "outbond" of
// "outbond C:\OUTBOUND", the whole item when none of them stands in it.
std::string_view keyWord(std::string_view item);

// The item begins with the key (given in upper case) in any case: it is the
// key's item, whatever follows, as the configuration is read.
bool beginsWithKey(std::string_view item, std::string_view key);

// An item that does not begin with the key is a near miss of it when its key
// word, compared in upper case, is either
//  - at most two edits away from the key, an edit being one letter left out,
//    put in or changed ("OUTBOND", "OUTBUOND", "OTBOND", "LOGFLE"), or
//  - the key's first four letters or more, an abbreviation ("OUTB",
//    "OUTBOUN", "LOGF").
// So "INBOUND" (three edits) and "LOG" (three letters) are none.
bool isNearMissOf(std::string_view item, std::string_view key);

// The item begins with the bytes of a byte-order mark: UTF-8's EF BB BF (one
// more after the one that the reader passes over at the start of the file)
// or UTF-16's FF FE or FE FF.
bool beginsWithByteOrderMark(std::string_view item);

}  // namespace repoll::setup
