#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace repoll::platform {
namespace {

// Windows file and system times, in their two halves, as the seconds since
// 1970 that the rest of the program counts in: the fraction of a second is
// cut, and 2038 is no end.
TEST(Clock, AWindowsTimeInSecondsSince1970) {
    const struct {
        std::uint32_t high;
        std::uint32_t low;
        std::int64_t seconds;
    } cases[] = {
        {0x019DB1DE, 0xD53E8000, 0},                // 1 January 1970, 00:00:00
        {0x01BF53EB, 0x2605D67F, 946'684'800},      // 2000, a tick before 00:00:01
        {0x01DC7AB1, 0x92810000, 1'767'225'600},    // 1 January 2026
        {0x01E9FD1E, 0xD4A5E980, 2'147'483'647},    // 19 January 2038, 03:14:07
        {0x00000000, 0x00000000, -11'644'473'600},  // 1 January 1601
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secondsSinceEpochOfTicks(c.high, c.low), c.seconds) << c.high << " " << c.low;
    }
}

}  // namespace
}  // namespace repoll::platform
