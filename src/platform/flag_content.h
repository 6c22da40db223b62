// What a busy flag holds: the process id of the program that made it and a
// line feed, as the Unix mailers write theirs and this program writes its
// own. Read back, a CR LF or no line end at all ends the id as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace repoll::platform {

// The content of the flag that process `processId` makes.
std::string flagContentOf(long processId);

// The process id a flag holds when that is all it holds, but for the line
// end; nullopt for anything else (an empty flag, a name, a second line, more
// digits than a long holds).
std::optional<long> processIdInFlag(std::string_view content);

// The content as a line tells it: without the line end that ends its one
// line.
std::string_view flagContentShown(std::string_view content);

}  // namespace repoll::platform
