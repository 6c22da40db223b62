#include "run/run_notes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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

}  // namespace
}  // namespace repoll::run
