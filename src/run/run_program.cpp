#include "run/run_program.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>

#include "channels/channel_table.h"
#include "logscan/answered_record.h"
#include "logscan/log_scan.h"
#include "logscan/newest_entry.h"
#include "logscan/session_stamp.h"
#include "outbound/poll.h"
#include "outbound/request.h"
#include "platform/drives.h"
#include "platform/terminal.h"
#include "prims/text.h"
#include "run/run_notes.h"
#include "run/setup_check.h"
#include "run/stop_reason.h"
#include "run/usage.h"
#include "setup/environment.h"
#include "setup/mailer_config.h"
#include "shared/console.h"
#include "shared/screen_texts.h"

namespace repoll::run {

using errors::ErrorCode;
using errors::RunError;

namespace {

// A node that another program held got no files.
bool toldBusy(const shared::RunContext& context, std::size_t notesBefore) {
    return std::any_of(context.flagNotes.begin() + static_cast<std::ptrdiff_t>(notesBefore),
                       context.flagNotes.end(), [](const shared::FlagNote& note) {
                           return note.kind == shared::FlagNoteKind::NodeBusy ||
                                  note.kind == shared::FlagNoteKind::RequestBusy;
                       });
}

// An outbound action, and whether it wrote the node's files under bare names
// for want of an outbound directory.
template <void (*Action)(std::string_view, shared::RunContext&)>
void noteBareNames(std::string_view item, shared::RunContext& context) {
    const std::size_t notesBefore = context.flagNotes.size();
    Action(item, context);
    context.bareNodeFilesWritten = context.bareNodeFilesWritten ||
                                   (context.outboundDir.empty() && !toldBusy(context, notesBefore));
}

// What the scan does with the broken calls it finds.
constexpr logscan::ScanActions OutboundActions = {noteBareNames<outbound::createPoll>,
                                                  noteBareNames<outbound::requestFailedFile>,
                                                  outbound::rememberPoll};

void writePlaced(const shared::ScreenText& placed) {
    shared::setCursor(placed.row, placed.column);
    shared::writeLine(placed.text);
}

void showBanner() {
    shared::setColour(shared::TitleColour);
    writePlaced(shared::TitleLine);
    shared::setColour(shared::NoticeColour);
    writePlaced(shared::ContactLine);
    // The empty line leaves the cursor at row 5, column 1, where the first
    // poll notice or the missing-directory notice starts.
    shared::writeLine("");
}

void reportMissingMailerDir() {
    shared::setColour(shared::AlertColour);
    shared::writeLine(shared::MissingKvtLine.text);
    shared::writeLine(shared::CheckAbandonedLine.text);
    shared::setColour(shared::NoticeColour);
}

void readConfiguration(shared::RunContext& context) {
    writePlaced(shared::ReadingConfigNotice);
    setup::readMailerConfig(context);
    writePlaced(shared::ConfigReadNotice);
}

// The log to scan is named by the command tail.
void openScannedLog(std::string_view tail) {
    channels::openChannel(setup::scannedLogFile(setup::scannedLogName(tail)),
                          shared::ScannedLogChannel, channels::OpenMode::Input);
}

// The clock is read after the scanned log has been opened, and only here.
void takeClock(shared::RunContext& context) {
    context.stamp = logscan::takeSessionStamp();
    context.patterns = logscan::buildSearchPatterns(context.stamp);
}

// A scan that found no start says what it searched and what the log holds,
// read before the log is closed; a scan that found its start pays nothing.
std::optional<QuietScan> quietScanOf(const shared::RunContext& context) {
    if (context.scanStart == shared::ScanStart::Found ||
        context.scanStart == shared::ScanStart::NotScanned) {
        return std::nullopt;
    }
    const channels::ChannelFile log = channels::channelFile(shared::ScannedLogChannel);
    return QuietScan{context.scanStart, log.dosName, log.hostPath, logscan::newestDatedEntry(),
                     channels::channelFileSizeBytes(shared::ScannedLogChannel)};
}

// What the screen leaves unsaid, on standard error.
struct SysopLines {
    std::string mailerDirMissing;
    std::string bareNodeFiles;
    std::string quietScan;
};

// Where the node's files went for want of an outbound line: the current
// directory, named while the configuration is still open.
std::string bareNodeFilesOf(const shared::RunContext& context) {
    if (!context.bareNodeFilesWritten) {
        return {};
    }
    const channels::ChannelFile config = channels::channelFile(shared::ConfigChannel);
    const NamedDirectory directory = currentDirectoryNamed();
    return bareNodeFilesLine(BareNodeFiles{config.dosName, config.hostPath, directory.dosName,
                                           directory.hostPath, context.outboundMeant});
}

void runStages(std::string_view tail, shared::RunContext& context, SysopLines& told) {
    showBanner();
    setup::scanEnvironment(context);
    if (context.mailerDir.empty()) {
        reportMissingMailerDir();
        told.mailerDirMissing = mailerDirMissingLine(context);
        return;
    }

    readConfiguration(context);

    openScannedLog(tail);
    logscan::readAnsweredRecord(context);
    takeClock(context);
    logscan::scanLog(context, OutboundActions);
    if (const std::optional<QuietScan> quiet = quietScanOf(context)) {
        told.quietScan = quietScanLine(*quiet, context.patterns);
    }

    if (!context.sessionFound) {
        writePlaced(shared::NoSessionErrorNotice);
    }
    shared::setColour(shared::NoticeColour);
    logscan::writeAnsweredRecord(context);
}

void writeMessage(const shared::ScreenText& placed, std::string_view text) {
    shared::setColour(shared::AlertColour);
    shared::setCursor(placed.row, placed.column);
    shared::writeLine(text);
    shared::setColour(shared::NoticeColour);
}

}  // namespace

std::string handleRunError(const RunError& error) {
    // A missing scanned log is told as such: the configuration was found, and
    // its message would send the user to the wrong file.
    const errors::NamedFile& file = error.file;
    const bool configurationMissing =
        error.code == ErrorCode::FileNotFound && file.role == errors::FileRole::Configuration;
    if (configurationMissing && file.origin.taskSet) {
        writeMessage(shared::TaskConfigMissingPrefix,
                     prims::textConcat(
                         prims::textConcat(shared::TaskConfigMissingPrefix.text, file.origin.task),
                         shared::TaskConfigMissingSuffix));
    } else if (configurationMissing) {
        writeMessage(shared::DefaultConfigMissingMessage, shared::DefaultConfigMissingMessage.text);
    } else if ((error.code == ErrorCode::BadFileNameOrNumber ||
                error.code == ErrorCode::FileNotFound) &&
               file.role != errors::FileRole::AnsweredRecord) {
        writeMessage(shared::LogfileMissingMessage, shared::LogfileMissingMessage.text);
    }
    // Every other code is the quiet end: the screen keeps what it shows. The
    // screen's messages name no file: standard error says which, and why. The
    // record of the answered log is no part of what the screen tells: what
    // the run did stands.
    return stopReasonLine(error);
}

namespace {

// A poll or a request that failed is told in the mailer log too, where the
// sysop of a run without a standard error looks. A mailer log that cannot
// take that line is given up: the run ends on the first failure.
void tellFailureInMailerLog(const RunError& error, const shared::RunContext& context) {
    try {
        outbound::tellFailureInMailerLog(error, context);
    } catch (const RunError&) {
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void endRun() {
    channels::closeAllChannels();
    shared::finishConsole();
}

int runProgram(shared::ConsoleTarget target) {
    // The drives first: a warning about their setting comes before anything
    // else the run shows.
    platform::mapDrives();
    const std::string tail = setup::readCommandTail();
    // Asked for the usage or the version, the program runs no stage at all.
    switch (setup::commandRequest(tail)) {
        case setup::CommandRequest::Usage:
            platform::writeStandardOutput(usageText());
            return 0;
        case setup::CommandRequest::Version:
            platform::writeStandardOutput(versionLine());
            return 0;
        case setup::CommandRequest::Check:
            return checkSetup(tail);
        case setup::CommandRequest::Run:
            break;
    }
    shared::RunContext context;
    shared::startConsole(target);
    shared::clearScreen();
    SysopLines told;
    std::string whyItEnded;
    // From here on every RunError goes to the one handler.
    try {
        runStages(tail, context, told);
    } catch (const RunError& error) {
        whyItEnded = handleRunError(error);
        tellFailureInMailerLog(error, context);
    } catch (const std::bad_alloc&) {
        whyItEnded = handleRunError(RunError{.code = ErrorCode::OutOfStringSpace,
                                             .cause = errors::FailureCause::NoMemoryLeft});
    }
    told.bareNodeFiles = bareNodeFilesOf(context);
    endRun();
    // After the screen is finished, so that the lines never stand in it: what
    // the run met on its way, then why it ended. A run whose console is a
    // model only is one inside a test or a fuzzer, whose standard error is its
    // own.
    if (target != shared::ConsoleTarget::ModelOnly) {
        std::string lines;
        for (const shared::FlagNote& note : context.flagNotes) {
            lines += flagNoteLine(note);
        }
        lines += told.mailerDirMissing + told.bareNodeFiles + told.quietScan + whyItEnded;
        platform::writeStandardError(lines);
    }
    return 0;
}

}  // namespace repoll::run
