// The console screen: a 25x80 model with a cursor and a colour in force, and
// the four operations that write to it. Rows 1 to 24 are the scrolling rows
// (platform::ScrollingRows), in which lines end and scroll; row 25 is touched only by clearScreen.
// When standard output is not the console, writeLine sends the text's bytes and CR LF there and
// nothing else is written.
#pragma once

#include <string_view>

#include "platform/terminal.h"

namespace repoll::shared {

// A foreground and a background number of the PC palette.
struct Colour {
    int foreground;
    int background;
};

enum class ConsoleTarget {
    Terminal,    // the model is drawn on the terminal after every operation
    Redirected,  // writeLine's bytes and CR LF go to standard output
    ModelOnly,   // nothing leaves the model (unit tests)
};

// Decides where the console goes; the run calls it once, first of all. The
// model starts over: blank cells in 7 on 0, the cursor at row 1, column 1.
void startConsole(ConsoleTarget target);
ConsoleTarget targetOfThisProcess();

void clearScreen();
// Foreground 0 to 31 (16 to 31 blink), background 0 to 15 (low three bits
// count); anything else raises IllegalFunctionCall.
void setColour(int foreground, int background);
inline void setColour(Colour colour) {
    setColour(colour.foreground, colour.background);
}
// Row 1 to 25, column 1 to 80; anything else raises IllegalFunctionCall.
void setCursor(int row, int column);
void writeLine(std::string_view text);

// The end of the run: the terminal cursor is left where the model's stands.
void finishConsole();

// What the model shows; the attribute in force (bits 0-3 foreground, 4-6
// background, 7 blink).
const platform::ScreenImage& screenImage();
unsigned char colourInForce();

}  // namespace repoll::shared
