#include "run/run_notes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/fake_host.h"
#include "support/golden_texts.h"

namespace repoll::run {
namespace {

using shared::FlagNote;
using shared::FlagNoteKind;

constexpr std::string_view FlagShown = "C:\\OUTBOUND\\00F1000C.BSY (/srv/OUTBOUND/00f1000c.bsy)";

FlagNote noteOf(FlagNoteKind kind, std::string contents, int hostError = 0) {
    FlagNote note;
    note.kind = kind;
    note.flagDosName = "C:\\OUTBOUND\\00F1000C.BSY";
    note.flagHostPath = "/srv/OUTBOUND/00f1000c.bsy";
    note.contents = std::move(contents);
    note.subject = "2:241/12";
    note.hostError = hostError;
    return note;
}

struct NoteCase {
    FlagNote note;
    std::string line;
};

// The flags the run removed as left behind, and its own that stays: one
// line each, with the flag's two names, the process and the host's reason.
TEST(FlagNoteLine, LeftBehindAndStayingFlags) {
    const NoteCase cases[] = {
        {noteOf(FlagNoteKind::GoneRemoved, "4242\n"),
         golden::goneFlagLine(FlagShown, "2:241/12", "4242")},
        {noteOf(FlagNoteKind::EarlierStartRemoved, "4242\r\n"),
         golden::earlierStartFlagLine(FlagShown, "2:241/12", "4242")},
        {noteOf(FlagNoteKind::EarlierStartRemoved, "17"),
         golden::earlierStartFlagLine(FlagShown, "2:241/12", "17")},
        {noteOf(FlagNoteKind::NotRemoved, "", EACCES),
         golden::flagStaysLine(FlagShown, "2:241/12", "Permission denied")},
        {noteOf(FlagNoteKind::NotRemoved, "", EIO),
         golden::flagStaysLine(FlagShown, "2:241/12", "Input/output error")},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(flagNoteLine(c.note), c.line);
    }
    EXPECT_EQ(flagNoteLine(noteOf(FlagNoteKind::NotRemoved, "", EROFS)),
              "repoll: cannot remove the busy flag C:\\OUTBOUND\\00F1000C.BSY "
              "(/srv/OUTBOUND/00f1000c.bsy) of 2:241/12: the host says: Read-only file system; "
              "while it stands the mailer does not call 2:241/12; remove it\n");
}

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
