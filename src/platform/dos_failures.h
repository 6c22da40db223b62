// The DOS failure that a refusal of the host means: the one table of the
// code of each condition (a missing file, a missing directory, access or
// sharing refused, no room, no handle) by what was being done and in which
// mode, and the RunError that names the file it is about.
#pragma once

#include <string_view>

#include "errors/run_error.h"
#include "platform/dos_files.h"

namespace repoll::platform {

// What was being done when the host refused.
enum class HostStep { Opening, Creating, Transfer };

// The file a failure is about: its canonical name and where it is, or would
// be, on the host, and, for a file that is open, what it is to the run.
struct FailureNaming {
    std::string_view dosName;
    std::string_view hostPath;
    const errors::NamedFile* file = nullptr;
};

// A missing file or directory says all there is; any other refusal comes with
// the host's own reason. The mode matters only to Opening and Creating.
errors::RunError hostRefusal(int negativeErrno, HostStep step, const FailureNaming& naming,
                             OpenMode mode = OpenMode::Input);

errors::RunError failureAbout(const FailureNaming& naming, errors::ErrorCode code,
                              errors::FailureCause cause = errors::FailureCause::None,
                              std::string_view subject = {});

bool isMissingFile(int negativeErrno);
bool isMissingDirectory(int negativeErrno);

// The three open modes as columns of a table: Input 0, Output 1, Append 2.
std::size_t modeColumn(OpenMode mode);

}  // namespace repoll::platform
