#include "outbound/node_address.h"

#include "prims/number.h"

namespace repoll::outbound {

using prims::textFind;
using prims::textMid;

namespace {

constexpr int OutboundPartDigits = 4;

Text zeroFilled(Text digits) {
    while (prims::textLength(digits) < OutboundPartDigits) {
        digits = prims::textConcat("0", digits);
    }
    return digits;
}

}  // namespace

// The address form zone:net/node.point is relied on, not checked: the zone is
// skipped as two characters and the point as the last two, so other forms give
// odd but fixed results, or a negative count and IllegalFunctionCall.
NodeAddress parseNodeAddress(std::string_view item) {
    NodeAddress address;
    const int open = textFind(item, "(");
    const int close = textFind(item, ")");
    address.displayText = textMid(item, open + 1, close - open - 3);
    address.innerText = textMid(item, open + 1, close - open - 1);
    const int slash = textFind(address.innerText, "/");
    const int dot = textFind(address.innerText, ".");
    address.netText = textMid(address.innerText, 3, slash - 3);
    address.nodeText = textMid(address.innerText, slash + 1, dot - slash - 1);
    // Both parts are cut before either is read, so a bad node part fails first.
    address.net = prims::roundToLong(prims::numberFromText(address.netText));
    address.node = prims::roundToLong(prims::numberFromText(address.nodeText));
    return address;
}

Text makeOutboundBase(std::int32_t net, std::int32_t node) {
    return prims::textConcat(zeroFilled(prims::longToHexText(net)),
                             zeroFilled(prims::longToHexText(node)));
}

Text flowFileName(std::string_view base) {
    return prims::textConcat(base, ".ILO");
}

Text markerFileName(std::string_view base) {
    return prims::textConcat(base, ".-00");
}

}  // namespace repoll::outbound
