#include "setup/environment.h"

#include <algorithm>
#include <optional>
#include <string>

#include "bytes/ascii.h"
#include "errors/run_error.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/host_shell.h"
#include "platform/process.h"

namespace repoll::setup {

using errors::ErrorCode;

namespace {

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

// The value of an entry as a text; `name` names the entry where the value is
// too long for one.
Text valueText(std::string_view value, std::string_view name) {
    if (value.size() > static_cast<std::size_t>(prims::MaxTextBytes)) {
        errors::raise(errors::RunError{.code = ErrorCode::IllegalFunctionCall,
                                       .cause = errors::FailureCause::TextTooLong,
                                       .subject = std::string(name),
                                       .activity = errors::Activity::ReadingEnvironment});
    }
    return prims::makeText(value);
}

}  // namespace

std::string_view environmentEntry(int index) {
    if (index < 1) {
        errors::raise(errors::RunError{.code = ErrorCode::IllegalFunctionCall,
                                       .activity = errors::Activity::ReadingEnvironment});
    }
    if (index > platform::environmentCount()) {
        return {};
    }
    return platform::environmentAt(index - 1);
}

void scanEnvironment(shared::RunContext& context) {
    // Only the values that win become texts: an entry of any length, of
    // any other name, is passed over.
    std::optional<std::string_view> task;
    std::optional<std::string_view> directory;
    // An empty entry ends the scan, as the end of an environment block does.
    for (int index = 1;; ++index) {
        const std::string_view entry = environmentEntry(index);
        if (entry.empty()) {
            break;
        }
        if (entry.starts_with(TaskPrefix)) {
            task = entry.substr(TaskPrefix.size());
        }
        if (entry.starts_with(MailerDirPrefix)) {
            directory = entry.substr(MailerDirPrefix.size());
        }
    }
    if (task) {
        context.taskId = valueText(*task, "TASK");
        context.taskFound = true;
    }
    if (directory) {
        context.mailerDir = valueText(*directory, "KVT");
        context.mailerDirFound = true;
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

std::string readCommandTail() {
    const std::string joined = platform::commandLineTail();
    return bytes::dosUpper(platform::unquotedCommandTail(tailProper(joined)));
}

CommandRequest commandRequest(std::string_view tail) {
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

Text scannedLogName(std::string_view tail) {
    if (tail.size() > static_cast<std::size_t>(prims::MaxTextBytes)) {
        errors::raise(errors::RunError{.code = ErrorCode::IllegalFunctionCall,
                                       .cause = errors::FailureCause::TextTooLong,
                                       .activity = errors::Activity::ReadingCommandTail});
    }
    return Text(tail);
}

std::string checkedLogName(std::string_view tail) {
    if (!tail.starts_with(CheckWord)) {
        return {};
    }
    tail.remove_prefix(CheckWord.size());
    // Under cmd the log is quoted as a run's whole tail is.
    return std::string(platform::unquotedCommandTail(
        tail.substr(std::min(tail.find_first_not_of(' '), tail.size()))));
}

errors::NamedFile scannedLogFile(std::string_view name) {
    return {.name = std::string(name),
            .role = errors::FileRole::ScannedLog,
            .origin = {.source = errors::NameSource::CommandTail, .text = std::string(name)}};
}

}  // namespace repoll::setup
