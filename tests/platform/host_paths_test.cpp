#include "platform/host_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace repoll::platform {
namespace {

constexpr HostPathStyle Posix = HostPathStyle::Posix;
constexpr HostPathStyle Windows = HostPathStyle::Windows;

struct JoinCase {
    HostPathStyle style;
    std::string_view directory;
    std::string_view name;
    std::string_view path;
};

// Never a doubled separator at a root: wine and Windows would take "D:\\x"
// and "//x" for other paths.
TEST(HostPaths, JoinsANameToADirectory) {
    const JoinCase cases[] = {
        {Posix, "/", "bt", "/bt"},
        {Posix, "/srv/fido", "bt", "/srv/fido/bt"},
        {Windows, "D:\\", "bt", "D:\\bt"},
        {Windows, "D:\\fido", "bt", "D:\\fido\\bt"},
        {Windows, "D:\\fido\\", "bt", "D:\\fido\\bt"},
        {Windows, "D:/", "bt", "D:/bt"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(joinHostPath(c.style, c.directory, c.name), c.path) << c.directory;
    }
}

struct BelowCase {
    HostPathStyle style;
    std::string_view directory;
    std::string_view path;
    std::optional<std::string_view> rest;
};

TEST(HostPaths, TellsWhatStandsBelowADirectory) {
    const BelowCase cases[] = {
        {Posix, "/", "/srv/fido", "srv/fido"},
        {Posix, "/srv/c", "/srv/c", ""},
        {Posix, "/srv/c", "/srv/c/x", "x"},
        {Posix, "/srv/c", "/srv/cx", std::nullopt},
        {Posix, "/srv/c", "/SRV/C/x", std::nullopt},
        {Posix, "/", "relative", std::nullopt},
        {Windows, "D:\\", "D:\\fido\\bt", "fido\\bt"},
        {Windows, "D:\\fido", "d:\\FIDO\\bt", "bt"},
        {Windows, "D:\\fido", "D:/fido/bt", "bt"},
        {Windows, "D:\\fido", "D:\\fido", ""},
        {Windows, "D:\\fido", "D:\\fidonet", std::nullopt},
        {Windows, "D:\\fido", "E:\\fido", std::nullopt},
        {Windows, "D:\\", "\\\\server\\share", std::nullopt},
        {Windows, "D:\\", "\\fido", std::nullopt},
    };
    for (const BelowCase& c : cases) {
        EXPECT_EQ(hostPathBelow(c.style, c.directory, c.path), c.rest)
            << c.directory << " and " << c.path;
    }
}

TEST(HostPaths, EachStyleHasItsSeparatorsAndItsDefaultMapping) {
    EXPECT_EQ(hostPathSeparators(Posix), "/");
    EXPECT_EQ(hostPathSeparators(Windows), "\\/");
    EXPECT_EQ(defaultDriveSetting(Posix), "C=/");
    const std::string windows = defaultDriveSetting(Windows);
    EXPECT_EQ(windows.substr(0, 15), "C=C:\\;A=A:\\;B=B");
    EXPECT_EQ(windows.substr(windows.size() - 5), "Z=Z:\\");
    EXPECT_EQ(windows.size(), std::size_t{26 * 5 + 25});
}

}  // namespace
}  // namespace repoll::platform
