#include "outbound/poll.h"

#include <gtest/gtest.h>

namespace repoll::outbound {
namespace {

// The lines are spelt out whole, head, blanks and tag alike, so that a byte
// wrong in any of their parts fails here.
TEST(PollLogLine, HasTheHeadOfAMailerLogEntry) {
    shared::SessionStamp stamp;
    stamp.dayText = "21";
    stamp.monthNumber = 12;
    stamp.hourMinuteText = "10:35";
    stamp.secondsText = ":07";
    EXPECT_EQ(pollLogLine(stamp, "2:241/12"), "P 21 Dec 10:35:07 QEV  creating poll for 2:241/12");
    // The display text goes in as the address gave it, blanks and all.
    EXPECT_EQ(pollLogLine(stamp, "2: 241/ 12"),
              "P 21 Dec 10:35:07 QEV  creating poll for 2: 241/ 12");
}

TEST(PollLogLine, ABusyNodeHasLinesOfTheSameHead) {
    shared::SessionStamp stamp;
    stamp.dayText = "05";
    stamp.monthNumber = 3;
    stamp.hourMinuteText = "14:07";
    stamp.secondsText = ":33";
    EXPECT_EQ(busyPollLogLine(stamp, "2:241/12"),
              "P 05 Mar 14:07:33 QEV  node busy, no poll for 2:241/12");
    EXPECT_EQ(busyRequestLogLine(stamp, "NODELIST.ZIP"),
              "P 05 Mar 14:07:33 QEV  node busy, no request for NODELIST.ZIP");
    EXPECT_EQ(busyRequestLogLine(stamp, ""), "P 05 Mar 14:07:33 QEV  node busy, no request for ");
}

// The code the run ends on stands after the node or the file.
TEST(PollLogLine, AFailedPollOrRequestHasLinesOfTheSameHead) {
    shared::SessionStamp stamp;
    stamp.dayText = "05";
    stamp.monthNumber = 3;
    stamp.hourMinuteText = "14:07";
    stamp.secondsText = ":33";
    EXPECT_EQ(failedPollLogLine(stamp, "2:241/12", errors::ErrorCode::PathNotFound),
              "P 05 Mar 14:07:33 QEV  poll failed for 2:241/12 (76)");
    EXPECT_EQ(failedPollLogLine(stamp, "2:241/12", errors::ErrorCode::BadFileName),
              "P 05 Mar 14:07:33 QEV  poll failed for 2:241/12 (64)");
    EXPECT_EQ(failedRequestLogLine(stamp, "NODELIST.ZIP", errors::ErrorCode::PathNotFound),
              "P 05 Mar 14:07:33 QEV  request failed for NODELIST.ZIP (76)");
    EXPECT_EQ(failedRequestLogLine(stamp, "NODELIST.ZIP", errors::ErrorCode::DiskFull),
              "P 05 Mar 14:07:33 QEV  request failed for NODELIST.ZIP (61)");
}

}  // namespace
}  // namespace repoll::outbound
