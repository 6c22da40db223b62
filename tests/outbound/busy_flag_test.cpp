#include "outbound/busy_flag.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/held_flag.h"
#include "support/another_program.h"
#include "support/fake_host.h"

namespace repoll::outbound {
namespace {

using repoll::testing::FakeHost;
using repoll::testing::FakeHostScope;

constexpr std::int64_t Hours = 60 * 60;
constexpr std::string_view Node = "2:241/12";
// What another program's live flag holds: the id of a process that is there
// all the while the test runs.
const std::string Theirs = std::to_string(repoll::testing::liveProcessId()) + "\n";

struct FlagPathCase {
    const char* nodeFile;
    const char* flag;         // its DOS name
    const char* flagWritten;  // the name a made flag has on the host
};

TEST(BusyFlag, PathBesideTheNodesFile) {
    FakeHostScope scope("C=/c");
    const FlagPathCase cases[] = {
        {"C:\\OUTBOUND\\00F1000C.ILO", "C:\\OUTBOUND\\00F1000C.BSY", "00f1000c.bsy"},
        {"C:\\OUTBOUND\\00F1000C.REQ", "C:\\OUTBOUND\\00F1000C.BSY", "00f1000c.bsy"},
        {"C:\\OUT.BOX\\00F1000C.ILO", "C:\\OUT.BOX\\00F1000C.BSY", "00f1000c.bsy"},
        {"/srv/OUT/0000FFFE.ILO", "C:/SRV/OUT/0000FFFE.BSY", "0000fffe.bsy"},
        {"C:00F1000C.ILO", "C:\\00F1000C.BSY", "00f1000c.bsy"},
        {"00f1000c.ilo", "C:\\00F1000C.BSY", "00f1000c.bsy"},
    };
    for (const FlagPathCase& c : cases) {
        const platform::DosPath flag = busyFlagPath(platform::resolveDosPath(c.nodeFile));
        EXPECT_EQ(flag.text, c.flag) << c.nodeFile;
        EXPECT_EQ(flag.lastAsWritten, c.flagWritten) << c.nodeFile;
    }
}

// A node file given by its name as the run would write it.
HeldNodeFlag takeNodeFlag(std::string_view nodeFile, std::string_view node,
                          shared::RunContext& context) {
    return outbound::takeNodeFlag(platform::acceptedDosPath(nodeFile), node, context);
}

// What the run's pauses did; each pause may change the station.
struct Pauses {
    static inline int count = 0;
    static inline std::function<void(int)> onPause;
    static void pause(int milliseconds) {
        EXPECT_EQ(milliseconds, 100);
        ++count;
        if (onPause) {
            onPause(count);
        }
    }
    Pauses() {
        count = 0;
        onPause = nullptr;
        platform::setPauseSource(pause);
    }
    ~Pauses() {
        platform::setPauseSource(nullptr);
        onPause = nullptr;
    }
};

// When the host was started, as the run is told it: unknown unless a test
// says.
struct HostStart {
    static inline std::optional<std::int64_t> seconds;
    static std::optional<std::int64_t> source() { return seconds; }
    HostStart() {
        seconds.reset();
        platform::setHostStartSource(source);
    }
    ~HostStart() { platform::setHostStartSource(nullptr); }
};

const std::string FlowFile = "C:\\OUT\\00F1000C.ILO";
const std::string Ours = std::to_string(repoll::testing::thisProcessId()) + "\n";
const std::string OurFlag = "/c/out/00f1000c.bsy";

struct Station {
    FakeHostScope scope{"C=/c"};
    FakeHost& host = scope.host;
    Pauses pauses;
    HostStart hostStart;
    shared::RunContext context;
    Station() { host.addDirectory("/c/out"); }
};

// No flag is held: giving the held one back leaves a flag that another
// program made there since.
void expectNoFlagHeld(Station& station) {
    const bool there = station.host.exists(OurFlag);
    station.host.addFile(OurFlag, Theirs);
    EXPECT_EQ(platform::giveBackFlag().hostPath, "") << "a flag was still held";
    EXPECT_TRUE(station.host.exists(OurFlag));
    if (!there) {
        station.host.entries.erase(OurFlag);
    }
}

TEST(BusyFlag, AFreeNodeIsOursUntilItIsGivenBack) {
    Station station;
    {
        HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
        EXPECT_EQ(flag.state, NodeFlag::Taken);
        EXPECT_EQ(station.host.contentOf(OurFlag),
                  std::to_string(repoll::testing::thisProcessId()) + "\n");
        flag.giveBack();
        EXPECT_FALSE(station.host.exists(OurFlag));
        // Only once: the flag of whoever came next is never removed.
        station.host.addFile(OurFlag, Theirs);
    }
    EXPECT_TRUE(station.host.exists(OurFlag));
    EXPECT_EQ(station.pauses.count, 0);
    EXPECT_EQ(station.context.busyWaitMilliseconds, 0);
}

TEST(BusyFlag, ATakenFlagGoesWithItsHolder) {
    Station station;
    { const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context); }
    EXPECT_FALSE(station.host.exists(OurFlag));
    expectNoFlagHeld(station);
}

TEST(BusyFlag, ALiveFlagInAnySpellingIsWaitedFor) {
    for (const char* name : {"00f1000c.bsy", "00F1000C.BSY", "00F1000c.Bsy"}) {
        SCOPED_TRACE(name);
        Station station;
        const std::string theirs = std::string("/c/out/") + name;
        station.host.addFile(theirs, Theirs);
        Pauses::onPause = [&](int count) {
            EXPECT_FALSE(station.host.exists(OurFlag) && theirs != OurFlag);
            if (count == 3) {
                station.host.entries.erase(theirs);
            }
        };
        HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
        EXPECT_EQ(flag.state, NodeFlag::Taken);
        EXPECT_EQ(station.pauses.count, 3);
        EXPECT_EQ(station.context.busyWaitMilliseconds, 300);
        EXPECT_EQ(station.host.contentOf(OurFlag),
                  std::to_string(repoll::testing::thisProcessId()) + "\n");
    }
}

TEST(BusyFlag, TheRunWaitsTenSecondsInAll) {
    Station station;
    station.host.addFile("/c/out/00f1000c.bsy", Theirs);
    station.host.addFile("/c/out/00f10005.bsy", Theirs);
    {
        const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
        EXPECT_EQ(flag.state, NodeFlag::Busy);
    }
    EXPECT_EQ(station.pauses.count, 100);
    EXPECT_EQ(station.context.busyWaitMilliseconds, 10'000);
    EXPECT_EQ(station.host.contentOf("/c/out/00f1000c.bsy"), Theirs) << "never another's flag";
    // What is left of the ten seconds is nothing: no more waiting.
    EXPECT_EQ(takeNodeFlag("C:\\OUT\\00F10005.REQ", Node, station.context).state, NodeFlag::Busy);
    EXPECT_EQ(station.pauses.count, 100);
    // A free node is taken all the same.
    EXPECT_EQ(takeNodeFlag("C:\\OUT\\00F10007.ILO", Node, station.context).state, NodeFlag::Taken);
    EXPECT_FALSE(station.host.exists("/c/out/00f10007.bsy"));
}

TEST(BusyFlag, WhatIsLeftOfTheTenSecondsIsWaited) {
    Station station;
    station.host.addFile(OurFlag, Theirs);
    station.context.busyWaitMilliseconds = 9'700;
    EXPECT_EQ(takeNodeFlag(FlowFile, Node, station.context).state, NodeFlag::Busy);
    EXPECT_EQ(station.pauses.count, 3);
}

struct AgeCase {
    std::int64_t ageSeconds;
    NodeFlag state;
};

TEST(BusyFlag, AFlagOlderThanTwelveHoursIsLeftAndNotHeeded) {
    const AgeCase cases[] = {
        {12 * Hours + 1, NodeFlag::Without},
        {13 * Hours, NodeFlag::Without},
        {1000 * Hours, NodeFlag::Without},
        // The run reads the clock a little after the test: a few seconds
        // younger than twelve hours is as close as the test can come.
        {12 * Hours - 5, NodeFlag::Busy},
        {12 * Hours - 60, NodeFlag::Busy},
        // A flag from the future (a clock set back) is a live one.
        {-5 * Hours, NodeFlag::Busy},
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.ageSeconds);
        Station station;
        station.host.addFile("/c/out/00F1000C.BSY", Theirs).modifiedSeconds =
            std::time(nullptr) - c.ageSeconds;
        {
            const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
            EXPECT_EQ(flag.state, c.state);
            EXPECT_FALSE(station.host.exists(OurFlag));
        }
        EXPECT_EQ(station.host.contentOf("/c/out/00F1000C.BSY"), Theirs);
        EXPECT_EQ(station.pauses.count, c.state == NodeFlag::Busy ? 100 : 0);
    }
}

TEST(BusyFlag, OneLiveSpellingAmongStaleOnesIsBusy) {
    Station station;
    station.host.addFile("/c/out/00F1000C.BSY", Theirs).modifiedSeconds =
        std::time(nullptr) - 20 * Hours;
    station.host.addFile(OurFlag, "busy\n");
    station.context.busyWaitMilliseconds = 10'000;
    EXPECT_EQ(takeNodeFlag(FlowFile, Node, station.context).state, NodeFlag::Busy);
}

TEST(BusyFlag, AFlagMadeByAnotherSinceTheLookIsWaitedFor) {
    Station station;
    station.host.madeBeforeNextCreate[OurFlag] = Theirs;
    Pauses::onPause = [&](int count) {
        if (count == 2) {
            station.host.entries.erase(OurFlag);
        }
    };
    EXPECT_EQ(takeNodeFlag(FlowFile, Node, station.context).state, NodeFlag::Taken);
    EXPECT_EQ(station.pauses.count, 2);
}

TEST(BusyFlag, ANodeFileWhoseNameIsRefusedHasNoFlag) {
    Station station;
    // Twelve digits have no 8.3 form: neither the flow file nor its flag.
    EXPECT_EQ(takeNodeFlag("C:\\OUT\\FFFFFFFF0005.ILO", Node, station.context).state,
              NodeFlag::Without);
    EXPECT_FALSE(station.host.exists("/c/out/ffffffff0005.bsy"));
    EXPECT_EQ(station.pauses.count, 0);
}

TEST(BusyFlag, AFlagThatCannotBeMadeLeavesTheRunWithout) {
    struct CannotCase {
        const char* what;
        std::function<void(FakeHost&)> setUp;
        std::string nodeFile;
    };
    const CannotCase cases[] = {
        {"read-only outbound", [](FakeHost& host) { host.entries["/c/out"].createErrno = EACCES; },
         FlowFile},
        {"unlistable outbound", [](FakeHost& host) { host.entries["/c/out"].listErrno = EACCES; },
         FlowFile},
        {"full disk", [](FakeHost& host) { host.diskRoomBytes = 2; }, FlowFile},
        {"write refused", [](FakeHost& host) { host.writeErrno = EIO; }, FlowFile},
        {"no free handle", [](FakeHost& host) { host.handlesLeft = 0; }, FlowFile},
        {"missing outbound", [](FakeHost&) {}, "C:\\NOSUCH\\00F1000C.ILO"},
        {"a name the rules refuse", [](FakeHost&) {}, "C:\\OUT\\10000000C.ILO"},
        {"a drive not mapped", [](FakeHost&) {}, "E:00F1000C.ILO"},
    };
    for (const CannotCase& c : cases) {
        SCOPED_TRACE(c.what);
        Station station;
        c.setUp(station.host);
        {
            const HeldNodeFlag flag = takeNodeFlag(c.nodeFile, Node, station.context);
            EXPECT_EQ(flag.state, NodeFlag::Without);
        }
        EXPECT_EQ(station.pauses.count, 0);
        EXPECT_FALSE(station.host.exists(OurFlag)) << "no flag half made";
        expectNoFlagHeld(station);
        EXPECT_EQ(station.host.openHandles, 0);
    }
}

struct LeftBehindCase {
    std::string contents;
    bool removed;
};

// A flag that holds nothing but the id of a process that is gone, with or
// without its line end, was left by a run that was killed: it goes, and the
// node is taken at once. Anything else in it is judged by its age alone.
TEST(BusyFlag, AFlagOfAProcessThatIsGoneIsRemoved) {
    const std::string gone = std::to_string(repoll::testing::goneProcessId());
    const LeftBehindCase cases[] = {
        {gone + "\n", true},
        {gone, true},
        {gone + "\r\n", true},
        {gone + "\n\n", false},
        {" " + gone + "\n", false},
        {gone + " repoll\n", false},
        {"", false},
        {"0\n", false},
        {"99999999999999\n", false},
        // No host numbers a process so: not the form of a process id.
        {"2147483648\n", false},
        {"9999999999\n", false},
        {"+" + gone + "\n", false},
        {Theirs, false},
    };
    for (const LeftBehindCase& c : cases) {
        SCOPED_TRACE("[" + c.contents + "]");
        Station station;
        station.host.addFile(OurFlag, c.contents);
        station.context.busyWaitMilliseconds = 10'000;
        {
            const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
            EXPECT_EQ(flag.state, c.removed ? NodeFlag::Taken : NodeFlag::Busy);
        }
        EXPECT_EQ(station.host.exists(OurFlag), !c.removed);
        if (c.removed) {
            ASSERT_EQ(station.context.flagNotes.size(), 1u);
            const shared::FlagNote& note = station.context.flagNotes.front();
            EXPECT_EQ(note.kind, shared::FlagNoteKind::GoneRemoved);
            EXPECT_EQ(note.flagDosName, "C:\\OUT\\00F1000C.BSY");
            EXPECT_EQ(note.flagHostPath, OurFlag);
            EXPECT_EQ(note.contents, c.contents);
            EXPECT_EQ(note.subject, Node);
        } else {
            EXPECT_TRUE(station.context.flagNotes.empty());
        }
    }
}

// A removed flag of a process that is gone leaves a live one in another
// spelling to be waited for.
TEST(BusyFlag, OnlyTheSpellingsOfGoneProcessesGo) {
    Station station;
    station.host.addFile(OurFlag, std::to_string(repoll::testing::goneProcessId()) + "\n");
    station.host.addFile("/c/out/00F1000C.BSY", Theirs);
    station.context.busyWaitMilliseconds = 10'000;
    EXPECT_EQ(takeNodeFlag(FlowFile, Node, station.context).state, NodeFlag::Busy);
    EXPECT_FALSE(station.host.exists(OurFlag));
    EXPECT_EQ(station.host.contentOf("/c/out/00F1000C.BSY"), Theirs);
}

// Every file in the outbound, with what it holds.
std::map<std::string, std::string> outboundFiles(const FakeHost& host) {
    std::map<std::string, std::string> files;
    for (const auto& [path, entry] : host.entries) {
        if (path.starts_with("/c/out/")) {
            files[path] = entry.content;
        }
    }
    return files;
}

struct RaceCase {
    const char* what;
    // What other runs do between this run's look at the left flag and its
    // removal of it.
    std::function<void(FakeHost&)> others;
    NodeFlag state;
    // What the outbound holds after the run's look, with its own flag if
    // it took the node.
    std::map<std::string, std::string> left;
    bool toldRemoved;
    // The looks waited for: none where the node is left alone at once.
    int pauses;
};

// Two runs meet the same flag that a killed run left. The one that comes
// second never removes the flag that the first made in its place, nor the
// one a third made while the first's was aside to be told apart; there the
// node is left alone at once, whoever holds it not knowing that their flag
// is gone.
TEST(BusyFlag, AFlagMadeInPlaceOfALeftOneIsNeverRemoved) {
    const std::string gone = std::to_string(repoll::testing::goneProcessId()) + "\n";
    const RaceCase cases[] = {
        {"nobody", [](FakeHost&) {}, NodeFlag::Taken, {{OurFlag, Ours}}, true, 0},
        {"another run removed it first",
         [](FakeHost& host) { host.entries.erase(OurFlag); },
         NodeFlag::Taken,
         {{OurFlag, Ours}},
         false,
         1},
        {"another run put its own in its place",
         [](FakeHost& host) { host.addFile(OurFlag, Theirs); },
         NodeFlag::Busy,
         {{OurFlag, Theirs}},
         false,
         1},
        {"another run put its own in its place and a third made one while it was aside",
         [](FakeHost& host) {
             host.addFile(OurFlag, Theirs);
             host.madeBeforeNextCreate[OurFlag] = "busy\n";
         },
         NodeFlag::Busy,
         {{OurFlag, "busy\n"}},
         false,
         0},
        {"another run put its own in its place, and the host would not put it back",
         [](FakeHost& host) {
             host.addFile(OurFlag, Theirs);
             host.linkErrno = EIO;
             host.entries["/c/out"].createErrno = EIO;
         },
         NodeFlag::Busy,
         {},
         false,
         0},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Station station;
        station.host.addFile(OurFlag, gone);
        // Time for one look more.
        station.context.busyWaitMilliseconds = 9'900;
        station.host.actsBeforeNextChange[OurFlag] = [&] { c.others(station.host); };
        {
            const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
            EXPECT_EQ(flag.state, c.state);
            EXPECT_EQ(outboundFiles(station.host), c.left);
            if (c.state == NodeFlag::Busy) {
                EXPECT_EQ(flag.inTheWay.kind, shared::FlagNoteKind::NodeBusy);
                EXPECT_EQ(flag.inTheWay.flagDosName, "C:\\OUT\\00F1000C.BSY");
                // The flag that stands there now, if one does.
                EXPECT_EQ(flag.inTheWay.flagHostPath, c.left.empty() ? "" : OurFlag);
                EXPECT_EQ(flag.inTheWay.contents, c.left.empty() ? "" : c.left.at(OurFlag));
            }
        }
        EXPECT_EQ(station.pauses.count, c.pauses);
        EXPECT_EQ(station.context.flagNotes.size(), c.toldRemoved ? 1u : 0u);
        if (c.state == NodeFlag::Taken) {
            EXPECT_TRUE(outboundFiles(station.host).empty());
        }
    }
}

// What the sysop is told: who held a busy node, and a stale flag, once
// however often the run meets it.
TEST(BusyFlag, TheFlagsInTheWayAreToldOnce) {
    Station station;
    station.host.addFile(OurFlag, Theirs);
    station.context.busyWaitMilliseconds = 9'800;
    {
        const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
        ASSERT_EQ(flag.state, NodeFlag::Busy);
        EXPECT_EQ(flag.inTheWay.kind, shared::FlagNoteKind::NodeBusy);
        EXPECT_EQ(flag.inTheWay.flagHostPath, OurFlag);
        EXPECT_EQ(flag.inTheWay.contents, Theirs);
        EXPECT_EQ(flag.inTheWay.waitedMilliseconds, 10'000);
    }
    station.host.entries[OurFlag].modifiedSeconds = std::time(nullptr) - 13 * Hours;
    for (int poll = 0; poll < 2; ++poll) {
        EXPECT_EQ(takeNodeFlag(FlowFile, Node, station.context).state, NodeFlag::Without);
    }
    ASSERT_EQ(station.context.flagNotes.size(), 1u);
    const shared::FlagNote& stale = station.context.flagNotes.front();
    EXPECT_EQ(stale.kind, shared::FlagNoteKind::Stale);
    EXPECT_GE(stale.ageSeconds, 13 * Hours);
    EXPECT_LT(stale.ageSeconds, 13 * Hours + 60);
}

struct StartCase {
    std::string contents;
    // Seconds after the host's start it was written: negative before.
    std::int64_t writtenAfterStart;
    bool removed;
};

// No process of an earlier start of the host lives, whatever its number: a
// flag of a process id written before the start was left behind. Any other
// flag is judged by its age alone.
TEST(BusyFlag, AProcessFlagWrittenBeforeTheHostStartedIsRemoved) {
    const StartCase cases[] = {
        {Theirs, -1, true},        {Theirs, -20 * Hours, true},
        {Theirs, 0, false},        {Theirs, 60, false},
        {"", -1, false},           {"busy\n", -1, false},
        {" " + Theirs, -1, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE("[" + c.contents + "] " + std::to_string(c.writtenAfterStart));
        Station station;
        const std::int64_t started = std::time(nullptr) - Hours;
        HostStart::seconds = started;
        station.host.addFile(OurFlag, c.contents).modifiedSeconds = started + c.writtenAfterStart;
        station.context.busyWaitMilliseconds = 10'000;
        {
            const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
            EXPECT_EQ(flag.state, c.removed ? NodeFlag::Taken : NodeFlag::Busy);
        }
        EXPECT_EQ(station.host.exists(OurFlag), !c.removed);
        ASSERT_EQ(station.context.flagNotes.size(), c.removed ? 1u : 0u);
        if (c.removed) {
            const shared::FlagNote& note = station.context.flagNotes.front();
            EXPECT_EQ(note.kind, shared::FlagNoteKind::EarlierStartRemoved);
            EXPECT_EQ(note.flagHostPath, OurFlag);
            EXPECT_EQ(note.contents, c.contents);
            EXPECT_EQ(note.subject, Node);
        }
    }
}

// The host would not remove the flag the poll gave back: that is told once,
// with the host's reason, and the request's step takes the flag that holds
// the run's own process id for its own: no wait, its file written beside it.
TEST(BusyFlag, TheRunsOwnFlagThatStaysIsToldOnceAndNeverWaitedFor) {
    Station station;
    {
        HeldNodeFlag poll = takeNodeFlag(FlowFile, Node, station.context);
        ASSERT_EQ(poll.state, NodeFlag::Taken);
        station.host.entries[OurFlag].removeErrno = EACCES;
        poll.giveBack();
    }
    EXPECT_EQ(station.host.contentOf(OurFlag), Ours);
    for (const char* step : {"C:\\OUT\\00F1000C.REQ", "C:\\OUT\\00F1000C.ILO"}) {
        SCOPED_TRACE(step);
        station.host.entries[OurFlag].removeErrno = EIO;
        const HeldNodeFlag request = takeNodeFlag(step, Node, station.context);
        EXPECT_EQ(request.state, NodeFlag::Without);
    }
    EXPECT_EQ(station.pauses.count, 0);
    EXPECT_EQ(station.context.busyWaitMilliseconds, 0);
    ASSERT_EQ(station.context.flagNotes.size(), 1u);
    const shared::FlagNote& note = station.context.flagNotes.front();
    EXPECT_EQ(note.kind, shared::FlagNoteKind::NotRemoved);
    EXPECT_EQ(note.flagDosName, "C:\\OUT\\00F1000C.BSY");
    EXPECT_EQ(note.flagHostPath, OurFlag);
    EXPECT_EQ(note.subject, Node);
    EXPECT_EQ(note.hostError, EACCES);

    // Once the host removes it after all, it no longer stands to be told of.
    station.host.entries[OurFlag].removeErrno = 0;
    {
        const HeldNodeFlag again = takeNodeFlag(FlowFile, Node, station.context);
        EXPECT_EQ(again.state, NodeFlag::Taken);
        EXPECT_EQ(station.host.contentOf(OurFlag), Ours);
    }
    EXPECT_FALSE(station.host.exists(OurFlag));
    EXPECT_TRUE(station.context.flagNotes.empty());
    EXPECT_EQ(station.pauses.count, 0);
    expectNoFlagHeld(station);
}

// A flag that went meanwhile (the sysop removed it) is given back as well.
TEST(BusyFlag, AFlagThatWentMeanwhileIsGivenBackInSilence) {
    Station station;
    {
        const HeldNodeFlag flag = takeNodeFlag(FlowFile, Node, station.context);
        ASSERT_EQ(flag.state, NodeFlag::Taken);
        station.host.entries.erase(OurFlag);
    }
    EXPECT_TRUE(station.context.flagNotes.empty());
    expectNoFlagHeld(station);
}

}  // namespace
}  // namespace repoll::outbound
