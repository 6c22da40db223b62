#include "platform/host_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_host.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;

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

}  // namespace
}  // namespace repoll::platform
