#include "run/stop_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/fake_host.h"
#include "support/golden_texts.h"

namespace repoll::run {
namespace {

using errors::ErrorCode;
using errors::FailureCause;
using errors::FileRole;
using errors::NamedFile;
using errors::NameSource;
using errors::RunError;
using testing::FakeHostScope;

struct LineCase {
    const char* why;
    RunError error;
    std::string line;
};

// A file of the node whose name's origin the error does not tell.
RunError fileError(ErrorCode code, FailureCause cause, std::string subject = {},
                   FileRole role = FileRole::FlowFile) {
    return RunError{.code = code,
                    .dosName = "C:\\OUTBOUND\\00F1000C.ILO",
                    .hostPath = "/srv/OUTBOUND/00F1000C.ILO",
                    .cause = cause,
                    .subject = std::move(subject),
                    .file = NamedFile{.name = "C:\\OUTBOUND\\00F1000C.ILO", .role = role}};
}

RunError withAlike(RunError error, std::string alike) {
    error.alike = std::move(alike);
    return error;
}

RunError withHostError(RunError error, int hostError) {
    error.hostError = hostError;
    return error;
}

RunError withChannel(RunError error, int channel) {
    error.channel = channel;
    return error;
}

RunError aboutItem(ErrorCode code, FailureCause cause, std::string item) {
    return RunError{.code = code,
                    .cause = cause,
                    .activity = errors::Activity::TakingNodeAddress,
                    .item = std::move(item)};
}

// The causes that a run on a real station seldom meets; the others are
// worded in tests/e2e/diagnostics_test.cpp.
TEST(StopReasonLine, WordsEveryCause) {
    FakeHostScope scope("C=/srv");
    const std::string file =
        "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): ";
    const LineCase cases[] = {
        {"two host names fit",
         withAlike(fileError(ErrorCode::PathFileAccessError, FailureCause::AmbiguousHostNames,
                             "Notes.txt"),
                   "notes.TXT"),
         file + "path/file access error (75); \"Notes.txt\" and \"notes.TXT\" both fit the name\n"},
        {"a file where a directory is needed",
         fileError(ErrorCode::PathNotFound, FailureCause::FileForDirectory, "/srv/OUTBOUND"),
         file + "path not found (76); /srv/OUTBOUND is a file, not a directory\n"},
        {"a wildcard", fileError(ErrorCode::BadFileName, FailureCause::Wildcard, "X*.LOG"),
         file + "bad file name (64); \"X*.LOG\" holds a wildcard\n"},
        {"above the root", fileError(ErrorCode::BadFileName, FailureCause::AboveRoot),
         file + "bad file name (64); its \"..\" climbs above the root\n"},
        {"too long", fileError(ErrorCode::BadFileName, FailureCause::NameTooLong),
         file + "bad file name (64); the name is longer than 129 characters\n"},
        {"a lock",
         withHostError(fileError(ErrorCode::PermissionDenied, FailureCause::HostRefused, {},
                                 FileRole::Request),
                       EBUSY),
         file + "permission denied (70); the host says: Device or resource busy\n"},
        {"open on a channel of no fixed purpose",
         withChannel(fileError(ErrorCode::FileAlreadyOpen, FailureCause::OpenOnChannel), 7),
         file + "file already open (55); it is open on channel 7\n"},
        {"read in the scan",
         fileError(ErrorCode::PathFileAccessError, FailureCause::None, {}, FileRole::ScannedLog),
         "repoll: cannot read C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): "
         "path/file access error (75)\n"},
        {"a character device",
         fileError(ErrorCode::PathFileAccessError, FailureCause::CharacterDevice),
         file + "path/file access error (75); it is a character device, not a file\n"},
        {"an item without an end",
         fileError(ErrorCode::IllegalFunctionCall, FailureCause::ItemWithoutEnd, {},
                   FileRole::ScannedLog),
         "repoll: cannot read C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): "
         "illegal function call (5); an item of it has no end within 1048576 bytes\n"},
        {"a value of the environment too long",
         RunError{.code = ErrorCode::IllegalFunctionCall,
                  .cause = FailureCause::TextTooLong,
                  .subject = "KVT",
                  .activity = errors::Activity::ReadingEnvironment},
         "repoll: cannot read the environment: illegal function call (5); KVT is longer than "
         "32767 bytes\n"},
        {"no memory",
         RunError{.code = ErrorCode::OutOfStringSpace, .cause = FailureCause::NoMemoryLeft},
         "repoll: cannot go on: out of string space (14); no memory is left\n"},
        {"a command tail too long",
         RunError{.code = ErrorCode::IllegalFunctionCall,
                  .cause = FailureCause::TextTooLong,
                  .activity = errors::Activity::ReadingCommandTail},
         "repoll: cannot read the command tail: illegal function call (5); it is longer than "
         "32767 bytes\n"},
        {"a type character",
         aboutItem(ErrorCode::TypeMismatch, FailureCause::AddressNumberTooLarge, ""),
         "repoll: cannot take the node address from the log item \"\": type mismatch (13); its "
         "net or node is no number that fits\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(stopReasonLine(c.error), c.line) << c.why;
    }
}

// What the run did stands: the line of the record says what that means.
TEST(StopReasonLine, ARecordNotWrittenTellsThatTheNextRunMayAnswerAgain) {
    FakeHostScope scope("C=/srv");
    const RunError error{.code = ErrorCode::PathNotFound,
                         .dosName = "C:\\MAILER\\REPOLL1.DAT",
                         .hostPath = "/srv/MAILER/REPOLL1.DAT",
                         .file = NamedFile{.name = "C:\\MAILER\\REPOLL1.DAT",
                                           .role = FileRole::AnsweredRecord,
                                           .origin = {.source = NameSource::KvtAndTask,
                                                      .text = "C:\\MAILER",
                                                      .taskSet = true,
                                                      .task = "1"}}};
    EXPECT_EQ(stopReasonLine(error),
              "repoll: cannot write C:\\MAILER\\REPOLL1.DAT (/srv/MAILER/REPOLL1.DAT): path not "
              "found (76); its name comes from KVT=\"C:\\MAILER\" and TASK=\"1\"; the next run "
              "may answer these calls again\n");
}

TEST(StopReasonLine, ALongItemIsCutAndControlBytesAreShownAsCodes) {
    const RunError error = aboutItem(ErrorCode::IllegalFunctionCall, FailureCause::AddressNotOfForm,
                                     "\x1b[2J\x9b" + std::string(200, 'x'));
    EXPECT_EQ(stopReasonLine(error),
              "repoll: cannot take the node address from the log item \"\\x1B[2J\\x9B" +
                  std::string(95, 'x') +
                  "...\": illegal function call (5); its address is not of the form "
                  "(zone:net/node.point)\n");
}

// A file whose origin gave no name is told by what it is to the run; the
// example is sh's.
TEST(StopReasonLine, AFileWithoutANameIsToldByItsRole) {
    FakeHostScope posixHost;
    const auto unnamed = [](FileRole role, NameSource source) {
        return RunError{
            .code = ErrorCode::BadFileNameOrNumber,
            .cause = FailureCause::NoName,
            .file = {.role = role, .origin = {.source = source, .text = "C:\\MAILER\\DURAZA.cfg"}}};
    };
    const LineCase cases[] = {
        {"no logfile line", unnamed(FileRole::MailerLog, NameSource::NoLogfileLine),
         "repoll: cannot write the mailer log: bad file name or number (52); the configuration "
         "file C:\\MAILER\\DURAZA.cfg names no logfile\n"},
        {"a logfile line without a name", unnamed(FileRole::MailerLog, NameSource::LogfileLine),
         "repoll: cannot write the mailer log: bad file name or number (52); the logfile line "
         "of C:\\MAILER\\DURAZA.cfg names no file\n"},
        {"a misspelt logfile line",
         [&] {
             RunError error = unnamed(FileRole::MailerLog, NameSource::NoLogfileLine);
             error.file.origin.meant = "logfle C:\\MAILER\\MAILER.LOG";
             return error;
         }(),
         "repoll: cannot write the mailer log: bad file name or number (52); the configuration "
         "file C:\\MAILER\\DURAZA.cfg names no logfile; its line \"logfle "
         "C:\\MAILER\\MAILER.LOG\" looks like a misspelt logfile line\n"},
        {"an empty command tail",
         [&] {
             RunError error = unnamed(FileRole::ScannedLog, NameSource::CommandTail);
             error.file.origin.text.clear();
             return error;
         }(),
         "repoll: no log to scan: bad file name or number (52); the command tail is empty: name "
         "the mailer's log, as repoll 'C:\\BT\\BINK.LOG'\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(stopReasonLine(c.error), c.line) << c.why;
    }
}

// Where a name came from is told where the name is what failed, and not
// where the host refused a name that was right.
TEST(StopReasonLine, TellsWhereTheNameCameFromWhereTheNameFailed) {
    FakeHostScope scope("C=/srv");
    RunError missing = fileError(ErrorCode::PathNotFound, FailureCause::None);
    missing.file.origin = {.source = NameSource::OutboundLine, .text = "C:\\MAILER\\DURAZA.cfg"};
    EXPECT_EQ(stopReasonLine(missing),
              "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): path "
              "not found (76); the directory comes from the outbound line of "
              "C:\\MAILER\\DURAZA.cfg\n");
    RunError full = missing;
    full.code = ErrorCode::DiskFull;
    EXPECT_EQ(stopReasonLine(full),
              "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO (/srv/OUTBOUND/00F1000C.ILO): disk "
              "full (61)\n");
}

// The configuration as KVT and TASK name it.
RunError configurationError(ErrorCode code, std::string dosName, std::string kvt,
                            std::optional<std::string> task = std::nullopt) {
    RunError error{.code = code, .dosName = dosName};
    error.file = NamedFile{.name = dosName,
                           .role = FileRole::Configuration,
                           .origin = {.source = NameSource::KvtAndTask,
                                      .text = std::move(kvt),
                                      .taskSet = task.has_value(),
                                      .task = task.value_or("")}};
    return error;
}

RunError refused(RunError error, std::string character) {
    error.cause = FailureCause::RefusedCharacter;
    error.subject = std::move(character);
    return error;
}

// cmd's set keeps the quotes of set KVT="C:\MAILER"; on Windows every
// example is written as cmd takes it.
TEST(StopReasonLine, HintsSpeakCmdOnWindows) {
    FakeHostScope scope("C=D:\\fido", "D:\\fido", platform::HostPathStyle::Windows);
    const LineCase cases[] = {
        {"KVT in quotes",
         refused(configurationError(ErrorCode::BadFileName, "\"C:\\MAILER\"\\DURAZA.cfg",
                                    "\"C:\\MAILER\""),
                 "\""),
         std::string(golden::KvtInQuotesOnWindowsDiagnosis)},
        {"TASK in quotes",
         refused(configurationError(ErrorCode::BadFileName, "C:\\MAILER\\DURAZA\"1\".cfg",
                                    "C:\\MAILER", "\"1\""),
                 "\""),
         "repoll: cannot read C:\\MAILER\\DURAZA\"1\".cfg: bad file name (64); a DOS name cannot "
         "hold \"\"\"; its name comes from KVT=\"C:\\MAILER\" and TASK=\"\"1\"\"; TASK is wrapped "
         "in quotes: remove the quotes, as set TASK=1\n"},
        {"KVT without a backslash",
         configurationError(ErrorCode::PathNotFound, "C:\\MAILER\\MAILER\\DURAZA.CFG", "C:MAILER"),
         "repoll: cannot read C:\\MAILER\\MAILER\\DURAZA.CFG: path not found (76); its name comes "
         "from KVT=\"C:MAILER\", with TASK not set; it has a drive letter but no \"\\\": write the "
         "value with its backslashes, as set KVT=C:\\MAILER\n"},
        {"an empty command tail",
         RunError{
             .code = ErrorCode::BadFileNameOrNumber,
             .cause = FailureCause::NoName,
             .file = {.role = FileRole::ScannedLog, .origin = {.source = NameSource::CommandTail}}},
         "repoll: no log to scan: bad file name or number (52); the command tail is empty: name "
         "the mailer's log, as repoll C:\\BT\\BINK.LOG\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(stopReasonLine(c.error), c.line) << c.why;
    }
}

// On a POSIX host the quotes are as rare, and said alike in sh's words.
TEST(StopReasonLine, AQuotedKvtOnPosix) {
    FakeHostScope scope("C=/srv");
    const RunError error = refused(
        configurationError(ErrorCode::BadFileName, "\"C:\\MAILER\"\\DURAZA.cfg", "\"C:\\MAILER\""),
        "\"");
    EXPECT_EQ(stopReasonLine(error),
              "repoll: cannot read \"C:\\MAILER\"\\DURAZA.cfg: bad file name (64); a DOS name "
              "cannot hold \"\"\"; its name comes from KVT=\"\"C:\\MAILER\"\", with TASK not set; "
              "KVT is wrapped in quotes: remove the quotes, as KVT='C:\\MAILER'\n");
}

}  // namespace
}  // namespace repoll::run
