#include "platform/host_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/fake_host.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;

TEST(HostShell, ExamplesAreWrittenAsEachShellTakesThem) {
    {
        FakeHostScope posixHost;
        EXPECT_EQ(hostShell(), HostShell::Sh);
        EXPECT_EQ(settingExample("KVT", "C:\\MAILER"), "KVT='C:\\MAILER'");
        EXPECT_EQ(settingExample("TASK", "1"), "TASK=1");
        EXPECT_EQ(settingExample("REPOLL_DRIVES", "C=/srv/fido/drive_c"),
                  "REPOLL_DRIVES=C=/srv/fido/drive_c");
        EXPECT_EQ(commandExample("C:\\BT\\BINK.LOG"), "repoll 'C:\\BT\\BINK.LOG'");
        EXPECT_EQ(driveSettingExample(), "C=/srv/fido/drive_c");
    }
    FakeHostScope windowsHost("", "C:\\", HostPathStyle::Windows);
    EXPECT_EQ(hostShell(), HostShell::Cmd);
    EXPECT_EQ(settingExample("KVT", "C:\\MAILER"), "set KVT=C:\\MAILER");
    EXPECT_EQ(settingExample("TASK", "1"), "set TASK=1");
    EXPECT_EQ(commandExample("C:\\BT\\BINK.LOG"), "repoll C:\\BT\\BINK.LOG");
    EXPECT_EQ(driveSettingExample(), "C=C:\\fido\\drive_c");
}

struct TailCase {
    std::string_view tail;
    std::string_view meant;
};

// cmd hands its quotes over; a pair around the whole tail is taken off, and
// nothing inside it changes.
TEST(HostShell, OnePairOfQuotesAroundTheWholeTailGoesUnderCmd) {
    const TailCase cmd[] = {
        {"\"C:\\BT\\BINK.LOG\"", "C:\\BT\\BINK.LOG"},
        {"\"C:\\BT\\BINK.LOG\"  ", "C:\\BT\\BINK.LOG"},
        {"\"C:\\My Logs\\BINK.LOG\"", "C:\\My Logs\\BINK.LOG"},
        {"\"\"", ""},
        {"C:\\BT\\BINK.LOG", "C:\\BT\\BINK.LOG"},
        {"\"C:\\BT\\BINK.LOG", "\"C:\\BT\\BINK.LOG"},
        {"\"C:\\BT\" \"BINK.LOG\"", "\"C:\\BT\" \"BINK.LOG\""},
        {"\"\"C:\\BT\\BINK.LOG\"\"", "\"\"C:\\BT\\BINK.LOG\"\""},
        {"\"", "\""},
    };
    {
        FakeHostScope windowsHost("", "C:\\", HostPathStyle::Windows);
        for (const TailCase& c : cmd) {
            EXPECT_EQ(unquotedCommandTail(c.tail), c.meant) << c.tail;
        }
    }
    FakeHostScope posixHost;
    for (const TailCase& c : cmd) {
        EXPECT_EQ(unquotedCommandTail(c.tail), c.tail) << c.tail;
    }
}

TEST(HostShell, AValueWrappedInQuotes) {
    EXPECT_TRUE(wrappedInQuotes("\"C:\\MAILER\""));
    EXPECT_TRUE(wrappedInQuotes("\"\""));
    EXPECT_FALSE(wrappedInQuotes("\""));
    EXPECT_FALSE(wrappedInQuotes("\"C:\\MAILER"));
    EXPECT_FALSE(wrappedInQuotes("C:\\MAILER"));
}

}  // namespace
}  // namespace repoll::platform
