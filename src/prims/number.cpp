#include "prims/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "bytes/ascii.h"
#include "errors/run_error.h"

namespace repoll::prims {

using errors::ErrorCode;
using errors::raise;

using bytes::isDigit;

namespace {

// How much of a text a number may take, counted from its first character.
constexpr std::size_t MaxNumberChars = 255;
// Digits behind these only set the magnitude of a decimal number.
constexpr std::size_t MaxSignificantDigits = 18;
// A value of 1 to 18 digits times ten to a power beyond this is out of the
// double range (above) or nearer to 0 than to any double (below).
constexpr int MaxDecimalPower = 400;
// A written exponent is held to this: the at most 255 digits of the number
// cannot bring a larger one back within MaxDecimalPower, and a count held
// here cannot overflow.
constexpr int MaxExponent = 1000;

// What the reading of a number learnt, for the type suffix behind it.
struct ReadNumber {
    double value = 0;
    bool anyDigit = false;
    bool writtenWhole = true;  // without decimal point and exponent
};

// The blanks before a number; a carriage return is not one of them.
bool isLeadingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The blanks that a decimal number may have anywhere in it.
bool isDecimalBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int radixDigitValue(char c, unsigned radix) {
    unsigned value = 0;
    if (isDigit(c)) {
        value = static_cast<unsigned>(bytes::digitValue(c));
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A') + 10;
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a') + 10;
    } else {
        return -1;
    }
    return value < radix ? static_cast<int>(value) : -1;
}

// s starts with the "&". Digits that need more than 32 bits wrap modulo 2^32,
// as in a 32-bit accumulator: '&H123456789' reads as '&H23456789' and
// '&H1FFFFFFFF' as -1.
ReadNumber readRadixForm(std::string_view s, std::size_t& end) {
    std::size_t pos = 1;
    unsigned radix = 8;
    if (pos < s.size() && (s[pos] == 'H' || s[pos] == 'h')) {
        radix = 16;
        ++pos;
    } else if (pos < s.size() && (s[pos] == 'O' || s[pos] == 'o')) {
        ++pos;
    }
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
    }
    ReadNumber number;
    std::uint32_t accumulator = 0;
    for (; pos < s.size(); ++pos) {
        const int digit = radixDigitValue(s[pos], radix);
        if (digit < 0)
            break;
        accumulator = accumulator * radix + static_cast<std::uint32_t>(digit);
        number.anyDigit = true;
    }
    if (negative)
        accumulator = 0u - accumulator;
    // A value that fits 16 bits is a 16-bit number: '&HFFFF' is -1.
    if (accumulator <= 0xFFFFu) {
        number.value = static_cast<std::int16_t>(accumulator);
    } else {
        number.value = static_cast<std::int32_t>(accumulator);
    }
    end = pos;
    return number;
}

// Reads a decimal number over the blanks in it.
struct DecimalCursor {
    std::string_view s;
    std::size_t pos = 0;

    // The next character that is not a blank; '\0' at the end of s, where a
    // NUL byte would end the number in the same way.
    char peek() {
        while (pos < s.size() && isDecimalBlank(s[pos]))
            ++pos;
        return pos < s.size() ? s[pos] : '\0';
    }
    void take() { ++pos; }
    bool takeSign() {
        const char c = peek();
        if (c == '+' || c == '-')
            take();
        return c == '-';
    }
};

// digits: 1 to 18 digits, the first not "0". The result is the nearest double
// to digits times ten to the power given; one that comes to the largest
// finite double or beyond is out of range.
double decimalValue(const std::string& digits, int power) {
    if (power > MaxDecimalPower)
        raise(ErrorCode::Overflow);
    if (power < -MaxDecimalPower)
        return 0;
    // No decimal point in the text, so the locale cannot change its reading.
    const std::string text = digits + 'e' + std::to_string(power);
    const double value = std::strtod(text.c_str(), nullptr);
    if (value >= std::numeric_limits<double>::max())
        raise(ErrorCode::Overflow);
    return value;
}

ReadNumber readDecimalForm(DecimalCursor& in) {
    ReadNumber number;
    const bool negative = in.takeSign();
    std::string digits;
    int power = 0;  // of ten, that digits are to be multiplied with
    bool afterPoint = false;
    for (;;) {
        const char c = in.peek();
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            number.writtenWhole = false;
            in.take();
            continue;
        }
        if (!isDigit(c))
            break;
        in.take();
        number.anyDigit = true;
        if (digits.empty() && c == '0') {
            if (afterPoint)
                --power;
        } else if (digits.size() < MaxSignificantDigits) {
            digits += c;
            if (afterPoint)
                --power;
        } else if (!afterPoint) {
            ++power;
        }
    }
    int exponent = 0;
    const char letter = in.peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        in.take();
        number.writtenWhole = false;
        const bool negativeExponent = in.takeSign();
        while (isDigit(in.peek())) {
            exponent = std::min(exponent * 10 + bytes::digitValue(in.peek()), MaxExponent);
            in.take();
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (digits.empty())
        return number;
    number.value = decimalValue(digits, power + exponent);
    // An underflow to 0 gives 0, not -0.
    if (negative && number.value != 0)
        number.value = -number.value;
    return number;
}

// "#" and "!" fit every number; "%" and "&" only a whole number written
// without decimal point and exponent that an integer or a long can hold.
void checkTypeSuffix(const ReadNumber& number, char suffix) {
    double lowest = 0;
    double highest = 0;
    if (suffix == '%') {
        lowest = std::numeric_limits<std::int16_t>::min();
        highest = std::numeric_limits<std::int16_t>::max();
    } else if (suffix == '&') {
        lowest = std::numeric_limits<std::int32_t>::min();
        highest = std::numeric_limits<std::int32_t>::max();
    } else {
        return;
    }
    if (!number.anyDigit || !number.writtenWhole || number.value < lowest ||
        number.value > highest) {
        raise(ErrorCode::TypeMismatch);
    }
}

// The nearest whole number, a tie going to the even neighbour. The fraction
// x - floor(x) of a double is exact, so no rounding mode is involved.
double roundHalfToEven(double x) {
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    return std::fmod(below, 2) == 0 ? below : below + 1;
}

template <typename Whole>
Whole roundToWhole(double x) {
    // NaN and the infinities have no nearest whole number: out of range too.
    if (!std::isfinite(x))
        raise(ErrorCode::Overflow);
    const double rounded = roundHalfToEven(x);
    if (rounded < std::numeric_limits<Whole>::min() ||
        rounded > std::numeric_limits<Whole>::max()) {
        raise(ErrorCode::Overflow);
    }
    return static_cast<Whole>(rounded);
}

}  // namespace

double numberFromText(std::string_view t) {
    std::size_t first = 0;
    while (first < t.size() && isLeadingBlank(t[first]))
        ++first;
    const std::string_view s = t.substr(first, MaxNumberChars);
    ReadNumber number;
    char suffix = '\0';
    if (!s.empty() && s[0] == '&') {
        std::size_t end = 0;
        number = readRadixForm(s, end);
        suffix = end < s.size() ? s[end] : '\0';
    } else {
        DecimalCursor in{s};
        number = readDecimalForm(in);
        suffix = in.peek();
    }
    checkTypeSuffix(number, suffix);
    return number.value;
}

Text longToHexText(std::int32_t n) {
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    auto value = static_cast<std::uint32_t>(n);
    Text reversed;
    do {
        reversed += HexDigits[value & 0xFu];
        value >>= 4;
    } while (value != 0);
    return Text(reversed.rbegin(), reversed.rend());
}

std::int16_t roundToInteger(double x) {
    return roundToWhole<std::int16_t>(x);
}

std::int32_t roundToLong(double x) {
    return roundToWhole<std::int32_t>(x);
}

float keepAsSingle(double x) {
    // Halfway between the largest single and 2^128: from here on the nearest
    // single would be infinite.
    constexpr double FirstTooLarge = 0x1.ffffffp127;
    // NaN cannot be kept either; it counts as out of range.
    if (std::isnan(x) || std::fabs(x) >= FirstTooLarge)
        raise(ErrorCode::Overflow);
    return static_cast<float>(x);
}

}  // namespace repoll::prims
