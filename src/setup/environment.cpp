#include "setup/environment.h"

#include <optional>
#include <utility>

#include "errors/run_error.h"
#include "platform/process.h"

namespace repoll::setup {

using errors::ErrorCode;

namespace {

constexpr int MaxEnvironmentIndex = 255;
constexpr std::string_view TaskPrefix = "TASK=";
constexpr std::string_view MailerDirPrefix = "KVT=";

}  // namespace

Text environmentEntry(int index) {
    if (index < 1 || index > MaxEnvironmentIndex) {
        errors::raise(ErrorCode::IllegalFunctionCall);
    }
    if (index > platform::environmentCount()) {
        return Text();
    }
    return prims::makeText(platform::environmentAt(index - 1));
}

void scanEnvironment(shared::RunContext& context) {
    // An empty entry ends the scan, as the end of an environment block does.
    for (int index = 1;; ++index) {
        const Text entry = environmentEntry(index);
        if (entry.empty()) {
            return;
        }
        if (std::optional<Text> task = prims::textAfterPrefix(entry, TaskPrefix)) {
            context.taskId = std::move(*task);
            context.taskFound = true;
        }
        if (std::optional<Text> directory = prims::textAfterPrefix(entry, MailerDirPrefix)) {
            context.mailerDir = std::move(*directory);
        }
    }
}

Text commandTail() {
    std::string_view tail;
    const std::string joined = platform::commandLineTail();
    tail = joined;
    const size_t start = tail.find_first_not_of(' ');
    tail.remove_prefix(start == std::string_view::npos ? tail.size() : start);
    // The tail ends at its CR, as DOS passes it, or at a NUL.
    tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
    return prims::textUpper(prims::makeText(tail));
}

}  // namespace repoll::setup
