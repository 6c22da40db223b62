#include "setup/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "errors/run_error.h"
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

TEST(EnvironmentEntry, IndexesOutsideOneTo255AreRefused) {
    ProcessImage image({}, {"A=1", "B=2"});
    EXPECT_EQ(environmentEntry(1), "A=1");
    EXPECT_EQ(environmentEntry(2), "B=2");
    EXPECT_EQ(environmentEntry(3), "");
    EXPECT_EQ(environmentEntry(255), "");
    for (int index : {0, -1, 256}) {
        EXPECT_EQ(raisedBy([&] { environmentEntry(index); }), ErrorCode::IllegalFunctionCall)
            << index;
    }
}

TEST(EnvironmentEntry, AnEnvironmentOf255EntriesEndsTheScanWithIllegalFunctionCall) {
    std::vector<std::string> environment;
    for (int i = 0; i < 255; ++i)
        environment.push_back("X" + std::to_string(i) + "=1");
    ProcessImage image({}, environment);
    shared::RunContext context;
    // The scan asks for entry 256, and the refusal says what was being read.
    const std::optional<errors::RunError> error =
        testing::raisedError([&] { scanEnvironment(context); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error->activity, errors::Activity::ReadingEnvironment);
    EXPECT_EQ(error->cause, errors::FailureCause::TooManyEntries);
}

TEST(EnvironmentEntry, AnEnvironmentOf254EntriesIsScannedWhole) {
    std::vector<std::string> environment;
    for (int i = 0; i < 253; ++i)
        environment.push_back("X" + std::to_string(i) + "=1");
    environment.push_back("KVT=C:\\LAST");
    ProcessImage image({}, environment);
    shared::RunContext context;
    scanEnvironment(context);
    EXPECT_EQ(context.mailerDir, "C:\\LAST");
}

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
                      TailCase{{"   "}, ""}, TailCase{{"a.log\rrest"}, "A.LOG"}));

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

}  // namespace
}  // namespace repoll::setup
