#include "bytes/ascii.h"

#include <algorithm>

namespace repoll::bytes {

std::string dosUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), upperCase);
    return upper;
}

bool sameInAnyCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upperCase(x) == upperCase(y); });
}

}  // namespace repoll::bytes
