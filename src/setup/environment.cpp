#include "setup/environment.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "errors/run_error.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/process.h"

namespace repoll::setup {

using errors::ErrorCode;

namespace {

constexpr int MaxEnvironmentIndex = 255;
constexpr std::string_view TaskPrefix = "TASK=";
constexpr std::string_view MailerDirPrefix = "KVT=";

struct RequestWord {
    std::string_view tail;  // upper-cased, as the command tail has it
    CommandRequest request;
};

constexpr RequestWord RequestWords[] = {
    {"--HELP", CommandRequest::Usage},
    {"-H", CommandRequest::Usage},
    {"--VERSION", CommandRequest::Version},
    {"--CHECK", CommandRequest::Check},
};

// The check takes a log after its word and a blank.
constexpr std::string_view CheckWord = "--CHECK";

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
            context.mailerDirFound = true;
        }
    }
}

namespace {

// The command tail as DOS gave it: without leading blanks, up to its CR or a
// NUL.
std::string_view tailProper(std::string_view joined) {
    joined.remove_prefix(std::min(joined.find_first_not_of(' '), joined.size()));
    return joined.substr(0, joined.find_first_of(std::string_view("\r\0", 2)));
}

}  // namespace

Text commandTail() {
    const std::string joined = platform::commandLineTail();
    return prims::textUpper(prims::makeText(tailProper(joined)));
}

// Never raises: it is asked before the run's handler is there.
CommandRequest commandRequest() {
    const std::string joined = platform::commandLineTail();
    const std::string tail = platform::dosUpper(tailProper(joined));
    for (const RequestWord& word : RequestWords) {
        const bool withLog = word.request == CommandRequest::Check && tail.starts_with(word.tail) &&
                             tail.size() > word.tail.size() && tail[word.tail.size()] == ' ';
        if (tail == word.tail || withLog) {
            const std::optional<platform::DosPath> path = platform::acceptedDosPath(tail);
            return path && platform::dosFileExists(*path) ? CommandRequest::Run : word.request;
        }
    }
    return CommandRequest::Run;
}

Text checkedLogPath() {
    const Text tail = commandTail();
    if (!tail.starts_with(CheckWord)) {
        return Text();
    }
    const std::string_view rest = std::string_view(tail).substr(CheckWord.size());
    return Text(rest.substr(std::min(rest.find_first_not_of(' '), rest.size())));
}

}  // namespace repoll::setup
