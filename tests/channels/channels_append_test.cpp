// Appending while other programs write the same file: the one write at the
// end, the write over a Ctrl-Z that leaves what others appended, the file's
// lock, the line end put before a line, and a line that is asked for once.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "channels/channel_table.h"
#include "channels/output.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "support/another_program.h"
#include "support/fake_host.h"
#include "support/raised_code.h"
#include "support/scratch_dir.h"

namespace repoll::channels {
namespace {

using repoll::testing::FakeCall;
using repoll::testing::FakeFault;
using repoll::testing::FakeHostScope;
using repoll::testing::lockableByAnother;
using repoll::testing::raisedCode;
using repoll::testing::RealDriveScope;
using repoll::testing::ScratchDir;

// The file holds `before`; another program appends `theirs` between our look
// at the file (the opening) and our write (the close).
struct RaceCase {
    const char* what;
    std::string before;
    std::string theirs;
    std::string line;
    std::string after;
};

TEST(ChannelAppend, WhatAnotherProgramAppendsMeanwhileIsKept) {
    const RaceCase cases[] = {
        {"at the end", "old\r\n", "theirs\r\n", "ours", "old\r\ntheirs\r\nours\r\n"},
        {"at the end of an empty file", "", "theirs\r\n", "", "theirs\r\n\r\n"},
        // The line end put first was decided at the look: theirs came after.
        {"after a line without its end", "old", "theirs\r\n", "ours", "oldtheirs\r\n\r\nours\r\n"},
        // Over the Ctrl-Z only the bytes that were there at the look are
        // written; what does not fit there goes after theirs.
        {"over a Ctrl-Z at the end", "old\r\n\x1a", "theirs\r\n", "ours",
         "old\r\no" + std::string("theirs\r\n") + "urs\r\n"},
        {"over a Ctrl-Z with room behind it", "old\r\n\x1a" + std::string(8, '-'), "theirs\r\n",
         "ours", "old\r\nours\r\n---" + std::string("theirs\r\n")},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/mailer.log", c.before);
        openChannel("C:\\MAILER.LOG", 5, OpenMode::Append);
        writeChannelLine(5, c.line);
        scope.host.appendedBeforeNextWrite["/c/mailer.log"] = c.theirs;
        closeChannel(5);
        EXPECT_EQ(scope.host.contentOf("/c/mailer.log"), c.after);
    }
}

// Counts the writes that reach the host, to see how a line goes out.
struct CountedWrites {
    static inline int writes = 0;
    static inline int writesAt = 0;
    static inline platform::HostFiles calls{};

    static long write(int handle, const char* bytes, std::size_t count) {
        ++writes;
        return calls.write(handle, bytes, count);
    }
    static long writeAt(int handle, const char* bytes, std::size_t count, std::uint64_t offset) {
        ++writesAt;
        return calls.writeAt(handle, bytes, count, offset);
    }
    explicit CountedWrites(const platform::HostFiles& inForce) {
        calls = inForce;
        writes = 0;
        writesAt = 0;
        platform::HostFiles counted = inForce;
        counted.write = write;
        counted.writeAt = writeAt;
        platform::setHostFiles(counted);
    }
};

struct WriteCountCase {
    const char* what;
    std::string before;
    std::string line;
    int writes;
    int writesAt;
};

TEST(ChannelAppend, ALineGoesWithOneWrite) {
    const WriteCountCase cases[] = {
        {"at the end", "old\r\n", "ours", 1, 0},
        {"with its line end first", "old", "ours", 1, 0},
        // Longer than the 512 bytes a DOS buffer held, and still one write.
        {"a long line", "old\r\n", std::string(2000, 'L'), 1, 0},
        {"over a Ctrl-Z it does not pass", "old\r\n\x1a......", "ours", 0, 1},
        {"over a Ctrl-Z it passes", "old\r\n\x1a", "ours", 1, 1},
    };
    for (const WriteCountCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/mailer.log", c.before);
        CountedWrites counted(platform::hostFiles());
        openChannel("C:\\MAILER.LOG", 5, OpenMode::Append);
        writeChannelLine(5, c.line);
        EXPECT_EQ(CountedWrites::writes + CountedWrites::writesAt, 0) << "nothing before the close";
        closeChannel(5);
        EXPECT_EQ(CountedWrites::writes, c.writes);
        EXPECT_EQ(CountedWrites::writesAt, c.writesAt);
    }
}

struct FailedWriteOverCtrlZCase {
    const char* what;
    bool reservesRoom;
    std::uint64_t diskRoomBytes;
    FakeCall failing;  // with EIO, or nothing when it is Open
};

// The line goes over the Ctrl-Z and on at the end; however far the write
// got, the file keeps its old bytes, the Ctrl-Z among them, and the failure
// is raised once: nothing of the line is written later.
TEST(ChannelAppend, AFailedWriteOverACtrlZLeavesTheFileAsItWas) {
    const FailedWriteOverCtrlZCase cases[] = {
        {"no room, set aside first", true, 3, FakeCall::Open},
        {"no room, cut short at the end", false, 3, FakeCall::Open},
        {"refused over the Ctrl-Z", true, 1000, FakeCall::WriteAt},
        {"refused at the end", true, 1000, FakeCall::Write},
    };
    for (const FailedWriteOverCtrlZCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/mailer.log", "old\r\n\x1a");
        openChannel("C:\\MAILER.LOG", 5, OpenMode::Append);
        writeChannelLine(5, "ours");
        scope.host.reservesRoom = c.reservesRoom;
        scope.host.diskRoomBytes = c.diskRoomBytes;
        if (c.failing != FakeCall::Open) {
            scope.host.fault = FakeFault{c.failing, 1, EIO};
        }
        EXPECT_EQ(raisedCode([] { closeChannel(5); }), c.failing == FakeCall::Open ? 61 : 75);
        EXPECT_EQ(scope.host.contentOf("/c/mailer.log"), "old\r\n\x1a");
        scope.host.diskRoomBytes = 1000;
        scope.host.fault.reset();
        EXPECT_EQ(raisedCode([] { closeAllChannels(); }), 0);
        EXPECT_EQ(scope.host.contentOf("/c/mailer.log"), "old\r\n\x1a") << "nothing later";
        EXPECT_EQ(scope.host.openHandles, 0);
    }
}

struct TakeBackCase {
    const char* what;
    std::string othersBytes;  // appended by another program since our look
    std::string after;
};

// A write that the host cuts short, though room was set aside, is taken
// back while the file ends where the part ended; where the file has grown
// otherwise since it was looked at, the part stays, and so do the other's
// bytes.
TEST(ChannelAppend, APartOfALineIsTakenBackWhileNobodyElseWrote) {
    const TakeBackCase cases[] = {
        {"nobody else wrote", "", "FILES\r\n"},
        {"another appended", "THEIRS\r\n", "FILES\r\nTHEIRS\r\nNODELIS"},
    };
    for (const TakeBackCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/bt.req", "FILES\r\n");
        openChannel("C:\\BT.REQ", 2, OpenMode::Append);
        writeChannelLine(2, "NODELIST.ZIP");
        if (!c.othersBytes.empty()) {
            scope.host.appendedBeforeNextWrite["/c/bt.req"] = c.othersBytes;
        }
        scope.host.fault = FakeFault{FakeCall::Write, 1, 0};
        EXPECT_EQ(raisedCode([] { closeChannel(2); }), 61);
        EXPECT_EQ(scope.host.contentOf("/c/bt.req"), c.after);
        EXPECT_EQ(scope.host.openHandles, 0);
    }
}

struct LineEndCase {
    std::string before;
    std::string after;
};

TEST(ChannelAppend, ALineStartsOnALineOfItsOwn) {
    const LineEndCase cases[] = {
        {"", "new\r\n"},
        {"old\r\n", "old\r\nnew\r\n"},
        {"old\r", "old\rnew\r\n"},
        {"old\n", "old\nnew\r\n"},
        {"old", "old\r\nnew\r\n"},
        {"old\r\n\x1a", "old\r\nnew\r\n"},
        {"old\x1a", "old\r\nnew\r\n"},
        {"old\n\x1a\x1a", "old\nnew\r\n"},
        {"\x1a", "new\r\n"},
        // A Ctrl-Z that stands before the last 128 bytes ends no line.
        {"a\x1a" + std::string(128, 'b'), "a\x1a" + std::string(128, 'b') + "\r\nnew\r\n"},
        // The byte before a Ctrl-Z that opens the last 128 is looked at too.
        {std::string(200, 'a') + "\x1a" + std::string(127, 'b'),
         std::string(200, 'a') + "\r\nnew\r\n" + std::string(121, 'b')},
        {std::string(199, 'a') + "\n\x1a" + std::string(127, 'b'),
         std::string(199, 'a') + "\nnew\r\n" + std::string(123, 'b')},
    };
    for (const LineEndCase& c : cases) {
        ScratchDir dir;
        RealDriveScope scope(dir);
        dir.write("app.log", c.before);
        openChannel("app.log", 5, OpenMode::Append);
        writeChannelLine(5, "new");
        closeChannel(5);
        EXPECT_EQ(dir.read("app.log"), c.after) << "before: " << c.before.size() << " bytes";
    }
}

TEST(ChannelAppend, NothingIsWrittenWithoutALine) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/app.log", "old");
    openChannel("C:\\APP.LOG", 5, OpenMode::Append);
    closeChannel(5);
    EXPECT_EQ(scope.host.contentOf("/c/app.log"), "old");
}

TEST(ChannelAppend, TheFileIsLockedFromTheOpeningToTheClose) {
    ScratchDir dir;
    RealDriveScope scope(dir);
    dir.write("app.log", "old\r\n");
    openChannel("app.log", 5, OpenMode::Append);
    EXPECT_FALSE(lockableByAnother(dir.path("app.log")));
    writeChannelLine(5, "new");
    EXPECT_FALSE(lockableByAnother(dir.path("app.log")));
    closeChannel(5);
    EXPECT_TRUE(lockableByAnother(dir.path("app.log")));
    // Output files are cut and written whole: they take no lock.
    openChannel("out.txt", 2, OpenMode::Output);
    EXPECT_TRUE(lockableByAnother(dir.path("out.txt")));
    closeChannel(2);
}

TEST(ChannelAppend, AFileThatCannotBeLockedIsAppendedToAsEver) {
    for (const int refusal : {ENOLCK, EINVAL, EBADF}) {
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/app.log", "old\r\n\x1a");
        scope.host.lockErrno = refusal;
        openChannel("C:\\APP.LOG", 5, OpenMode::Append);
        writeChannelLine(5, "new");
        closeChannel(5);
        EXPECT_EQ(scope.host.contentOf("/c/app.log"), "old\r\nnew\r\n") << "errno " << refusal;
    }
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/app.log", "");
    openChannel("C:\\APP.LOG", 5, OpenMode::Append);
    closeChannel(5);
    EXPECT_EQ(scope.host.locksTaken, 1);
}

// Counts the pauses of a wait instead of taking them.
struct CountedPauses {
    static inline int count = 0;
    static void pause(int milliseconds) {
        EXPECT_EQ(milliseconds, 5);
        ++count;
    }
    CountedPauses() {
        count = 0;
        platform::setPauseSource(pause);
    }
    ~CountedPauses() { platform::setPauseSource(nullptr); }
};

struct LockWaitCase {
    int triesHeld;
    int pauses;
    int locksTaken;
};

TEST(ChannelAppend, ALockHeldByAnotherIsWaitedForTwoSecondsAtMost) {
    const LockWaitCase cases[] = {
        {0, 0, 1},
        {3, 3, 1},
        {400, 400, 1},
        // Held longer: no run of ours at work, and the file is written without.
        {401, 400, 0},
        {1'000'000, 400, 0},
    };
    for (const LockWaitCase& c : cases) {
        SCOPED_TRACE(c.triesHeld);
        FakeHostScope scope("C=/c");
        CountedPauses pauses;
        scope.host.addFile("/c/app.log", "old\r\n");
        scope.host.lockHeldForTries = c.triesHeld;
        openChannel("C:\\APP.LOG", 5, OpenMode::Append);
        EXPECT_EQ(CountedPauses::count, c.pauses);
        EXPECT_EQ(scope.host.locksTaken, c.locksTaken);
        writeChannelLine(5, "new");
        closeChannel(5);
        EXPECT_EQ(scope.host.contentOf("/c/app.log"), "old\r\nnew\r\n");
    }
}

struct OnceCase {
    std::string before;
    std::string line;
    std::string after;
};

TEST(ChannelAppend, ALineAskedForOnce) {
    const std::string held = "FILES\r\nNODELIST.ZIP\r\n";
    const OnceCase cases[] = {
        {"", "NODELIST.ZIP", "NODELIST.ZIP\r\n"},
        {"FILES\r\n", "NODELIST.ZIP", "FILES\r\nNODELIST.ZIP\r\n"},
        {held, "NODELIST.ZIP", held},
        {held, "FILES", held},
        {"NODELIST.ZIP\r\nFILES\r\n", "NODELIST.ZIP", "NODELIST.ZIP\r\nFILES\r\n"},
        // The last line counts without its line end.
        {"FILES\r\nNODELIST.ZIP", "NODELIST.ZIP", "FILES\r\nNODELIST.ZIP"},
        {"FILES\rNODELIST.ZIP\rX", "NODELIST.ZIP", "FILES\rNODELIST.ZIP\rX"},
        {"FILES\nNODELIST.ZIP\n", "NODELIST.ZIP", "FILES\nNODELIST.ZIP\n"},
        // Only that very line: case, blanks and the rest of a line count.
        {"nodelist.zip\r\n", "NODELIST.ZIP", "nodelist.zip\r\nNODELIST.ZIP\r\n"},
        {"NODELIST.ZIPX\r\n", "NODELIST.ZIP", "NODELIST.ZIPX\r\nNODELIST.ZIP\r\n"},
        {"XNODELIST.ZIP\r\n", "NODELIST.ZIP", "XNODELIST.ZIP\r\nNODELIST.ZIP\r\n"},
        {"NODELIST.ZIP \r\n", "NODELIST.ZIP", "NODELIST.ZIP \r\nNODELIST.ZIP\r\n"},
        {"NODELIST\r\n", "NODELIST.ZIP", "NODELIST\r\nNODELIST.ZIP\r\n"},
        // The data ends at the first Ctrl-Z.
        {held + "\x1a", "NODELIST.ZIP", held + "\x1a"},
        {"FILES\x1aNODELIST.ZIP\r\n", "NODELIST.ZIP", "FILES\r\nNODELIST.ZIP\r\n"},
        {"FILES\x1a" + std::string(200, '-') + "\r\nNODELIST.ZIP\r\n", "NODELIST.ZIP",
         "FILES\x1a" + std::string(200, '-') + "\r\nNODELIST.ZIP\r\nNODELIST.ZIP\r\n"},
        // An empty line is a line too.
        {"FILES\r\n", "", "FILES\r\n\r\n"},
        {"FILES\r\n\r\nX\r\n", "", "FILES\r\n\r\nX\r\n"},
        {"\r\n", "", "\r\n"},
        {"FILES", "", "FILES\r\n\r\n"},
    };
    for (const OnceCase& c : cases) {
        ScratchDir dir;
        RealDriveScope scope(dir);
        dir.write("node.req", c.before);
        openChannel("node.req", 2, OpenMode::Append);
        writeChannelLineOnce(2, c.line);
        closeChannel(2);
        EXPECT_EQ(dir.read("node.req"), c.after) << "before [" << c.before << "]";
    }
}

TEST(ChannelAppend, ALineAskedForTwiceInOneChannelGoesOnce) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/node.req", "FILES");
    openChannel("C:\\NODE.REQ", 2, OpenMode::Append);
    writeChannelLineOnce(2, "NODELIST.ZIP");
    writeChannelLineOnce(2, "NODELIST.ZIP");
    writeChannelLineOnce(2, "FILES");
    closeChannel(2);
    EXPECT_EQ(scope.host.contentOf("/c/node.req"), "FILES\r\nNODELIST.ZIP\r\n");
}

TEST(ChannelAppend, AskingForALineOnceNeedsAnAppendChannel) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.txt", "x\r\n");
    EXPECT_EQ(raisedCode([] { writeChannelLineOnce(2, "x"); }), 52);
    openChannel("C:\\IN.TXT", 1, OpenMode::Input);
    openChannel("C:\\OUT.TXT", 2, OpenMode::Output);
    EXPECT_EQ(raisedCode([] { writeChannelLineOnce(1, "x"); }), 54);
    EXPECT_EQ(raisedCode([] { writeChannelLineOnce(2, "x"); }), 54);
}

TEST(ChannelAppend, AFailedReadOfTheDataIsRaised) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/node.req", "FILES\r\n");
    openChannel("C:\\NODE.REQ", 2, OpenMode::Append);
    scope.host.readErrno = EIO;
    EXPECT_EQ(raisedCode([] { writeChannelLineOnce(2, "NODELIST.ZIP"); }), 75);
    scope.host.readErrno = 0;
    closeChannel(2);
    EXPECT_EQ(scope.host.contentOf("/c/node.req"), "FILES\r\n");
}

}  // namespace
}  // namespace repoll::channels
