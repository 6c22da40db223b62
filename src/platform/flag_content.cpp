#include "platform/flag_content.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "bytes/ascii.h"

namespace repoll::platform {

namespace {

// More digits than any process id of a host.
constexpr std::size_t MostProcessIdDigits = 10;
// Linux numbers its processes below 2^22, Windows below 2^32 in multiples of
// four, and neither anywhere near this: a greater number is no process id,
// and would be cut to another where the host's process ids are narrower.
constexpr std::int64_t MostProcessId = 2'147'483'647;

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
    std::int64_t processId = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), processId);
    if (error != std::errc() || end != digits.data() + digits.size() || processId > MostProcessId) {
        return std::nullopt;
    }
    return static_cast<long>(processId);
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
