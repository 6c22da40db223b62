#include "run/stop_reason.h"

#include <array>
#include <cstring>
#include <string_view>

#include "channels/channel_table.h"
#include "platform/drives.h"
#include "prims/canonical_name.h"

namespace repoll::run {

using errors::ErrorCode;
using errors::FailureCause;
using errors::RunError;
using shared::RunContext;
using shared::RunStep;

namespace {

struct CodeName {
    ErrorCode code;
    std::string_view name;
};

constexpr std::array<CodeName, 16> CodeNames = {{
    {ErrorCode::IllegalFunctionCall, "illegal function call"},
    {ErrorCode::Overflow, "overflow"},
    {ErrorCode::TypeMismatch, "type mismatch"},
    {ErrorCode::OutOfStringSpace, "out of string space"},
    {ErrorCode::BadFileNameOrNumber, "bad file name or number"},
    {ErrorCode::FileNotFound, "file not found"},
    {ErrorCode::BadFileMode, "bad file mode"},
    {ErrorCode::FileAlreadyOpen, "file already open"},
    {ErrorCode::DiskFull, "disk full"},
    {ErrorCode::InputPastEnd, "input past end"},
    {ErrorCode::BadFileName, "bad file name"},
    {ErrorCode::TooManyFiles, "too many files"},
    {ErrorCode::DeviceUnavailable, "device unavailable"},
    {ErrorCode::PermissionDenied, "permission denied"},
    {ErrorCode::PathFileAccessError, "path/file access error"},
    {ErrorCode::PathNotFound, "path not found"},
}};

// An item in the line is cut here: the start of it shows which one it was.
constexpr std::size_t ItemBytesShown = 100;

std::string codeName(ErrorCode code) {
    for (const CodeName& row : CodeNames) {
        if (row.code == code) {
            return std::string(row.name);
        }
    }
    return "error";
}

// Printable ASCII as it is; control bytes, DEL and the bytes above 0x7F,
// which a terminal of some character set takes for control codes, as \xNN.
std::string shown(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += Hex[byte >> 4];
            text += Hex[byte & 15];
        }
    }
    return text;
}

std::string quoted(std::string_view bytes) {
    return "\"" + shown(bytes) + "\"";
}

std::string shownItem(std::string_view item) {
    if (item.size() <= ItemBytesShown) {
        return quoted(item);
    }
    return "\"" + shown(item.substr(0, ItemBytesShown)) + "...\"";
}

bool reads(RunStep step) {
    return step == RunStep::Configuration || step == RunStep::OpeningScannedLog ||
           step == RunStep::Scan;
}

bool writes(RunStep step) {
    return step == RunStep::Poll || step == RunStep::Request;
}

// What the run was doing with which file, or with what else.
std::string whatFailed(const RunError& error, const RunContext& context) {
    if (!error.dosName.empty()) {
        std::string what = reads(context.step)    ? "cannot read "
                           : writes(context.step) ? "cannot write "
                                                  : "cannot open ";
        what += shown(error.dosName);
        if (!error.hostPath.empty()) {
            what += " (" + shown(error.hostPath) + ")";
        }
        return what;
    }
    if (error.code == ErrorCode::OutOfStringSpace) {
        return "cannot go on";
    }
    switch (context.step) {
        case RunStep::Environment:
            return "cannot read the environment";
        case RunStep::Configuration:
            return "cannot read " + shown(context.configPath);
        case RunStep::OpeningScannedLog:
        case RunStep::Scan:
            return "cannot read " + shown(context.scanLogPath);
        case RunStep::Poll:
            if (error.code == ErrorCode::BadFileNameOrNumber) {
                return "cannot write the mailer log";
            }
            return "cannot take the node address from the log item " + shownItem(context.stepItem);
        case RunStep::Request:
            return "cannot take the file name from the log item " + shownItem(context.stepItem);
        case RunStep::Start:
        case RunStep::Closing:
            break;
    }
    return "cannot go on";
}

std::string settingShown() {
    const std::optional<std::string> setting = platform::driveSetting();
    return setting ? "REPOLL_DRIVES=" + quoted(*setting) : "REPOLL_DRIVES, not set,";
}

std::string drivesFor(char drive) {
    return settingShown() + " maps no drive " + std::string(1, drive);
}

std::string missingDriveDirectory(const RunError& error) {
    std::string why = settingShown() + " maps drive " + shown(error.dosName.substr(0, 1)) + " to " +
                      shown(error.subject) + ", which does not exist";
    if (error.subject.find(',') != std::string::npos) {
        why += "; its entries are separated by \";\", not \",\"";
    }
    return why;
}

std::string openElsewhere(int channel) {
    switch (channel) {
        case shared::ScannedLogChannel:
            return "it is the scanned log, which is only read";
        case shared::ConfigChannel:
            return "it is the configuration file, which is only read";
        default:
            return "it is open on channel " + std::to_string(channel);
    }
}

std::string ambiguous(std::string_view names) {
    const std::size_t slash = names.find('/');
    return quoted(names.substr(0, slash)) + " and " + quoted(names.substr(slash + 1)) +
           " both fit the name";
}

// Why, as the failing operation told it.
std::string causeOf(const RunError& error) {
    switch (error.cause) {
        case FailureCause::None:
            break;
        case FailureCause::HostRefused:
            return std::string("the host says: ") + std::strerror(error.hostError);
        case FailureCause::DriveNotMapped:
            return drivesFor(error.subject.empty() ? '?' : error.subject.front());
        case FailureCause::DriveDirectoryMissing:
            return missingDriveDirectory(error);
        case FailureCause::NoDosForm:
            return quoted(error.subject) + " has no 8.3 form";
        case FailureCause::RefusedCharacter:
            return "a DOS name cannot hold " + quoted(error.subject);
        case FailureCause::Wildcard:
            return quoted(error.subject) + " holds a wildcard";
        case FailureCause::AboveRoot:
            return "its \"..\" climbs above the root";
        case FailureCause::NameTooLong:
            return "the name is longer than 129 characters";
        case FailureCause::IsDirectory:
            return "it is a directory";
        case FailureCause::FileForDirectory:
            return shown(error.subject) + " is a file, not a directory";
        case FailureCause::AmbiguousHostNames:
            return ambiguous(error.subject);
        case FailureCause::OpenOnChannel:
            return openElsewhere(error.channel);
        case FailureCause::OnlyBlanksLeft:
            return "only blanks follow its last item";
        case FailureCause::HostNameWithoutDosForm:
            return shown(error.subject) + " has no 8.3 form, so no DOS name reaches it";
    }
    return {};
}

// Why, as the step of the run tells it, for a failure that names no file.
std::string causeOfStep(const RunError& error, const RunContext& context) {
    const bool illegalCall = error.code == ErrorCode::IllegalFunctionCall;
    if (error.code == ErrorCode::OutOfStringSpace) {
        return "no memory is left";
    }
    switch (context.step) {
        case RunStep::Environment:
            return illegalCall ? "it holds 255 entries or more" : "";
        case RunStep::Configuration:
        case RunStep::Scan:
            return illegalCall ? "an item of it is longer than 32767 bytes" : "";
        case RunStep::Poll:
            if (configurationNamesNoLogfile(error, context)) {
                return "the configuration file " + shown(context.configPath) + " names no logfile";
            }
            if (illegalCall) {
                return "its address is not of the form (zone:net/node.point)";
            }
            return "its net or node is no number that fits";
        case RunStep::Request:
            if (!illegalCall) {
                return {};
            }
            if (context.requestPath.empty()) {
                return "no poll came before it in this log";
            }
            return "it holds no \".\" with eight characters before it";
        case RunStep::Start:
        case RunStep::OpeningScannedLog:
        case RunStep::Closing:
            break;
    }
    return {};
}

// The flow, marker and request files of a node share their name but for its
// last three characters.
bool isThisNodesFile(std::string_view dosName, std::string_view requestPath) {
    const std::string last = prims::lastComponentAsWritten(dosName);
    return last.size() == requestPath.size() && last.size() > 3 &&
           last.substr(0, last.size() - 3) == requestPath.substr(0, requestPath.size() - 3);
}

// What the configuration leaves out, where that is what sent the file astray.
std::string configurationGap(const RunError& error, const RunContext& context) {
    if (writes(context.step) && context.outboundDir.empty() && !error.dosName.empty() &&
        isThisNodesFile(error.dosName, context.requestPath)) {
        return "the configuration file " + shown(context.configPath) +
               " names no outbound, so the node's files go to the current directory";
    }
    return {};
}

// With REPOLL_DRIVES unset, drive C is the host's root: a DOS path of the
// mailer then points into the root, not into the station.
std::string defaultDrives(const RunError& error) {
    if (error.code == ErrorCode::PathNotFound && error.cause == FailureCause::None &&
        !platform::driveSetting()) {
        return "REPOLL_DRIVES is not set, so drive C is the host's " +
               platform::driveHostDirectory('C').value_or(std::string());
    }
    return {};
}

}  // namespace

bool configurationNamesNoLogfile(const RunError& error, const RunContext& context) {
    return error.code == ErrorCode::BadFileNameOrNumber && context.step == RunStep::Poll &&
           context.mailerLogPath.empty();
}

std::string stopReasonLine(const RunError& error, const RunContext& context) {
    std::string line = "repoll: " + whatFailed(error, context) + ": " + codeName(error.code) +
                       " (" + std::to_string(static_cast<int>(error.code)) + ")";
    const std::string clauses[] = {
        error.dosName.empty() ? causeOfStep(error, context) : causeOf(error),
        configurationGap(error, context),
        defaultDrives(error),
    };
    for (const std::string& clause : clauses) {
        if (!clause.empty()) {
            line += "; " + clause;
        }
    }
    return line + "\n";
}

}  // namespace repoll::run
