#include "run/run_notes.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/golden_texts.h"

namespace repoll::run {
namespace {

using repoll::testing::FakeHostScope;

TEST(RunNotes, AMissingKvtIsToldInTheHostsShell) {
    shared::RunContext context;
    {
        FakeHostScope posixHost;
        EXPECT_EQ(mailerDirMissingLine(context), golden::KvtNotSetLine);
        context.mailerDirFound = true;
        EXPECT_EQ(mailerDirMissingLine(context), golden::KvtEmptyLine);
    }
    FakeHostScope windowsHost("", "C:\\", platform::HostPathStyle::Windows);
    EXPECT_EQ(mailerDirMissingLine(context),
              "repoll: KVT is empty: set it to the mailer's directory, as set KVT=C:\\MAILER\n");
}

// The minutes are those of a run at 14:07 on 5 March.
TEST(RunNotes, AQuietScanNamesTheLikelyCause) {
    shared::SearchPatterns patterns;
    patterns.currentMinutePattern = "? 05 Mar 14:07";
    patterns.previousMinutePattern = "? 05 Mar 14:06";
    const auto line = [&](std::optional<prims::Text> newest, std::optional<std::uint64_t> bytes) {
        return quietScanLine({shared::ScanStart::NoEntry, "C:\\BT\\BINK.LOG", "", newest, bytes},
                             patterns);
    };
    EXPECT_EQ(line(std::nullopt, 0),
              golden::emptyLogLine("C:\\BT\\BINK.LOG", "? 05 Mar 14:07", "? 05 Mar 14:06"));
    // A pipe has no length: nothing is said of it.
    EXPECT_EQ(line(std::nullopt, std::nullopt),
              golden::noEntryLine("C:\\BT\\BINK.LOG", "? 05 Mar 14:07", "? 05 Mar 14:06", ""));
    EXPECT_EQ(line("? 05 Mar 13:59:59 [7] x", 30),
              golden::cameLateLine("C:\\BT\\BINK.LOG", "? 05 Mar 14:07", "? 05 Mar 14:06",
                                   "? 05 Mar 13:59:59 [7] x", 8));
    // The previous minute's own entry is no late one; an entry ahead is the
    // clock's.
    for (const char* entry : {"? 05 Mar 14:06:59 [7] x", "? 05 Mar 14:09:00 [7] x"}) {
        EXPECT_EQ(line(entry, 30), golden::noEntryLine("C:\\BT\\BINK.LOG", "? 05 Mar 14:07",
                                                       "? 05 Mar 14:06", entry));
    }
}

}  // namespace
}  // namespace repoll::run
