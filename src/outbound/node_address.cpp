#include "outbound/node_address.h"

#include "errors/run_error.h"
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

Text withoutBlankEnds(std::string_view text) {
    Text trimmed = prims::textTrimLeft(text);
    while (prims::textEquals(prims::textRight(trimmed, 1), " ")) {
        trimmed = prims::textLeft(trimmed, prims::textLength(trimmed) - 1);
    }
    return trimmed;
}

// The net part: after the zone's ":" when one stands before the first "/",
// else from the third character, where it stands after a zone of one digit.
Text netPart(std::string_view inner, int slash) {
    const int colon = textFind(inner, ":");
    if (colon != 0 && colon < slash) {
        return textMid(inner, colon + 1, slash - colon - 1);
    }
    return textMid(inner, 3, slash - 3);
}

// What the address was being taken for: a failure of the cut or of a number
// says so, with the item, and goes on.
template <typename Step>
void takingAddress(std::string_view item, errors::FailureCause cause, Step step) {
    try {
        step();
    } catch (errors::RunError& error) {
        error.cause = cause;
        error.activity = errors::Activity::TakingNodeAddress;
        error.item = std::string(item);
        throw;
    }
}

}  // namespace

// The form zone:net/node.point is relied on, not checked: the point is
// dropped as the last two characters, so other forms give odd but fixed
// results, or a negative count and IllegalFunctionCall.
NodeAddress parseNodeAddress(std::string_view item) {
    NodeAddress address;
    takingAddress(item, errors::FailureCause::AddressNotOfForm, [&] {
        const int open = textFind(item, "(");
        const int close = textFind(item, ")");
        address.innerText = withoutBlankEnds(textMid(item, open + 1, close - open - 1));
        address.displayText =
            textMid(address.innerText, 1, prims::textLength(address.innerText) - 2);
        const int slash = textFind(address.innerText, "/");
        const int dot = textFind(address.innerText, ".");
        address.netText = netPart(address.innerText, slash);
        address.nodeText = textMid(address.innerText, slash + 1, dot - slash - 1);
    });
    // Both parts are cut before either is read, so a bad node part fails first.
    takingAddress(item, errors::FailureCause::AddressNumberTooLarge, [&] {
        address.net = prims::roundToLong(prims::numberFromText(address.netText));
        address.node = prims::roundToLong(prims::numberFromText(address.nodeText));
    });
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

platform::DosPath requestPathOf(const platform::DosPath& flowPath) {
    const std::string& name = flowPath.components.back();
    return platform::siblingPath(flowPath, name.substr(0, name.find('.')) + ".REQ");
}

}  // namespace repoll::outbound
