// RunError: the one failure of the system. Every operation that fails throws it
// with the code of what went wrong; only the run's error handler catches it.
// Where the failing operation knows more, the error carries it too: the file
// it was about and why, so that the handler can tell the sysop in one line.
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

// Why a file operation failed, where more is known than the code tells.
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
    AmbiguousHostNames,      // subject: the two host names that fit alike, "/" between them
    OpenOnChannel,           // channel: the channel that has the file open
    OnlyBlanksLeft,          // only blanks follow the last item
    HostNameWithoutDosForm,  // subject: a host name that no DOS name reaches
    SymbolicLink,            // a file to be written is a symbolic link, not followed
};

struct RunError {
    ErrorCode code;
    // The file: its DOS name (canonical where it has one, else as given) and,
    // where the drive is mapped, the host path it is or would be.
    std::string dosName{};
    std::string hostPath{};
    FailureCause cause = FailureCause::None;
    std::string subject{};
    int hostError = 0;
    int channel = 0;
};

// Abandons the operation in progress and every stage above it.
[[noreturn]] inline void raise(ErrorCode code) {
    throw RunError{code};
}

[[noreturn]] inline void raise(RunError error) {
    throw error;
}

}  // namespace repoll::errors
