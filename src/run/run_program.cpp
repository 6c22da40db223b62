#include "run/run_program.h"

#include <new>

#include "logscan/log_scan.h"
#include "logscan/session_stamp.h"
#include "outbound/poll.h"
#include "outbound/request.h"
#include "prims/channels.h"
#include "prims/text.h"
#include "setup/environment.h"
#include "setup/mailer_config.h"
#include "shared/console.h"
#include "shared/screen_texts.h"

namespace repoll::run {

using errors::ErrorCode;
using errors::RunError;

// What the scan does with the broken calls it finds.
constexpr logscan::ScanActions OutboundActions = {outbound::createPoll,
                                                  outbound::requestFailedFile};

namespace {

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

void openScannedLog(shared::RunContext& context) {
    context.scanLogPath = setup::commandTail();
    prims::openChannel(context.scanLogPath, prims::ScannedLogChannel, prims::OpenMode::Input);
}

// The clock is read after the scanned log has been opened, and only here.
void takeClock(shared::RunContext& context) {
    context.stamp = logscan::takeSessionStamp();
    context.patterns = logscan::buildSearchPatterns(context.stamp);
}

void runStages(shared::RunContext& context, RunPhase& phase) {
    showBanner();
    context.taskFound = false;
    context.sessionFound = false;
    context.configMode = shared::ConfigMode::None;

    phase = RunPhase::Environment;
    setup::scanEnvironment(context);
    if (context.mailerDir.empty()) {
        reportMissingMailerDir();
        return;
    }

    phase = RunPhase::Configuration;
    readConfiguration(context);

    phase = RunPhase::Scan;
    openScannedLog(context);
    takeClock(context);
    logscan::scanLog(context, OutboundActions);

    phase = RunPhase::Closing;
    if (!context.sessionFound) {
        writePlaced(shared::NoSessionErrorNotice);
    }
    shared::setColour(shared::NoticeColour);
}

void writeMessage(const shared::ScreenText& placed, std::string_view text) {
    shared::setColour(shared::AlertColour);
    shared::setCursor(placed.row, placed.column);
    shared::writeLine(text);
    shared::setColour(shared::NoticeColour);
}

}  // namespace

void handleRunError(const RunError& error, const shared::RunContext& context, RunPhase phase) {
    // A missing scanned log is told as such: the configuration was found, and
    // its message would send the user to the wrong file.
    const bool configurationMissing =
        error.code == ErrorCode::FileNotFound && phase == RunPhase::Configuration;
    if (configurationMissing && context.configMode == shared::ConfigMode::TaskConfig) {
        writeMessage(shared::TaskConfigMissingPrefix,
                     prims::textConcat(
                         prims::textConcat(shared::TaskConfigMissingPrefix.text, context.taskId),
                         shared::TaskConfigMissingSuffix));
    } else if (configurationMissing && context.configMode == shared::ConfigMode::DefaultConfig) {
        writeMessage(shared::DefaultConfigMissingMessage, shared::DefaultConfigMissingMessage.text);
    } else if (error.code == ErrorCode::BadFileNameOrNumber ||
               error.code == ErrorCode::FileNotFound) {
        writeMessage(shared::LogfileMissingMessage, shared::LogfileMissingMessage.text);
    }
    // Every other code is the quiet end: the screen keeps what it shows.
}

void endRun() {
    prims::closeAllChannels();
    shared::finishConsole();
}

int runProgram(shared::ConsoleTarget target) {
    shared::RunContext context;
    RunPhase phase = RunPhase::Start;
    shared::startConsole(target);
    shared::clearScreen();
    // From here on every RunError goes to the one handler.
    try {
        runStages(context, phase);
    } catch (const RunError& error) {
        handleRunError(error, context, phase);
    } catch (const std::bad_alloc&) {
        handleRunError(RunError{ErrorCode::OutOfStringSpace}, context, phase);
    }
    endRun();
    return 0;
}

}  // namespace repoll::run
