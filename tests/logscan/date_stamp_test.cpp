#include "logscan/date_stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace repoll::logscan {
namespace {

struct StampCase {
    std::string item;
    bool otherDate;
};

// The dates of the window are 05 Mar and, at midnight, 04 Mar.
TEST(DateStamp, AnotherDateAnywhereInTheItem) {
    const StampCase cases[] = {
        {"? 05 Mar 14:07:20 [7] Carrier lost", false},
        {"? 04 Mar 23:59:30 [7] x", false},
        {"? 06 Mar 00:00:00 [7] x", true},
        {"x ? 06 Mar y", true},
        {"? 05 Mar 14:07:20 then ? 06 Mar 00:00:00", true},
        {"? 05 Mar 14:07:20 then ? 04 Mar 23:59", false},
        // Any two digits make a day, but only these twelve a month.
        {"? 99 Mar x", true},
        {"? 00 Jan x", true},
        {"? 12 Sep x", true},
        {"? 31 Dec ", true},
        {"? 05 MAR x", false},
        {"? 05 mar x", false},
        {"? 05 Mrz x", false},
        {"? 5 Mar x", false},
        {"?  05 Mar x", false},
        {"?05 Mar x", false},
        {"! 06 Mar x", false},
        {"? 0a Mar x", false},
        {"? 06 Mar", false},
        {"? 06 Marx", false},
        // A stamp that a question mark just before it does not hide.
        {"?? 06 Mar x", true},
        {"", false},
        {"?", false},
    };
    for (const StampCase& c : cases) {
        EXPECT_EQ(holdsOtherDateStamp(c.item, "? 05 Mar ", "? 04 Mar "), c.otherDate)
            << "[" << c.item << "]";
    }
}

TEST(DateStamp, APatternBeginsWithItsDate) {
    EXPECT_EQ(dateStampOf("? 05 Mar 14:07"), "? 05 Mar ");
    EXPECT_EQ(dateStampOf("? 29 Feb 23:59"), "? 29 Feb ");
}

}  // namespace
}  // namespace repoll::logscan
