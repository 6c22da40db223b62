#include "run/usage.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/golden_texts.h"

namespace repoll::run {
namespace {

using repoll::testing::FakeHostScope;

// The examples are those of the host's shell, and so is where to read on.
TEST(Usage, SpeaksTheHostsShell) {
    {
        FakeHostScope posixHost;
        EXPECT_EQ(usageText(), golden::UsageText);
    }
    FakeHostScope windowsHost("", "C:\\", platform::HostPathStyle::Windows);
    EXPECT_EQ(usageText(), golden::UsageTextOnWindows);
}

TEST(Usage, TheVersionLine) {
    EXPECT_EQ(versionLine(), golden::VersionLine);
}

}  // namespace
}  // namespace repoll::run
