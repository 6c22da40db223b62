#include "run/run_program.h"

#include <new>

#include "logscan/log_scan.h"
#include "logscan/session_stamp.h"
#include "prims/channels.h"
#include "prims/text.h"
#include "run/console.h"
#include "run/screen_texts.h"
#include "setup/environment.h"
#include "setup/mailer_config.h"

namespace repoll::run {

using prims::ErrorCode;
using prims::RunError;

namespace {

void useColour(Colour colour) {
    setColour(colour.foreground, colour.background);
}

void writePlaced(const ScreenText& placed) {
    setCursor(placed.row, placed.column);
    writeLine(placed.text);
}

void showBanner() {
    useColour(TitleColour);
    writePlaced(TitleLine);
    useColour(NoticeColour);
    writePlaced(ContactLine);
    // The empty line leaves the cursor at row 5, column 1, where the first
    // poll notice or the missing-directory notice starts.
    writeLine("");
}

void reportMissingMailerDir() {
    useColour(AlertColour);
    writeLine(MissingKvtLine.text);
    writeLine(CheckAbandonedLine.text);
    useColour(NoticeColour);
}

void readConfiguration(RunContext& context) {
    writePlaced(ReadingConfigNotice);
    setup::readMailerConfig(context);
    writePlaced(ConfigReadNotice);
}

void openScannedLog(RunContext& context) {
    context.scanLogPath = setup::commandTail();
    prims::openChannel(context.scanLogPath, prims::ScannedLogChannel, prims::OpenMode::Input);
}

// The clock is read after the scanned log has been opened, and only here.
void takeClock(RunContext& context) {
    context.stamp = logscan::takeSessionStamp();
    context.patterns = logscan::buildSearchPatterns(context.stamp);
}

void runStages(RunContext& context, RunPhase& phase) {
    showBanner();
    context.taskFound = false;
    context.sessionFound = false;
    context.configMode = ConfigMode::None;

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
    logscan::scanLog(context);

    phase = RunPhase::Closing;
    if (!context.sessionFound) {
        writePlaced(NoSessionErrorNotice);
    }
    useColour(NoticeColour);
}

void writeMessage(const ScreenText& placed, std::string_view text) {
    useColour(AlertColour);
    setCursor(placed.row, placed.column);
    writeLine(text);
    useColour(NoticeColour);
}

}  // namespace

void handleRunError(const RunError& error, const RunContext& context, RunPhase phase) {
    // A missing scanned log is told as such: the configuration was found, and
    // its message would send the user to the wrong file.
    const bool configurationMissing =
        error.code == ErrorCode::FileNotFound && phase == RunPhase::Configuration;
    if (configurationMissing && context.configMode == ConfigMode::TaskConfig) {
        writeMessage(
            TaskConfigMissingPrefix,
            prims::textConcat(prims::textConcat(TaskConfigMissingPrefix.text, context.taskId),
                              TaskConfigMissingSuffix));
    } else if (configurationMissing && context.configMode == ConfigMode::DefaultConfig) {
        writeMessage(DefaultConfigMissingMessage, DefaultConfigMissingMessage.text);
    } else if (error.code == ErrorCode::BadFileNameOrNumber ||
               error.code == ErrorCode::FileNotFound) {
        writeMessage(LogfileMissingMessage, LogfileMissingMessage.text);
    }
    // Every other code is the quiet end: the screen keeps what it shows.
}

void endRun() {
    prims::closeAllChannels();
    finishConsole();
}

int runProgram(ConsoleTarget target) {
    RunContext context;
    RunPhase phase = RunPhase::Start;
    startConsole(target);
    clearScreen();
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
