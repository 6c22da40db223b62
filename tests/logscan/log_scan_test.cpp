#include "logscan/log_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "errors/run_error.h"
#include "logscan/scan_rule.h"
#include "logscan/session_stamp.h"
#include "platform/clock.h"
#include "support/fake_host.h"
#include "support/scratch_dir.h"

namespace repoll::logscan {
namespace {

using errors::ErrorCode;
using errors::RunError;
using shared::SearchPatterns;

// Every action the scan takes, in order: "P:" + item for a poll, "R:" + item
// for a request, "A:" + item for an answered lost carrier's node taken as the
// last poll's. An item holding "FAIL" makes the action fail; one holding
// "GROW", while `growing` names a file, makes it add a broken session of the
// current minute to that file, as a mailer still writing its log would.
std::vector<std::string> actions;
std::string growing;

void recordAction(std::string_view kind, std::string_view item) {
    actions.push_back(std::string(kind) + std::string(item));
    if (item.find("FAIL") != std::string_view::npos) {
        errors::raise(ErrorCode::PathNotFound);
    }
    if (!growing.empty() && item.find("GROW") != std::string_view::npos) {
        std::ofstream(growing, std::ios::binary | std::ios::app)
            << "? 05 Mar 14:07:40 [8] Carrier lost (2:241/99.0)\r\n"
               "? 05 Mar 14:07:41 [8] Error receiving C:\\IN\\LATE.ZIP\r\nend\r\n";
    }
}

// The search patterns the run builds at that clock minute.
SearchPatterns patternsAt(int year, int month, int day, int hour, int minute) {
    char hourMinute[8];
    std::snprintf(hourMinute, sizeof hourMinute, "%02d:%02d", hour, minute);
    char dayText[4];
    std::snprintf(dayText, sizeof dayText, "%02d", day);
    shared::SessionStamp stamp;
    stamp.dayText = dayText;
    stamp.monthNumber = static_cast<float>(month);
    stamp.year = year;
    stamp.hourMinuteText = hourMinute;
    stamp.secondsText = ":33";
    return buildSearchPatterns(stamp);
}

const SearchPatterns PatternsAt1407 = patternsAt(2026, 3, 5, 14, 7);

const ScanActions RecordingActions = {
    [](std::string_view item, shared::RunContext&) { recordAction("P:", item); },
    [](std::string_view item, shared::RunContext&) { recordAction("R:", item); },
    [](std::string_view item, shared::RunContext&) { recordAction("A:", item); },
};

// Scans channel 1 with the recording actions; the code of what ended the
// scan, none when it came to the end of the data.
std::optional<ErrorCode> scanRecordingActions(shared::RunContext& context) {
    actions.clear();
    try {
        scanLog(context, RecordingActions);
    } catch (const RunError& error) {
        return error.code;
    }
    return std::nullopt;
}

struct ScanCase {
    const char* name;
    std::string log;
    std::vector<std::string> actions;
    std::optional<ErrorCode> failure = std::nullopt;
    friend std::ostream& operator<<(std::ostream& out, const ScanCase& c) { return out << c.name; }
};

class ScanLog : public ::testing::TestWithParam<ScanCase> {
  protected:
    void TearDown() override { channels::closeAllChannels(); }
};

TEST_P(ScanLog, TakesItsActionsInOrder) {
    const ScanCase& c = GetParam();
    testing::ScratchDir dir;
    dir.write("scan.log", c.log);
    channels::openChannel(dir.path("scan.log"), shared::ScannedLogChannel,
                          channels::OpenMode::Input);
    shared::RunContext context;
    context.patterns = PatternsAt1407;
    const std::optional<ErrorCode> failure = scanRecordingActions(context);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(failure, c.failure);
}

const std::string Start = "? 05 Mar 14:06:50 start\r\n";
const std::string Lost = "Carrier lost (2:241/12.0)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanLog,
    ::testing::Values(
        ScanCase{"EmptyLog", "", {}}, ScanCase{"NoPattern", "a\r\n" + Lost + "\r\nb\r\n", {}},
        // The last item is never taken for a lost carrier: the test runs
        // before the next read.
        ScanCase{"PatternOnlyInTheLastLine", "x\r\n? 05 Mar 14:07:01 " + Lost + "\r\n", {}},
        ScanCase{"StartItemWithLostCarrier",
                 "? 05 Mar 14:06:50 " + Lost + "\r\nx\r\n",
                 {"P:? 05 Mar 14:06:50 " + Lost}},
        ScanCase{"PollThenRequest",
                 Start + Lost + "\r\nError receiving X.ZIP\r\nend\r\n",
                 {"P:" + Lost, "R:Error receiving X.ZIP"}},
        ScanCase{"LostCarrierAsTheLastItem", Start + Lost + "\r\n", {}},
        ScanCase{"RequestBeforeAnyPoll",
                 Start + "Error receiving X.ZIP\r\n" + Lost + "\r\nz\r\n",
                 {"R:Error receiving X.ZIP", "P:" + Lost}},
        // The start item is never tested for a failed transfer.
        ScanCase{
            "StartItemWithFailedTransfer", "? 05 Mar 14:07:10 Error receiving X.ZIP\r\ny\r\n", {}},
        ScanCase{"BothTextsGiveTheRequestFirst",
                 Start + Lost + " Error receiving A.B\r\nz\r\n",
                 {"R:" + Lost + " Error receiving A.B", "P:" + Lost + " Error receiving A.B"}},
        ScanCase{"CommaSplitsTheStartLine",
                 "? 05 Mar 14:07:02 Remote, Carrier lost\r\nmore\r\n",
                 {"P:Carrier lost"}},
        ScanCase{"LowerCaseTriggersNothing", Start + "carrier lost (2:241/12.0)\r\nz\r\n", {}},
        ScanCase{"AnEmptyLastLineIsOneMoreItem", Start + Lost + "\r\n\r\n", {"P:" + Lost}},
        ScanCase{"BlanksAfterTheLastLineEnd",
                 Start + Lost + "\r\n   ",
                 {"P:" + Lost},
                 ErrorCode::InputPastEnd},
        ScanCase{"NothingBehindCtrlZIsRead", Start + Lost + "\r\n\x1A" + Lost + "\r\nx\r\n", {}},
        ScanCase{"PatternInTheMiddleOfAnItem",
                 "x ? 05 Mar 14:07 y\r\n" + Lost + "\r\nz\r\n",
                 {"P:" + Lost}},
        ScanCase{"PatternSplitByAComma", "? 05 Mar, 14:07\r\n" + Lost + "\r\nz\r\n", {}},
        ScanCase{"TriggersBeforeTheStartItemDoNothing",
                 Lost + "\r\nError receiving A.B\r\n" + Start + "x\r\n",
                 {}},
        // Searching never resumes: a later item of another minute changes nothing.
        ScanCase{"SearchingNeverResumes",
                 Start + "? 05 Mar 15:30:00 later\r\n" + Lost + "\r\nz\r\n",
                 {"P:" + Lost}},
        ScanCase{"AFailingActionEndsTheScan",
                 Start + "Carrier lost FAIL\r\nError receiving A.B\r\n" + Lost + "\r\nz\r\n",
                 {"P:Carrier lost FAIL"},
                 ErrorCode::PathNotFound}));

// ---- The pattern set: which pattern item starts the scan, on the clock of the run ----

using platform::ClockReading;

ClockReading clockAt(int year, int month, int day, int hours, int minutes, int seconds,
                     int hundredths = 0) {
    return ClockReading{hours, minutes, seconds, hundredths, day, month, year};
}

ClockReading clockOfCase;
ClockReading readClockOfCase() {
    return clockOfCase;
}

struct PatternSetCase {
    const char* name;
    ClockReading clock;
    std::vector<std::string> lines;  // each ended by CR LF
    std::vector<std::string> actions;
    std::optional<ErrorCode> failure = std::nullopt;
    std::string tail = "";  // bytes after the last line end
    friend std::ostream& operator<<(std::ostream& out, const PatternSetCase& c) {
        return out << c.name;
    }
};

class ScanPatternSet : public ::testing::TestWithParam<PatternSetCase> {
  protected:
    void SetUp() override { platform::setClockSource(readClockOfCase); }
    void TearDown() override {
        platform::setClockSource(nullptr);
        channels::closeAllChannels();
    }
};

TEST_P(ScanPatternSet, StartsInTheCurrentRunOfEntries) {
    const PatternSetCase& c = GetParam();
    std::string log;
    for (const std::string& line : c.lines) {
        log += line + "\r\n";
    }
    log += c.tail;
    testing::ScratchDir dir;
    dir.write("scan.log", log);
    channels::openChannel(dir.path("scan.log"), shared::ScannedLogChannel,
                          channels::OpenMode::Input);
    clockOfCase = c.clock;
    shared::RunContext context;
    context.stamp = takeSessionStamp();
    context.patterns = buildSearchPatterns(context.stamp);
    const std::optional<ErrorCode> failure = scanRecordingActions(context);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(failure, c.failure);
}

// A year of entries: the same minute's entry of last year, then the days since.
const std::vector<std::string> LastYear = {
    "? 05 Mar 14:07:01 [1] call to 2:241/1",
    "? 05 Mar 14:07:20 [1] Carrier lost (2:241/1.0)",
    "? 05 Mar 14:07:21 [1] Error receiving C:\\IN\\OLD.ZIP",
    "+ 05 Mar 14:07:22 [1] session ended",
    "? 06 Mar 03:00:20 [2] Carrier lost (2:241/2.0)",
    "? 06 Mar 03:00:21 [2] Error receiving C:\\IN\\OLDER.ZIP",
    "+ 06 Mar 03:00:22 [2] session ended",
    "? 04 Mar 23:10:00 [3] receiving FILES.BBS (1200 byte(s), off 0)",
};

const std::vector<std::string> Today = {
    "? 05 Mar 14:06:50 [7] call to 2:241/12",
    "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)",
    "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NEW.ZIP",
    "+ 05 Mar 14:07:22 [7] session ended",
};
const std::vector<std::string> TodaysActions = {
    "P:? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)",
    "R:? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NEW.ZIP"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const ClockReading At1407 = clockAt(2026, 3, 5, 14, 7, 33);

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanPatternSet,
    ::testing::Values(
        PatternSetCase{"LastYearsSameMinuteIsPassedOver", At1407, joined({LastYear, Today}),
                       TodaysActions},
        PatternSetCase{"WithoutAnOldEntryNothingChanges", At1407, Today, TodaysActions},
        // Nothing tells an old pattern item apart when no other date follows
        // it: it stays the start, and everything after it is examined.
        PatternSetCase{
            "AnOldPatternItemWithNoOtherDateAfterItStays",
            At1407,
            joined({{LastYear[0], LastYear[1], LastYear[2], LastYear[3],
                     "+ 12 Jul 10:00:00 [4] no stamp of a date here"},
                    Today}),
            {"P:" + LastYear[1], "R:" + LastYear[2], TodaysActions[0], TodaysActions[1]}},
        // Only the stamps after it count, not those in the pattern item.
        PatternSetCase{
            "StampsInThePatternItemDoNotCount",
            At1407,
            {"? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0) since ? 28 Feb 10:00:00",
             "+ 05 Mar 14:07:22 [7] session ended"},
            {"P:? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0) since ? 28 Feb 10:00:00"}},
        // The item whose stamp makes a start fall is the next start when it
        // holds a pattern itself.
        PatternSetCase{"TheItemThatMakesTheStartFallMayStartItself",
                       At1407,
                       {LastYear[0], LastYear[1],
                        "? 05 Mar 14:07:30 [7] Carrier lost (2:241/12.0) after ? 04 Mar 23:59:00",
                        "+ 05 Mar 14:07:31 [7] Error receiving C:\\IN\\B.ZIP", "end"},
                       {"P:? 05 Mar 14:07:30 [7] Carrier lost (2:241/12.0) after ? 04 Mar 23:59:00",
                        "R:+ 05 Mar 14:07:31 [7] Error receiving C:\\IN\\B.ZIP"}},
        // Entries of the same date at other hours, and stamps spelt otherwise,
        // let the start stand.
        PatternSetCase{
            "OnlyAnotherDatesStampMakesTheStartFall",
            At1407,
            {LastYear[0], LastYear[1], "? 05 Mar 09:00:00 [5] earlier today",
             "? 04 mar 10:00:00 [5] month in lower case", "? 4 Mar 10:00:00 [5] one digit",
             "?  04 Mar 10:00:00 [5] two blanks", "- 04 Mar 10:00:00 [5] another mark", "end"},
            {"P:" + LastYear[1]}},
        // A stamp of the patterns' date lets the start stand wherever it
        // stands in an item, however often; one of another date after it in
        // the same item makes it fall, the same day of another month too.
        PatternSetCase{"TodaysStampsAnywhereLetTheStartStand",
                       At1407,
                       {LastYear[0], LastYear[1], "+ 05 Mar 14:07:23 [7] why? ? 05 Mar 14:07 again",
                        "x ? 05 Mar ? 05 Mar 14:00:00 y", "ends with ? 05 Mar ", "?", "end"},
                       {"P:" + LastYear[1]}},
        PatternSetCase{
            "AnotherDatesStampAfterTodaysInOneItem",
            At1407,
            {LastYear[0], LastYear[1], "x ? 05 Mar 14:07:23 then ? 06 Mar 10:00:00 y", "end"},
            {}},
        PatternSetCase{"TheSameDayOfAnotherMonth",
                       At1407,
                       {LastYear[0], LastYear[1], "? 05 Apr 10:00:00 [5] a month later", "end"},
                       {}},
        PatternSetCase{"MidnightStampsOfBothDatesLetTheStartStand",
                       clockAt(2026, 3, 6, 0, 0, 10),
                       {"? 05 Mar 23:59:30 [7] Carrier lost (2:241/12.0)",
                        "? 06 Mar 00:00:05 [7] x", "? 05 Mar 23:59:59 ? 06 Mar y", "end"},
                       {"P:? 05 Mar 23:59:30 [7] Carrier lost (2:241/12.0)"}},
        PatternSetCase{"MidnightAStampOfTheDayBeforeThePreviousMinute",
                       clockAt(2026, 3, 6, 0, 0, 10),
                       {"? 05 Mar 23:59:30 [7] Carrier lost (2:241/12.0)",
                        "? 06 Mar 00:00:05 [7] x", "? 04 Mar 23:59:59 [8] y", "end"},
                       {}},
        PatternSetCase{
            "WithoutAPatternItemAfterTheLastOtherDateNothingStarts", At1407, LastYear, {}},
        // At minute 00 the minute before is 59 of the hour before; the old
        // pattern of 14:59 would only find last year's entry.
        PatternSetCase{"Minute00FindsTheHourBefore",
                       clockAt(2026, 3, 5, 14, 0, 10),
                       {"? 05 Mar 14:59:20 [1] Carrier lost (2:241/1.0)", "? 06 Mar 03:00:00 [2] x",
                        "? 05 Mar 13:59:40 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 05 Mar 13:59:40 [7] Carrier lost (2:241/12.0)"}},
        // At 00:00 the two patterns have two dates, and entries of both
        // follow the start.
        PatternSetCase{"MidnightFindsTheDayBefore",
                       clockAt(2026, 3, 6, 0, 0, 10),
                       {"? 04 Mar 23:59:30 [6] Carrier lost (2:241/6.0)",
                        "? 05 Mar 23:59:30 [7] Carrier lost (2:241/12.0)",
                        "? 06 Mar 00:00:05 [7] Error receiving C:\\IN\\A.ZIP",
                        "? 05 Mar 23:59:59 [8] Carrier lost (2:241/8.0)", "end"},
                       {"P:? 05 Mar 23:59:30 [7] Carrier lost (2:241/12.0)",
                        "R:? 06 Mar 00:00:05 [7] Error receiving C:\\IN\\A.ZIP",
                        "P:? 05 Mar 23:59:59 [8] Carrier lost (2:241/8.0)"}},
        PatternSetCase{"MidnightAtTheEndOfFebruary",
                       clockAt(2026, 3, 1, 0, 0, 10),
                       {"? 29 Feb 23:59:30 [5] Carrier lost (2:241/5.0)", "? 01 Mar 00:00:01 [5] x",
                        "? 28 Feb 23:59:30 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 28 Feb 23:59:30 [7] Carrier lost (2:241/12.0)"}},
        PatternSetCase{"MidnightAfterThe29thOfFebruary",
                       clockAt(2024, 3, 1, 0, 0, 10),
                       {"? 28 Feb 23:59:30 [5] Carrier lost (2:241/5.0)",
                        "? 29 Feb 23:59:30 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 29 Feb 23:59:30 [7] Carrier lost (2:241/12.0)"}},
        PatternSetCase{"MidnightAtTheEndOfTheYear",
                       clockAt(2026, 1, 1, 0, 0, 10),
                       {"? 31 Dec 23:59:30 [7] Carrier lost (2:241/12.0)",
                        "? 01 Jan 00:00:02 [7] Error receiving C:\\IN\\A.ZIP", "end"},
                       {"P:? 31 Dec 23:59:30 [7] Carrier lost (2:241/12.0)",
                        "R:? 01 Jan 00:00:02 [7] Error receiving C:\\IN\\A.ZIP"}},
        // The last half second of a day rounds to 24:00: the entries of 23:59
        // and of 00:00 the next day are found.
        PatternSetCase{"TheLastHalfSecondOfADay",
                       clockAt(2026, 3, 5, 23, 59, 59, 70),
                       {"? 05 Mar 23:58:59 [6] Carrier lost (2:241/6.0)",
                        "? 05 Mar 23:59:40 [7] Carrier lost (2:241/12.0)",
                        "? 06 Mar 00:00:00 [7] Error receiving C:\\IN\\A.ZIP", "end"},
                       {"P:? 05 Mar 23:59:40 [7] Carrier lost (2:241/12.0)",
                        "R:? 06 Mar 00:00:00 [7] Error receiving C:\\IN\\A.ZIP"}},
        PatternSetCase{
            "TheLastHalfSecondOfFebruary",
            clockAt(2024, 2, 29, 23, 59, 59, 50),
            {"? 29 Feb 23:59:40 [7] Carrier lost (2:241/12.0)", "? 01 Mar 00:00:00 [7] x", "end"},
            {"P:? 29 Feb 23:59:40 [7] Carrier lost (2:241/12.0)"}},
        // An item that cannot be read ends the run: the start before it
        // stands whatever follows, and its actions are taken first.
        PatternSetCase{"BlanksAfterTheLastLineEnd", At1407, joined({LastYear, Today}),
                       TodaysActions, ErrorCode::InputPastEnd, "   "},
        PatternSetCase{"AnItemTooLongAfterTheStart",
                       At1407,
                       joined({LastYear,
                               Today,
                               {"? 05 Mar 14:07:30 [8] Carrier lost (2:241/8.0)",
                                std::string(40000, 'z'), "? 06 Mar 03:00:00 [9] x",
                                "? 06 Mar 03:00:01 [9] Carrier lost (2:241/9.0)", "end"}}),
                       {TodaysActions[0], TodaysActions[1],
                        "P:? 05 Mar 14:07:30 [8] Carrier lost (2:241/8.0)"},
                       ErrorCode::IllegalFunctionCall},
        PatternSetCase{"AnItemTooLongRightAfterTheStart",
                       At1407,
                       {"? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)", std::string(40000, 'z'),
                        "? 06 Mar 03:00:00 [9] x"},
                       {"P:? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)"},
                       ErrorCode::IllegalFunctionCall},
        // A failed action still ends the run at its place, after what came
        // before it.
        PatternSetCase{"AFailingActionAfterTheStart",
                       At1407,
                       {"? 05 Mar 14:07:20 [7] Carrier lost FAIL",
                        "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\A.ZIP", "end"},
                       {"P:? 05 Mar 14:07:20 [7] Carrier lost FAIL"},
                       ErrorCode::PathNotFound},
        PatternSetCase{"AFailingActionBeforeAnUnreadableItem",
                       At1407,
                       {"? 05 Mar 14:07:20 [7] Carrier lost FAIL",
                        "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\A.ZIP"},
                       {"P:? 05 Mar 14:07:20 [7] Carrier lost FAIL"},
                       ErrorCode::PathNotFound,
                       "  "},
        // A start that fell before the unreadable item is no start.
        PatternSetCase{"AStartThatFellBeforeAnUnreadableItem",
                       At1407,
                       LastYear,
                       {},
                       ErrorCode::InputPastEnd,
                       "   "}),
    [](const ::testing::TestParamInfo<PatternSetCase>& info) {
        return std::string(info.param.name);
    });

// A DOS clock that ran on past midnight without a new date stamps its
// entries with the old date and hours from 24 on: such a stamp names its date
// plus the whole days of its hour, and the two minutes are found in that form
// from each date before theirs while the hour has two digits.
INSTANTIATE_TEST_SUITE_P(
    CountedOn, ScanPatternSet,
    ::testing::Values(
        PatternSetCase{"Hour24",
                       clockAt(2026, 12, 27, 0, 0, 10),
                       {"? 26 Dec 23:59:58 [7] session with 2:241/12",
                        "? 26 Dec 24:00:03 [7] Carrier lost (2:241/12.0)",
                        "? 26 Dec 24:00:04 [7] Error receiving C:\\IN\\NODELIST.ZIP", "end"},
                       {"P:? 26 Dec 24:00:03 [7] Carrier lost (2:241/12.0)",
                        "R:? 26 Dec 24:00:04 [7] Error receiving C:\\IN\\NODELIST.ZIP"}},
        PatternSetCase{"Hour26",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 26 Dec 26:30:05 [7] Carrier lost (2:241/12.0)",
                        "? 26 Dec 26:30:06 [7] Error receiving C:\\IN\\NODELIST.ZIP", "end"},
                       {"P:? 26 Dec 26:30:05 [7] Carrier lost (2:241/12.0)",
                        "R:? 26 Dec 26:30:06 [7] Error receiving C:\\IN\\NODELIST.ZIP"}},
        PatternSetCase{"Hour51OfThePreviousMinute",
                       clockAt(2026, 12, 27, 3, 31, 5),
                       {"? 25 Dec 51:30:40 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 25 Dec 51:30:40 [7] Carrier lost (2:241/12.0)"}},
        PatternSetCase{"Hour98FourDaysOn",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 23 Dec 98:30:02 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 23 Dec 98:30:02 [7] Carrier lost (2:241/12.0)"}},
        PatternSetCase{"OverTheEndOfFebruary",
                       clockAt(2026, 3, 1, 0, 10, 30),
                       {"? 28 Feb 24:10:05 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 28 Feb 24:10:05 [7] Carrier lost (2:241/12.0)"}},
        // In a leap year the day after 28 February is the 29th.
        PatternSetCase{"OverTheEndOfFebruaryOfALeapYear",
                       clockAt(2024, 3, 1, 0, 10, 30),
                       {"? 28 Feb 24:10:01 [6] Carrier lost (2:241/6.0)",
                        "? 28 Feb 48:10:05 [7] Carrier lost (2:241/12.0)",
                        "? 29 Feb 24:10:06 [7] Error receiving C:\\IN\\NODELIST.ZIP", "end"},
                       {"P:? 28 Feb 48:10:05 [7] Carrier lost (2:241/12.0)",
                        "R:? 29 Feb 24:10:06 [7] Error receiving C:\\IN\\NODELIST.ZIP"}},
        PatternSetCase{"OverTheEndOfTheYear",
                       clockAt(2027, 1, 1, 0, 10, 30),
                       {"? 31 Dec 24:10:05 [7] Carrier lost (2:241/12.0)",
                        "? 30 Dec 48:09:59 [6] Carrier lost (2:241/6.0)", "end"},
                       {"P:? 31 Dec 24:10:05 [7] Carrier lost (2:241/12.0)",
                        "P:? 30 Dec 48:09:59 [6] Carrier lost (2:241/6.0)"}},
        // The last half second of a day rounds to 24:00, whose minute is
        // 00:00 of the next day.
        PatternSetCase{"TheLastHalfSecondOfADay",
                       clockAt(2026, 12, 26, 23, 59, 59, 70),
                       {"? 26 Dec 24:00:00 [7] Carrier lost (2:241/12.0)", "end"},
                       {"P:? 26 Dec 24:00:00 [7] Carrier lost (2:241/12.0)"}},
        // A stamp of the day before at the same hour is that day's.
        PatternSetCase{"TheDayBeforesOwnStampIsAnotherDate",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 26 Dec 02:30:05 [6] Carrier lost (2:241/6.0)", "end"},
                       {}},
        PatternSetCase{"TheDayBeforesOwnStampMakesTheStartFall",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 27 Dec 02:30:01 [7] Carrier lost (2:241/12.0)",
                        "? 26 Dec 02:30:05 [6] another line's entry", "end"},
                       {}},
        // Entries of today by clocks started on the days before, as of two
        // lines of a station, let the start stand.
        PatternSetCase{"CountedOnStampsOfTodayLetTheStartStand",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 27 Dec 02:29:50 [6] Carrier lost (2:241/6.0)",
                        "? 26 Dec 26:30:01 [7] Carrier lost (2:241/12.0)",
                        "? 25 Dec 49:00:00 [8] x ? 24 Dec 73:10:00 ? 23 Dec 99:59:59", "end"},
                       {"P:? 27 Dec 02:29:50 [6] Carrier lost (2:241/6.0)",
                        "P:? 26 Dec 26:30:01 [7] Carrier lost (2:241/12.0)"}},
        PatternSetCase{"ACountedOnStampOfTheDayBeforeMakesTheStartFall",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 27 Dec 02:30:01 [7] Carrier lost (2:241/12.0)",
                        "? 25 Dec 26:30:02 [8] of 26 December", "end"},
                       {}},
        PatternSetCase{"TodaysDateCountedOnIsTheNextDay",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 27 Dec 02:30:01 [7] Carrier lost (2:241/12.0)",
                        "? 27 Dec 24:00:02 [8] of 28 December", "end"},
                       {}},
        // Only two digits and a ":" are an hour.
        PatternSetCase{"WithoutItsColonAnHourCountsNothingOn",
                       clockAt(2026, 12, 27, 2, 30, 20),
                       {"? 27 Dec 02:30:01 [7] Carrier lost (2:241/12.0)", "? 26 Dec 26 x", "end"},
                       {}}),
    [](const ::testing::TestParamInfo<PatternSetCase>& info) {
        return std::string(info.param.name);
    });

// ---- Logs far larger than the channel's block, read through its fast skip ----

struct ScanOutcome {
    std::vector<std::string> actions;
    std::optional<ErrorCode> failure;
    friend bool operator==(const ScanOutcome&, const ScanOutcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ScanOutcome& outcome) {
        out << outcome.actions.size() << " actions:";
        for (const std::string& action : outcome.actions) {
            out << " [" << action << "]";
        }
        if (outcome.failure) {
            out << ", failing with " << static_cast<int>(*outcome.failure);
        }
        return out;
    }
};

// The pattern sets of the scans below: the patterns the run builds, and the
// rule's own set of the same clock minute.
SearchPatterns scanPatterns = PatternsAt1407;
namespace rule = testing::scan_rule;
rule::PatternSet rulePatternSet = rule::patternSetAt(std::chrono::year{2026} / 3 / 5, 14, 7);

bool holdsText(std::string_view item, std::string_view text) {
    return item.find(text) != std::string_view::npos;
}

// The scan as the rule says it, in two plain steps: every item read with
// atEnd and readItem alone, up to the end or to the first read that fails;
// then the start found among them and the items from it on examined.
void referenceScan(shared::RunContext& context) {
    std::vector<std::string> items;
    std::optional<ErrorCode> readFailure;
    try {
        while (!channels::atEnd(shared::ScannedLogChannel)) {
            items.push_back(channels::readItem(shared::ScannedLogChannel));
        }
    } catch (const RunError& error) {
        readFailure = error.code;
    }
    std::size_t start = items.size();
    for (std::size_t i = items.size(); i-- > 0;) {
        if (rule::opens(items[i], rulePatternSet)) {
            start = i;
        }
        if (rule::holdsAnotherDate(items[i], rulePatternSet)) {
            break;
        }
    }
    for (std::size_t i = start; i < items.size(); ++i) {
        if (i > start && holdsText(items[i], ErrorReceivingText)) {
            RecordingActions.requestFailedFile(items[i], context);
        }
        const bool lastItemOfTheData = i + 1 == items.size() && !readFailure;
        if (!lastItemOfTheData && holdsText(items[i], CarrierLostText)) {
            RecordingActions.createPoll(items[i], context);
        }
    }
    if (readFailure) {
        errors::raise(*readFailure);
    }
}

template <typename Scan>
ScanOutcome scanChannel(Scan scan) {
    shared::RunContext context;
    context.patterns = scanPatterns;
    actions.clear();
    ScanOutcome outcome;
    try {
        scan(context);
    } catch (const RunError& error) {
        outcome.failure = error.code;
    }
    channels::closeAllChannels();
    outcome.actions = actions;
    return outcome;
}

template <typename Scan>
ScanOutcome scanFile(const testing::ScratchDir& dir, Scan scan) {
    channels::openChannel(dir.path("scan.log"), shared::ScannedLogChannel,
                          channels::OpenMode::Input);
    return scanChannel(scan);
}

void theScan(shared::RunContext& context) {
    scanLog(context, RecordingActions);
}

ScanOutcome scanOf(const std::string& log) {
    testing::ScratchDir dir;
    dir.write("scan.log", log);
    return scanFile(dir, theScan);
}

// The lines of years of calls, all of them on one date ("04 Mar" unless told)
// in no minute of the patterns, broken ones among them unless `broken` is
// false.
std::string history(std::size_t bytes, std::vector<std::string>* actionsWhenExamined = nullptr,
                    bool broken = true, const std::string& date = "04 Mar") {
    std::string log;
    for (int session = 0; log.size() < bytes; ++session) {
        const std::string node = "2:241/" + std::to_string(session % 300);
        const std::string head = "? " + date + " 09:" + std::to_string(10 + session % 50) +
                                 ":01 [" + std::to_string(session) + "] ";
        log += "+" + head.substr(1) + "call to " + node + "\r\n";
        log += "-" + head.substr(1) + "NDL 115200,TCP,INA\r\n";
        log += head + "receiving NODELIST.ZIP (312456 byte(s), off 0)\r\n";
        if (broken && session % 97 == 5) {
            const std::string lost = head + "Carrier lost (" + node + ".0)";
            const std::string failed =
                head + "Error receiving C:\\IN\\N" + std::to_string(session) + ".ZIP";
            log += lost + "\r\n" + failed + "\r\n";
            if (actionsWhenExamined != nullptr) {
                actionsWhenExamined->push_back("P:" + lost);
                actionsWhenExamined->push_back("R:" + failed);
            }
        }
        log += " " + head.substr(1) + "session closed, quitting...\r\n";
    }
    return log;
}

TEST(ScanLogOfAGrownLog, StartsNearTheEnd) {
    EXPECT_EQ(scanOf(history(3'000'000) + Start + Lost + "\r\nError receiving X.ZIP\r\nend\r\n"),
              (ScanOutcome{{"P:" + Lost, "R:Error receiving X.ZIP"}, std::nullopt}));
}

// Each poll is made once, however many skipped items follow its item.
TEST(ScanLogOfAGrownLog, ALostCarrierBeforeCleanLinesPollsOnce) {
    EXPECT_EQ(scanOf(history(1'000'000) + Start + Lost + "\r\n" +
                     history(300'000, nullptr, false, "05 Mar") + "end\r\n"),
              (ScanOutcome{{"P:" + Lost}, std::nullopt}));
}

TEST(ScanLogOfAGrownLog, WithoutAStartDoesNothing) {
    EXPECT_EQ(scanOf(history(3'000'000)), ScanOutcome{});
}

TEST(ScanLogOfAGrownLog, StartingAtTheTopExaminesEveryItem) {
    std::vector<std::string> expected;
    const std::string log =
        Start + history(3'000'000, &expected, true, "05 Mar") + Lost + "\r\nx\r\n";
    expected.push_back("P:" + Lost);
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(scanOf(log), (ScanOutcome{expected, std::nullopt}));
}

// Last year's entry of the same minute near the top, then a year of other
// days, then today's: only today's broken session is examined.
TEST(ScanLogOfAGrownLog, LastYearsSameMinuteNearTheTopIsPassedOver) {
    std::string log = "? 05 Mar 14:07:20 [1] Carrier lost (2:241/1.0)\r\n" +
                      history(200'000, nullptr, true, "05 Mar") + history(3'000'000) + Start +
                      Lost + "\r\nError receiving X.ZIP\r\nend\r\n";
    EXPECT_EQ(scanOf(log), (ScanOutcome{{"P:" + Lost, "R:Error receiving X.ZIP"}, std::nullopt}));
}

TEST(ScanLogOfAGrownLog, EndsAsTheReaderDoes) {
    const std::string grown = history(1'000'000);
    EXPECT_EQ(scanOf(grown + Start + Lost + "\r\n   "),
              (ScanOutcome{{"P:" + Lost}, ErrorCode::InputPastEnd}));
    EXPECT_EQ(scanOf(grown + Start + Lost + "\r\n" + std::string(40000, 'z') + "\r\nx\r\n"),
              (ScanOutcome{{"P:" + Lost}, ErrorCode::IllegalFunctionCall}));
    EXPECT_EQ(scanOf(grown + Start + Lost + "\r\n\x1A" + Lost + "\r\nx\r\n"), ScanOutcome{});
    // With LF line ends as well the last item is never taken for a lost carrier.
    EXPECT_EQ(scanOf(grown + "? 05 Mar 14:07:01 x\n" + Lost + "\n"), ScanOutcome{});
}

std::string withLfLineEnds(const std::string& log) {
    std::string lf;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] != '\r' || i + 1 == log.size() || log[i + 1] != '\n') {
            lf += log[i];
        }
    }
    return lf;
}

// A log saved with LF line ends is scanned as the same log with CR LF ones.
TEST(ScanLogOfAGrownLog, LfLineEndsScanAsCrLfOnes) {
    EXPECT_EQ(scanOf(withLfLineEnds(history(3'000'000) + Start + Lost +
                                    "\r\nError receiving X.ZIP\r\nend\r\n")),
              (ScanOutcome{{"P:" + Lost, "R:Error receiving X.ZIP"}, std::nullopt}));
    std::vector<std::string> expected;
    const std::string log =
        Start + history(1'000'000, &expected, true, "05 Mar") + Lost + "\r\nx\r\n";
    expected.push_back("P:" + Lost);
    EXPECT_EQ(scanOf(withLfLineEnds(log)), (ScanOutcome{expected, std::nullopt}));
    // Lines of both kinds in one log, and an empty line between them.
    EXPECT_EQ(scanOf(withLfLineEnds(history(1'000'000)) + Start + Lost + "\n\r\n" +
                     "Error receiving Y.ZIP\nend\r\n"),
              (ScanOutcome{{"P:" + Lost, "R:Error receiving Y.ZIP"}, std::nullopt}));
}

// The start item and the broken session at every place of a block's end.
TEST(ScanLogOfAGrownLog, StartAcrossABlockBoundary) {
    const std::string tail = Start + Lost + "\r\nError receiving X.ZIP\r\nend\r\n";
    const std::string grown = history(131072 - 200);
    for (std::size_t lead = 150; lead < 230; ++lead) {
        const std::string log = grown + std::string(lead, 'q') + "\r\n" + tail;
        EXPECT_EQ(scanOf(log),
                  (ScanOutcome{{"P:" + Lost, "R:Error receiving X.ZIP"}, std::nullopt}))
            << "after " << lead;
    }
}

// ---- How often the log is read ----

ScanOutcome scanInMemory(const std::string& log, std::uint64_t& bytesRead) {
    testing::FakeHostScope scope("C=/c");
    scope.host.addFile("/c/scan.log", log);
    channels::openChannel("C:\\SCAN.LOG", shared::ScannedLogChannel, channels::OpenMode::Input);
    const ScanOutcome outcome = scanChannel(theScan);
    bytesRead = scope.host.bytesRead;
    return outcome;
}

// The usual log, today's entries at its end, is read once, however many old
// entries of the same minute it holds.
TEST(ScanLogReads, TheUsualLogOnce) {
    const std::string log = "? 05 Mar 14:07:20 [1] Carrier lost (2:241/1.0)\r\n" +
                            history(500'000, nullptr, true, "05 Mar") + history(2'000'000) + Start +
                            history(400'000, nullptr, false, "05 Mar") + Lost +
                            "\r\nError receiving X.ZIP\r\nend\r\n";
    std::uint64_t bytesRead = 0;
    EXPECT_EQ(scanInMemory(log, bytesRead),
              (ScanOutcome{{"P:" + Lost, "R:Error receiving X.ZIP"}, std::nullopt}));
    EXPECT_EQ(bytesRead, log.size());
}

// More broken sessions after a start than memory keeps for it: its items are
// read once more, from right after it up to where the first reading ended.
std::string manyBrokenSessions(std::size_t count, std::vector<std::string>& expected) {
    std::string log;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string lost = "? 05 Mar 14:07:20 [" + std::to_string(i) +
                                 "] Carrier lost (2:241/" + std::to_string(i % 1000) + ".0)";
        const std::string failed =
            "? 05 Mar 14:07:21 [" + std::to_string(i) + "] Error receiving C:\\IN\\X.ZIP";
        log += lost + "\r\n" + failed + "\r\n+ 05 Mar 14:07:22 session closed\r\n";
        expected.push_back("P:" + lost);
        expected.push_back("R:" + failed);
    }
    return log;
}

TEST(ScanLogReads, ManyBrokenSessionsAfterTheStartTwice) {
    std::vector<std::string> expected;
    const std::string sessions = manyBrokenSessions(20'000, expected);
    const std::string head = history(300'000);
    const std::string log = head + Start + sessions + "end\r\n";
    std::uint64_t bytesRead = 0;
    EXPECT_EQ(scanInMemory(log, bytesRead), (ScanOutcome{expected, std::nullopt}));
    EXPECT_GT(bytesRead, log.size());
    EXPECT_LE(bytesRead, log.size() + Start.size() + sessions.size() + 200'000);

    // An unreadable item ends them, its failure raised after their actions.
    EXPECT_EQ(scanInMemory(head + Start + sessions + "   ", bytesRead),
              (ScanOutcome{expected, ErrorCode::InputPastEnd}));
    // A stamp of another date after them makes the start fall.
    EXPECT_EQ(scanInMemory(head + Start + sessions + "? 06 Mar 10:00:00 x\r\nend\r\n", bytesRead),
              ScanOutcome{});
}

// What the log gains while the start's items are examined was not read when
// the data ended: it is not examined.
TEST(ScanLogReads, TheItemsReadAgainEndWhereTheFirstReadingEnded) {
    std::vector<std::string> expected;
    std::string sessions = manyBrokenSessions(20'000, expected);
    const std::string grow = "? 05 Mar 14:07:20 [G] Carrier lost GROW (2:241/7.0)";
    testing::ScratchDir dir;
    dir.write("scan.log", history(100'000) + Start + grow + "\r\n" + sessions + "end\r\n");
    growing = dir.path("scan.log");
    const ScanOutcome outcome = scanFile(dir, theScan);
    growing.clear();
    EXPECT_EQ(outcome.failure, std::nullopt);
    ASSERT_EQ(outcome.actions.size(), 1 + expected.size());
    EXPECT_EQ(outcome.actions.front(), "P:" + grow);
    EXPECT_EQ(outcome.actions.back(), expected.back());
}

// ---- What an earlier run answered ----

// The actions of a scan whose record says that every item before
// `answeredBytes` is answered, and where its own answering ends.
struct AnsweredOutcome {
    std::vector<std::string> actions;
    std::uint64_t reachedBytes = 0;
    friend bool operator==(const AnsweredOutcome&, const AnsweredOutcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const AnsweredOutcome& outcome) {
        return out << ScanOutcome{outcome.actions, std::nullopt} << ", reaching "
                   << outcome.reachedBytes;
    }
};

AnsweredOutcome scanAnswered(const std::string& log, std::uint64_t answeredBytes) {
    testing::FakeHostScope scope("C=/c");
    scope.host.addFile("/c/scan.log", log);
    scope.host.maxReadBytes = 7;
    channels::openChannel("C:\\SCAN.LOG", shared::ScannedLogChannel, channels::OpenMode::Input);
    shared::RunContext context;
    context.patterns = PatternsAt1407;
    context.answered.recordedBytes = answeredBytes;
    const std::optional<ErrorCode> failure = scanRecordingActions(context);
    EXPECT_EQ(failure, std::nullopt);
    channels::closeAllChannels();
    return {actions, context.answered.reachedBytes};
}

// An item that begins before the answered offset is passed over, whether it
// starts the scan, holds a lost carrier or a failed transfer, but a lost
// carrier's node is taken as the last poll's ("A:"); the answering ends past
// the last line end read, or where a lost carrier that was the last item and
// was not acted on begins.
TEST(ScanLogAnswered, PassesOverWhatWasAnswered) {
    const std::string first = "? 05 Mar 14:07:20 [1] " + Lost + "\r\nError receiving A.ZIP\r\n";
    const std::string second = "? 05 Mar 14:07:40 [2] " + Lost + "\r\nError receiving B.ZIP\r\n";
    const std::string end = "end\r\n";
    const std::string firstActions[] = {"P:? 05 Mar 14:07:20 [1] " + Lost,
                                        "R:Error receiving A.ZIP"};
    const std::string secondActions[] = {"P:? 05 Mar 14:07:40 [2] " + Lost,
                                         "R:Error receiving B.ZIP"};
    const std::string firstAnswered = "A:? 05 Mar 14:07:20 [1] " + Lost;
    const std::string secondAnswered = "A:? 05 Mar 14:07:40 [2] " + Lost;
    const std::string both = Start + first + second + end;
    struct Case {
        const char* name;
        std::string log;
        std::uint64_t answeredBytes;
        AnsweredOutcome outcome;
    };
    const Case cases[] = {
        {"none answered",
         both,
         0,
         {{firstActions[0], firstActions[1], secondActions[0], secondActions[1]}, both.size()}},
        {"the first session answered",
         both,
         Start.size() + first.size(),
         {{firstAnswered, secondActions[0], secondActions[1]}, both.size()}},
        {"everything answered", both, both.size(), {{firstAnswered, secondAnswered}, both.size()}},
        {"answered into the lost carrier's item",
         both,
         Start.size() + 3,
         {{firstAnswered, firstActions[1], secondActions[0], secondActions[1]}, both.size()}},
        {"the start item answered",
         first + end,
         10,
         {{firstAnswered, firstActions[1]}, first.size() + end.size()}},
        {"a lost carrier last",
         Start + "? 05 Mar 14:07:20 " + Lost + "\r\n",
         0,
         {{}, Start.size()}},
        {"a lost carrier last, answered",
         Start + "? 05 Mar 14:07:20 " + Lost + "\r\n",
         Start.size() + 1,
         {{}, Start.size() + 32 + 13}},
        {"a last item with both texts, whose transfer is asked for",
         Start + first + "? 05 Mar 14:07:40 Error receiving B.ZIP " + Lost + "\r\n",
         0,
         {{firstActions[0], firstActions[1], "R:? 05 Mar 14:07:40 Error receiving B.ZIP " + Lost},
          Start.size() + first.size() + 67}},
        {"a last item with both texts, answered: its lost carrier gets no poll",
         Start + first + "? 05 Mar 14:07:40 Error receiving B.ZIP " + Lost + "\r\n",
         Start.size() + first.size() + 67,
         {{firstAnswered}, Start.size() + first.size() + 67}},
        {"a line not yet ended",
         Start + first + "? 05 Mar 14:07:40 Carr",
         0,
         {{firstActions[0], firstActions[1]}, Start.size() + first.size()}},
        {"no line end at all", "? 05 Mar 14:06:50 start", 0, {{}, 0}},
        {"a lone CR ends a line", Start + "a\r", 0, {{}, Start.size() + 2}},
        {"a Ctrl-Z ends the data",
         Start + first + "\x1A" + second + end,
         0,
         {{firstActions[0], firstActions[1]}, Start.size() + first.size()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanAnswered(c.log, c.answeredBytes), c.outcome);
    }
}

// Items read once more, beyond what memory keeps, are passed over alike.
TEST(ScanLogAnswered, PassesOverItemsReadAgain) {
    std::vector<std::string> answered;
    const std::string early = manyBrokenSessions(10'000, answered);
    std::vector<std::string> expected;
    const std::string late = manyBrokenSessions(10'000, expected);
    const std::string log = history(100'000) + Start + early + late + "end\r\n";
    std::vector<std::string> remembered;
    for (const std::string& action : answered) {
        if (action.starts_with("P:")) {
            remembered.push_back("A:" + action.substr(2));
        }
    }
    remembered.insert(remembered.end(), expected.begin(), expected.end());
    EXPECT_EQ(scanAnswered(log, log.size() - late.size() - 5),
              (AnsweredOutcome{remembered, log.size()}));
}

// ---- Random logs against the rule ----

// Lines of a log for one clock minute: the first `patternLines` hold a
// pattern of the minute and are rare; the `otherDates` give way to
// `sameDate` in runs of one date, so that a start may stand for a while.
struct RandomLogCase {
    const char* name;
    SearchPatterns patterns;
    rule::PatternSet patternSet;
    std::vector<std::string_view> lines;
    std::size_t patternLines;
    std::vector<std::size_t> otherDates;
    std::size_t sameDate;
    std::string_view anotherDate;
};

// Random logs of those lines, with now and then a byte the reader treats
// apart: the scan gives what the rule, applied to the items read one by one,
// gives.
void expectRandomLogsScanByTheRule(const RandomLogCase& w) {
    scanPatterns = w.patterns;
    rulePatternSet = w.patternSet;
    const std::string_view oddities[] = {
        "\"", "\n", std::string_view("\0", 1), ",", "\r", "   ", "\x1A", w.anotherDate};
    std::mt19937 random(305);
    for (int round = 0; round < 60; ++round) {
        std::string log;
        const std::size_t lines = 2000 + random() % 6000;
        const bool sameDate = random() % 2 == 0;
        for (std::size_t i = 0; i < lines; ++i) {
            std::size_t pick = random() % w.lines.size();
            // The patterns' lines are rare, so the skipping has room.
            if (pick < w.patternLines && random() % 100 != 0) {
                pick = w.patternLines;
            }
            if (sameDate && i > lines / 3 &&
                std::find(w.otherDates.begin(), w.otherDates.end(), pick) != w.otherDates.end()) {
                pick = w.sameDate;
            }
            std::string line(w.lines[pick]);
            if (random() % 400 == 0) {
                line.insert(random() % (line.size() + 1), oddities[random() % std::size(oddities)]);
            }
            log += line + "\r\n";
        }
        if (random() % 4 == 0) {
            log += "  ";
        }
        testing::ScratchDir dir;
        dir.write("scan.log", log);
        const ScanOutcome byTheRule = scanFile(dir, referenceScan);
        EXPECT_EQ(scanFile(dir, theScan), byTheRule) << w.name << ", round " << round;
    }
    scanPatterns = PatternsAt1407;
    rulePatternSet = rule::patternSetAt(std::chrono::year{2026} / 3 / 5, 14, 7);
}

TEST(ScanLogAgainstTheRule, RandomLogs) {
    expectRandomLogsScanByTheRule(
        {"14:07 on 5 March",
         PatternsAt1407,
         rule::patternSetAt(std::chrono::year{2026} / 3 / 5, 14, 7),
         {"? 05 Mar 14:06:12 [7] start", "? 05 Mar 14:07:12 [7] Carrier lost (2:241/7.0)",
          "? 05 Mar 14:07:12 [7] Carrier lost FAIL",
          "? 05 Mar 14:07:13 [7] Error receiving C:\\IN\\X.ZIP ? 06 Mar 1",
          "- 04 Mar 09:12:02 [123] NDL 115200,TCP,INA",
          "+ 04 Mar 09:12:01 [123] call to 2:241/12@fidonet",
          "? 04 Mar 09:12:03 [123] receiving NODELIST.ZIP (312456 byte(s), off 0)",
          "? 05 Mar 09:12:03 [123] receiving NODELIST.ZIP (312456 byte(s), off 0)",
          "? 04 Mar 14:07:20 [123] Carrier lost (2:241/12.0)",
          "? 05 Mar 11:07:20 [123] Carrier lost (2:241/12.0)",
          "? 05 Mar 09:12:21 [123] Error receiving C:\\IN\\NODELIST.ZIP",
          "  04 Mar 09:12:09 [123] session closed, quitting...",
          "? 31 Dec 23:59:59 [9] receiving FILES.BBS"},
         4,
         {5, 6, 8, 12},
         7,
         "? 06 Mar "});
}

// At 02:00 on 27 December, entries stamped by DOS clocks that counted on past
// midnight from the days before, of the two minutes and of other ones.
TEST(ScanLogAgainstTheRule, RandomLogsOfClocksThatCountedOn) {
    expectRandomLogsScanByTheRule(
        {"02:00 on 27 December",
         patternsAt(2026, 12, 27, 2, 0),
         rule::patternSetAt(std::chrono::year{2026} / 12 / 27, 2, 0),
         {"? 26 Dec 26:00:12 [7] start", "? 27 Dec 01:59:12 [7] Carrier lost (2:241/7.0)",
          "? 24 Dec 73:59:12 [7] Carrier lost FAIL",
          "? 23 Dec 98:00:13 [7] Error receiving C:\\IN\\X.ZIP ? 28 Dec 1",
          "? 25 Dec 49:10:00 [5] Carrier lost (2:241/5.0)",
          "+ 26 Dec 20:12:01 [123] call to 2:241/12@fidonet",
          "? 26 Dec 22:12:03 [123] receiving NODELIST.ZIP (312456 byte(s), off 0)",
          "? 26 Dec 25:12:03 [123] receiving NODELIST.ZIP (312456 byte(s), off 0)",
          "? 26 Dec 02:00:20 [123] Carrier lost (2:241/12.0)",
          "? 26 Dec 50:00:20 [123] Carrier lost (2:241/12.0)",
          "? 27 Dec 01:12:21 [123] Error receiving C:\\IN\\NODELIST.ZIP",
          "  26 Dec 21:12:09 [123] session closed, quitting...",
          "? 26 Dec 2:00:00 [9] receiving FILES.BBS", "? 23 Dec 99:00:01 [9] much later",
          "? 27 Dec 25:00:00 [9] of 28 December"},
         4,
         {5, 6, 8, 9, 12},
         7,
         "? 26 Dec 01:"});
}

}  // namespace
}  // namespace repoll::logscan
