// The byte-level rules every layer shares: decimal digits, the ASCII letters
// and their two cases. Bytes beyond 0x7F are no letters here, so the accented
// letters of code page 437 keep their case ('ü' stays 'ü').
#pragma once

#include <string>
#include <string_view>

namespace repoll::bytes {

// '0' to '9'.
constexpr bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// The value of a byte that isDigit.
constexpr int digitValue(char digit) {
    return digit - '0';
}

// 'A' to 'Z' or 'a' to 'z'.
constexpr bool isLetter(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// 'a' to 'z' as 'A' to 'Z'; every other byte as it is.
constexpr char upperCase(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
constexpr char lowerCase(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The upper-casing DOS gives names and the text operations give texts: every
// byte upperCase.
std::string dosUpper(std::string_view text);

// The same bytes but for the case of their letters.
bool sameInAnyCase(std::string_view a, std::string_view b);

}  // namespace repoll::bytes
