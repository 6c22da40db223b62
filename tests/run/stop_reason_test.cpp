#include "run/stop_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/fake_host.h"

namespace repoll::run {
namespace {

using errors::ErrorCode;
using errors::FailureCause;
using errors::RunError;
using shared::RunContext;
using shared::RunStep;
using testing::FakeHostScope;

RunContext atStep(RunStep step) {
    RunContext context;
    context.step = step;
    context.configPath = "C:\\MAILER\\DURAZA.cfg";
    context.scanLogPath = "C:\\BT\\BINK.LOG";
    context.outboundDir = " C:\\OUTBOUND\\";
    context.mailerLogPath = "C:\\MAILER\\MAILER.LOG";
    context.requestPath = "C:\\OUTBOUND\\00F1000C.ILO";
    return context;
}

struct LineCase {
    const char* why;
    RunError error;
    RunStep step;
    std::string line;
};

RunError fileError(ErrorCode code, FailureCause cause, std::string subject = {}) {
    return RunError{.code = code,
                    .dosName = "C:\\OUTBOUND\\00F1000C.ILO",
                    .hostPath = "/srv/OUTBOUND/00F1000C.ILO",
                    .cause = cause,
                    .subject = std::move(subject)};
}

// The causes that a run on a real station seldom meets; the others are
// worded in tests/e2e/diagnostics_test.cpp.
TEST(StopReasonLine, WordsEveryCause) {
    FakeHostScope scope("C=/srv");
    const std::string file =
        "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): ";
    const LineCase cases[] = {
        {"two host names fit",
         fileError(ErrorCode::PathFileAccessError, FailureCause::AmbiguousHostNames,
                   "Notes.txt/notes.TXT"),
         RunStep::Poll,
         file + "path/file access error (75); \"Notes.txt\" and \"notes.TXT\" both fit the name\n"},
        {"a file where a directory is needed",
         fileError(ErrorCode::PathNotFound, FailureCause::FileForDirectory, "/srv/OUTBOUND"),
         RunStep::Poll, file + "path not found (76); /srv/OUTBOUND is a file, not a directory\n"},
        {"a wildcard", fileError(ErrorCode::BadFileName, FailureCause::Wildcard, "X*.LOG"),
         RunStep::Poll, file + "bad file name (64); \"X*.LOG\" holds a wildcard\n"},
        {"above the root", fileError(ErrorCode::BadFileName, FailureCause::AboveRoot),
         RunStep::Poll, file + "bad file name (64); its \"..\" climbs above the root\n"},
        {"too long", fileError(ErrorCode::BadFileName, FailureCause::NameTooLong), RunStep::Poll,
         file + "bad file name (64); the name is longer than 129 characters\n"},
        {"a lock",
         [] {
             RunError error = fileError(ErrorCode::PermissionDenied, FailureCause::HostRefused);
             error.hostError = EBUSY;
             return error;
         }(),
         RunStep::Request,
         file + "permission denied (70); the host says: Device or resource busy\n"},
        {"open on a channel of no fixed purpose",
         [] {
             RunError error = fileError(ErrorCode::FileAlreadyOpen, FailureCause::OpenOnChannel);
             error.channel = 7;
             return error;
         }(),
         RunStep::Poll, file + "file already open (55); it is open on channel 7\n"},
        {"read in the scan", fileError(ErrorCode::PathFileAccessError, FailureCause::None),
         RunStep::Scan,
         "repoll: cannot read C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): "
         "path/file access error (75)\n"},
        {"a character device",
         fileError(ErrorCode::PathFileAccessError, FailureCause::CharacterDevice), RunStep::Poll,
         file + "path/file access error (75); it is a character device, not a file\n"},
        {"an item without an end",
         fileError(ErrorCode::IllegalFunctionCall, FailureCause::ItemWithoutEnd), RunStep::Scan,
         "repoll: cannot read C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): "
         "illegal function call (5); an item of it has no end within 1048576 bytes\n"},
        {"a text too long, at any step",
         RunError{.code = ErrorCode::IllegalFunctionCall,
                  .cause = FailureCause::TextTooLong,
                  .subject = "the command tail"},
         RunStep::OpeningScannedLog,
         "repoll: cannot read C:\\BT\\BINK.LOG: illegal function call (5); the command tail is "
         "longer than 32767 bytes\n"},
        {"no memory", RunError{ErrorCode::OutOfStringSpace}, RunStep::Scan,
         "repoll: cannot go on: out of string space (14); no memory is left\n"},
        {"a type character", RunError{ErrorCode::TypeMismatch}, RunStep::Poll,
         "repoll: cannot take the node address from the log item \"\": type mismatch (13); its "
         "net or node is no number that fits\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(stopReasonLine(c.error, atStep(c.step)), c.line) << c.why;
    }
}

TEST(StopReasonLine, ALongItemIsCutAndControlBytesAreShownAsCodes) {
    RunContext context = atStep(RunStep::Poll);
    context.stepItem = "\x1b[2J\x9b" + std::string(200, 'x');
    EXPECT_EQ(stopReasonLine(RunError{ErrorCode::IllegalFunctionCall}, context),
              "repoll: cannot take the node address from the log item \"\\x1B[2J\\x9B" +
                  std::string(95, 'x') +
                  "...\": illegal function call (5); its address is not of the form "
                  "(zone:net/node.point)\n");
}

TEST(ConfigurationNamesNoLogfile, OnlyAnEmptyMailerLogPathAtAPoll) {
    RunContext context = atStep(RunStep::Poll);
    const RunError noName{ErrorCode::BadFileNameOrNumber};
    EXPECT_FALSE(configurationNamesNoLogfile(noName, context));
    context.mailerLogPath.clear();
    EXPECT_TRUE(configurationNamesNoLogfile(noName, context));
    EXPECT_FALSE(configurationNamesNoLogfile(RunError{ErrorCode::PathNotFound}, context));
    context.step = RunStep::OpeningScannedLog;
    EXPECT_FALSE(configurationNamesNoLogfile(noName, context));
}

}  // namespace
}  // namespace repoll::run
