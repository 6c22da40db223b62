// Placeholder until the number conversions land.
#include "prims/number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace repoll::prims {

double numberFromText(std::string_view t) { return std::atof(Text(t).c_str()); }
Text singleToText(float x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%g", x < 0 ? "" : " ", x);
    return buf;
}
Text longToHexText(std::int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(n));
    return buf;
}
std::int16_t roundToInteger(double x) { return static_cast<std::int16_t>(std::nearbyint(x)); }
std::int32_t roundToLong(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }
float keepAsSingle(double x) { return static_cast<float>(x); }

}  // namespace repoll::prims
