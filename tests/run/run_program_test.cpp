#include "run/run_program.h"

#include <gtest/gtest.h>

#include <string>

#include "channels/channel_table.h"
#include "platform/clock.h"
#include "shared/console.h"
#include "support/golden_texts.h"
#include "support/process_image.h"
#include "support/scratch_dir.h"

namespace repoll::run {
namespace {

using testing::ProcessImage;
using testing::ScratchDir;

platform::ClockReading fixedClock() {
    return {14, 7, 33, 0, 5, 3, 2026};
}

// Whole runs inside the test process, the console kept as a model only.
class InProcessRun : public ::testing::Test {
  protected:
    ScratchDir dir;
    void SetUp() override {
        platform::setClockSource(fixedClock);
        writeConfig("outbound " + dir.path("out") + "\r\nlogfile " + dir.path("mailer/mailer.log") +
                    "\r\n");
        dir.makeDirectory("out");
    }
    void TearDown() override { platform::setClockSource(nullptr); }

    std::string configName() const { return "mailer/" + std::string(golden::DefaultConfigName); }
    void writeConfig(const std::string& bytes) const { dir.write(configName(), bytes); }

    int run(std::vector<std::string> environment, std::vector<std::string> arguments) {
        ProcessImage image(std::move(arguments), std::move(environment));
        return runProgram(shared::ConsoleTarget::ModelOnly);
    }
    int runOnLog(const std::string& log) {
        dir.write("scan.log", log);
        return run({"KVT=" + dir.path("mailer")}, {dir.path("scan.log")});
    }
};

std::string rowText(int row) {
    std::string text;
    for (int column = 1; column <= platform::ScreenColumns; ++column) {
        text += static_cast<char>(shared::screenImage()
                                      .cells[(row - 1) * platform::ScreenColumns + column - 1]
                                      .character);
    }
    return text;
}

unsigned char attributeAt(int row, int column) {
    return shared::screenImage().cells[(row - 1) * platform::ScreenColumns + column - 1].attribute;
}

const std::string BrokenSession =
    "? 05 Mar 14:07:20 Carrier lost (2:241/12.0)\r\n"
    "? 05 Mar 14:07:21 Error receiving C:\\IN\\NODELIST.ZIP\r\nend\r\n";

TEST_F(InProcessRun, TheNormalEndLeavesBrightWhite) {
    EXPECT_EQ(runOnLog(BrokenSession), 0);
    EXPECT_EQ(shared::colourInForce(), 0x0F);
    EXPECT_EQ(rowText(5).substr(0, 31), golden::SessionFoundLine);
    EXPECT_EQ(attributeAt(5, 1), 0x0C);
    EXPECT_EQ(dir.read("out/00F1000C" + std::string(golden::RequestFileExtension)),
              "NODELIST.ZIP\r\n");
}

TEST_F(InProcessRun, AQuietEndAfterAPollLeavesLightRed) {
    writeConfig("outbound " + dir.path("nosuch") + "\r\nlogfile " + dir.path("mailer/mailer.log") +
                "\r\n");
    EXPECT_EQ(runOnLog(BrokenSession), 0);
    EXPECT_EQ(shared::colourInForce(), 0x0C);
    EXPECT_EQ(rowText(7), std::string(80, ' '));
}

TEST_F(InProcessRun, TheTaskConfigurationMessageNamesTheTask) {
    EXPECT_EQ(run({"TASK=7", "KVT=" + dir.path("mailer")}, {dir.path("scan.log")}), 0);
    const std::string message = golden::taskConfigMissingMessage("7");
    EXPECT_EQ(rowText(7).substr(3, message.size()), message);
    EXPECT_EQ(attributeAt(7, 4), 0x0C);
    // Without "OK" after the notice.
    EXPECT_EQ(rowText(4).substr(3, 23), std::string(golden::ReadingConfigNotice) + "  ");
    EXPECT_EQ(shared::colourInForce(), 0x0F);
}

TEST_F(InProcessRun, AHandlerMessageOverwritesOnlyItsOwnCellsOfRowSeven) {
    writeConfig("outbound " + dir.path("out") + "\r\n");
    // A display text long enough that the second poll line runs on into row 7.
    const std::string address = "2:241/12" + std::string(110, 'x');
    EXPECT_EQ(runOnLog("? 05 Mar 14:07:20 Carrier lost (" + address + ".0)\r\nend\r\n"), 0);
    const std::string pollLine = golden::pollScreenLine(address);
    const std::string message(golden::LogfileMissingMessage);
    std::string expectedRow7 =
        pollLine.substr(80, 3) + message + pollLine.substr(80 + 3 + message.size());
    expectedRow7.resize(80, ' ');
    EXPECT_EQ(rowText(7), expectedRow7);
    EXPECT_EQ(attributeAt(7, 4), 0x0C);
    EXPECT_FALSE(dir.exists("out/00F1000C" + std::string(golden::FlowFileExtension)));
}

// The screen's message for a missing log is the log's, and no failure about
// the record of the answered log shows one: what the run did stands.
TEST_F(InProcessRun, OnlyTheLogsFailureShowsTheLogMissingMessage) {
    struct Case {
        errors::ErrorCode code;
        errors::FileRole role;
        bool shown;
    };
    const Case cases[] = {
        {errors::ErrorCode::FileNotFound, errors::FileRole::ScannedLog, true},
        {errors::ErrorCode::BadFileNameOrNumber, errors::FileRole::ScannedLog, true},
        {errors::ErrorCode::FileNotFound, errors::FileRole::AnsweredRecord, false},
        {errors::ErrorCode::BadFileNameOrNumber, errors::FileRole::AnsweredRecord, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        shared::startConsole(shared::ConsoleTarget::ModelOnly);
        shared::clearScreen();
        const std::string line = handleRunError(errors::RunError{
            .code = c.code, .file = {.name = "C:\\MAILER\\REPOLL.DAT", .role = c.role}});
        EXPECT_NE(line, "");
        const std::string message(golden::LogfileMissingMessage);
        EXPECT_EQ(rowText(7).substr(3, message.size()),
                  c.shown ? message : std::string(message.size(), ' '));
        shared::finishConsole();
    }
}

TEST_F(InProcessRun, EveryChannelIsClosedAtTheEnd) {
    EXPECT_EQ(runOnLog("+ nothing\r\n"), 0);
    EXPECT_EQ(rowText(6).substr(3, 30), golden::NoSessionErrorNotice);
    // A closed channel number can be opened again.
    channels::openChannel(dir.path("scan.log"), shared::ScannedLogChannel,
                          channels::OpenMode::Input);
    channels::openChannel(dir.path(configName()), shared::ConfigChannel, channels::OpenMode::Input);
    channels::closeAllChannels();
}

}  // namespace
}  // namespace repoll::run
