// The bytes that make a VT-style terminal show a screen image: the cells at
// absolute positions from the top left, whatever the terminal's size, in the
// terminal's 16 colours, every character as its code page 437 glyph in UTF-8.
// Pure: the caller keeps what the terminal shows and writes the bytes.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace repoll::platform {

// Brings a terminal that shows `shown` to show `wanted`: only the cells that
// differ are drawn, and a scroll of the scrolling rows is done by the terminal.
// With no `shown` (nothing of ours on the terminal yet) the terminal is
// cleared and every cell drawn. The terminal cursor is left at the image's
// cursor; nothing at all is given when neither cells nor cursor changed.
std::string terminalUpdate(const ScreenImage* shown, const ScreenImage& wanted);

// Hands the terminal back: its own colours, and its cursor where the image's
// cursor stands (column 81 shows as column 80).
std::string terminalRelease(const ScreenImage& image);

// The select-graphic-rendition sequence for a PC attribute byte: bits 0-3
// foreground, 4-6 background, 7 blink.
std::string graphicRendition(unsigned char attribute);

}  // namespace repoll::platform
