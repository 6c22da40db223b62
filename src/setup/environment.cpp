#include "setup/environment.h"

#include <algorithm>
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
    const std::string joined = platform::commandLineTail();
    std::string_view tail = joined;
    tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
    // The tail ends at its CR, as DOS passes it, or at a NUL.
    tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
    return prims::textUpper(prims::makeText(tail));
}

}  // namespace repoll::setup
