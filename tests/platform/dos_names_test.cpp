#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace repoll::platform {
namespace {

struct HostNameCase {
    std::string_view hostName;
    std::optional<std::string_view> dosForm;
};

struct SplitCase {
    std::string_view path;
    std::string_view separators;
    // Each component with the separator after it, "" after the last one.
    std::vector<std::pair<std::string, std::string>> components;
};

TEST(DosNames, SplitPathKeepsEveryComponentAndItsSeparator) {
    const SplitCase cases[] = {
        {"", DosSeparators, {{"", ""}}},
        {"A", DosSeparators, {{"A", ""}}},
        {"BT\\LOG\\BINK.LOG", DosSeparators, {{"BT", "\\"}, {"LOG", "\\"}, {"BINK.LOG", ""}}},
        {"A/B\\", DosSeparators, {{"A", "/"}, {"B", "\\"}, {"", ""}}},
        {"\\\\X", DosSeparators, {{"", "\\"}, {"", "\\"}, {"X", ""}}},
        {"..\\.", DosSeparators, {{"..", "\\"}, {".", ""}}},
        {"A/B\\C", "\\", {{"A/B", "\\"}, {"C", ""}}},
        {"srv/fido//x/", "/", {{"srv", "/"}, {"fido", "/"}, {"", "/"}, {"x", "/"}, {"", ""}}},
        {"C=/c;D=/d", ";", {{"C=/c", ";"}, {"D=/d", ""}}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const PathComponent& component : splitPath(c.path, c.separators)) {
            got.emplace_back(component.name, std::string(component.separatorAfter ? 1 : 0,
                                                         component.separatorAfter.value_or(' ')));
        }
        EXPECT_EQ(got, c.components) << "[" << c.path << "]";
    }
}

TEST(DosNames, FormOfHostNames) {
    const HostNameCase cases[] = {
        {"bink.log", "BINK.LOG"},
        {"fidonet-station", "FIDONET-.STAT"},
        {"verylongname", "VERYLONG.NAME"},
        {"abcdefghijklmnop", "ABCDEFGH.IJKL"},
        {"DURAZA12.cfg", "DURAZA12.CFG"},
        {"12345678.1234", "12345678.123"},
        {"index.html", "INDEX.HTM"},
        {"abc.", "ABC."},
        {"a b", "A B"},
        {"\x84rger", "\x84RGER"},  // only a to z change case
        {"DURAZA123.cfg", std::nullopt},
        {"a.b.c", std::nullopt},
        {".hidden", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"x+y", std::nullopt},
        {"x,y", std::nullopt},
        {"x;y", std::nullopt},
        {"x=y", std::nullopt},
        {"x[1]", std::nullopt},
        {"x|y", std::nullopt},
        {"x\"y", std::nullopt},
        {"x*y", std::nullopt},
        {"x?y", std::nullopt},
        {"x\\y", std::nullopt},
        {"x\ty", std::nullopt},
        {"", std::nullopt},
    };
    for (const HostNameCase& c : cases) {
        EXPECT_EQ(dosFormOfHostName(c.hostName), c.dosForm) << "host name [" << c.hostName << "]";
    }
}

TEST(DosNames, ShapeKeepsAnEmptyComponentAndRefusesALeadingDot) {
    EXPECT_EQ(shapeComponent(""), "");
    EXPECT_EQ(shapeComponent(".CFG"), std::nullopt);
    // A "." beyond the characters that are kept still refuses the name.
    EXPECT_EQ(shapeComponent("ABCDEFGHIJKLMNOP.X"), std::nullopt);
    EXPECT_EQ(shapeComponent("ABC.DEFGH"), "ABC.DEF");
}

TEST(DosNames, RefusedBytes) {
    for (int byte = 0; byte < 0x20; ++byte) {
        EXPECT_TRUE(isRefusedNameByte(static_cast<unsigned char>(byte))) << byte;
    }
    for (const char c : std::string_view("\"+,:;<=>[]|")) {
        EXPECT_TRUE(isRefusedNameByte(static_cast<unsigned char>(c))) << c;
    }
    for (const char c : std::string_view(" !#$%&'()-.@^_`{}~*?\\/aZ09\x7f\x80\xff")) {
        EXPECT_FALSE(isRefusedNameByte(static_cast<unsigned char>(c))) << c;
    }
}

}  // namespace
}  // namespace repoll::platform
