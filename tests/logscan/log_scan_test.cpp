#include "logscan/log_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "prims/channels.h"
#include "support/scratch_dir.h"

namespace repoll::logscan {
namespace {

using errors::ErrorCode;
using errors::RunError;
using shared::SearchPatterns;

// Every action the scan takes, in order: "P:" + item for a poll, "R:" + item
// for a request. An item holding "FAIL" makes the action fail.
std::vector<std::string> actions;

void recordAction(std::string_view kind, std::string_view item) {
    actions.push_back(std::string(kind) + std::string(item));
    if (item.find("FAIL") != std::string_view::npos) {
        errors::raise(ErrorCode::PathNotFound);
    }
}

const ScanActions RecordingActions = {
    [](std::string_view item, shared::RunContext&) { recordAction("P:", item); },
    [](std::string_view item, shared::RunContext&) { recordAction("R:", item); },
};

struct ScanCase {
    const char* name;
    std::string log;
    std::vector<std::string> actions;
    std::optional<ErrorCode> failure = std::nullopt;
    friend std::ostream& operator<<(std::ostream& out, const ScanCase& c) { return out << c.name; }
};

class ScanLog : public ::testing::TestWithParam<ScanCase> {
  protected:
    void TearDown() override { prims::closeAllChannels(); }
};

TEST_P(ScanLog, TakesItsActionsInOrder) {
    const ScanCase& c = GetParam();
    testing::ScratchDir dir;
    dir.write("scan.log", c.log);
    prims::openChannel(dir.path("scan.log"), prims::ScannedLogChannel, prims::OpenMode::Input);
    shared::RunContext context;
    context.patterns = {"? 05 Mar 14:07", "? 05 Mar 14:06"};
    actions.clear();
    std::optional<ErrorCode> failure;
    try {
        scanLog(context, RecordingActions);
    } catch (const RunError& error) {
        failure = error.code;
    }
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

const SearchPatterns TestPatterns = {"? 05 Mar 14:07", "? 05 Mar 14:06"};

bool holdsText(std::string_view item, std::string_view text) {
    return item.find(text) != std::string_view::npos;
}

// The scan read with atEnd and readItem alone, as it reads without skipping.
void plainScan(shared::RunContext& context) {
    const SearchPatterns& patterns = context.patterns;
    std::optional<std::string> item;
    while (!item && !prims::atEnd(prims::ScannedLogChannel)) {
        std::string read = prims::readItem(prims::ScannedLogChannel);
        if (holdsText(read, patterns.currentMinutePattern) ||
            holdsText(read, patterns.previousMinutePattern)) {
            item = std::move(read);
        }
    }
    while (item && !prims::atEnd(prims::ScannedLogChannel)) {
        if (holdsText(*item, CarrierLostText)) {
            RecordingActions.createPoll(*item, context);
        }
        *item = prims::readItem(prims::ScannedLogChannel);
        if (holdsText(*item, ErrorReceivingText)) {
            RecordingActions.requestFailedFile(*item, context);
        }
    }
}

template <typename Scan>
ScanOutcome scanFile(const testing::ScratchDir& dir, Scan scan) {
    prims::openChannel(dir.path("scan.log"), prims::ScannedLogChannel, prims::OpenMode::Input);
    shared::RunContext context;
    context.patterns = TestPatterns;
    actions.clear();
    ScanOutcome outcome;
    try {
        scan(context);
    } catch (const RunError& error) {
        outcome.failure = error.code;
    }
    prims::closeAllChannels();
    outcome.actions = actions;
    return outcome;
}

ScanOutcome scanOf(const std::string& log) {
    testing::ScratchDir dir;
    dir.write("scan.log", log);
    return scanFile(dir, [](shared::RunContext& context) { scanLog(context, RecordingActions); });
}

// The lines of years of calls, broken ones among them unless `broken` is
// false, in no minute of the patterns.
std::string history(std::size_t bytes, std::vector<std::string>* actionsWhenExamined = nullptr,
                    bool broken = true) {
    std::string log;
    for (int session = 0; log.size() < bytes; ++session) {
        const std::string node = "2:241/" + std::to_string(session % 300);
        const std::string head = "? 04 Mar 09:" + std::to_string(10 + session % 50) + ":01 [" +
                                 std::to_string(session) + "] ";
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
    EXPECT_EQ(scanOf(history(1'000'000) + Start + Lost + "\r\n" + history(300'000, nullptr, false) +
                     "end\r\n"),
              (ScanOutcome{{"P:" + Lost}, std::nullopt}));
}

TEST(ScanLogOfAGrownLog, WithoutAStartDoesNothing) {
    EXPECT_EQ(scanOf(history(3'000'000)), ScanOutcome{});
}

TEST(ScanLogOfAGrownLog, StartingAtTheTopExaminesEveryItem) {
    std::vector<std::string> expected;
    const std::string log = Start + history(3'000'000, &expected) + Lost + "\r\nx\r\n";
    expected.push_back("P:" + Lost);
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(scanOf(log), (ScanOutcome{expected, std::nullopt}));
}

TEST(ScanLogOfAGrownLog, EndsAsTheReaderDoes) {
    const std::string grown = history(1'000'000);
    EXPECT_EQ(scanOf(grown + Start + Lost + "\r\n   "),
              (ScanOutcome{{"P:" + Lost}, ErrorCode::InputPastEnd}));
    EXPECT_EQ(scanOf(grown + Start + Lost + "\r\n" + std::string(40000, 'z') + "\r\nx\r\n"),
              (ScanOutcome{{"P:" + Lost}, ErrorCode::IllegalFunctionCall}));
    EXPECT_EQ(scanOf(grown + Start + Lost + "\r\n\x1A" + Lost + "\r\nx\r\n"), ScanOutcome{});
    // LF-only line ends join the lines into one item: the pattern's line and
    // the lost carrier after it are one item, and the last.
    EXPECT_EQ(scanOf(grown + "? 05 Mar 14:07:01 x\n" + Lost + "\n"), ScanOutcome{});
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

// Random logs of log lines with now and then a byte the reader treats apart:
// the scan gives what it gives without skipping.
TEST(ScanLogOfAGrownLog, RandomLogsScanAsWithoutSkipping) {
    static const std::string_view Lines[] = {
        "+ 04 Mar 09:12:01 [123] call to 2:241/12@fidonet",
        "- 04 Mar 09:12:02 [123] NDL 115200,TCP,INA",
        "? 04 Mar 09:12:03 [123] receiving NODELIST.ZIP (312456 byte(s), off 0)",
        "? 04 Mar 14:07:20 [123] Carrier lost (2:241/12.0)",
        "? 04 Mar 14:07:21 [123] Error receiving C:\\IN\\NODELIST.ZIP",
        "? 05 Mar 14:06:12 [7] start",
        "? 05 Mar 14:07:12 [7] Carrier lost (2:241/7.0)",
        "? 05 Mar 14:07:12 [7] Carrier lost FAIL",
        "  04 Mar 09:12:09 [123] session closed, quitting..."};
    static const std::string_view Oddities[] = {"\"",  "\n",  std::string_view("\0", 1), ",", "\r",
                                                "   ", "\x1A"};
    std::mt19937 random(305);
    for (int round = 0; round < 40; ++round) {
        std::string log;
        const std::size_t lines = 2000 + random() % 6000;
        for (std::size_t i = 0; i < lines; ++i) {
            // The patterns' lines are rare, so the skipping has room.
            std::size_t pick = random() % std::size(Lines);
            if (pick >= 5 && pick <= 7 && random() % 200 != 0) {
                pick = 0;
            }
            std::string line(Lines[pick]);
            if (random() % 400 == 0) {
                line.insert(random() % (line.size() + 1), Oddities[random() % std::size(Oddities)]);
            }
            log += line + "\r\n";
        }
        testing::ScratchDir dir;
        dir.write("scan.log", log);
        const ScanOutcome plain = scanFile(dir, plainScan);
        const ScanOutcome fast =
            scanFile(dir, [](shared::RunContext& context) { scanLog(context, RecordingActions); });
        EXPECT_EQ(fast, plain) << "round " << round;
    }
}

}  // namespace
}  // namespace repoll::logscan
