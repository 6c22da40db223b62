// parseNodeAddress over arbitrary trigger items, and makeOutboundBase over
// arbitrary numbers.
//
// An item gives an address or fails with IllegalFunctionCall, Overflow or
// TypeMismatch, never anything else. An address holds the text between the
// first "(" and the first ")" (everything before the ")" when there is no
// "(" in front of it) without the blanks at its ends, the display text is
// that without its last two characters, the node text is cut out of it by
// its first "/" and ".", and the net text stands between its first ":" and
// its first "/" when the ":" comes first, else from its third character up
// to the "/". A base is the net's and then the node's upper-case hexadecimal
// digits, each filled with "0" to four, none dropped.
//
// The first eight bytes are also the two numbers for the base.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "fuzz_check.h"
#include "outbound/node_address.h"

namespace repoll::fuzz {
namespace {

using errors::ErrorCode;

NOT_COVERED std::string expectedBase(std::int32_t net, std::int32_t node) {
    char text[24];
    std::snprintf(text, sizeof text, "%04X%04X", static_cast<std::uint32_t>(net),
                  static_cast<std::uint32_t>(node));
    return text;
}

void checkBase(std::int32_t net, std::int32_t node) {
    const std::string base = outbound::makeOutboundBase(net, node);
    const std::string expected = expectedBase(net, node);
    check(base == expected, "makeOutboundBase(" + std::to_string(net) + ", " +
                                std::to_string(node) + ") gave \"" + shown(base) + "\", not \"" +
                                expected + "\"");
}

void checkAddress(std::string_view item, const outbound::NodeAddress& address) {
    const std::string context = "item \"" + shown(item) + "\": ";
    const std::size_t close = item.find(')');
    check(close != std::string_view::npos, context + "an address without a \")\"");
    const std::size_t open = item.find('(');
    const std::size_t start = open == std::string_view::npos ? 0 : open + 1;
    check(start <= close, context + "an address from behind its \")\"");
    std::string_view inner = item.substr(start, close - start);
    inner.remove_prefix(std::min(inner.find_first_not_of(' '), inner.size()));
    inner.remove_suffix(inner.size() - (inner.find_last_not_of(' ') + 1));
    check(address.innerText == inner, context + "inner text \"" + shown(address.innerText) +
                                          "\", not \"" + shown(inner) + "\"");
    check(inner.size() >= 2 && address.displayText == inner.substr(0, inner.size() - 2),
          context + "display text \"" + shown(address.displayText) + "\"");
    const std::size_t slash = inner.find('/');
    const std::size_t dot = inner.find('.');
    const std::size_t colon = inner.find(':');
    const bool zoneColon = colon < slash && slash != std::string_view::npos;
    check(slash != std::string_view::npos && (zoneColon || slash >= 2) &&
              dot != std::string_view::npos && dot > slash,
          context + "an address without zone, \"/\" and \".\" in their order");
    const std::string_view net =
        zoneColon ? inner.substr(colon + 1, slash - colon - 1) : inner.substr(2, slash - 2);
    check(address.netText == net, context + "net text \"" + shown(address.netText) + "\"");
    check(address.nodeText == inner.substr(slash + 1, dot - slash - 1),
          context + "node text \"" + shown(address.nodeText) + "\"");
    checkBase(address.net, address.node);
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    const std::string_view item(reinterpret_cast<const char*>(data), size);
    try {
        checkAddress(item, repoll::outbound::parseNodeAddress(item));
    } catch (const repoll::errors::RunError& error) {
        check(error.code == ErrorCode::IllegalFunctionCall || error.code == ErrorCode::Overflow ||
                  error.code == ErrorCode::TypeMismatch,
              "item \"" + shown(item) + "\" failed with " +
                  std::to_string(static_cast<int>(error.code)));
    }
    if (size >= 2 * sizeof(std::int32_t)) {
        std::int32_t numbers[2];
        std::memcpy(numbers, data, sizeof numbers);
        checkBase(numbers[0], numbers[1]);
    }
    return 0;
}
