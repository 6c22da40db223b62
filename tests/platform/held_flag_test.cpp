#include "platform/held_flag.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "support/fake_host.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;

std::string thisProcessId() {
#ifdef _WIN32
    return std::to_string(::_getpid());
#else
    return std::to_string(::getpid());
#endif
}

const std::string Flag = "/c/out/00f1000c.bsy";
const std::string OtherFlag = "/c/out/00f10005.bsy";

struct FlagStation {
    FakeHostScope scope{"C=/c"};
    FlagStation() { scope.host.addDirectory("/c/out"); }
    ~FlagStation() { giveBackFlag(); }
    FlagStation(const FlagStation&) = delete;
    FlagStation& operator=(const FlagStation&) = delete;
};

// The flag made holds this process's id and a line feed, and is removed when
// it is given back; while it is held no second one is made.
TEST(HeldFlag, OneFlagAtATimeUntilItIsGivenBack) {
    FlagStation station;
    ASSERT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
    EXPECT_EQ(station.scope.host.contentOf(Flag), thisProcessId() + "\n");
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f10005.bsy")), FlagOutcome::CannotMake);
    EXPECT_FALSE(station.scope.host.exists(OtherFlag));
    giveBackFlag();
    EXPECT_FALSE(station.scope.host.exists(Flag));
    // Given back, the next one is made.
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f10005.bsy")), FlagOutcome::Made);
    EXPECT_TRUE(station.scope.host.exists(OtherFlag));
}

// A flag that stands is another's: it is not made, and giving back what is
// not held leaves it where it is.
TEST(HeldFlag, AnothersFlagIsNeverTouched) {
    FlagStation station;
    station.scope.host.addFile(Flag, "4711\n");
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Exists);
    giveBackFlag();
    EXPECT_EQ(station.scope.host.contentOf(Flag), "4711\n");
    // Nor once ours was given back and another made one of the same name.
    station.scope.host.entries.erase(Flag);
    ASSERT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
    giveBackFlag();
    station.scope.host.addFile(Flag, "4711\n");
    giveBackFlag();
    EXPECT_EQ(station.scope.host.contentOf(Flag), "4711\n");
}

TEST(HeldFlag, AFlagThatCannotBeMadeIsNotHeld) {
    FlagStation station;
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\NOSUCH\\00f1000c.bsy")), FlagOutcome::CannotMake);
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
}

}  // namespace
}  // namespace repoll::platform
