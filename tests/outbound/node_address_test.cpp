#include "outbound/node_address.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

#include "errors/run_error.h"
#include "support/raised_code.h"

namespace repoll::outbound {
namespace {

using errors::ErrorCode;
using testing::raisedBy;

struct AddressCase {
    const char* item;
    const char* displayText;  // nullptr: the item is refused with `code`
    const char* base;
    ErrorCode code = ErrorCode::IllegalFunctionCall;
    friend std::ostream& operator<<(std::ostream& out, const AddressCase& c) {
        return out << c.item;
    }
};

class ParseNodeAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseNodeAddress, GivesDisplayTextAndBaseOrFails) {
    const AddressCase& c = GetParam();
    if (c.displayText == nullptr) {
        EXPECT_EQ(raisedBy([&] { parseNodeAddress(c.item); }), c.code) << c.item;
        return;
    }
    const NodeAddress address = parseNodeAddress(c.item);
    EXPECT_EQ(address.displayText, c.displayText) << c.item;
    EXPECT_EQ(makeOutboundBase(address.net, address.node), c.base) << c.item;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNodeAddress,
    ::testing::Values(
        AddressCase{"? 05 Mar 14:07:20 Carrier lost (2:241/12.0)", "2:241/12", "00F1000C"},
        AddressCase{"Carrier lost (1:1/1.0)", "1:1/1", "00010001"},
        AddressCase{"Carrier lost (2:65535/65535.0)", "2:65535/65535", "FFFFFFFF"},
        // The address form is relied on, not checked: these odd results are kept.
        AddressCase{"Carrier lost (2:241/12.34)", "2:241/12.", "00F1000C"},
        AddressCase{"Carrier lost (2:/12.0)", "2:/12", "0000000C"},
        AddressCase{"Carrier lost (2:241/.0)", "2:241/", "00F10000"},
        AddressCase{"Carrier lost (2: 241/ 12.0)", "2: 241/ 12", "00F1000C"},
        AddressCase{"2:241/12.0) Carrier lost", "2:241/12", "00F1000C"},
        AddressCase{"Carrier lost (2:-1/5.0)", "2:-1/5", "FFFFFFFF0005"},
        AddressCase{"Carrier lost (2:1048575/1.0)", "2:1048575/1", "FFFFF0001"},
        AddressCase{"(a longer text/x.y) Carrier lost (2:241/12.0)", "a longer text/x", "00000000"},
        // A zone of any length: the net stands between the ":" and the "/".
        AddressCase{"Carrier lost (21:241/12.0)", "21:241/12", "00F1000C"},
        AddressCase{"Carrier lost (39:150/100.0)", "39:150/100", "00960064"},
        AddressCase{"Carrier lost (100:2/3.0)", "100:2/3", "00020003"},
        AddressCase{"Carrier lost (21:241/12.34)", "21:241/12.", "00F1000C"},
        AddressCase{"Carrier lost (21:/12.0)", "21:/12", "0000000C"},
        AddressCase{"Carrier lost (:241/12.0)", ":241/12", "00F1000C"},
        // The first ":" counts; what follows it up to the "/" is read as a number.
        AddressCase{"Carrier lost (2:3:241/12.0)", "2:3:241/12", "0003000C"},
        // A ":" behind the "/" is no zone's: the net is taken from the third character.
        AddressCase{"Carrier lost (1x/241:12.0)", "1x/241:12", "000000F1"},
        // Blanks at both ends of the text between the parentheses are dropped first.
        AddressCase{"Carrier lost ( 2:241/12.0)", "2:241/12", "00F1000C"},
        AddressCase{"Carrier lost (2:241/12.0 )", "2:241/12", "00F1000C"},
        AddressCase{"Carrier lost (   21:241/12.0   )", "21:241/12", "00F1000C"},
        AddressCase{"Carrier lost (21: 241/ 12.0)", "21: 241/ 12", "00F1000C"},
        AddressCase{"Carrier lost ( x)", nullptr, nullptr},
        AddressCase{"Carrier lost (    )", nullptr, nullptr},
        // A negative count in one of the cuts.
        AddressCase{"Carrier lost", nullptr, nullptr},
        AddressCase{"Carrier lost (2:241/12.0", nullptr, nullptr},
        AddressCase{"Carrier lost )2:241/12.0(", nullptr, nullptr},
        AddressCase{"Carrier lost (x)", nullptr, nullptr},
        AddressCase{"(x) Carrier lost (2:241/12.0)", nullptr, nullptr},
        AddressCase{"Carrier lost (2:24112.0)", nullptr, nullptr},
        AddressCase{"Carrier lost (2/241:12.0)", nullptr, nullptr},
        AddressCase{"Carrier lost (2:241/120)", nullptr, nullptr},
        AddressCase{"Carrier lost (2:2.41/12)", nullptr, nullptr},
        // Numbers that cannot be held.
        AddressCase{"Carrier lost (2:99999999999/1.0)", nullptr, nullptr, ErrorCode::Overflow},
        AddressCase{"Carrier lost (2:1/1E400.0)", nullptr, nullptr, ErrorCode::Overflow},
        AddressCase{"Carrier lost (2:1%/1.0)", "2:1%/1", "00010001"},
        AddressCase{"Carrier lost (2:1.5&/1.0)", nullptr, nullptr}));

TEST(ParseNodeAddress, KeepsTheTextsItCutsOut) {
    const NodeAddress address = parseNodeAddress("Carrier lost (  21:241/12.0 )");
    EXPECT_EQ(address.innerText, "21:241/12.0");
    EXPECT_EQ(address.netText, "241");
    EXPECT_EQ(address.nodeText, "12");
    EXPECT_EQ(address.net, 241);
    EXPECT_EQ(address.node, 12);
}

TEST(ParseNodeAddress, TheNodePartIsCutBeforeTheNetIsRead) {
    // The net would overflow, but the missing "." fails first.
    EXPECT_EQ(raisedBy([] { parseNodeAddress("Carrier lost (2:99999999999/12)"); }),
              ErrorCode::IllegalFunctionCall);
}

// A refusal names the item and whether the address could not be cut or one
// of its numbers did not fit.
TEST(ParseNodeAddress, ARefusalNamesTheItemAndWhy) {
    struct RefusalCase {
        const char* item;
        ErrorCode code;
        errors::FailureCause cause;
    };
    const RefusalCase cases[] = {
        {"Carrier lost", ErrorCode::IllegalFunctionCall, errors::FailureCause::AddressNotOfForm},
        {"Carrier lost (2:99999999999/12)", ErrorCode::IllegalFunctionCall,
         errors::FailureCause::AddressNotOfForm},
        {"Carrier lost (2:99999999999/1.0)", ErrorCode::Overflow,
         errors::FailureCause::AddressNumberTooLarge},
        {"Carrier lost (2:1.5&/1.0)", ErrorCode::IllegalFunctionCall,
         errors::FailureCause::AddressNotOfForm},
    };
    for (const RefusalCase& c : cases) {
        const std::optional<errors::RunError> error =
            testing::raisedError([&] { parseNodeAddress(c.item); });
        ASSERT_TRUE(error) << c.item;
        EXPECT_EQ(error->code, c.code) << c.item;
        EXPECT_EQ(error->cause, c.cause) << c.item;
        EXPECT_EQ(error->activity, errors::Activity::TakingNodeAddress) << c.item;
        EXPECT_EQ(error->item, c.item);
    }
}

TEST(MakeOutboundBase, FillsEachPartToFourDigitsAndDropsNone) {
    EXPECT_EQ(makeOutboundBase(0, 0), "00000000");
    EXPECT_EQ(makeOutboundBase(241, 12), "00F1000C");
    EXPECT_EQ(makeOutboundBase(65536, 1), "100000001");
    EXPECT_EQ(makeOutboundBase(-1, -1), "FFFFFFFFFFFFFFFF");
}

}  // namespace
}  // namespace repoll::outbound
