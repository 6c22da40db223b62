#include "platform/dos_failures.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fake_station.h"
#include "support/fake_host.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;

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

struct NamedFailureCase {
    std::string_view canonicalName;
    OpenMode mode;
    errors::ErrorCode code;
    std::string_view hostPath;
    errors::FailureCause cause;
    std::string_view subject = {};
    int hostError = 0;
    // The second of two host names that fit alike.
    std::string_view alike = {};
};

TEST(DosFailures, AFailureNamesTheFileWhereItIsOnTheHostAndWhy) {
    using errors::ErrorCode;
    using errors::FailureCause;
    const NamedFailureCase cases[] = {
        {"C:\\NOSUCH\\X.LOG", Out, ErrorCode::PathNotFound, "/c/NOSUCH/X.LOG", FailureCause::None},
        {"C:\\BT\\NOSUCH\\X.LOG", App, ErrorCode::PathNotFound, "/c/bt/NOSUCH/X.LOG",
         FailureCause::None},
        {"C:\\AFILE\\X", In, ErrorCode::PathNotFound, "/c/afile/X", FailureCause::FileForDirectory,
         "/c/afile"},
        {"Q:\\X.LOG", In, ErrorCode::PathNotFound, "", FailureCause::DriveNotMapped, "Q"},
        {"E:\\X.LOG", Out, ErrorCode::PathNotFound, "/nonexistent/X.LOG",
         FailureCause::DriveDirectoryMissing, "/nonexistent"},
        {"C:\\TWINS\\NOTES.TXT", In, ErrorCode::PathFileAccessError, "/c/twins/NOTES.TXT",
         FailureCause::AmbiguousHostNames, "Notes.txt", 0, "notes.TXT"},
        {"C:\\BT", In, ErrorCode::PathFileAccessError, "/c/bt", FailureCause::IsDirectory},
        {"C:\\BT\\", Out, ErrorCode::PathFileAccessError, "/c/bt", FailureCause::IsDirectory},
        {"C:\\READONLY.TXT", Out, ErrorCode::PathFileAccessError, "/c/readonly.txt",
         FailureCause::HostRefused, "", EACCES},
        {"C:\\WONLY.TXT", App, ErrorCode::PathFileAccessError, "/c/wonly.txt",
         FailureCause::HostRefused, "", EACCES},
        {"C:\\LOCKED.TXT", In, ErrorCode::PermissionDenied, "/c/locked.txt",
         FailureCause::HostRefused, "", EBUSY},
        {"C:\\SECRET\\X.TXT", In, ErrorCode::PathFileAccessError, "/c/secret/X.TXT",
         FailureCause::HostRefused, "", EACCES},
        {"C:\\FULL\\NEW.TXT", Out, ErrorCode::TooManyFiles, "/c/full/NEW.TXT",
         FailureCause::HostRefused, "", ENOSPC},
        {"C:\\BT\\NOSUCH.LOG", In, ErrorCode::FileNotFound, "/c/bt/NOSUCH.LOG", FailureCause::None},
        // longfilename.x.y has no 8.3 form: the lookup never reaches it.
        {"C:\\DOTS\\LONGFILE.NAM\\X", In, ErrorCode::PathNotFound, "/c/dots/LONGFILE.NAM/X",
         FailureCause::HostNameWithoutDosForm, "/c/dots/longfilename.x.y"},
    };
    for (const NamedFailureCase& c : cases) {
        FakeHostScope scope("C=/c;D=/d;E=/nonexistent");
        buildStation(scope.host);
        try {
            DosFile file = openDosFile(resolveDosPath(c.canonicalName), c.mode);
            closeDosFile(file);
            ADD_FAILURE() << c.canonicalName << " was opened";
        } catch (const errors::RunError& error) {
            EXPECT_EQ(error.code, c.code) << c.canonicalName;
            EXPECT_EQ(error.dosName, c.canonicalName);
            EXPECT_EQ(error.hostPath, c.hostPath) << c.canonicalName;
            EXPECT_EQ(error.cause, c.cause) << c.canonicalName;
            EXPECT_EQ(error.subject, c.subject) << c.canonicalName;
            EXPECT_EQ(error.hostError, c.hostError) << c.canonicalName;
            EXPECT_EQ(error.alike, c.alike) << c.canonicalName;
        }
    }
}

TEST(DosFailures, NoFreeHandleGivesTheCodeOfTheMode) {
    const LookupCase cases[] = {
        {"C:\\BT\\LOG\\BINK.LOG", In, "code 53"},  {"C:\\BT\\LOG\\BINK.LOG", Out, "code 67"},
        {"C:\\BT\\LOG\\BINK.LOG", App, "code 75"}, {"C:\\BT\\LOG\\NEW.LOG", Out, "code 67"},
        {"C:\\BT\\LOG\\NEW.LOG", App, "code 75"},
    };
    for (const LookupCase& c : cases) {
        FakeHostScope scope("C=/c");
        buildStation(scope.host);
        scope.host.handlesLeft = 0;
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome)
            << c.canonicalName << " mode " << static_cast<int>(c.mode);
    }
}

}  // namespace
}  // namespace repoll::platform
