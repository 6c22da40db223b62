// Code page 437 as a terminal shows it: every byte as the Unicode character of
// its standard glyph, the control bytes (0x01 to 0x1F, 0x7F) included, so that
// no text ever reaches a terminal as a control character. Byte 0x00 shows as a
// blank.
#pragma once

#include <string>

namespace repoll::platform {

char32_t cp437CodePoint(unsigned char byte);

// Appends the glyph of the byte in UTF-8.
void appendCp437AsUtf8(std::string& bytes, unsigned char byte);

}  // namespace repoll::platform
