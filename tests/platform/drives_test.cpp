#include "platform/drives.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/drives_testing.h"
#include "platform/process.h"
#include "support/fake_host.h"
#include "support/golden_texts.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;

std::string describe(const DriveSetting& setting) {
    std::string text;
    for (const DriveEntry& drive : setting.drives) {
        text += std::string(1, drive.letter) + "=" + drive.hostDirectory + ";";
    }
    for (const std::string& entry : setting.ignoredEntries) {
        text += " ignored[" + entry + "]";
    }
    return text;
}

struct SettingCase {
    std::optional<std::string_view> setting;
    std::string_view parsed;
};

TEST(Drives, ParsesTheSetting) {
    FakeHostScope posixHost;
    const SettingCase cases[] = {
        {std::nullopt, "C=/;"},
        {"", "C=/;"},
        {"c=/srv/fido", "C=/srv/fido;"},
        {"C=/srv/;D=/mnt//", "C=/srv;D=/mnt;"},
        {"C=/", "C=/;"},
        {"C=//", "C=/;"},
        {"C=/a/./b/../c", "C=/a/./b/../c;"},  // nothing but trailing "/" is normalised
        {"C=/x=y", "C=/x=y;"},
        {";;C=/a;", "C=/a;"},
        {"C=/a;C=/b", "C=/b;"},
        // On purpose: the later entry of a letter wins and takes the later place.
        {"C=/a;D=/b;C=/c", "D=/b;C=/c;"},
        {";", ""},
        {"C:/a", " ignored[C:/a]"},
        {"CC=/a;1=/a;C=rel;C=;=/a;C",
         " ignored[CC=/a] ignored[1=/a] ignored[C=rel] ignored[C=] "
         "ignored[=/a] ignored[C]"},
        {"\x84=/x;D=/d", "D=/d; ignored[\x84=/x]"},
        {" C=/a", " ignored[ C=/a]"},
    };
    for (const SettingCase& c : cases) {
        EXPECT_EQ(describe(parseDriveSetting(c.setting)), c.parsed)
            << "setting [" << c.setting.value_or("(unset)") << "]";
    }
}

// A Windows directory is drive-qualified, with either separator, and is
// kept with "\\"; a path from the root alone is refused, since wine takes
// it as a Unix path in some calls and as the current drive's in others.
TEST(Drives, ParsesAWindowsSetting) {
    FakeHostScope windowsHost("", "C:\\", HostPathStyle::Windows);
    const SettingCase cases[] = {
        {"c=D:\\fido", "C=D:\\fido;"},
        {"C=D:/fido/mail/", "C=D:\\fido\\mail;"},
        {"C=d:\\;D=e:/", "C=d:\\;D=e:\\;"},
        {"C=D:\\\\", "C=D:\\;"},
        {"C=D:\\fido\\\\", "C=D:\\fido;"},
        {"C=D:", " ignored[C=D:]"},
        {"C=D:fido", " ignored[C=D:fido]"},
        {"C=\\fido", " ignored[C=\\fido]"},
        {"C=/srv/fido", " ignored[C=/srv/fido]"},
        {"C=\\\\server\\share", " ignored[C=\\\\server\\share]"},
        {"C=1:\\x", " ignored[C=1:\\x]"},
    };
    for (const SettingCase& c : cases) {
        EXPECT_EQ(describe(parseDriveSetting(c.setting)), c.parsed)
            << "setting [" << c.setting.value_or("(unset)") << "]";
    }
}

TEST(Drives, WithoutASettingEveryWindowsDriveIsTheHostsOwn) {
    FakeHostScope windowsHost("", "E:\\Mail\\bt", HostPathStyle::Windows);
    std::string expected = "C=C:\\;";
    for (const char letter : std::string_view("ABDEFGHIJKLMNOPQRSTUVWXYZ")) {
        expected += std::string(1, letter) + "=" + letter + ":\\;";
    }
    EXPECT_EQ(describe(parseDriveSetting(std::nullopt)), expected);
    EXPECT_EQ(currentDrive(), 'E');
    EXPECT_EQ(currentDirectory('E'), "MAIL\\BT");
    EXPECT_EQ(currentDirectory('C'), "");
    EXPECT_EQ(driveHostDirectory('Z'), "Z:\\");
    EXPECT_EQ(driveSetting(), "");
}

// Unset and empty give the host's default alike; the setting tells them
// apart for the line that names it.
TEST(Drives, AnEmptySettingIsTheDefaultButNotUnset) {
    FakeHostScope scope;
    for (const std::optional<std::string_view> setting :
         {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
        loadDrives(setting);
        EXPECT_EQ(driveHostDirectory('C'), "/");
        EXPECT_EQ(driveHostDirectory('D'), std::nullopt);
        EXPECT_EQ(driveSetting(), setting ? std::optional<std::string>("") : std::nullopt);
    }
}

TEST(Drives, WarnsOnceForEachIgnoredEntry) {
    FakeHostScope scope;
    ::testing::internal::CaptureStderr();
    loadDrives("bogus;C=/c;D:/d");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              golden::drivesWarning("bogus", golden::NotOfTheFormReason) +
                  golden::drivesWarning("D:/d", golden::ColonAfterTheLetterReason));
    EXPECT_EQ(driveHostDirectory('C'), "/c");
    EXPECT_EQ(driveHostDirectory('D'), std::nullopt);
}

struct IgnoredCase {
    std::string_view setting;
    std::string_view entry;
    std::string_view reason;
};

// Every ignored entry says why, as the host's shell would have it written.
TEST(Drives, TellsWhyAnEntryIsIgnored) {
    const IgnoredCase posix[] = {
        {"C=g", "C=g", golden::NotAnAbsoluteDirectoryReason},
        {"C:=/srv", "C:=/srv", golden::ColonAfterTheLetterReason},
        {"C=/srv; D=/srv", " D=/srv", golden::BlankBeforeTheLetterReason},
        {"CC=/srv", "CC=/srv", golden::NotOfTheFormReason},
        {"C", "C", golden::NotOfTheFormReason},
        {"1=/srv", "1=/srv", golden::NoDriveLetterReason},
        {"C=", "C=", golden::NoDirectoryReason},
        {"C=~/fido", "C=~/fido", golden::UnexpandedHomeReason},
        {"\"C=/srv\"", "\"C=/srv\"", golden::QuotedDrivesReason},
    };
    for (const IgnoredCase& c : posix) {
        FakeHostScope scope;
        ::testing::internal::CaptureStderr();
        loadDrives(c.setting);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  golden::drivesWarning(c.entry, c.reason))
            << c.setting;
    }
    const IgnoredCase windows[] = {
        {"C=/srv/fido", "C=/srv/fido", golden::NotAFolderWithItsDriveReason},
        // cmd's set REPOLL_DRIVES="C=D:\fido;D=D:\mail" keeps both quotes.
        {"\"C=D:\\fido;D=D:\\mail\"", "\"C=D:\\fido", golden::QuotedDrivesOnWindowsReason},
    };
    for (const IgnoredCase& c : windows) {
        FakeHostScope scope("", "C:\\", HostPathStyle::Windows);
        ::testing::internal::CaptureStderr();
        loadDrives(c.setting);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  golden::drivesWarning(c.entry, c.reason))
            << c.setting;
    }
}

struct CurrentCase {
    std::string_view setting;
    std::string_view workingDirectory;
    char drive;
    std::string_view directory;
};

TEST(Drives, CurrentDriveAndDirectoryFollowTheWorkingDirectory) {
    const CurrentCase cases[] = {
        {"", "/srv/fido/mailer", 'C', "SRV\\FIDO\\MAILER"},
        {"C=/;D=/srv/fido", "/srv/fido/mailer", 'D', "MAILER"},
        {"D=/srv/fido;C=/", "/srv/fido", 'D', ""},
        // Containment goes by components: /srv/c does not hold /srv/cx.
        {"C=/srv/c;D=/srv", "/srv/cx", 'D', "CX"},
        {"C=/srv/c", "/srv/cx", 'C', ""},
        {"E=/x;F=/y", "/z", 'E', ""},
        // The same DIR twice: the entry that came first.
        {"C=/a;D=/a", "/a/b", 'C', "B"},
        {"C=/", "/home/fidonet-station/in", 'C', "HOME\\FIDONET-.STAT\\IN"},
        // A component without an 8.3 form is kept upper-cased.
        {"C=/", "/home/fido/.cache/a.b.c", 'C', "HOME\\FIDO\\.CACHE\\A.B.C"},
        {"C=/srv/", "/srv/Bt", 'C', "BT"},
    };
    for (const CurrentCase& c : cases) {
        FakeHostScope scope(c.setting, c.workingDirectory);
        EXPECT_EQ(currentDrive(), c.drive) << c.setting << " in " << c.workingDirectory;
        EXPECT_EQ(currentDirectory(c.drive), c.directory)
            << c.setting << " in " << c.workingDirectory;
    }
}

// Windows compares paths without case and takes either separator.
TEST(Drives, TheCurrentWindowsDriveFollowsTheWorkingDirectory) {
    const CurrentCase cases[] = {
        {"C=D:\\fido", "d:\\FIDO\\mailer", 'C', "MAILER"},
        {"C=D:\\fido", "D:\\fido", 'C', ""},
        {"C=D:/fido;E=D:\\fido\\bt", "D:\\Fido\\BT\\log", 'E', "LOG"},
        // Containment goes by components: D:\fido does not hold D:\fidonet.
        {"D=C:\\;C=D:\\fido", "D:\\fidonet", 'D', ""},
        {"C=D:\\", "D:\\fidonet-station", 'C', "FIDONET-.STAT"},
        // A share that no drive holds: the first drive, at its root.
        {"", "\\\\server\\share\\fido", 'C', ""},
    };
    for (const CurrentCase& c : cases) {
        FakeHostScope scope(c.setting, c.workingDirectory, HostPathStyle::Windows);
        EXPECT_EQ(currentDrive(), c.drive) << c.setting << " in " << c.workingDirectory;
        EXPECT_EQ(currentDirectory(c.drive), c.directory)
            << c.setting << " in " << c.workingDirectory;
    }
}

TEST(Drives, OtherDrivesStandAtTheirRoots) {
    FakeHostScope scope("C=/;D=/srv", "/home/fido");
    EXPECT_EQ(currentDirectory('C'), "HOME\\FIDO");
    EXPECT_EQ(currentDirectory('D'), "");
    EXPECT_EQ(currentDirectory('E'), std::nullopt);
    EXPECT_EQ(driveHostDirectory('D'), "/srv");
    EXPECT_EQ(driveHostDirectory('E'), std::nullopt);
    EXPECT_EQ(driveHostDirectory('1'), std::nullopt);
}

TEST(Drives, ASettingWithoutAValidEntryMapsNoDrive) {
    FakeHostScope scope("junk;;", "/");
    EXPECT_EQ(currentDrive(), 'C');
    EXPECT_EQ(currentDirectory('C'), std::nullopt);
    EXPECT_EQ(driveHostDirectory('C'), std::nullopt);
}

TEST(Drives, FirstUseReadsTheEnvironment) {
    FakeHostScope scope("C=/", "/srv/fido/mailer");
    std::vector<char*> environment = {const_cast<char*>("PATH=/bin"),
                                      const_cast<char*>("REPOLL_DRIVES=m=/srv/fido"), nullptr};
    startProcess(0, nullptr, environment.data());
    forgetDrives();
    EXPECT_EQ(currentDrive(), 'M');
    EXPECT_EQ(currentDirectory('M'), "MAILER");
    EXPECT_EQ(currentDirectory('C'), std::nullopt);
    startProcess(0, nullptr, nullptr);
    forgetDrives();
    EXPECT_EQ(currentDrive(), 'C');
    EXPECT_EQ(currentDirectory('C'), "SRV\\FIDO\\MAILER");
}

}  // namespace
}  // namespace repoll::platform
