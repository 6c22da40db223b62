#include "bytes/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace repoll::bytes {
namespace {

// Every byte, against what it is spelt out to be: the edges of each range and
// the bytes of code page 437 beyond 0x7F, which no rule here touches.
TEST(Ascii, EachByteIsWhatItsRangeSays) {
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const bool digit = value >= 0x30 && value <= 0x39;
        const bool upper = value >= 0x41 && value <= 0x5A;
        const bool lower = value >= 0x61 && value <= 0x7A;
        EXPECT_EQ(isDigit(byte), digit) << value;
        EXPECT_EQ(isLetter(byte), upper || lower) << value;
        EXPECT_EQ(upperCase(byte), lower ? static_cast<char>(value - 0x20) : byte) << value;
        EXPECT_EQ(lowerCase(byte), upper ? static_cast<char>(value + 0x20) : byte) << value;
    }
    EXPECT_EQ(digitValue('0'), 0);
    EXPECT_EQ(digitValue('7'), 7);
    EXPECT_EQ(digitValue('9'), 9);
}

TEST(Ascii, DosUpperTouchesOnlyTheLettersAToZ) {
    EXPECT_EQ(dosUpper("task="), "TASK=");
    EXPECT_EQ(dosUpper("c:\\bt\\bink.log"), "C:\\BT\\BINK.LOG");
    EXPECT_EQ(dosUpper("\x84x{`@["), "\x84X{`@[");
    EXPECT_EQ(dosUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(dosUpper(""), "");
}

TEST(Ascii, SameInAnyCase) {
    EXPECT_TRUE(sameInAnyCase("Path", "PATH"));
    EXPECT_TRUE(sameInAnyCase("", ""));
    EXPECT_FALSE(sameInAnyCase("PATH", "PATHS"));
    EXPECT_FALSE(sameInAnyCase("\x84", "\x8E"));  // the umlauts keep their case
    EXPECT_FALSE(sameInAnyCase("@", "`"));
}

}  // namespace
}  // namespace repoll::bytes
