// Conversions between numbers and text with fixed shapes: numberFromText reads
// the number at the start of a text (decimal or &H/&O radix form, type suffix
// rules), longToHexText writes upper-case hexadecimal digits without leading
// zeros, and the roundings go to the nearest whole number with ties to even.
#pragma once

#include <cstdint>
#include <string_view>

#include "prims/text.h"

namespace repoll::prims {

double numberFromText(std::string_view t);
Text longToHexText(std::int32_t n);
std::int16_t roundToInteger(double x);
std::int32_t roundToLong(double x);

// Keeping a number in a single-precision variable: nearest single, ties to
// even; a value too large for a single raises Overflow.
float keepAsSingle(double x);

}  // namespace repoll::prims
