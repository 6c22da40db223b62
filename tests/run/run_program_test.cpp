#include "run/run_program.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "prims/channels.h"
#include "shared/console.h"
#include "shared/screen_texts.h"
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
        dir.write("mailer/DURAZA.cfg", "outbound " + dir.path("out") + "\r\nlogfile " +
                                           dir.path("mailer/mailer.log") + "\r\n");
        std::filesystem::create_directories(dir.root / "out");
    }
    void TearDown() override { platform::setClockSource(nullptr); }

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
    EXPECT_EQ(rowText(5).substr(0, 31), shared::SessionFoundLine.text);
    EXPECT_EQ(attributeAt(5, 1), 0x0C);
    EXPECT_EQ(dir.read("out/00F1000C.REQ"), "NODELIST.ZIP\r\n");
}

TEST_F(InProcessRun, AQuietEndAfterAPollLeavesLightRed) {
    dir.write("mailer/DURAZA.cfg", "outbound " + dir.path("nosuch") + "\r\nlogfile " +
                                       dir.path("mailer/mailer.log") + "\r\n");
    EXPECT_EQ(runOnLog(BrokenSession), 0);
    EXPECT_EQ(shared::colourInForce(), 0x0C);
    EXPECT_EQ(rowText(7), std::string(80, ' '));
}

TEST_F(InProcessRun, TheTaskConfigurationMessageNamesTheTask) {
    EXPECT_EQ(run({"TASK=7", "KVT=" + dir.path("mailer")}, {dir.path("scan.log")}), 0);
    const std::string message = "DURAZA7.CFG konnte nicht gefunden werden !";
    EXPECT_EQ(rowText(7).substr(3, message.size()), message);
    EXPECT_EQ(attributeAt(7, 4), 0x0C);
    EXPECT_EQ(rowText(4).substr(3, 23), "lese konfiguration...  ");
    EXPECT_EQ(shared::colourInForce(), 0x0F);
}

TEST_F(InProcessRun, AHandlerMessageOverwritesOnlyItsOwnCellsOfRowSeven) {
    dir.write("mailer/DURAZA.cfg", "outbound " + dir.path("out") + "\r\n");
    // A display text long enough that the second poll line runs on into row 7.
    const std::string address = "2:241/12" + std::string(110, 'x');
    EXPECT_EQ(runOnLog("? 05 Mar 14:07:20 Carrier lost (" + address + ".0)\r\nend\r\n"), 0);
    const std::string pollLine = "Generiere Poll fuer " + address;
    const std::string message(shared::LogfileMissingMessage.text);
    std::string expectedRow7 =
        pollLine.substr(80, 3) + message + pollLine.substr(80 + 3 + message.size());
    expectedRow7.resize(80, ' ');
    EXPECT_EQ(rowText(7), expectedRow7);
    EXPECT_EQ(attributeAt(7, 4), 0x0C);
    EXPECT_FALSE(dir.exists("out/00F1000C.ILO"));
}

TEST_F(InProcessRun, EveryChannelIsClosedAtTheEnd) {
    EXPECT_EQ(runOnLog("+ nothing\r\n"), 0);
    EXPECT_EQ(rowText(6).substr(3, 30), shared::NoSessionErrorNotice.text);
    // A closed channel number can be opened again.
    prims::openChannel(dir.path("scan.log"), prims::ScannedLogChannel, prims::OpenMode::Input);
    prims::openChannel(dir.path("mailer/DURAZA.cfg"), prims::ConfigChannel, prims::OpenMode::Input);
    prims::closeAllChannels();
}

}  // namespace
}  // namespace repoll::run
