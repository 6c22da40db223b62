#include "setup/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "errors/run_error.h"
#include "support/fake_host.h"
#include "support/process_image.h"
#include "support/raised_code.h"

namespace repoll::setup {
namespace {

using errors::ErrorCode;
using testing::raisedBy;

using testing::ProcessImage;

struct EnvironmentCase {
    std::vector<std::string> environment;
    std::string taskId;
    bool taskFound;
    std::string mailerDir;
};

class ScanEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(ScanEnvironment, FillsTheFields) {
    const EnvironmentCase& c = GetParam();
    ProcessImage image({}, c.environment);
    shared::RunContext context;
    scanEnvironment(context);
    EXPECT_EQ(context.taskId, c.taskId);
    EXPECT_EQ(context.taskFound, c.taskFound);
    EXPECT_EQ(context.mailerDir, c.mailerDir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanEnvironment,
    ::testing::Values(
        EnvironmentCase{{"PATH=C:\\DOS", "TASK=2", "KVT=C:\\MAILER"}, "2", true, "C:\\MAILER"},
        EnvironmentCase{{"KVT=C:\\MAILER"}, "", false, "C:\\MAILER"},
        EnvironmentCase{{"TASK=", "KVT=C:\\M"}, "", true, "C:\\M"},
        EnvironmentCase{{"KVT="}, "", false, ""}, EnvironmentCase{{}, "", false, ""},
        // The later of two entries wins; taskFound stays true once set.
        EnvironmentCase{{"KVT=C:\\A", "TASK=1", "KVT=C:\\B", "TASK=7"}, "7", true, "C:\\B"},
        // Names are matched in exact case and on their whole prefix.
        EnvironmentCase{{"task=2", "Kvt=C:\\MAILER", "TASKS=3", "KVTDIR=X"}, "", false, ""},
        EnvironmentCase{{"TASK=  7"}, "  7", true, ""},
        EnvironmentCase{{"KVT=C:\\MAILER\\"}, "", false, "C:\\MAILER\\"},
        // An empty entry ends the environment block, as on DOS.
        EnvironmentCase{{"TASK=1", "", "KVT=C:\\X"}, "1", true, ""}));

TEST(EnvironmentEntry, HasNoLastIndexAndRefusesIndexesBelowOne) {
    ProcessImage image({}, {"A=1", "B=2"});
    EXPECT_EQ(environmentEntry(1), "A=1");
    EXPECT_EQ(environmentEntry(2), "B=2");
    EXPECT_EQ(environmentEntry(3), "");
    EXPECT_EQ(environmentEntry(255), "");
    EXPECT_EQ(environmentEntry(256), "");
    for (int index : {0, -1}) {
        EXPECT_EQ(raisedBy([&] { environmentEntry(index); }), ErrorCode::IllegalFunctionCall)
            << index;
    }
}

// What a scan of an environment of `entries` fillers around these gives:
// the mailer directory, or the subject of the text found too long.
struct LargeEnvironmentCase {
    const char* why;
    int fillersBefore;
    std::vector<std::string> entries;
    int fillersAfter;
    std::string mailerDir;
    std::string taskId;
    std::string tooLong;  // empty: nothing raised
    friend std::ostream& operator<<(std::ostream& out, const LargeEnvironmentCase& c) {
        return out << c.why;
    }
};

class LargeEnvironment : public ::testing::TestWithParam<LargeEnvironmentCase> {};

TEST_P(LargeEnvironment, IsScannedWhole) {
    const LargeEnvironmentCase& c = GetParam();
    std::vector<std::string> environment;
    for (int i = 0; i < c.fillersBefore; ++i) {
        environment.push_back("X" + std::to_string(i) + "=1");
    }
    environment.insert(environment.end(), c.entries.begin(), c.entries.end());
    for (int i = 0; i < c.fillersAfter; ++i) {
        environment.push_back("Y" + std::to_string(i) + "=1");
    }
    ProcessImage image({}, environment);
    shared::RunContext context;
    const std::optional<errors::RunError> error =
        testing::raisedError([&] { scanEnvironment(context); });
    if (c.tooLong.empty()) {
        EXPECT_FALSE(error) << "raised " << static_cast<int>(error->code);
        EXPECT_EQ(context.mailerDir, c.mailerDir);
        EXPECT_EQ(context.taskId, c.taskId);
        return;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error->activity, errors::Activity::ReadingEnvironment);
    EXPECT_EQ(error->cause, errors::FailureCause::TextTooLong);
    EXPECT_EQ(error->subject, c.tooLong);
}

const std::string LongestValue(32767, 'v');
const std::string ValueTooLong(32768, 'v');
const std::string EntryOf100Kilobytes = "PATH=" + std::string(100 * 1024, 'p');

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeEnvironment,
    ::testing::Values(
        LargeEnvironmentCase{"KvtAfter299Entries", 299, {"KVT=C:\\LAST"}, 0, "C:\\LAST", "", ""},
        LargeEnvironmentCase{"KvtAt255", 254, {"KVT=C:\\AT255"}, 45, "C:\\AT255", "", ""},
        LargeEnvironmentCase{
            "TaskAfter5000Entries", 5000, {"KVT=C:\\M", "TASK=7"}, 0, "C:\\M", "7", ""},
        LargeEnvironmentCase{"AnotherEntryOf100Kilobytes",
                             3,
                             {EntryOf100Kilobytes, "KVT=C:\\M"},
                             3,
                             "C:\\M",
                             "",
                             ""},
        LargeEnvironmentCase{"TheLongestValues",
                             0,
                             {"KVT=" + LongestValue, "TASK=" + LongestValue},
                             0,
                             LongestValue,
                             LongestValue,
                             ""},
        LargeEnvironmentCase{"KvtOfOneByteMore", 0, {"KVT=" + ValueTooLong}, 0, "", "", "KVT"},
        LargeEnvironmentCase{
            "TaskOfOneByteMore", 0, {"KVT=C:\\M", "TASK=" + ValueTooLong}, 0, "", "", "TASK"},
        // Only the value that wins is taken.
        LargeEnvironmentCase{
            "LongKvtOverwritten", 0, {"KVT=" + ValueTooLong, "KVT=C:\\B"}, 0, "C:\\B", "", ""},
        LargeEnvironmentCase{
            "LongKvtWins", 0, {"KVT=C:\\A", "KVT=" + ValueTooLong}, 0, "", "", "KVT"}),
    [](const ::testing::TestParamInfo<LargeEnvironmentCase>& info) { return info.param.why; });

struct TailCase {
    std::vector<std::string> arguments;
    std::string tail;
};

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, GivesTheScanLogPath) {
    ProcessImage image(GetParam().arguments, {});
    EXPECT_EQ(readCommandTail(), GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTail,
    ::testing::Values(TailCase{{}, ""}, TailCase{{"c:\\bt\\bink.log"}, "C:\\BT\\BINK.LOG"},
                      TailCase{{" c:\\bt\\bink.log"}, "C:\\BT\\BINK.LOG"},
                      // Nothing is trimmed at the end, and the tail is not split at blanks.
                      TailCase{{"c:\\bt\\bink.log  "}, "C:\\BT\\BINK.LOG  "},
                      TailCase{{"two", "words"}, "TWO WORDS"},
                      TailCase{{"\tc:\\x.log"}, "\tC:\\X.LOG"},
                      TailCase{{"\x84x.log"}, "\x84X.LOG"},  // only a to z change case
                      TailCase{{"   "}, ""}, TailCase{{"a.log\rrest"}, "A.LOG"},
                      // The longest text, after the blanks that go.
                      TailCase{{"  " + std::string(32767, 'a')}, std::string(32767, 'A')}));

// The arguments are joined before the limit is applied.
TEST(CommandTail, LongerThanATextIsRefusedAsSuch) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{std::string(32768, 'a')},
          std::vector<std::string>{std::string(100'000, 'a')},
          std::vector<std::string>{std::string(16384, 'a'), std::string(16383, 'b')}}) {
        ProcessImage image(arguments, {});
        const std::optional<errors::RunError> error =
            testing::raisedError([&] { scannedLogName(readCommandTail()); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, ErrorCode::IllegalFunctionCall);
        EXPECT_EQ(error->activity, errors::Activity::ReadingCommandTail);
        EXPECT_EQ(error->cause, errors::FailureCause::TextTooLong);
    }
}

TEST(ScannedLogName, IsTheTailUpToTheLongestText) {
    const std::string longest(32767, 'X');
    EXPECT_EQ(scannedLogName(longest), longest);
    const std::optional<errors::RunError> error =
        testing::raisedError([&] { scannedLogName(longest + "X"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error->activity, errors::Activity::ReadingCommandTail);
    EXPECT_EQ(error->cause, errors::FailureCause::TextTooLong);
}

// The check takes its log after a blank; any other word after --CHECK, or
// after the other requests, makes the tail a log's name. No file of these
// names stands where the tests run.
TEST(CommandRequest, TheCheckWithOrWithoutALog) {
    const std::pair<const char*, CommandRequest> cases[] = {
        {"--CHECK", CommandRequest::Check},
        {"--CHECK C:\\BT\\BINK.LOG", CommandRequest::Check},
        {"--CHECK   C:\\BT\\BINK.LOG", CommandRequest::Check},
        {"--CHECKX", CommandRequest::Run},
        {"--CHECK\tC:\\BT\\BINK.LOG", CommandRequest::Run},
        {"--HELP C:\\BT\\BINK.LOG", CommandRequest::Run},
        {"--HELP", CommandRequest::Usage},
    };
    for (const auto& [tail, request] : cases) {
        EXPECT_EQ(commandRequest(tail), request) << tail;
    }
}

TEST(CommandRequest, TheCheckedLogIsWhatFollowsTheBlanks) {
    EXPECT_EQ(checkedLogName("--CHECK"), "");
    EXPECT_EQ(checkedLogName("--CHECK C:\\BT\\BINK.LOG"), "C:\\BT\\BINK.LOG");
    EXPECT_EQ(checkedLogName("--CHECK   C:\\BT\\BINK.LOG"), "C:\\BT\\BINK.LOG");
    // Blanks after it stay, as in a run's tail.
    EXPECT_EQ(checkedLogName("--CHECK C:\\X.LOG  "), "C:\\X.LOG  ");
    EXPECT_EQ(checkedLogName("--CHECK   "), "");
}

// A cmd user quotes the log after --check as the log of a run; sh hands no
// quotes over, so there they are the name's own bytes.
TEST(CommandRequest, TheCheckedLogLosesCmdsQuotes) {
    {
        testing::FakeHostScope windowsHost("", "C:\\", platform::HostPathStyle::Windows);
        EXPECT_EQ(checkedLogName("--CHECK \"C:\\BT\\BINK.LOG\""), "C:\\BT\\BINK.LOG");
        EXPECT_EQ(checkedLogName("--CHECK \"C:\\MY LOGS\\BINK.LOG\"  "), "C:\\MY LOGS\\BINK.LOG");
        EXPECT_EQ(checkedLogName("--CHECK \"C:\\BT\\BINK.LOG"), "\"C:\\BT\\BINK.LOG");
    }
    testing::FakeHostScope posixHost;
    EXPECT_EQ(checkedLogName("--CHECK \"C:\\BT\\BINK.LOG\""), "\"C:\\BT\\BINK.LOG\"");
}

}  // namespace
}  // namespace repoll::setup
