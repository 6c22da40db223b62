#include "outbound/node_address.h"

#include <gtest/gtest.h>

namespace repoll::outbound {
namespace {

TEST(NodeAddress, TypicalCarrierLostItem) {
    const NodeAddress address = parseNodeAddress("? 05 Mar 14:07:20 Carrier lost (2:241/12.0)");
    EXPECT_EQ(address.displayText, "2:241/12");
    EXPECT_EQ(address.innerText, "2:241/12.0");
    EXPECT_EQ(address.net, 241);
    EXPECT_EQ(address.node, 12);
    EXPECT_EQ(makeOutboundBase(address.net, address.node), "00F1000C");
    EXPECT_EQ(flowFileName("00F1000C"), "00F1000C.ILO");
    EXPECT_EQ(markerFileName("00F1000C"), "00F1000C.-00");
}

}  // namespace
}  // namespace repoll::outbound
