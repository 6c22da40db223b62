// A request file for a transfer that broke off: the file name is cut out of
// the "Error receiving" item and asked for again from the node of the most
// recent poll, under the node's busy flag; a name the request file holds
// already is not asked for twice.
#pragma once

#include <string_view>

#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::outbound {

// The characters of a file name before its ".".
inline constexpr int NameBeforeDot = 8;

// The request line for an item: 12 characters from 8 before the item's first
// ".", cut after the first "\" they hold.
prims::Text requestLine(std::string_view item);

void requestFailedFile(std::string_view item, shared::RunContext& context);

}  // namespace repoll::outbound
