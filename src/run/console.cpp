// Placeholder until the screen model lands.
#include "run/console.h"

#include "prims/run_error.h"

namespace repoll::run {

namespace {
ConsoleTarget target = ConsoleTarget::ModelOnly;
platform::ScreenImage image;
unsigned char attribute = 7;
}  // namespace

void startConsole(ConsoleTarget t) { target = t; }
ConsoleTarget targetOfThisProcess() {
    return platform::standardOutputIsTerminal() ? ConsoleTarget::Terminal
                                                : ConsoleTarget::Redirected;
}
void clearScreen() {}
void setColour(int foreground, int background) {
    attribute = static_cast<unsigned char>(((background & 7) << 4) | (foreground & 15));
}
void setCursor(int row, int column) {
    image.cursorRow = row;
    image.cursorColumn = column;
}
void writeLine(std::string_view text) {
    if (target == ConsoleTarget::Redirected) {
        platform::writeStandardOutput(text);
        platform::writeStandardOutput("\r\n");
    }
}
void finishConsole() {}
const platform::ScreenImage& screenImage() { return image; }
unsigned char colourInForce() { return attribute; }

}  // namespace repoll::run
