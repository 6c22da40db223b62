#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/process.h"

namespace repoll::platform {

namespace {

// Linux numbers its processes below 2^22, Windows below 2^32 in multiples of
// four, and neither anywhere near this.
constexpr std::int64_t MostProcessId = 2'147'483'647;

}  // namespace

std::optional<long> processIdOfDigits(std::string_view digits) {
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value > MostProcessId) {
        return std::nullopt;
    }
    return static_cast<long>(value);
}

}  // namespace repoll::platform
