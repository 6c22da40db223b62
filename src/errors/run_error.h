// RunError: the one failure of the system. Every operation that fails throws it
// with the code of what went wrong; only the run's error handler catches it.
// Where the failing operation knows more, the error carries it too: the file
// it was about, what that file is to the run and where its name came from, or
// what else the run was doing, and why, so that the handler can tell the
// sysop in one line.
#pragma once

#include <string>

namespace repoll::errors {

enum class ErrorCode : int {
    IllegalFunctionCall = 5,
    Overflow = 6,
    TypeMismatch = 13,
    OutOfStringSpace = 14,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    DiskFull = 61,
    InputPastEnd = 62,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

// Why an operation failed, where more is known than the code tells.
// `subject` names what the cause is about.
enum class FailureCause {
    None,
    HostRefused,             // hostError: the host's own reason (an errno value)
    DriveNotMapped,          // subject: the drive letter
    DriveDirectoryMissing,   // subject: the host directory the drive is mapped to
    NoDosForm,               // subject: the component of the path that has no 8.3 form
    RefusedCharacter,        // subject: the character
    Wildcard,                // subject: the component that holds it
    AboveRoot,               // a ".." climbs above the root
    NameTooLong,             // the canonical name is longer than DOS allows
    IsDirectory,             // the name leads to a directory, not a file
    FileForDirectory,        // subject: the host file that stands where a directory is needed
    AmbiguousHostNames,      // subject and alike: the two host names that fit alike
    OpenOnChannel,           // channel: the channel that has the file open
    OnlyBlanksLeft,          // only blanks follow the last item
    HostNameWithoutDosForm,  // subject: a host name that no DOS name reaches
    NoMemoryLeft,            // the host gives no more memory
    NoName,                  // the file's name is empty: its origin names nothing
    ItemTooLong,             // an item of the file is longer than a text may be
    TextTooLong,             // subject, where the activity does not tell it: what the text is
    CharacterDevice,         // the name leads to a character device, not a file
    ItemWithoutEnd,          // an item took the most bytes of the file an item may take
    AddressNotOfForm,        // the log item's address cannot be cut into its parts
    AddressNumberTooLarge,   // the log item's net or node is no number that fits
    NoPollBefore,            // no poll named a node for the request to go to
    NoNameBeforeDot,         // the log item holds no file name to cut out
    SymbolicLink,            // a file to be written is a symbolic link, not followed
};

// What a file is to the run.
enum class FileRole {
    None,
    Configuration,
    ScannedLog,
    MailerLog,
    FlowFile,
    Marker,
    Request,
    RescanFlag,
    BusyFlag,
    AnsweredRecord,  // how far the scanned log is answered
};

// Where the name of a file came from.
enum class NameSource {
    None,
    KvtAndTask,      // text: KVT's value; task: TASK's, where it is set (taskSet)
    CommandTail,     // text: the tail
    LogfileLine,     // text: the configuration file that holds the line
    NoLogfileLine,   // text: the configuration file, which holds none
    OutboundLine,    // text: the configuration file that holds the line
    NoOutboundLine,  // text: the configuration file, which holds none
    Kvt,             // text: KVT's value
};

struct NameOrigin {
    NameSource source = NameSource::None;
    std::string text{};
    bool taskSet = false;
    std::string task{};
    // Without the line the name comes from: the item of the configuration
    // probably meant as that line, where there is one.
    std::string meant{};
};

// A file as the unit that opens it hands it on: its name as that unit gives
// it, what it is to the run and where the name came from.
struct NamedFile {
    std::string name{};
    FileRole role = FileRole::None;
    NameOrigin origin{};
};

// What the run was doing when a failure came that is about no file.
enum class Activity {
    None,
    ReadingEnvironment,
    ReadingCommandTail,
    TakingNodeAddress,  // item: the log item
    TakingFileName,     // item: the log item
};

struct RunError {
    ErrorCode code;
    // The file: its DOS name (canonical where it has one, else as given) and,
    // where the drive is mapped, the host path it is or would be.
    std::string dosName{};
    std::string hostPath{};
    FailureCause cause = FailureCause::None;
    std::string subject{};
    // The second host name, where two fit alike.
    std::string alike{};
    int hostError = 0;
    int channel = 0;
    // The file as the run named it, where the failure is about one.
    NamedFile file{};
    Activity activity = Activity::None;
    std::string item{};
};

// Abandons the operation in progress and every stage above it.
[[noreturn]] inline void raise(ErrorCode code) {
    throw RunError{code};
}

[[noreturn]] inline void raise(RunError error) {
    throw error;
}

}  // namespace repoll::errors
