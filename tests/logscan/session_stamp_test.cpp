#include "logscan/session_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/clock.h"
#include "support/raised_code.h"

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

ClockReading at(int hours, int minutes, int seconds, int hundredths, int day = 5, int month = 3,
                int year = 2026) {
    return ClockReading{hours, minutes, seconds, hundredths, day, month, year};
}

struct StampCase {
    ClockReading reading;
    const char* time;
    const char* hourMinute;
    const char* seconds;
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
    const SearchPatterns patterns = buildSearchPatterns(stamp);
    EXPECT_EQ(patterns.currentMinutePattern, c.currentPattern);
    EXPECT_EQ(patterns.previousMinutePattern, c.previousPattern);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampFromOneInstant,
    ::testing::Values(
        StampCase{at(14, 7, 33, 0), "14:07:33", "14:07", ":33", "? 05 Mar 14:07", "? 05 Mar 14:06"},
        StampCase{at(14, 1, 0, 0), "14:01:00", "14:01", ":00", "? 05 Mar 14:01", "? 05 Mar 14:00"},
        StampCase{at(14, 10, 5, 0), "14:10:05", "14:10", ":05", "? 05 Mar 14:10", "? 05 Mar 14:09"},
        StampCase{at(14, 59, 5, 0), "14:59:05", "14:59", ":05", "? 05 Mar 14:59", "? 05 Mar 14:58"},
        StampCase{at(9, 5, 1, 0, 1, 12), "09:05:01", "09:05", ":01", "? 01 Dec 09:05",
                  "? 01 Dec 09:04"},
        // At minute 00 the minute before belongs to the hour before.
        StampCase{at(14, 0, 10, 0), "14:00:10", "14:00", ":10", "? 05 Mar 14:00", "? 05 Mar 13:59"},
        StampCase{at(1, 0, 0, 0), "01:00:00", "01:00", ":00", "? 05 Mar 01:00", "? 05 Mar 00:59"},
        StampCase{at(0, 1, 0, 0, 1, 1), "00:01:00", "00:01", ":00", "? 01 Jan 00:01",
                  "? 01 Jan 00:00"},
        // At 00:00 it belongs to the day before, over the ends of months and years.
        StampCase{at(0, 0, 10, 0, 6, 3), "00:00:10", "00:00", ":10", "? 06 Mar 00:00",
                  "? 05 Mar 23:59"},
        StampCase{at(0, 0, 0, 0, 1, 3, 2026), "00:00:00", "00:00", ":00", "? 01 Mar 00:00",
                  "? 28 Feb 23:59"},
        StampCase{at(0, 0, 0, 0, 1, 3, 2024), "00:00:00", "00:00", ":00", "? 01 Mar 00:00",
                  "? 29 Feb 23:59"},
        StampCase{at(0, 0, 0, 0, 1, 3, 2000), "00:00:00", "00:00", ":00", "? 01 Mar 00:00",
                  "? 29 Feb 23:59"},
        StampCase{at(0, 0, 0, 0, 1, 3, 2100), "00:00:00", "00:00", ":00", "? 01 Mar 00:00",
                  "? 28 Feb 23:59"},
        StampCase{at(0, 0, 30, 0, 1, 5), "00:00:30", "00:00", ":30", "? 01 May 00:00",
                  "? 30 Apr 23:59"},
        StampCase{at(0, 0, 5, 0, 1, 1, 2026), "00:00:05", "00:00", ":05", "? 01 Jan 00:00",
                  "? 31 Dec 23:59"},
        // Hundredths of 50 and more round the time up, across the minute.
        StampCase{at(14, 7, 59, 60), "14:08:00", "14:08", ":00", "? 05 Mar 14:08",
                  "? 05 Mar 14:07"},
        StampCase{at(14, 7, 59, 49), "14:07:59", "14:07", ":59", "? 05 Mar 14:07",
                  "? 05 Mar 14:06"},
        StampCase{at(14, 59, 59, 50), "15:00:00", "15:00", ":00", "? 05 Mar 15:00",
                  "? 05 Mar 14:59"},
        // The last half second of a day reads 24:00:00 of the same date, and
        // the stamp keeps that; its patterns are those of 00:00 the next day.
        StampCase{at(23, 59, 59, 70), "24:00:00", "24:00", ":00", "? 06 Mar 00:00",
                  "? 05 Mar 23:59"},
        StampCase{at(23, 59, 59, 50, 28, 2, 2026), "24:00:00", "24:00", ":00", "? 01 Mar 00:00",
                  "? 28 Feb 23:59"},
        StampCase{at(23, 59, 59, 50, 28, 2, 2024), "24:00:00", "24:00", ":00", "? 29 Feb 00:00",
                  "? 28 Feb 23:59"},
        StampCase{at(23, 59, 59, 99, 29, 2, 2024), "24:00:00", "24:00", ":00", "? 01 Mar 00:00",
                  "? 29 Feb 23:59"},
        StampCase{at(23, 59, 59, 99, 30, 4), "24:00:00", "24:00", ":00", "? 01 May 00:00",
                  "? 30 Apr 23:59"},
        StampCase{at(23, 59, 59, 50, 31, 12, 2025), "24:00:00", "24:00", ":00", "? 01 Jan 00:00",
                  "? 31 Dec 23:59"}));

// The poll log line of the last half second of a day keeps the date read and
// 24:00; only the patterns move on to the next day.
TEST_F(ClockScript, TheStampOfTheLastHalfSecondKeepsTheDateRead) {
    use({at(23, 59, 59, 70, 31, 12, 2025)});
    const SessionStamp stamp = takeSessionStamp();
    EXPECT_EQ(stamp.dayText, "31");
    EXPECT_EQ(stamp.monthNumber, 12.0f);
    EXPECT_EQ(stamp.year, 2025);
    EXPECT_EQ(stamp.hourMinuteText, "24:00");
}

TEST_F(ClockScript, DateTextIsMonthDayYear) {
    use({at(0, 0, 0, 0, 5, 3, 1996)});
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
    const SearchPatterns patterns = buildSearchPatterns(stamp);
    EXPECT_EQ(patterns.currentMinutePattern, "? 31 Feb 23:59");
    EXPECT_EQ(patterns.previousMinutePattern, "? 31 Feb 23:58");
}

// The year comes with the month, from the second date reading: midnight at the
// end of a year between the two gives the old day, the new month and year.
TEST_F(ClockScript, YearComesWithTheMonth) {
    use({at(23, 59, 59, 80, 31, 12, 2025), at(23, 59, 59, 80, 31, 12, 2025),
         at(23, 59, 59, 80, 31, 12, 2025), at(0, 0, 0, 0, 1, 1, 2026)});
    const SessionStamp stamp = takeSessionStamp();
    EXPECT_EQ(stamp.dayText, "31");
    EXPECT_EQ(stamp.monthNumber, 1.0f);
    EXPECT_EQ(stamp.year, 2026);
}

// Such a day that the month lacks still gives patterns: the day after it is
// the first of the next month.
TEST_F(ClockScript, ADayTheMonthLacksStillGivesPatterns) {
    use({at(23, 59, 59, 70, 31, 1, 2026), at(23, 59, 59, 70, 31, 1, 2026),
         at(23, 59, 59, 70, 31, 1, 2026), at(0, 0, 0, 0, 1, 2, 2026)});
    const SearchPatterns patterns = buildSearchPatterns(takeSessionStamp());
    EXPECT_EQ(patterns.currentMinutePattern, "? 01 Mar 00:00");
    EXPECT_EQ(patterns.previousMinutePattern, "? 31 Feb 23:59");
}

struct CountedOnCase {
    ClockReading reading;
    std::vector<prims::Text> countedOnPatterns;
    std::array<std::array<prims::Text, 2>, 5> datesCountedBack;
};

std::vector<prims::Text> sorted(std::vector<prims::Text> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Both minutes from each date before theirs, 24 hours more a day while the
// hour has two digits; and by the days an hour counts on, the dates that
// name the minutes' own dates. Over the ends of months and years, by the
// year of the clock.
TEST_F(ClockScript, CountedOnFormsOfBothMinutes) {
    const CountedOnCase cases[] = {
        {at(2, 30, 20, 0, 27, 12),
         {"? 26 Dec 26:30", "? 26 Dec 26:29", "? 25 Dec 50:30", "? 25 Dec 50:29", "? 24 Dec 74:30",
          "? 24 Dec 74:29", "? 23 Dec 98:30", "? 23 Dec 98:29"},
         {{{"? 27 Dec ", "? 27 Dec "},
           {"? 26 Dec ", "? 26 Dec "},
           {"? 25 Dec ", "? 25 Dec "},
           {"? 24 Dec ", "? 24 Dec "},
           {"? 23 Dec ", "? 23 Dec "}}}},
        // From 04:00 on, 96 hours more would take three digits.
        {at(14, 7, 33, 0),
         {"? 04 Mar 38:07", "? 04 Mar 38:06", "? 03 Mar 62:07", "? 03 Mar 62:06", "? 02 Mar 86:07",
          "? 02 Mar 86:06"},
         {{{"? 05 Mar ", "? 05 Mar "},
           {"? 04 Mar ", "? 04 Mar "},
           {"? 03 Mar ", "? 03 Mar "},
           {"? 02 Mar ", "? 02 Mar "},
           {"? 01 Mar ", "? 01 Mar "}}}},
        {at(3, 0, 5, 0, 27, 12),
         {"? 26 Dec 27:00", "? 26 Dec 26:59", "? 25 Dec 51:00", "? 25 Dec 50:59", "? 24 Dec 75:00",
          "? 24 Dec 74:59", "? 23 Dec 99:00", "? 23 Dec 98:59"},
         {{{"? 27 Dec ", "? 27 Dec "},
           {"? 26 Dec ", "? 26 Dec "},
           {"? 25 Dec ", "? 25 Dec "},
           {"? 24 Dec ", "? 24 Dec "},
           {"? 23 Dec ", "? 23 Dec "}}}},
        {at(4, 0, 5, 0, 27, 12),
         {"? 26 Dec 28:00", "? 26 Dec 27:59", "? 25 Dec 52:00", "? 25 Dec 51:59", "? 24 Dec 76:00",
          "? 24 Dec 75:59", "? 23 Dec 99:59"},
         {{{"? 27 Dec ", "? 27 Dec "},
           {"? 26 Dec ", "? 26 Dec "},
           {"? 25 Dec ", "? 25 Dec "},
           {"? 24 Dec ", "? 24 Dec "},
           {"? 23 Dec ", "? 23 Dec "}}}},
        {at(0, 0, 10, 0, 1, 3, 2024),
         {"? 29 Feb 24:00", "? 28 Feb 48:00", "? 27 Feb 72:00", "? 26 Feb 96:00", "? 28 Feb 47:59",
          "? 27 Feb 71:59", "? 26 Feb 95:59"},
         {{{"? 01 Mar ", "? 29 Feb "},
           {"? 29 Feb ", "? 28 Feb "},
           {"? 28 Feb ", "? 27 Feb "},
           {"? 27 Feb ", "? 26 Feb "},
           {"? 26 Feb ", "? 25 Feb "}}}},
        {at(0, 10, 30, 0, 1, 3, 2026),
         {"? 28 Feb 24:10", "? 28 Feb 24:09", "? 27 Feb 48:10", "? 27 Feb 48:09", "? 26 Feb 72:10",
          "? 26 Feb 72:09", "? 25 Feb 96:10", "? 25 Feb 96:09"},
         {{{"? 01 Mar ", "? 01 Mar "},
           {"? 28 Feb ", "? 28 Feb "},
           {"? 27 Feb ", "? 27 Feb "},
           {"? 26 Feb ", "? 26 Feb "},
           {"? 25 Feb ", "? 25 Feb "}}}},
        {at(0, 10, 30, 0, 1, 1, 2027),
         {"? 31 Dec 24:10", "? 31 Dec 24:09", "? 30 Dec 48:10", "? 30 Dec 48:09", "? 29 Dec 72:10",
          "? 29 Dec 72:09", "? 28 Dec 96:10", "? 28 Dec 96:09"},
         {{{"? 01 Jan ", "? 01 Jan "},
           {"? 31 Dec ", "? 31 Dec "},
           {"? 30 Dec ", "? 30 Dec "},
           {"? 29 Dec ", "? 29 Dec "},
           {"? 28 Dec ", "? 28 Dec "}}}},
        // The last half second of a year: 00:00 of the next one, and 23:59.
        {at(23, 59, 59, 70, 31, 12, 2026),
         {"? 31 Dec 24:00", "? 30 Dec 48:00", "? 29 Dec 72:00", "? 28 Dec 96:00", "? 30 Dec 47:59",
          "? 29 Dec 71:59", "? 28 Dec 95:59"},
         {{{"? 01 Jan ", "? 31 Dec "},
           {"? 31 Dec ", "? 30 Dec "},
           {"? 30 Dec ", "? 29 Dec "},
           {"? 29 Dec ", "? 28 Dec "},
           {"? 28 Dec ", "? 27 Dec "}}}},
    };
    for (const CountedOnCase& c : cases) {
        use({c.reading});
        const SearchPatterns patterns = buildSearchPatterns(takeSessionStamp());
        EXPECT_EQ(sorted(patterns.countedOnPatterns), sorted(c.countedOnPatterns))
            << patterns.currentMinutePattern;
        EXPECT_EQ(patterns.datesCountedBack, c.datesCountedBack) << patterns.currentMinutePattern;
    }
}

// A clock never gives such a month; the patterns are not made in it.
TEST(SearchPatterns, AMonthOutsideTheTwelveRaisesIllegalFunctionCall) {
    for (const float month : {0.0f, 13.0f}) {
        SessionStamp stamp;
        stamp.dayText = "01";
        stamp.monthNumber = month;
        stamp.year = 2026;
        stamp.hourMinuteText = "24:00";
        EXPECT_EQ(testing::raisedCode([&] { buildSearchPatterns(stamp); }), 5) << month;
    }
}

TEST_F(ClockScript, TheClockIsReadFourTimes) {
    use({at(14, 7, 33, 0)});
    takeSessionStamp();
    EXPECT_EQ(nextReading, 4u);
}

}  // namespace
}  // namespace repoll::logscan
