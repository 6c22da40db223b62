#include "run/stop_reason.h"

#include <array>
#include <cstring>
#include <string_view>

#include "channels/channel_table.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "run/shown_text.h"

namespace repoll::run {

using errors::ErrorCode;
using errors::FailureCause;
using errors::RunError;
using shared::FileRole;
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

std::string codeName(ErrorCode code) {
    for (const CodeName& row : CodeNames) {
        if (row.code == code) {
            return std::string(row.name);
        }
    }
    return "error";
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
            if (context.scanLogPath.empty()) {
                return "no log to scan";
            }
            return "cannot read " + shown(context.scanLogPath);
        case RunStep::Poll:
            if (error.code == ErrorCode::BadFileNameOrNumber) {
                return "cannot write the mailer log";
            }
            return "cannot take the node address from the log item " + quotedItem(context.stepItem);
        case RunStep::Request:
            return "cannot take the file name from the log item " + quotedItem(context.stepItem);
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
        case shared::MailerLogChannel:
            return "it is the mailer log, which waits for the poll line";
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
        case FailureCause::SymbolicLink:
            return "it is a symbolic link; repoll does not write through it";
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
        case RunStep::OpeningScannedLog:
            if (context.scanLogPath.empty()) {
                return "the command tail is empty: name the mailer's log, as repoll "
                       "'C:\\BT\\BINK.LOG'";
            }
            break;
        case RunStep::Start:
        case RunStep::Closing:
            break;
    }
    return {};
}

// The failure is about the name of the file, not about what the host
// allows: where the name came from is what the sysop has to look at.
bool aboutTheName(const RunError& error) {
    switch (error.code) {
        case ErrorCode::FileNotFound:
        case ErrorCode::BadFileName:
        case ErrorCode::DeviceUnavailable:
        case ErrorCode::PathNotFound:
            return !error.dosName.empty();
        case ErrorCode::PathFileAccessError:
            return error.cause == FailureCause::IsDirectory ||
                   error.cause == FailureCause::AmbiguousHostNames;
        default:
            return false;
    }
}

std::string kvtAndTask(const RunContext& context) {
    return "KVT=" + quoted(context.mailerDir) +
           (context.taskFound ? " and TASK=" + quoted(context.taskId) : ", with TASK not set");
}

// Where the name of the file that was being opened came from.
std::string nameSource(const RunContext& context) {
    switch (context.opening) {
        case FileRole::Configuration:
            return "its name comes from " + kvtAndTask(context);
        case FileRole::ScannedLog:
            return "the name is the command tail " + quoted(context.scanLogPath);
        case FileRole::MailerLog:
            return "the name comes from the logfile line of " + shown(context.configPath);
        case FileRole::NodeFile:
            if (context.outboundDir.empty()) {
                break;
            }
            return "the directory comes from the outbound line of " + shown(context.configPath);
        case FileRole::RescanFlag:
            return "the directory comes from KVT=" + quoted(context.mailerDir);
        case FileRole::None:
            break;
    }
    return {};
}

// The first component of a canonical name that an emulator made for a long
// host name, as FIDONE~1.
std::string_view emulatorAlias(std::string_view dosName) {
    for (const platform::PathComponent& component : platform::splitPath(dosName)) {
        if (component.name.find('~') != std::string_view::npos) {
            return component.name;
        }
    }
    return {};
}

// A shell takes the backslashes of an unquoted C:\BT\BINK.LOG, leaving
// C:BTBINK.LOG.
bool lostItsBackslashes(std::string_view tail) {
    return tail.size() > 2 && tail[1] == ':' && tail.find('\\') == std::string_view::npos;
}

// The usual mistake behind a name, where the failure points to one.
std::string nameHint(const RunError& error, const RunContext& context) {
    const bool configurationLine =
        context.opening == FileRole::MailerLog || context.opening == FileRole::NodeFile;
    if (error.cause == FailureCause::RefusedCharacter && configurationLine) {
        if (error.subject == "=" || error.subject == "\t") {
            return "the key and its value are separated by one blank";
        }
        if (error.subject == ";") {
            return "a \";\" comment cannot stand after the value";
        }
    }
    if (error.cause == FailureCause::NoDosForm) {
        if (context.opening == FileRole::Configuration) {
            return context.taskFound && context.taskId.size() > 2 ? "TASK is at most two characters"
                                                                  : "";
        }
        return "a DOS name has at most eight characters, a \".\" and three more: rename the "
               "file or link it under such a name";
    }
    if (error.cause == FailureCause::HostNameWithoutDosForm) {
        return "rename it or link it under a name of 8.3 form";
    }
    const std::string_view alias = emulatorAlias(error.dosName);
    if ((error.code == ErrorCode::PathNotFound || error.code == ErrorCode::FileNotFound) &&
        !alias.empty()) {
        return quoted(alias) +
               " is the name an emulator shows for a long host name: give the host directory a "
               "name of 8.3 form";
    }
    if (context.opening == FileRole::ScannedLog && error.code == ErrorCode::FileNotFound &&
        lostItsBackslashes(context.scanLogPath)) {
        return "it has a drive letter but no \"\\\": quote the path, as repoll "
               "'C:\\BT\\BINK.LOG', so that the shell keeps its backslashes";
    }
    return {};
}

// The flow, marker and request files of a node share their name but for its
// last three characters.
bool isThisNodesFile(std::string_view dosName, std::string_view requestPath) {
    const std::string_view last = platform::lastComponentAsWritten(dosName);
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
    const bool aboutName = aboutTheName(error);
    const std::string clauses[] = {
        error.dosName.empty() ? causeOfStep(error, context) : causeOf(error),
        aboutName ? nameSource(context) : "",
        configurationGap(error, context),
        aboutName ? nameHint(error, context) : "",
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
