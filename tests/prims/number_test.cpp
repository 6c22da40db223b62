#include "prims/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "errors/run_error.h"
#include "support/raised_code.h"

namespace repoll::prims {
namespace {

using errors::ErrorCode;

using testing::raisedBy;

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// A text and the number it reads as, or the code it raises.
struct ReadCase {
    std::string text;
    double value;
    std::optional<ErrorCode> error = std::nullopt;
};

constexpr auto TypeMismatch = ErrorCode::TypeMismatch;
constexpr auto Overflow = ErrorCode::Overflow;

void expectReads(const ReadCase& c) {
    if (c.error) {
        EXPECT_EQ(raisedBy([&] { numberFromText(c.text); }), c.error) << "'" << c.text << "'";
    } else {
        EXPECT_EQ(numberFromText(c.text), c.value) << "'" << c.text << "'";
    }
}

TEST(NumberFromText, ReadsTheDecimalNumberAtTheStart) {
    const ReadCase cases[] = {
        {"", 0},
        {"  12", 12},
        {"\t\n 7", 7},
        {"08", 8},
        {"000123", 123},
        {"12abc", 12},
        {"+7", 7},
        {"-7", -7},
        {".5", 0.5},
        {"-.25", -0.25},
        {"0.0005", 0.0005},
        {"1e3", 1000},
        {"1D3", 1000},
        {"1d-2", 0.01},
        {"1E+2", 100},
        {"1.2.3", 1.2},
        {"5-3", 5},
        {"1,5", 1},
        {"1E5E3", 1e5},
        {"+-5", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"-0", 0},
        {"1E", 1},
        {"1E-", 1},
        {"1Ex", 1},
        // Blanks are ignored anywhere in a decimal number.
        {"1 2", 12},
        {"- 5", -5},
        {"1\r\n2", 12},
        {" 1 . 5 E 1", 15},
        {"\r5", 5},
    };
    for (const ReadCase& c : cases)
        expectReads(c);
}

TEST(NumberFromText, ReadsTheRadixForms) {
    const ReadCase cases[] = {
        {"&H1F", 31},
        {"&h1f", 31},
        {"&O17", 15},
        {"&o17", 15},
        {"&17", 15},
        {"  &H10", 16},
        {"&H", 0},
        {"&", 0},
        {"&8", 0},
        {"&O8", 0},
        {"&H1G", 1},
        {"&H+10", 16},
        // The character after "&" is a digit here, then a sign follows.
        {"&-7", -7},
        // Nothing is skipped in radix form.
        {"&H 1F", 0},
        // A value that fits 16 bits is a 16-bit number.
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFF0000", -65536},
        {"&HFFFFFFFF", -1},
        {"&H80000000", -2147483648.0},
        {"&H-1", -1},
        {"&H-FFFF", -65535},
        {"&H-8000", -32768},
        {"&H-10000", -65536},
        {"&O37777777777", -1},
        // Digits beyond 32 bits wrap around, as in a 32-bit accumulator.
        {"&H123456789", 0x23456789},
        {"&H1FFFFFFFF", -1},
    };
    for (const ReadCase& c : cases)
        expectReads(c);
}

TEST(NumberFromText, ChecksTheTypeSuffixBehindTheNumber) {
    const ReadCase cases[] = {
        {"12%", 12},
        {"12 %", 12},
        {"12%x", 12},
        {"32767%", 32767},
        {"-32768%", -32768},
        {"-0%", 0},
        {"32768%", 0, TypeMismatch},
        {"-32769%", 0, TypeMismatch},
        {"12.%", 0, TypeMismatch},
        {"1.5%", 0, TypeMismatch},
        {"1E1%", 0, TypeMismatch},
        {"1E%", 0, TypeMismatch},
        {"%", 0, TypeMismatch},
        {"-%", 0, TypeMismatch},
        {".%", 0, TypeMismatch},
        {"2147483647&", 2147483647},
        {"-2147483648&", -2147483648.0},
        {"2147483648&", 0, TypeMismatch},
        {"1.5&", 0, TypeMismatch},
        {"-&", 0, TypeMismatch},
        {"5&H10", 5},
        {"12#", 12},
        {"1.5!", 1.5},
        {"1E3#", 1000},
        {"&HFFFF%", -1},
        {"&H10000%", 0, TypeMismatch},
        {"&H10000&", 65536},
        {"&HFFFFFFFF&", -1},
        {"&H%", 0, TypeMismatch},
        {"&&", 0, TypeMismatch},
        {"&H1F &", 31},
        // A carriage return is no leading blank, so no radix form follows it: on purpose.
        {"\r&H10", 0, TypeMismatch},
    };
    for (const ReadCase& c : cases)
        expectReads(c);
}

TEST(NumberFromText, RoundsToTheNearestDoubleWithinItsRange) {
    const double smallest = std::numeric_limits<double>::denorm_min();
    const ReadCase cases[] = {
        {"0.1", 0.1},
        {"123456789012345678", 123456789012345678.0},
        {"0.0000000000000000000001234", 1.234e-22},
        // 2^53 + 1 lies halfway between two doubles; the tie goes to the even one.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        {"9007199254740993.01", 9007199254740994.0},
        // Only 18 significant digits count: the later "1" cannot break the tie.
        {"9007199254740993.0001", 9007199254740992.0},
        {"123456789012345678.9", 123456789012345678.0},
        {"12345678901234567891234", 12345678901234567800000.0},
        {"1E308", 1e308},
        {"1.7976931348623155E308", 1.7976931348623155e308},
        {"-1.7976931348623155E308", -1.7976931348623155e308},
        // Coming to the largest double is out of range already.
        {"1.7976931348623157E308", 0, Overflow},
        {"1E309", 0, Overflow},
        {"-1E309", 0, Overflow},
        {"1E400", 0, Overflow},
        {"1E400%", 0, Overflow},
        {"1E99999999999", 0, Overflow},
        {"0.000001E99999999999", 0, Overflow},
        {"0E99999999999", 0},
        {"000.000E400", 0},
        {"4.9406564584124654E-324", smallest},
        {"3E-324", smallest},
        {"2E-324", 0},
        {"1E-400", 0},
        {"-1E-400", 0},
        {"1E-99999999999", 0},
        {"100000E-99999999999", 0},
    };
    for (const ReadCase& c : cases)
        expectReads(c);
}

TEST(NumberFromText, ExaminesAtMost255CharactersFromTheNumberOn) {
    const std::string digits255 = "1" + std::string(254, '0');
    const ReadCase cases[] = {
        {digits255, 1e254},
        {digits255 + "0", 1e254},
        {"   " + digits255 + "0", 1e254},
        // The suffix behind the limit is never looked at.
        {digits255 + "%", 1e254},
        {"1" + std::string(253, '0') + "%", 0, TypeMismatch},
        {"1" + std::string(253, ' ') + "2", 12},
        {"1" + std::string(254, ' ') + "2", 1},
        {"." + std::string(253, '0') + "1", 1e-254},
        {"." + std::string(254, '0') + "1", 0},
        {"1E" + std::string(252, '0') + "9", 1e9},
        {"&H" + std::string(252, '0') + "1", 1},
        {"&H" + std::string(253, '0') + "1", 0},
    };
    for (const ReadCase& c : cases)
        expectReads(c);
}

TEST(NumberFromText, ReadsTheNumbersOfTheRun) {
    EXPECT_EQ(numberFromText("07"), 7);
    EXPECT_EQ(numberFromText("03"), 3);
    EXPECT_EQ(numberFromText("241"), 241);
    EXPECT_EQ(numberFromText("65535"), 65535);
}

TEST(LongToHexText, WritesTheUnsigned32BitValue) {
    struct HexCase {
        std::int32_t n;
        const char* text;
    };
    const HexCase cases[] = {
        {0, "0"},         {10, "A"},
        {241, "F1"},      {255, "FF"},
        {280, "118"},     {4096, "1000"},
        {65535, "FFFF"},  {std::numeric_limits<std::int32_t>::max(), "7FFFFFFF"},
        {-1, "FFFFFFFF"}, {std::numeric_limits<std::int32_t>::min(), "80000000"},
    };
    for (const HexCase& c : cases) {
        EXPECT_EQ(longToHexText(c.n), c.text) << c.n;
    }
}

// A number and the whole number it rounds to, or nothing for Overflow.
struct RoundCase {
    double x;
    std::optional<double> rounded;
};

TEST(RoundToInteger, GoesToTheNearestTiesToEven) {
    const RoundCase cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {2.4999999, 2},
        {2.5000001, 3},
        {0.49999999999999994, 0},
        {-0.0, 0},
        {32767.4, 32767},
        {32767.5, std::nullopt},
        {32768, std::nullopt},
        {-32768.5, -32768},
        {-32768.6, std::nullopt},
        {-32769, std::nullopt},
        {1e300, std::nullopt},
        {Infinity, std::nullopt},
        {-Infinity, std::nullopt},
        {Nan, std::nullopt},
    };
    for (const RoundCase& c : cases) {
        if (c.rounded) {
            EXPECT_EQ(roundToInteger(c.x), *c.rounded) << c.x;
        } else {
            EXPECT_EQ(raisedBy([&] { roundToInteger(c.x); }), Overflow) << c.x;
        }
    }
    EXPECT_EQ(roundToInteger(2.5f), 2);
}

TEST(RoundToInteger, GivesEveryWholeNumberInRangeBack) {
    for (int n = -32768; n <= 32767; ++n) {
        ASSERT_EQ(roundToInteger(n), n);
    }
}

TEST(RoundToLong, GoesToTheNearestTiesToEven) {
    const double low = -2147483648.0;
    const double high = 2147483647.0;
    const RoundCase cases[] = {
        {2.5, 2},
        {-3.5, -4},
        {65535.5, 65536},
        {low, low},
        {low - 0.5, low},
        {low - 0.6, std::nullopt},
        {low - 1, std::nullopt},
        {high, high},
        {high - 0.5, high - 1},
        {high + 0.4, high},
        {high + 0.5, std::nullopt},
        {4503599627370497.0, std::nullopt},
        {Infinity, std::nullopt},
        {Nan, std::nullopt},
    };
    for (const RoundCase& c : cases) {
        if (c.rounded) {
            EXPECT_EQ(roundToLong(c.x), *c.rounded) << c.x;
        } else {
            EXPECT_EQ(raisedBy([&] { roundToLong(c.x); }), Overflow) << c.x;
        }
    }
}

TEST(KeepAsSingle, RoundsToTheNearestSingleTiesToEven) {
    const float largest = std::numeric_limits<float>::max();
    EXPECT_EQ(keepAsSingle(58), 58.0f);
    EXPECT_EQ(keepAsSingle(-1), -1.0f);
    EXPECT_EQ(keepAsSingle(0.1), 0.1f);
    EXPECT_EQ(keepAsSingle(1 + 0x1p-24), 1.0f);
    EXPECT_EQ(keepAsSingle(1 + 0x3p-24), 1 + 0x1p-22f);
    EXPECT_EQ(keepAsSingle(1 + 0x1.04p-24), 1 + 0x1p-23f);
    EXPECT_EQ(keepAsSingle(1e-50), 0.0f);
    EXPECT_EQ(keepAsSingle(largest), largest);
    EXPECT_EQ(keepAsSingle(0x1.fffffefffffffp127), largest);
    EXPECT_EQ(keepAsSingle(-0x1.fffffefffffffp127), -largest);
}

TEST(KeepAsSingle, RaisesOverflowForWhatNoSingleHolds) {
    for (double x : {0x1.ffffffp127, -0x1.ffffffp127, 1e39, 1e300, Infinity, -Infinity, Nan}) {
        EXPECT_EQ(raisedBy([&] { keepAsSingle(x); }), Overflow) << x;
    }
}

}  // namespace
}  // namespace repoll::prims
