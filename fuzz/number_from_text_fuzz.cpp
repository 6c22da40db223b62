// numberFromText over arbitrary texts, and the conversions that follow it.
//
// Whatever the text: a finite number, or Overflow or TypeMismatch. Letters
// count in either case and blanks before the number are skipped, so neither
// upper-casing nor a blank in front changes the outcome. A text that is
// nothing but a plain decimal number gives the nearest double of its first
// 18 significant digits, as the C library reads it. The roundings go to the
// nearest whole number, ties to even, or raise Overflow; keeping a number as
// a single rounds to the nearest single; a long in hexadecimal is its
// upper-case digits without leading zeros.
//
// The same bytes serve twice: as the text, and (the first eight and four of
// them) as the bit pattern of a double and of a long.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "bytes/ascii.h"
#include "errors/run_error.h"
#include "fuzz_check.h"
#include "prims/number.h"

namespace repoll::fuzz {
namespace {

using errors::ErrorCode;

template <typename T>
struct Outcome {
    T value{};
    std::optional<ErrorCode> failure;
    bool operator==(const Outcome& other) const {
        // -0 and 0 are the same number here.
        return failure == other.failure && (failure || value == other.value);
    }
};

template <typename F>
auto attempt(F f) -> Outcome<decltype(f())> {
    try {
        return {f(), std::nullopt};
    } catch (const errors::RunError& error) {
        return {{}, error.code};
    }
}

std::string describe(const Outcome<double>& outcome) {
    if (outcome.failure) {
        return "failure " + std::to_string(static_cast<int>(*outcome.failure));
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", outcome.value);
    return text;
}

Outcome<double> read(std::string_view text) {
    return attempt([&] { return prims::numberFromText(text); });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C library's reading of a text that is a plain decimal number and
// nothing else (sign, digits with at most one point, an exponent), with
// the digits after the 18th significant one counted as zeros; nullopt for
// any other text.
NOT_COVERED std::optional<std::string> plainDecimal(std::string_view text) {
    std::string mantissa;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        mantissa += text[i++];
    }
    int significant = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size() && (isDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        if (text[i] == '.') {
            point = true;
            mantissa += '.';
            continue;
        }
        ++digits;
        const bool counts = significant > 0 || text[i] != '0';
        significant += counts ? 1 : 0;
        mantissa += significant > 18 ? '0' : text[i];
    }
    if (digits == 0) {
        return std::nullopt;
    }
    std::string exponent = "0";
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        std::string written;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            written += text[i++];
        }
        const std::size_t first = i;
        while (i < text.size() && isDigit(text[i])) {
            written += text[i++];
        }
        if (i == first) {
            return std::nullopt;  // an exponent letter alone: left to the other checks
        }
        exponent = written;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    return mantissa + "e" + exponent;
}

void checkPlainDecimal(std::string_view text, const Outcome<double>& got) {
    if (text.size() > 255) {
        return;
    }
    const std::optional<std::string> plain = plainDecimal(text);
    if (!plain) {
        return;
    }
    const double nearest = std::strtod(plain->c_str(), nullptr);
    const std::string context = "\"" + shown(text) + "\" gave " + describe(got) + ", ";
    if (std::isinf(nearest)) {
        check(got.failure == ErrorCode::Overflow, context + "not Overflow");
    } else if (std::fabs(nearest) == DBL_MAX) {
        // Just at the largest double: either side of the edge will do.
        check(got.failure == ErrorCode::Overflow || got.value == nearest,
              context + "neither Overflow nor the largest double");
    } else {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", nearest);
        check(!got.failure && got.value == nearest, context + "not the nearest double " + expected);
    }
}

template <typename Whole>
void checkRounding(double x, const Outcome<Whole>& got, const char* name) {
    const double nearest = std::nearbyint(x);
    char context[160];
    std::snprintf(context, sizeof context, "%s(%.17g) ", name, x);
    if (nearest < static_cast<double>(std::numeric_limits<Whole>::min()) ||
        nearest > static_cast<double>(std::numeric_limits<Whole>::max())) {
        check(got.failure == ErrorCode::Overflow, std::string(context) + "did not overflow");
    } else {
        check(!got.failure && static_cast<double>(got.value) == nearest,
              std::string(context) + "is not the nearest whole number, ties to even");
    }
}

void checkSingle(double x) {
    const Outcome<float> kept = attempt([&] { return prims::keepAsSingle(x); });
    char context[160];
    std::snprintf(context, sizeof context, "keepAsSingle(%.17g) ", x);
    const float nearest = static_cast<float>(x);
    if (std::isinf(nearest)) {
        check(kept.failure == ErrorCode::Overflow, std::string(context) + "did not overflow");
        return;
    }
    if (std::fabs(nearest) == FLT_MAX) {
        check(kept.failure == ErrorCode::Overflow || kept.value == nearest,
              std::string(context) + "is neither Overflow nor the largest single");
    } else {
        check(!kept.failure && kept.value == nearest,
              std::string(context) + "is not the nearest single");
    }
}

void checkHex(std::int32_t n) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%X", static_cast<std::uint32_t>(n));
    const std::string got = prims::longToHexText(n);
    check(got == expected, "longToHexText(" + std::to_string(n) + ") gave \"" + shown(got) +
                               "\", not \"" + expected + "\"");
}

void checkConversions(double x) {
    checkRounding(x, attempt([&] { return prims::roundToLong(x); }), "roundToLong");
    checkRounding(x, attempt([&] { return prims::roundToInteger(x); }), "roundToInteger");
    checkSingle(x);
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Outcome<double> got = read(text);
    const std::string context = "\"" + shown(text) + "\" gave " + describe(got);
    if (got.failure) {
        check(*got.failure == ErrorCode::Overflow || *got.failure == ErrorCode::TypeMismatch,
              context);
    } else {
        check(std::isfinite(got.value), context);
        checkConversions(got.value);
    }
    const Outcome<double> upper = read(repoll::bytes::dosUpper(text));
    check(upper == got, context + ", upper-cased " + describe(upper));
    const Outcome<double> blanked = read(" \t\n" + std::string(text));
    check(blanked == got, context + ", after blanks " + describe(blanked));
    checkPlainDecimal(text, got);

    if (size >= sizeof(double)) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        if (std::isfinite(x)) {
            checkConversions(x);
        }
    }
    if (size >= sizeof(std::int32_t)) {
        std::int32_t n = 0;
        std::memcpy(&n, data, sizeof n);
        checkHex(n);
    }
    return 0;
}
