// Code page 437 as a terminal shows it: every byte as the Unicode character of
// its standard glyph, the control bytes (0x01 to 0x1F, 0x7F) included, so that
// no text ever reaches a terminal as a control character. Byte 0x00 shows as a
// blank. And the one mapping between texts of code page 437 and UTF-16, for a
// host that names its files and keeps its environment in UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace repoll::platform {

char32_t cp437CodePoint(unsigned char byte);

// Appends the glyph of the byte in UTF-8.
void appendCp437AsUtf8(std::string& bytes, unsigned char byte);

// A character that code page 437 has no byte for becomes this byte: "?" is
// in no file name, so a host name that holds one is never taken for another.
inline constexpr unsigned char UnmappableCp437Byte = '?';

// Bytes 0x00 to 0x7F are the same characters (a control byte stays a
// control), bytes 0x80 to 0xFF their glyphs.
std::u16string cp437ToUtf16(std::string_view bytes);

// The way back; a surrogate pair, or a lone surrogate, is one character.
std::string utf16ToCp437(std::u16string_view text);

// The same for the host's wide strings, which hold UTF-16 on Windows.
std::wstring cp437ToWide(std::string_view bytes);
std::string wideToCp437(std::wstring_view text);

}  // namespace repoll::platform
