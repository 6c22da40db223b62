// The remote node's address, taken from between the first "(" and the first
// ")" of a "Carrier lost" item, and the outbound names made from it: eight
// hexadecimal digits, four for the net and four for the node.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_path.h"
#include "prims/text.h"

namespace repoll::outbound {

using prims::Text;

struct NodeAddress {
    Text displayText;  // "2:241/12"
    Text innerText;    // "2:241/12.0": between the parentheses, without blanks at its ends
    Text netText;      // "241"
    Text nodeText;     // "12"
    std::int32_t net = 0;
    std::int32_t node = 0;
};

// The net stands between the zone's ":" and the first "/", whatever the
// zone's length; without a ":" before the "/" it is taken from the third
// character on, as if the zone were one digit. A failure names the item and
// whether the address could not be cut or a number did not fit.
NodeAddress parseNodeAddress(std::string_view item);

// Net and node in upper-case hexadecimal, each filled with "0" to four digits;
// no digit is ever dropped.
Text makeOutboundBase(std::int32_t net, std::int32_t node);

Text flowFileName(std::string_view base);    // base + ".ILO"
Text markerFileName(std::string_view base);  // base + ".-00"

// The one rule of the request file's name: beside the node's flow file, its
// name part with ".REQ".
platform::DosPath requestPathOf(const platform::DosPath& flowPath);

}  // namespace repoll::outbound
