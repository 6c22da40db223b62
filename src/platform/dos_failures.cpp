#include "platform/dos_failures.h"

#include <cerrno>

namespace repoll::platform {

using errors::ErrorCode;
using errors::FailureCause;
using errors::RunError;

namespace {

// What a refusal of the host means in DOS terms.
enum class HostCondition {
    MissingFile,
    MissingDirectory,
    AccessRefused,
    SharingRefused,
    NoRoom,
    NoHandle,
    Other,
};

struct ErrnoCondition {
    int errnoValue;
    HostCondition condition;
};

constexpr ErrnoCondition ErrnoConditions[] = {
    {ENOENT, HostCondition::MissingFile},    {ENOTDIR, HostCondition::MissingDirectory},
    {EACCES, HostCondition::AccessRefused},  {EPERM, HostCondition::AccessRefused},
    {EROFS, HostCondition::AccessRefused},   {EISDIR, HostCondition::AccessRefused},
    {EBUSY, HostCondition::SharingRefused},  {ETXTBSY, HostCondition::SharingRefused},
    {EAGAIN, HostCondition::SharingRefused}, {EWOULDBLOCK, HostCondition::SharingRefused},
    {ENOLCK, HostCondition::SharingRefused}, {EDEADLK, HostCondition::SharingRefused},
    {ENOSPC, HostCondition::NoRoom},
#ifdef EDQUOT  // a quota is a POSIX host's
    {EDQUOT, HostCondition::NoRoom},
#endif
    {EMLINK, HostCondition::NoRoom},         {EFBIG, HostCondition::NoRoom},
    {EMFILE, HostCondition::NoHandle},       {ENFILE, HostCondition::NoHandle},
};

HostCondition conditionOf(int negativeErrno) {
    for (const ErrnoCondition& row : ErrnoConditions) {
        if (row.errnoValue == -negativeErrno) {
            return row.condition;
        }
    }
    return HostCondition::Other;
}

struct ConditionCodes {
    HostCondition condition;
    ErrorCode byOpen[3];    // by mode
    ErrorCode byCreate[3];  // by mode; Input never creates
    ErrorCode transfer;     // reading or writing
};

constexpr ErrorCode E53 = ErrorCode::FileNotFound;
constexpr ErrorCode E61 = ErrorCode::DiskFull;
constexpr ErrorCode E67 = ErrorCode::TooManyFiles;
constexpr ErrorCode E70 = ErrorCode::PermissionDenied;
constexpr ErrorCode E75 = ErrorCode::PathFileAccessError;
constexpr ErrorCode E76 = ErrorCode::PathNotFound;

// The code of each condition by what was being done. A missing file that
// Output or Append would open is created instead, so those two cells are
// never met.
// clang-format off
constexpr ConditionCodes CodeTable[] = {
    //                                  opening            creating           read or
    // condition                        input output append      output append write
    {HostCondition::MissingFile,       {E53,  E53,   E53},  {E76, E76,   E76},  E75},
    {HostCondition::MissingDirectory,  {E76,  E76,   E76},  {E76, E76,   E76},  E75},
    {HostCondition::AccessRefused,     {E75,  E75,   E75},  {E75, E75,   E75},  E75},
    {HostCondition::SharingRefused,    {E70,  E70,   E70},  {E70, E70,   E70},  E70},
    {HostCondition::NoRoom,            {E53,  E67,   E75},  {E67, E67,   E67},  E61},
    {HostCondition::NoHandle,          {E53,  E67,   E75},  {E67, E67,   E75},  E75},
    {HostCondition::Other,             {E53,  E67,   E75},  {E67, E67,   E75},  E75},
};
// clang-format on

ErrorCode codeFor(HostCondition condition, HostStep step, OpenMode mode) {
    for (const ConditionCodes& row : CodeTable) {
        if (row.condition == condition) {
            switch (step) {
                case HostStep::Opening:
                    return row.byOpen[modeColumn(mode)];
                case HostStep::Creating:
                    return row.byCreate[modeColumn(mode)];
                case HostStep::Transfer:
                    return row.transfer;
            }
        }
    }
    return ErrorCode::PathFileAccessError;
}

}  // namespace

std::size_t modeColumn(OpenMode mode) {
    switch (mode) {
        case OpenMode::Input:
            return 0;
        case OpenMode::Output:
            return 1;
        case OpenMode::Append:
            break;
    }
    return 2;
}

RunError hostRefusal(int negativeErrno, HostStep step, const FailureNaming& naming, OpenMode mode) {
    const HostCondition condition = conditionOf(negativeErrno);
    RunError error = failureAbout(naming, codeFor(condition, step, mode));
    if (condition != HostCondition::MissingFile && condition != HostCondition::MissingDirectory) {
        error.cause = FailureCause::HostRefused;
        error.hostError = -negativeErrno;
    }
    return error;
}

RunError failureAbout(const FailureNaming& naming, ErrorCode code, FailureCause cause,
                      std::string_view subject) {
    RunError error{.code = code,
                   .dosName = std::string(naming.dosName),
                   .hostPath = std::string(naming.hostPath),
                   .cause = cause,
                   .subject = std::string(subject)};
    if (naming.file != nullptr) {
        error.file = *naming.file;
    }
    return error;
}

bool isMissingFile(int negativeErrno) {
    return conditionOf(negativeErrno) == HostCondition::MissingFile;
}

bool isMissingDirectory(int negativeErrno) {
    return conditionOf(negativeErrno) == HostCondition::MissingDirectory;
}

}  // namespace repoll::platform
