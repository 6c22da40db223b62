#include "platform/host_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake_station.h"
#include "platform/real_station.h"
#include "support/fake_host.h"
#include "support/scratch_dir.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;
using repoll::testing::RealDriveScope;

// The entry a canonical component names: the same bytes first, else the one
// entry that is it in upper case, else the one whose 8.3 form it is; a second
// entry that fits at that step is named beside the first, never chosen.
TEST(HostLookup, TheEntryAComponentNames) {
    const struct {
        std::vector<std::string> names;
        const char* component;
        std::optional<std::string> name;
        std::optional<std::string> alike;
    } cases[] = {
        {{"bink.log", "BINK.LOG"}, "BINK.LOG", "BINK.LOG", std::nullopt},
        {{"Bink.Log"}, "BINK.LOG", "Bink.Log", std::nullopt},
        {{"fidonet-station"}, "FIDONET-.STAT", "fidonet-station", std::nullopt},
        {{"verylongname"}, "VERYLONG.NAME", "verylongname", std::nullopt},
        {{"README", "readme"}, "README", "README", std::nullopt},
        {{"ReadMe", "readme"}, "README", "ReadMe", "readme"},
        {{"Notes.txt", "notes.TXT", "other"}, "NOTES.TXT", "Notes.txt", "notes.TXT"},
        {{"verylongname", "VeryLongName"}, "VERYLONG.NAME", "verylongname", "VeryLongName"},
        // An entry in upper case wins before any 8.3 form is looked at.
        {{"verylongname", "Verylong.name"}, "VERYLONG.NAME", "Verylong.name", std::nullopt},
        {{"longfilename.x.y"}, "LONGFILE.NAME", std::nullopt, std::nullopt},
        {{}, "BINK.LOG", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const EntryMatch match = matchEntry(c.names, c.component);
        EXPECT_EQ(match.name, c.name) << c.component;
        EXPECT_EQ(match.alike, c.alike) << c.component;
    }
}

TEST(HostLookup, ASpellingIsTheComponentInOtherLetterCase) {
    EXPECT_TRUE(isSpellingOf("bink.log", "BINK.LOG"));
    EXPECT_TRUE(isSpellingOf("BINK.LOG", "BINK.LOG"));
    EXPECT_FALSE(isSpellingOf("bink.lo", "BINK.LOG"));
    EXPECT_FALSE(isSpellingOf("verylongname", "VERYLONG.NAME"));
    EXPECT_FALSE(isSpellingOf("\x84.log", "\x8E.LOG"));
}

// A file made for a path keeps its written name where that, upper-cased, is
// the canonical one.
TEST(HostLookup, TheNameOfAFileMadeForAPath) {
    FakeHostScope scope("C=/c");
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\BT\\bink2.log", "bink2.log"}, {"C:\\BT\\Bink2.Log", "Bink2.Log"},
        {"C:\\BT\\BINK2.LOG", "BINK2.LOG"}, {"C:\\BT\\verylongname", "VERYLONG.NAME"},
        {"C:\\BT\\abc.defgh", "ABC.DEF"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(creationName(resolveDosPath(path)), name) << path;
    }
}

TEST(HostLookup, JoinsInTheStyleOfTheHost) {
    {
        FakeHostScope scope("C=/c");
        EXPECT_EQ(hostJoin("/c/bt", "bink.log"), "/c/bt/bink.log");
        EXPECT_EQ(hostJoin("/", "c"), "/c");
    }
    {
        FakeHostScope scope("C=D:\\fido", "D:\\fido", HostPathStyle::Windows);
        EXPECT_EQ(hostJoin("D:\\fido", "bt"), "D:\\fido\\bt");
        EXPECT_EQ(hostJoin("E:\\", "root.txt"), "E:\\root.txt");
    }
}

TEST(HostLookup, LookupAndFailureCodesOnAFakeHost) {
    const LookupCase cases[] = {
        // Found by the same bytes, by upper case, or by the 8.3 form.
        {"C:\\BT\\LOG\\BINK.LOG", In, "/c/bt/log/bink.log"},
        {"C:\\MAILER\\DURAZA.CFG", In, "/c/MAILER/DURAZA.CFG"},
        {"C:/MIXED/FILE.TXT", In, "/c/Mixed/File.Txt"},
        // A name given with the long host name in it reaches it by its 8.3 form.
        {"C:\\FIDONET-STATION\\IN.TXT", In, "/c/fidonet-station/in.txt"},
        {"C:\\TWINS\\README", In, "/c/twins/README"},
        {"C:\\TWINS\\VERYLONG.NAME", In, "/c/twins/VERYLONG.NAME"},
        // longfilename.x.y has no 8.3 form, so it is no second candidate.
        {"C:\\DOTS\\LongFileNames", In, "/c/dots/longfilenames"},
        {"D:\\ROOT.TXT", In, "/d/root.txt"},
        // A doubled separator stays in the same directory.
        {"C:\\MAILER\\\\DURAZA.CFG", In, "/c/MAILER/DURAZA.CFG"},
        // Two candidates at one step: never a guess.
        {"C:\\TWINS\\NOTES.TXT", In, "code 75"},
        {"C:\\TWINS\\LONGFILENAME", In, "code 75"},
        {"C:\\TWINS\\NOTES.TXT", Out, "code 75"},
        // Missing file against missing directory.
        {"C:\\BT\\NOSUCH.LOG", In, "code 53"},
        {"C:\\NOSUCH\\X.LOG", In, "code 76"},
        {"C:\\NOSUCH\\X.LOG", Out, "code 76"},
        {"C:\\NOSUCH\\X.LOG", App, "code 76"},
        {"C:\\NOSUCH\\", In, "code 76"},
        {"C:\\AFILE\\X", In, "code 76"},
        {"C:\\AFILE\\", Out, "code 76"},
        // An absolute path on a drive that is not mapped, or whose DIR is missing.
        {"Q:\\X.LOG", In, "code 76"},
        {"Q:\\X.LOG", Out, "code 76"},
        {"E:\\X.LOG", In, "code 76"},
        {"E:\\", In, "code 76"},
        // A directory given as a file.
        {"C:\\BT", In, "code 75"},
        {"C:\\BT", Out, "code 75"},
        {"C:\\BT", App, "code 75"},
        {"C:\\BT\\", In, "code 75"},
        {"C:\\", Out, "code 75"},
        // Permission bits, as an unprivileged user meets them (fake host).
        {"C:\\READONLY.TXT", In, "/c/readonly.txt"},
        {"C:\\READONLY.TXT", Out, "code 75"},
        {"C:\\READONLY.TXT", App, "code 75"},
        {"C:\\WONLY.TXT", In, "code 75"},
        {"C:\\WONLY.TXT", Out, "opened"},
        {"C:\\WONLY.TXT", App, "code 75"},
        // Another program's lock.
        {"C:\\LOCKED.TXT", In, "code 70"},
        {"C:\\LOCKED.TXT", Out, "code 70"},
        {"C:\\LOCKED.TXT", App, "code 70"},
        // Creating refused: a full directory, or for another reason.
        {"C:\\FULL\\NEW.TXT", Out, "code 67"},
        {"C:\\FULL\\NEW.TXT", App, "code 67"},
        {"C:\\QUOTA\\NEW.TXT", App, "code 67"},
        {"C:\\NORIGHTS\\NEW.TXT", Out, "code 75"},
        {"C:\\NORIGHTS\\NEW.TXT", App, "code 75"},
        {"C:\\FULL\\NEW.TXT", In, "code 53"},
        {"C:\\SECRET\\X.TXT", In, "code 75"},
        // The null device, in any directory, whether or not it exists.
        {"C:\\NUL", In, "null"},
        {"C:\\NOSUCH\\NUL.LOG", Out, "null"},
        {"Q:\\NUL.TXT", App, "null"},
        {"C:\\NULL", In, "code 53"},
    };
    for (const LookupCase& c : cases) {
        FakeHostScope scope("C=/c;D=/d;E=/nonexistent");
        buildStation(scope.host);
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome)
            << c.canonicalName << " mode " << static_cast<int>(c.mode);
        EXPECT_EQ(scope.host.openHandles, 0) << c.canonicalName;
        EXPECT_FALSE(scope.host.exists("/c/nosuch")) << "no directory is ever created";
    }
}

// The same lookup on a real directory of the host.
TEST(HostLookup, LookupOnARealDirectory) {
    const LookupCase cases[] = {
        {"C:\\BT\\LOG\\BINK.LOG", In, "bt/log/bink.log"},
        {"C:\\FIDONET-STATION\\IN.TXT", App, "fidonet-station/in.txt"},
        {"C:\\MIXED\\FILE.TXT", In, "Mixed/File.Txt"},
        {"C:\\BT\\NOSUCH.LOG", In, "code 53"},
        {"C:\\NOSUCH\\X.LOG", In, "code 76"},
        {"C:\\AFILE\\X.LOG", Out, "code 76"},
        {"C:\\BT", In, "code 75"},
        {"C:\\BT", Out, "code 75"},
        {"C:\\EMPTY", App, "code 75"},
        {"C:\\NUL", In, "null"},
        {"C:\\NOSUCH\\NUL.LOG", Out, "null"},
        {"Q:\\X.LOG", In, "code 76"},
    };
    RealStation station;
    RealDriveScope scope(station.dir);
    for (const LookupCase& c : cases) {
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome)
            << c.canonicalName << " mode " << static_cast<int>(c.mode);
    }
    EXPECT_FALSE(station.dir.exists("NUL.LOG"));
    EXPECT_FALSE(station.dir.exists("nosuch"));
}

// On a Windows host the same lookup joins with "\\", never doubled at a
// drive's root, and names a failure by the drive-qualified path.
TEST(HostLookup, LookupOnAFakeWindowsHost) {
    FakeHostScope scope("C=D:\\fido;E=E:\\;F=F:/nonexistent", "D:\\fido", HostPathStyle::Windows);
    scope.host.addFile("D:\\fido\\bt\\bink.log", "bink");
    scope.host.addFile("D:\\fido\\Mixed\\File.Txt", "mixed");
    scope.host.addFile("E:\\root.txt", "root");
    scope.host.addDirectory("D:\\fido\\outbound");
    const LookupCase cases[] = {
        {"C:\\BT\\BINK.LOG", In, "bink"},
        {"C:/MIXED/FILE.TXT", In, "mixed"},
        {"E:\\ROOT.TXT", In, "root"},
        {"C:\\BT\\NOSUCH.LOG", In, "code 53"},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(openAndRead(c.canonicalName, c.mode), c.outcome) << c.canonicalName;
    }
    DosFile made = openDosFile(resolveDosPath("C:\\OUTBOUND\\00f1000c.ilo"), App);
    closeDosFile(made);
    EXPECT_TRUE(scope.host.exists("D:\\fido\\outbound\\00f1000c.ilo"));
    made = openDosFile(resolveDosPath("E:\\NEW.TXT"), Out);
    closeDosFile(made);
    EXPECT_TRUE(scope.host.exists("E:\\NEW.TXT"));
    const auto failureOf = [](std::string_view canonicalName) {
        try {
            DosFile file = openDosFile(resolveDosPath(canonicalName), Out);
            closeDosFile(file);
        } catch (const errors::RunError& error) {
            return error.hostPath + " " + error.subject;
        }
        return std::string("opened");
    };
    EXPECT_EQ(failureOf("C:\\NOSUCH\\X.LOG"), "D:\\fido\\NOSUCH\\X.LOG ");
    EXPECT_EQ(failureOf("F:\\X.LOG"), "F:\\nonexistent\\X.LOG F:\\nonexistent");
}

}  // namespace
}  // namespace repoll::platform
