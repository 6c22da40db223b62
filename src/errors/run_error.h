// RunError: the one failure of the system. Every operation that fails throws it
// with the code of what went wrong; only the run's error handler catches it.
#pragma once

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

struct RunError {
    ErrorCode code;
};

// Abandons the operation in progress and every stage above it.
[[noreturn]] inline void raise(ErrorCode code) {
    throw RunError{code};
}

}  // namespace repoll::errors
