#include "platform/dos_failures.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace repoll::platform {
namespace {

constexpr OpenMode In = OpenMode::Input;
constexpr OpenMode Out = OpenMode::Output;
constexpr OpenMode App = OpenMode::Append;

// The DOS code of a refusal by what was being done and in which mode, as a
// DOS program met them: a missing file is 53 to an open and 76 where it was
// to be made, a full disk 67 to an open or a making and 61 to a write.
TEST(DosFailures, TheCodeOfEachRefusalByStepAndMode) {
    const struct {
        int hostErrno;
        HostStep step;
        OpenMode mode;
        int code;
    } cases[] = {
        {ENOENT, HostStep::Opening, In, 53},    {ENOENT, HostStep::Creating, Out, 76},
        {ENOENT, HostStep::Transfer, In, 75},   {ENOTDIR, HostStep::Opening, In, 76},
        {ENOTDIR, HostStep::Creating, App, 76}, {EACCES, HostStep::Opening, In, 75},
        {EPERM, HostStep::Creating, Out, 75},   {EROFS, HostStep::Transfer, Out, 75},
        {EISDIR, HostStep::Opening, App, 75},   {EBUSY, HostStep::Opening, In, 70},
        {EAGAIN, HostStep::Transfer, App, 70},  {EDEADLK, HostStep::Opening, Out, 70},
        {ENOSPC, HostStep::Opening, In, 53},    {ENOSPC, HostStep::Opening, Out, 67},
        {ENOSPC, HostStep::Opening, App, 75},   {ENOSPC, HostStep::Creating, App, 67},
        {ENOSPC, HostStep::Transfer, Out, 61},  {EFBIG, HostStep::Transfer, App, 61},
        {EMFILE, HostStep::Opening, In, 53},    {EMFILE, HostStep::Opening, Out, 67},
        {ENFILE, HostStep::Opening, App, 75},   {EMFILE, HostStep::Creating, Out, 67},
        {EMFILE, HostStep::Creating, App, 75},  {EMFILE, HostStep::Transfer, In, 75},
        {EIO, HostStep::Opening, In, 53},       {EIO, HostStep::Opening, Out, 67},
        {EIO, HostStep::Creating, App, 75},     {EIO, HostStep::Transfer, Out, 75},
    };
    for (const auto& c : cases) {
        const errors::RunError error =
            hostRefusal(-c.hostErrno, c.step, {"C:\\OUT\\X.TXT", "/c/out/X.TXT"}, c.mode);
        EXPECT_EQ(static_cast<int>(error.code), c.code)
            << "errno " << c.hostErrno << " step " << static_cast<int>(c.step) << " mode "
            << static_cast<int>(c.mode);
    }
}

// A missing file or directory says all there is; every other refusal brings
// the host's own reason along. Each names the file.
TEST(DosFailures, ARefusalNamesTheFileAndTheHostsReason) {
    const struct {
        int hostErrno;
        errors::FailureCause cause;
        int hostError;
    } cases[] = {
        {ENOENT, errors::FailureCause::None, 0},
        {ENOTDIR, errors::FailureCause::None, 0},
        {EACCES, errors::FailureCause::HostRefused, EACCES},
        {ENOSPC, errors::FailureCause::HostRefused, ENOSPC},
        {EIO, errors::FailureCause::HostRefused, EIO},
    };
    for (const auto& c : cases) {
        const errors::RunError error =
            hostRefusal(-c.hostErrno, HostStep::Opening, {"C:\\OUT\\X.TXT", "/c/out/X.TXT"}, In);
        EXPECT_EQ(error.dosName, "C:\\OUT\\X.TXT");
        EXPECT_EQ(error.hostPath, "/c/out/X.TXT");
        EXPECT_EQ(error.cause, c.cause) << c.hostErrno;
        EXPECT_EQ(error.hostError, c.hostError) << c.hostErrno;
    }
    EXPECT_TRUE(isMissingFile(-ENOENT));
    EXPECT_FALSE(isMissingFile(-ENOTDIR));
    EXPECT_TRUE(isMissingDirectory(-ENOTDIR));
    EXPECT_FALSE(isMissingDirectory(-ENOENT));
}

TEST(DosFailures, TheModesAsColumns) {
    EXPECT_EQ(modeColumn(In), 0u);
    EXPECT_EQ(modeColumn(Out), 1u);
    EXPECT_EQ(modeColumn(App), 2u);
}

}  // namespace
}  // namespace repoll::platform
