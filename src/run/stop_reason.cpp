#include "run/stop_reason.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "outbound/request.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/host_shell.h"
#include "prims/text.h"
#include "run/run_notes.h"
#include "run/shown_text.h"

namespace repoll::run {

using errors::Activity;
using errors::ErrorCode;
using errors::FailureCause;
using errors::FileRole;
using errors::NameOrigin;
using errors::NameSource;
using errors::RunError;

namespace {

// The names the hints give as examples.
constexpr std::string_view ExampleLog = "C:\\BT\\BINK.LOG";
constexpr std::string_view ExampleMailerDir = "C:\\MAILER";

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

// What the run does with a file of that role.
std::string_view verbOf(FileRole role) {
    switch (role) {
        case FileRole::Configuration:
        case FileRole::ScannedLog:
            return "cannot read ";
        case FileRole::MailerLog:
        case FileRole::FlowFile:
        case FileRole::Marker:
        case FileRole::Request:
        case FileRole::RescanFlag:
        case FileRole::BusyFlag:
        case FileRole::AnsweredRecord:
            return "cannot write ";
        case FileRole::None:
            break;
    }
    return "cannot open ";
}

// A file that has no name to show: the origin gave none.
std::string unnamed(FileRole role) {
    switch (role) {
        case FileRole::ScannedLog:
            return "no log to scan";
        case FileRole::MailerLog:
            return "cannot write the mailer log";
        default:
            return std::string(verbOf(role)) + "a file";
    }
}

std::string whatFailedWith(const RunError& error) {
    const std::string& name = error.dosName.empty() ? error.file.name : error.dosName;
    if (name.empty()) {
        return unnamed(error.file.role);
    }
    std::string what = std::string(verbOf(error.file.role)) + shown(name);
    if (!error.hostPath.empty()) {
        what += " (" + shown(error.hostPath) + ")";
    }
    return what;
}

// What the run was doing with which file, or with what else.
std::string whatFailed(const RunError& error) {
    if (!error.dosName.empty() || error.file.role != FileRole::None) {
        return whatFailedWith(error);
    }
    switch (error.activity) {
        case Activity::ReadingEnvironment:
            return "cannot read the environment";
        case Activity::ReadingCommandTail:
            return "cannot read the command tail";
        case Activity::TakingNodeAddress:
            return "cannot take the node address from the log item " + quotedItem(error.item);
        case Activity::TakingFileName:
            return "cannot take the file name from the log item " + quotedItem(error.item);
        case Activity::None:
            break;
    }
    return "cannot go on";
}

// How REPOLL_DRIVES stands where it gave the host's default: unset or empty.
std::string_view defaultSettingState() {
    return platform::driveSetting() ? "empty" : "not set";
}

std::string settingShown() {
    const std::optional<std::string> setting = platform::driveSetting();
    if (setting && !setting->empty()) {
        return "REPOLL_DRIVES=" + quoted(*setting);
    }
    return "REPOLL_DRIVES, " + std::string(defaultSettingState()) + ",";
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

// The name of a file the origin left empty.
std::string noName(const RunError& error) {
    switch (error.file.role) {
        case FileRole::ScannedLog:
            return "the command tail is empty: name the mailer's log, as " +
                   platform::commandExample(ExampleLog);
        case FileRole::MailerLog:
            if (error.file.origin.source == NameSource::LogfileLine) {
                return "the logfile line of " + shown(error.file.origin.text) + " names no file";
            }
            return "the configuration file " + shown(error.file.origin.text) + " names no logfile" +
                   meantLineClause("logfile", error.file.origin.meant);
        default:
            return {};
    }
}

// A figure of a message in words, where a sentence says it so.
std::string inWords(int figure) {
    constexpr std::array<std::string_view, 13> Words = {"no",   "one",    "two",   "three", "four",
                                                        "five", "six",    "seven", "eight", "nine",
                                                        "ten",  "eleven", "twelve"};
    return figure >= 0 && figure < static_cast<int>(Words.size())
               ? std::string(Words[static_cast<std::size_t>(figure)])
               : std::to_string(figure);
}

// Why, for a failure the file's name does not explain.
std::string causeOfContent(const RunError& error) {
    switch (error.cause) {
        case FailureCause::NoMemoryLeft:
            return "no memory is left";
        case FailureCause::NoName:
            return noName(error);
        case FailureCause::ItemTooLong:
            return "an item of it is longer than " + std::to_string(prims::MaxTextBytes) + " bytes";
        case FailureCause::TextTooLong:
            return (error.subject.empty() ? std::string("it") : error.subject) +
                   " is longer than " + std::to_string(prims::MaxTextBytes) + " bytes";
        case FailureCause::ItemWithoutEnd:
            return "an item of it has no end within " +
                   std::to_string(channels::MostItemFileBytes) + " bytes";
        case FailureCause::AddressNotOfForm:
            return "its address is not of the form (zone:net/node.point)";
        case FailureCause::AddressNumberTooLarge:
            return "its net or node is no number that fits";
        case FailureCause::NoPollBefore:
            return "no poll came before it in this log";
        case FailureCause::NoNameBeforeDot:
            return "it holds no \".\" with " + inWords(outbound::NameBeforeDot) +
                   " characters before it";
        default:
            return {};
    }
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
            return "the name is longer than " + std::to_string(platform::MaxCanonicalNameChars) +
                   " characters";
        case FailureCause::IsDirectory:
            return "it is a directory";
        case FailureCause::FileForDirectory:
            return shown(error.subject) + " is a file, not a directory";
        case FailureCause::AmbiguousHostNames:
            return quoted(error.subject) + " and " + quoted(error.alike) + " both fit the name";
        case FailureCause::OpenOnChannel:
            return openElsewhere(error.channel);
        case FailureCause::OnlyBlanksLeft:
            return "only blanks follow its last item";
        case FailureCause::HostNameWithoutDosForm:
            return shown(error.subject) + " has no 8.3 form, so no DOS name reaches it";
        case FailureCause::SymbolicLink:
            return "it is a symbolic link; repoll does not write through it";
        case FailureCause::CharacterDevice:
            return "it is a character device, not a file";
        default:
            break;
    }
    return causeOfContent(error);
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
                   error.cause == FailureCause::CharacterDevice ||
                   error.cause == FailureCause::AmbiguousHostNames;
        default:
            return false;
    }
}

// Where the name of the file came from.
std::string nameSource(const NameOrigin& origin) {
    switch (origin.source) {
        case NameSource::KvtAndTask:
            return "its name comes from KVT=" + quoted(origin.text) +
                   (origin.taskSet ? " and TASK=" + quoted(origin.task) : ", with TASK not set");
        case NameSource::CommandTail:
            return "the name is the command tail " + quoted(origin.text);
        case NameSource::LogfileLine:
            return "the name comes from the logfile line of " + shown(origin.text);
        case NameSource::OutboundLine:
            return "the directory comes from the outbound line of " + shown(origin.text);
        case NameSource::Kvt:
            return "the directory comes from KVT=" + quoted(origin.text);
        case NameSource::NoOutboundLine:
        case NameSource::NoLogfileLine:
        case NameSource::None:
            break;
    }
    return {};
}

// The component of a canonical name that an emulator made for a long host
// name, as FIDONE~1, and whether it is the last one, which names the file.
struct EmulatorAlias {
    std::string_view name;
    bool isFile = false;
};

EmulatorAlias emulatorAlias(std::string_view dosName) {
    const std::vector<platform::PathComponent> components = platform::splitPath(dosName);
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].name.find('~') != std::string_view::npos) {
            return {components[i].name, i + 1 == components.size()};
        }
    }
    return {};
}

// A shell takes the backslashes of an unquoted C:\BT\BINK.LOG, leaving
// C:BTBINK.LOG.
bool lostItsBackslashes(std::string_view tail) {
    return tail.size() > 2 && tail[1] == ':' && tail.find('\\') == std::string_view::npos;
}

// A "~" that no shell made the home directory: "~", "~/fido", "~\fido".
bool unexpandedHome(std::string_view value) {
    return value.starts_with('~') && (value.size() == 1 || value[1] == '/' || value[1] == '\\');
}

// A name that comes from a line of the configuration file.
bool fromConfigurationLine(NameSource source) {
    return source == NameSource::LogfileLine || source == NameSource::OutboundLine ||
           source == NameSource::NoOutboundLine;
}

// A name that the shell handed over: KVT, TASK or the command tail.
bool fromTheShell(NameSource source) {
    return source == NameSource::KvtAndTask || source == NameSource::Kvt ||
           source == NameSource::CommandTail;
}

std::string withoutQuotes(std::string_view value) {
    return std::string(value.substr(1, value.size() - 2));
}

// cmd keeps the quotes of set KVT="C:\MAILER" in the value.
std::string quotedSetting(const NameOrigin& origin) {
    if (origin.source == NameSource::KvtAndTask || origin.source == NameSource::Kvt) {
        if (platform::wrappedInQuotes(origin.text)) {
            return "KVT is wrapped in quotes: remove the quotes, as " +
                   platform::settingExample("KVT", withoutQuotes(origin.text));
        }
        if (origin.taskSet && platform::wrappedInQuotes(origin.task)) {
            return "TASK is wrapped in quotes: remove the quotes, as " +
                   platform::settingExample("TASK", withoutQuotes(origin.task));
        }
    }
    return {};
}

// TASK=01 names DURAZA01.cfg; the mailer's first task has DURAZA1.cfg.
std::string taskWithLeadingZero(const RunError& error) {
    const NameOrigin& origin = error.file.origin;
    if (error.code != ErrorCode::FileNotFound || error.file.role != FileRole::Configuration ||
        !origin.taskSet || origin.task.size() < 2 || origin.task.front() != '0') {
        return {};
    }
    const std::optional<platform::DosPath> path = platform::acceptedDosPath(error.dosName);
    if (!path) {
        return {};
    }
    const std::string task = origin.task.substr(1);
    const platform::DosPath other = platform::siblingPath(*path, "DURAZA" + task + ".cfg");
    if (!platform::dosFileExists(other)) {
        return {};
    }
    return shown(other.text) + " stands there: " + platform::settingExample("TASK", task) +
           " names it";
}

// The usual mistake behind a name that the shell handed over.
std::string shellHint(const RunError& error) {
    const NameOrigin& origin = error.file.origin;
    if (std::string quoted = quotedSetting(origin); !quoted.empty()) {
        return quoted;
    }
    if (unexpandedHome(origin.text)) {
        return "its \"~\" is a name, not the home directory: " +
               std::string(platform::unexpandedHomeHint());
    }
    if (std::string task = taskWithLeadingZero(error); !task.empty()) {
        return task;
    }
    const bool missing =
        error.code == ErrorCode::PathNotFound || error.code == ErrorCode::FileNotFound;
    if (missing && origin.source == NameSource::KvtAndTask && lostItsBackslashes(origin.text)) {
        return "it has a drive letter but no \"\\\": " +
               platform::backslashesKept("value",
                                         platform::settingExample("KVT", ExampleMailerDir));
    }
    return {};
}

// The usual mistake behind a name, where the failure points to one.
std::string nameHint(const RunError& error) {
    const NameOrigin& origin = error.file.origin;
    if (error.cause == FailureCause::RefusedCharacter && fromConfigurationLine(origin.source)) {
        if (error.subject == "=" || error.subject == "\t") {
            return "the key and its value are separated by one blank";
        }
        if (error.subject == ";") {
            return "a \";\" comment cannot stand after the value";
        }
    }
    if (fromTheShell(origin.source)) {
        if (std::string hint = shellHint(error); !hint.empty()) {
            return hint;
        }
    }
    if (error.cause == FailureCause::NoDosForm) {
        if (error.file.role == FileRole::Configuration) {
            return origin.taskSet && origin.task.size() > 2 ? "TASK is at most two characters" : "";
        }
        return "a DOS name has at most eight characters, a \".\" and three more: rename the "
               "file or link it under such a name";
    }
    if (error.cause == FailureCause::HostNameWithoutDosForm) {
        return "rename it or link it under a name of 8.3 form";
    }
    const EmulatorAlias alias = emulatorAlias(error.dosName);
    if ((error.code == ErrorCode::PathNotFound || error.code == ErrorCode::FileNotFound) &&
        !alias.name.empty()) {
        return quoted(alias.name) +
               " is the name an emulator shows for a long host name: give the host " +
               (alias.isFile ? "file" : "directory") + " a name of 8.3 form";
    }
    if (origin.source == NameSource::CommandTail && error.code == ErrorCode::FileNotFound &&
        lostItsBackslashes(origin.text)) {
        return "it has a drive letter but no \"\\\": " +
               platform::backslashesKept("path", platform::commandExample(ExampleLog));
    }
    return {};
}

// What the configuration leaves out, where that is what sent the file astray.
std::string configurationGap(const RunError& error) {
    if (error.file.origin.source == NameSource::NoOutboundLine && !error.dosName.empty()) {
        return "the configuration file " + shown(error.file.origin.text) +
               " names no outbound, so the node's files go to the current directory" +
               meantLineClause("outbound", error.file.origin.meant);
    }
    return {};
}

// With REPOLL_DRIVES unset, drive C is the host's root: a DOS path of the
// mailer then points into the root, not into the station.
std::string defaultDrives(const RunError& error) {
    const std::optional<std::string> setting = platform::driveSetting();
    if (error.code == ErrorCode::PathNotFound && error.cause == FailureCause::None &&
        (!setting || setting->empty())) {
        return "REPOLL_DRIVES is " + std::string(defaultSettingState()) +
               ", so drive C is the host's " +
               platform::driveHostDirectory('C').value_or(std::string());
    }
    return {};
}

}  // namespace

std::string stopReasonLine(const RunError& error) {
    std::string line = "repoll: " + whatFailed(error) + ": " + codeName(error.code) + " (" +
                       std::to_string(static_cast<int>(error.code)) + ")";
    const bool aboutName = aboutTheName(error);
    const std::string clauses[] = {
        causeOf(error),
        aboutName ? nameSource(error.file.origin) : "",
        configurationGap(error),
        aboutName ? nameHint(error) : "",
        defaultDrives(error),
        // What the run did stands; only the record of it is missing.
        error.file.role == FileRole::AnsweredRecord ? "the next run may answer these calls again"
                                                    : "",
    };
    for (const std::string& clause : clauses) {
        if (!clause.empty()) {
            line += "; " + clause;
        }
    }
    return line + "\n";
}

}  // namespace repoll::run
