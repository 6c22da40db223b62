#include "shared/stamp.h"

#include <gtest/gtest.h>

#include "support/golden_texts.h"
#include "support/raised_code.h"

namespace repoll::shared {
namespace {

using testing::raisedCode;

SessionStamp inMonth(float monthNumber) {
    SessionStamp stamp;
    stamp.monthNumber = monthNumber;
    return stamp;
}

TEST(MonthText, IsTheMailerLogsEnglishAbbreviationWithABlankOnBothSides) {
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(monthText(inMonth(static_cast<float>(month))), golden::MonthTexts[month - 1])
            << month;
    }
}

// A clock never gives these; the table is not read outside its twelve.
TEST(MonthText, AMonthOutsideTheTwelveRaisesIllegalFunctionCall) {
    EXPECT_EQ(raisedCode([] { monthText(inMonth(0)); }), 5);
    EXPECT_EQ(raisedCode([] { monthText(inMonth(13)); }), 5);
}

}  // namespace
}  // namespace repoll::shared
