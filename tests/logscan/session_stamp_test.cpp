#include "logscan/session_stamp.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace repoll::logscan {
namespace {

using platform::ClockReading;

// The clock seam hands out the readings in order; the last one repeats.
std::vector<ClockReading> readings;
size_t nextReading = 0;

ClockReading scriptedClock() {
    const ClockReading reading = readings[std::min(nextReading, readings.size() - 1)];
    ++nextReading;
    return reading;
}

class ClockScript : public ::testing::Test {
  protected:
    void SetUp() override { platform::setClockSource(scriptedClock); }
    void TearDown() override { platform::setClockSource(nullptr); }
    void use(std::vector<ClockReading> script) {
        readings = std::move(script);
        nextReading = 0;
    }
};

ClockReading at(int hours, int minutes, int seconds, int hundredths, int day = 5, int month = 3) {
    return ClockReading{hours, minutes, seconds, hundredths, day, month, 1996};
}

struct StampCase {
    ClockReading reading;
    const char* time;
    const char* hourMinute;
    const char* seconds;
    const char* previousMinute;
    const char* currentPattern;
    const char* previousPattern;
};

class StampFromOneInstant : public ClockScript, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampFromOneInstant, GivesFieldsAndPatterns) {
    const StampCase& c = GetParam();
    use({c.reading});
    EXPECT_EQ(clockTimeText(), c.time);
    use({c.reading});
    const SessionStamp stamp = takeSessionStamp();
    EXPECT_EQ(stamp.hourMinuteText, c.hourMinute);
    EXPECT_EQ(stamp.secondsText, c.seconds);
    EXPECT_EQ(stamp.previousMinuteText, c.previousMinute);
    const SearchPatterns patterns = buildSearchPatterns(stamp);
    EXPECT_EQ(patterns.currentMinutePattern, c.currentPattern);
    EXPECT_EQ(patterns.previousMinutePattern, c.previousPattern);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampFromOneInstant,
    ::testing::Values(StampCase{at(14, 7, 33, 0), "14:07:33", "14:07", ":33", "06",
                                "? 05 Mar 14:07", "? 05 Mar 14:06"},
                      // At minute 00 the minute before is 59 of the same hour.
                      StampCase{at(14, 0, 10, 0), "14:00:10", "14:00", ":10", "59",
                                "? 05 Mar 14:00", "? 05 Mar 14:59"},
                      StampCase{at(14, 1, 0, 0), "14:01:00", "14:01", ":00", "00", "? 05 Mar 14:01",
                                "? 05 Mar 14:00"},
                      StampCase{at(14, 10, 5, 0), "14:10:05", "14:10", ":05", "09",
                                "? 05 Mar 14:10", "? 05 Mar 14:09"},
                      StampCase{at(14, 59, 5, 0), "14:59:05", "14:59", ":05", "58",
                                "? 05 Mar 14:59", "? 05 Mar 14:58"},
                      StampCase{at(9, 5, 1, 0, 1, 12), "09:05:01", "09:05", ":01", "04",
                                "? 01 Dec 09:05", "? 01 Dec 09:04"},
                      // Hundredths of 50 and more round the time up, across the minute.
                      StampCase{at(14, 7, 59, 60), "14:08:00", "14:08", ":00", "07",
                                "? 05 Mar 14:08", "? 05 Mar 14:07"},
                      StampCase{at(14, 7, 59, 49), "14:07:59", "14:07", ":59", "06",
                                "? 05 Mar 14:07", "? 05 Mar 14:06"},
                      StampCase{at(14, 59, 59, 50), "15:00:00", "15:00", ":00", "59",
                                "? 05 Mar 15:00", "? 05 Mar 15:59"},
                      // The last half second of a day is 24:00:00 of the same date, on purpose.
                      StampCase{at(23, 59, 59, 70), "24:00:00", "24:00", ":00", "59",
                                "? 05 Mar 24:00", "? 05 Mar 24:59"}));

TEST_F(ClockScript, DateTextIsMonthDayYear) {
    use({at(0, 0, 0, 0, 5, 3)});
    EXPECT_EQ(clockDateText(), "03-05-1996");
}

TEST_F(ClockScript, SecondsComeFromTheSecondTimeReading) {
    use({at(14, 7, 59, 49), at(14, 7, 59, 50), at(0, 0, 0, 0)});
    const SessionStamp stamp = takeSessionStamp();
    EXPECT_EQ(stamp.hourMinuteText, "14:07");
    EXPECT_EQ(stamp.secondsText, ":00");
}

TEST_F(ClockScript, DayComesFromTheFirstDateReadingAndMonthFromTheSecond) {
    use({at(23, 59, 59, 0, 31, 1), at(23, 59, 59, 0, 31, 1), at(23, 59, 59, 0, 31, 1),
         at(0, 0, 0, 0, 1, 2)});
    const SessionStamp stamp = takeSessionStamp();
    EXPECT_EQ(stamp.dayText, "31");
    EXPECT_EQ(stamp.monthNumber, 2.0f);
    EXPECT_EQ(buildSearchPatterns(stamp).currentMinutePattern, "? 31 Feb 23:59");
}

TEST_F(ClockScript, TheClockIsReadFourTimes) {
    use({at(14, 7, 33, 0)});
    takeSessionStamp();
    EXPECT_EQ(nextReading, 4u);
}

}  // namespace
}  // namespace repoll::logscan
