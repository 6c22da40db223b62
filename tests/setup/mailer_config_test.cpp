#include "setup/mailer_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "errors/run_error.h"
#include "support/golden_texts.h"
#include "support/raised_code.h"
#include "support/scratch_dir.h"

namespace repoll::setup {
namespace {

using errors::ErrorCode;
using shared::RunContext;
using testing::raisedBy;

std::optional<ErrorCode> readConfig(RunContext& context) {
    return raisedBy([&] { readMailerConfig(context); });
}

class MailerConfig : public ::testing::Test {
  protected:
    testing::ScratchDir dir;
    RunContext context;
    void SetUp() override { context.mailerDir = dir.root.string(); }
    void TearDown() override { channels::closeAllChannels(); }
};

struct ConfigCase {
    const char* name;
    std::string bytes;
    std::string outboundDir;
    std::string mailerLogPath;
    std::optional<ErrorCode> failure = std::nullopt;
    const char* taskId = nullptr;  // nullptr: no TASK entry
    friend std::ostream& operator<<(std::ostream& out, const ConfigCase& c) {
        return out << c.name;
    }
};

class ConfigFile : public MailerConfig, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigFile, GivesOutboundAndMailerLog) {
    const ConfigCase& c = GetParam();
    if (c.taskId != nullptr) {
        context.taskFound = true;
        context.taskId = c.taskId;
        dir.write(golden::taskConfigName(c.taskId), c.bytes);
    } else {
        dir.write(golden::DefaultConfigName, c.bytes);
    }
    EXPECT_EQ(readConfig(context), c.failure);
    EXPECT_EQ(context.outboundDir, c.outboundDir);
    EXPECT_EQ(context.mailerLogPath, c.mailerLogPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFile,
    ::testing::Values(
        // The blank between key and value stays in front of the outbound directory.
        ConfigCase{"OutboundKeepsItsBlank", "outbound C:\\BT\\OUT\r\n", " C:\\BT\\OUT\\", ""},
        ConfigCase{"KeyInAnyCaseWithEqualsSign", "OutBound=C:\\OUT\r\n", "=C:\\OUT\\", ""},
        ConfigCase{"KeyAlone", "outbound\r\n", "\\", ""},
        ConfigCase{"LeadingBlanksAndTab", " \t outbound c:\\out\r\n", " c:\\out\\", ""},
        ConfigCase{"CommentedOut", ";outbound c:\\old\r\n", "", ""},
        ConfigCase{"CommaEndsTheValue", "outbound c:\\a, c:\\b\r\n", " c:\\a\\", ""},
        ConfigCase{"KeyAfterAComma", "x, logfile c:\\l.log\r\n", "", "c:\\l.log"},
        ConfigCase{"TaskPlaceholder", "logfile  c:\\bt\\bink$T.log\r\n", "", "c:\\bt\\bink2.log",
                   std::nullopt, "2"},
        ConfigCase{"PlaceholderWithoutTask", "logfile  c:\\bt\\bink$T.log\r\n", "",
                   "c:\\bt\\bink.log"},
        ConfigCase{"LowerCasePlaceholderStays", "logfile c:\\bt\\bink$t.log\r\n", "",
                   "c:\\bt\\bink$t.log", std::nullopt, "2"},
        ConfigCase{"OnlyTheFirstPlaceholder", "logfile c:\\$x\\log$T$T.log\r\n", "",
                   "c:\\$x\\log2$T.log", std::nullopt, "2"},
        ConfigCase{"TaskTextIsNotSearchedAgain", "logfile c:\\$T.log\r\n", "", "c:\\$T.log",
                   std::nullopt, "$T"},
        // The key is known by seven letters; the eighth character on is the value.
        ConfigCase{"LogfilesIsALogfileKey", "logfiles c:\\old\r\n", "", "s c:\\old"},
        ConfigCase{"TheLastLineWins",
                   "logfile c:\\one.log\r\noutbound a\r\nlogfile c:\\two.log\r\noutbound b\r\n",
                   " b\\", "c:\\two.log"},
        ConfigCase{"LogfileAlone", "logfile\r\n", "", ""}, ConfigCase{"EmptyFile", "", "", ""},
        ConfigCase{"NoLineEndAtTheEnd", "outbound x", " x\\", ""},
        ConfigCase{"BlanksAfterTheLastLineEnd", "outbound x\r\n   ", " x\\", "",
                   ErrorCode::InputPastEnd},
        // A file saved with LF line ends, as on Linux, gives the same keys.
        ConfigCase{"LfLineEnds", "; station\noutbound C:\\OUT\nlogfile C:\\MAILER\\M.LOG\n",
                   " C:\\OUT\\", "C:\\MAILER\\M.LOG"},
        ConfigCase{"LfLineEndAfterAQuotedItem", "\"outbound C:\\OUT\"\nlogfile C:\\M.LOG\n",
                   " C:\\OUT\\", "C:\\M.LOG"},
        ConfigCase{"BlanksAfterTheLastLfEndTheRead", "outbound x\n   ", " x\\", "",
                   ErrorCode::InputPastEnd},
        // An unclosed quote makes the rest of the file one item.
        ConfigCase{"UnclosedQuote", "\"outbound x\r\nlogfile y\r\n", " x\r\nlogfile y\r\n\\", ""},
        // A byte-order mark at the very start is no part of the first item,
        // whose leading blanks and quotes are then read as ever.
        ConfigCase{"ByteOrderMarkFirst", "\xEF\xBB\xBFoutbound C:\\OUT\r\nlogfile C:\\M.LOG\r\n",
                   " C:\\OUT\\", "C:\\M.LOG"},
        ConfigCase{"ByteOrderMarkThenBlanks", "\xEF\xBB\xBF \tlogfile C:\\M.LOG\r\n", "",
                   "C:\\M.LOG"},
        ConfigCase{"ByteOrderMarkThenAQuote", "\xEF\xBB\xBF\"outbound C:\\OUT\"\r\n", " C:\\OUT\\",
                   ""},
        ConfigCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", "", ""},
        // Anywhere else, and a second one, it is bytes of the item.
        ConfigCase{"ByteOrderMarkOnTheSecondLine",
                   "outbound C:\\OUT\r\n\xEF\xBB\xBFlogfile C:\\M.LOG\r\n", " C:\\OUT\\", ""},
        ConfigCase{"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBFoutbound C:\\OUT\r\n", "", ""}));

struct MeantCase {
    const char* name;
    std::string bytes;
    std::string outboundMeant;
    std::string logfileMeant;
    bool logfileLineFound = false;
    friend std::ostream& operator<<(std::ostream& out, const MeantCase& c) { return out << c.name; }
};

class LinesMeant : public MailerConfig, public ::testing::WithParamInterface<MeantCase> {};

// The first item that was probably meant as a key's line is kept for the
// sysop's line; where the key's own line stands, it goes unused.
TEST_P(LinesMeant, AreKept) {
    const MeantCase& c = GetParam();
    dir.write(golden::DefaultConfigName, c.bytes);
    EXPECT_EQ(readConfig(context), std::nullopt);
    EXPECT_EQ(context.outboundMeant, c.outboundMeant);
    EXPECT_EQ(context.logfileMeant, c.logfileMeant);
    EXPECT_EQ(context.logfileLineFound, c.logfileLineFound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinesMeant,
    ::testing::Values(
        MeantCase{"BothKeys", "outbound C:\\OUT\r\nlogfile C:\\M.LOG\r\n", "", "", true},
        MeantCase{"Misspelt", "outbond C:\\OUT\r\nlogfle C:\\M.LOG\r\n", "outbond C:\\OUT",
                  "logfle C:\\M.LOG"},
        MeantCase{"TheFirstOfTwo", "outb C:\\A\r\noutbond C:\\B\r\n", "outb C:\\A", ""},
        MeantCase{"AKeyAloneIsItsLine", "logfile\r\n", "", "", true},
        MeantCase{"OtherKeys", "inbound C:\\IN\r\nlog C:\\M.LOG\r\n; outbound C:\\OUT\r\n", "", ""},
        // The first item behind a second mark may be either.
        MeantCase{"BehindASecondMark", "\xEF\xBB\xBF\xEF\xBB\xBFlogfile C:\\M.LOG\r\n",
                  "\xEF\xBB\xBFlogfile C:\\M.LOG", "\xEF\xBB\xBFlogfile C:\\M.LOG"},
        MeantCase{"AMarkOnTheSecondLineIsNoHint", "x\r\n\xEF\xBB\xBFlogfile C:\\M.LOG\r\n", "",
                  ""}));

TEST_F(MailerConfig, TaskFileIsChosenWhenATaskIsSet) {
    dir.write(golden::DefaultConfigName, "outbound default\r\n");
    dir.write(golden::taskConfigName("2"), "outbound task\r\n");
    context.taskFound = true;
    context.taskId = "2";
    EXPECT_EQ(readConfig(context), std::nullopt);
    EXPECT_EQ(context.configPath,
              dir.root.string() + "\\" + std::string(golden::taskConfigName("2")));
    EXPECT_EQ(context.outboundDir, " task\\");
}

TEST_F(MailerConfig, DefaultFileWithoutATask) {
    dir.write(golden::DefaultConfigName, "outbound default\r\n");
    dir.write(golden::taskConfigName("2"), "outbound task\r\n");
    EXPECT_EQ(readConfig(context), std::nullopt);
    EXPECT_EQ(context.configPath,
              dir.root.string() + "\\" + std::string(golden::DefaultConfigName));
    EXPECT_EQ(context.outboundDir, " default\\");
}

// A missing file is told with where its name came from: the task's, for
// the screen's message that names it, or none.
TEST_F(MailerConfig, AMissingFileNamesTheTaskItsNameCameFrom) {
    context.taskFound = true;
    context.taskId = "3";
    const std::optional<errors::RunError> error =
        testing::raisedError([&] { readMailerConfig(context); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::FileNotFound);
    EXPECT_EQ(error->file.role, errors::FileRole::Configuration);
    EXPECT_EQ(error->file.origin.source, errors::NameSource::KvtAndTask);
    EXPECT_EQ(error->file.origin.text, dir.root.string());
    EXPECT_TRUE(error->file.origin.taskSet);
    EXPECT_EQ(error->file.origin.task, "3");
    channels::closeAllChannels();

    RunContext noTask;
    noTask.mailerDir = dir.root.string();
    const std::optional<errors::RunError> withoutTask =
        testing::raisedError([&] { readMailerConfig(noTask); });
    ASSERT_TRUE(withoutTask);
    EXPECT_EQ(withoutTask->code, ErrorCode::FileNotFound);
    EXPECT_FALSE(withoutTask->file.origin.taskSet);
}

TEST_F(MailerConfig, ATaskOfThreeCharactersMakesTheNameTooLong) {
    dir.write(golden::taskConfigName("123"), "outbound x\r\n");
    context.taskFound = true;
    context.taskId = "123";
    EXPECT_EQ(readConfig(context), ErrorCode::BadFileName);
}

TEST_F(MailerConfig, AMissingMailerDirectory) {
    context.mailerDir = dir.path("nosuch");
    EXPECT_EQ(readConfig(context), ErrorCode::PathNotFound);
}

TEST_F(MailerConfig, TheConfigurationStaysOpenOnChannelThree) {
    dir.write(golden::DefaultConfigName, "outbound x\r\n");
    EXPECT_EQ(readConfig(context), std::nullopt);
    EXPECT_TRUE(channels::atEnd(shared::ConfigChannel));
}

}  // namespace
}  // namespace repoll::setup
