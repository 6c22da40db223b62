#include "platform/flag_content.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "bytes/ascii.h"

namespace repoll::platform {

namespace {

// More digits than any process id of a host.
constexpr std::size_t MostProcessIdDigits = 10;

}  // namespace

std::string flagContentOf(long processId) {
    return std::to_string(processId) + "\n";
}

std::optional<long> processIdInFlag(std::string_view content) {
    const std::string_view digits = flagContentShown(content);
    if (digits.empty() || digits.size() > MostProcessIdDigits ||
        !std::all_of(digits.begin(), digits.end(), bytes::isDigit)) {
        return std::nullopt;
    }
    long processId = 0;
    // An id beyond what a long holds (a 32-bit one on Windows) names no
    // process of this host.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), processId);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return processId;
}

std::string_view flagContentShown(std::string_view content) {
    if (content.ends_with("\r\n")) {
        content.remove_suffix(2);
    } else if (content.ends_with('\n')) {
        content.remove_suffix(1);
    }
    return content;
}

}  // namespace repoll::platform
