#include "platform/held_flag.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "platform/host_files.h"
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

// Giving back removes only the very file the run made: where another
// program took the flag's name since (the flag removed and made again, by
// a run that judged it left behind), theirs stays and nothing is told.
TEST(HeldFlag, GivingBackLeavesAFlagMadeInPlaceOfOurs) {
    FlagStation station;
    ASSERT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
    station.scope.host.entries.erase(Flag);
    station.scope.host.addFile(Flag, "4711\n");
    const GivenBackFlag given = giveBackFlag();
    EXPECT_EQ(given.hostPath, Flag);
    EXPECT_EQ(given.hostError, 0);
    EXPECT_EQ(station.scope.host.contentOf(Flag), "4711\n");
    // Ours, moved away and back under its name, is still ours.
    station.scope.host.entries.erase(Flag);
    ASSERT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
    ASSERT_EQ(station.scope.host.callsMade[testing::FakeCall::Rename], 0);
    ASSERT_EQ(hostFiles().rename(Flag.c_str(), "/c/out/x"), 0);
    ASSERT_EQ(hostFiles().linkNew("/c/out/x", Flag.c_str()), 0);
    ASSERT_EQ(hostFiles().remove("/c/out/x"), 0);
    EXPECT_EQ(giveBackFlag().hostError, 0);
    EXPECT_FALSE(station.scope.host.exists(Flag));
}

TEST(HeldFlag, AFlagThatCannotBeMadeIsNotHeld) {
    FlagStation station;
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\NOSUCH\\00f1000c.bsy")), FlagOutcome::CannotMake);
    EXPECT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
}

// Giving the flag back tells what the host said where it would not remove
// it; the flag is held no more either way, and one that went meanwhile is
// given back in silence.
TEST(HeldFlag, GivingBackTellsARemovalTheHostRefused) {
    const struct {
        int removeErrno;
        bool stays;
        int told;
    } cases[] = {{0, false, 0}, {EACCES, true, EACCES}, {EIO, true, EIO}, {ENOENT, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removeErrno);
        FlagStation station;
        ASSERT_EQ(takeFlag(resolveDosPath("C:\\OUT\\00f1000c.bsy")), FlagOutcome::Made);
        if (c.removeErrno == ENOENT) {
            station.scope.host.entries.erase(Flag);
        } else {
            station.scope.host.entries[Flag].removeErrno = c.removeErrno;
        }
        const GivenBackFlag given = giveBackFlag();
        EXPECT_EQ(given.hostPath, Flag);
        EXPECT_EQ(given.hostError, c.told);
        EXPECT_EQ(station.scope.host.exists(Flag), c.stays);
        const GivenBackFlag again = giveBackFlag();
        EXPECT_EQ(again.hostPath, "");
        EXPECT_EQ(again.hostError, 0);
    }
}

}  // namespace
}  // namespace repoll::platform
