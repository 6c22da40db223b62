// Bytes of the run, written into a line on standard error so that a terminal
// shows them as they are: printable ASCII as it stands; control bytes, DEL and
// the bytes above 0x7F, which a terminal of some character set takes for
// control codes, as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace repoll::run {

std::string shown(std::string_view bytes);

// Between double quotes.
std::string quoted(std::string_view bytes);

// Between double quotes, an item longer than 100 bytes cut with "...": the
// start of it shows which one it was.
std::string quotedItem(std::string_view item);

}  // namespace repoll::run
