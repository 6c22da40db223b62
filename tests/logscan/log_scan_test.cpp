#include "logscan/log_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "prims/channels.h"
#include "prims/run_error.h"
#include "support/scratch_dir.h"

namespace repoll::logscan {
namespace {

using prims::ErrorCode;
using prims::RunError;

// Every action the scan takes, in order: "P:" + item for a poll, "R:" + item
// for a request. An item holding "FAIL" makes the action fail.
std::vector<std::string> actions;

void recordAction(std::string_view kind, std::string_view item) {
    actions.push_back(std::string(kind) + std::string(item));
    if (item.find("FAIL") != std::string_view::npos) {
        prims::raise(ErrorCode::PathNotFound);
    }
}

const ScanActions RecordingActions = {
    [](std::string_view item, run::RunContext&) { recordAction("P:", item); },
    [](std::string_view item, run::RunContext&) { recordAction("R:", item); },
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
    run::RunContext context;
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

}  // namespace
}  // namespace repoll::logscan
