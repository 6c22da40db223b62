// The request line cut out of arbitrary "Error receiving" items: twelve
// characters from eight before the item's first ".", cut after the first
// "\" they hold; with no "." or one among the first eight characters the cut
// fails with IllegalFunctionCall, and with nothing else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "fuzz_check.h"
#include "outbound/request.h"

namespace repoll::fuzz {
namespace {

// nullopt: the cut fails.
NOT_COVERED std::optional<std::string> expectedLine(std::string_view item) {
    const std::size_t dot = item.find('.');
    if (dot == std::string_view::npos || dot < 8) {
        return std::nullopt;
    }
    std::string_view cut = item.substr(dot - 8, 12);
    const std::size_t backslash = cut.find('\\');
    if (backslash != std::string_view::npos) {
        cut.remove_prefix(backslash + 1);
    }
    return std::string(cut);
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    const std::string_view item(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> expected = expectedLine(item);
    try {
        const std::string line = repoll::outbound::requestLine(item);
        check(expected.has_value() && line == *expected,
              "item \"" + shown(item) + "\" gave the request line \"" + shown(line) + "\"" +
                  (expected ? ", not \"" + shown(*expected) + "\"" : ", not a failure"));
    } catch (const repoll::errors::RunError& error) {
        check(!expected.has_value() && error.code == repoll::errors::ErrorCode::IllegalFunctionCall,
              "item \"" + shown(item) + "\" failed with " +
                  std::to_string(static_cast<int>(error.code)) +
                  (expected ? ", not gave \"" + shown(*expected) + "\"" : ""));
    }
    return 0;
}
