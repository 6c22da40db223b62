// Coming back on an Input channel to a place it stood before: the items from
// there are read again exactly as the first time, within the block, across
// blocks and after the end of the data.
#include "channels/channel_table.h"
#include "channels/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/raised_code.h"
#include "support/scratch_dir.h"

namespace repoll::channels {
namespace {

using repoll::testing::FakeHostScope;
using repoll::testing::raisedCode;

struct Placed {
    std::uint64_t before;
    std::string item;
};

// Every item with the place the channel stood at before it, to the end.
std::vector<Placed> readPlaced() {
    std::vector<Placed> items;
    while (!atEnd(1)) {
        const std::uint64_t before = inputBytesConsumed(1);
        items.push_back({before, readItem(1)});
    }
    return items;
}

std::string manyLines() {
    std::string log;
    for (int i = 0; i < 20000; ++i) {
        log += "? 05 Mar 14:07:" + std::to_string(i % 60) + " [" + std::to_string(i) +
               "] line, part\r\n";
    }
    return log;
}

TEST(ChannelsReturn, ReadsTheItemsAgainFromEveryPlace) {
    const std::string log = manyLines() + "last\r\n\x1A" + "behind the end\r\n";
    for (const std::size_t readBytes :
         {std::size_t{7}, std::size_t{4096}, std::numeric_limits<std::size_t>::max()}) {
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", log);
        scope.host.maxReadBytes = readBytes;
        openChannel("C:\\IN.LOG", 1, OpenMode::Input);
        const std::vector<Placed> items = readPlaced();
        ASSERT_EQ(items.size(), 40001u);
        EXPECT_EQ(items.back().item, "last");
        // From the end, from the middle of the block in hand, and from far
        // back: each time the same items follow, and the data ends at the
        // Ctrl-Z again.
        for (const std::size_t from : {items.size() - 1, items.size() - 3, std::size_t{20001},
                                       std::size_t{1}, std::size_t{0}}) {
            returnToInput(1, items[from].before);
            EXPECT_EQ(inputBytesConsumed(1), items[from].before);
            std::vector<Placed> again = readPlaced();
            ASSERT_EQ(again.size(), items.size() - from) << "from item " << from;
            for (std::size_t i = 0; i < again.size(); ++i) {
                ASSERT_EQ(again[i].item, items[from + i].item);
                ASSERT_EQ(again[i].before, items[from + i].before);
            }
        }
        // Coming back in the middle of reading, into the block in hand or
        // before it, goes on from there as well.
        returnToInput(1, 0);
        for (std::size_t i = 0; i < 10; ++i) {
            ASSERT_EQ(readItem(1), items[i].item);
        }
        for (const std::size_t from : {std::size_t{7}, std::size_t{2}, std::size_t{9}}) {
            returnToInput(1, items[from].before);
            EXPECT_EQ(readItem(1), items[from].item);
            EXPECT_EQ(readItem(1), items[from + 1].item);
        }
    }
}

// A file read again is read as it is now: what it gained comes after the old
// end, and a file cut short ends early.
TEST(ChannelsReturn, ReadsTheFileAsItIsNow) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a\r\nb\r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    EXPECT_EQ(readItem(1), "a");
    const std::uint64_t afterA = inputBytesConsumed(1);
    EXPECT_EQ(readItem(1), "b");
    EXPECT_TRUE(atEnd(1));
    scope.host.entries["/c/in.log"].content = "a\r\nb\r\nc\r\n";
    returnToInput(1, afterA);
    EXPECT_EQ(readItem(1), "b");
    EXPECT_EQ(readItem(1), "c");
    EXPECT_TRUE(atEnd(1));
    scope.host.entries["/c/in.log"].content = "a\r\n";
    returnToInput(1, afterA);
    EXPECT_TRUE(atEnd(1));
    EXPECT_EQ(raisedCode([] { readItem(1); }), 62);
}

// A named pipe, which cannot be read again either, is a POSIX host's: its
// case is in channels_return_posix_test.cpp.
TEST(ChannelsReturn, OnlyARegularFileCanBeReadAgain) {
    repoll::testing::ScratchDir dir;
    repoll::testing::RealDriveScope drives(dir);
    dir.write("IN.LOG", "a\r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    openChannel("C:\\NUL", 3, OpenMode::Input);
    EXPECT_TRUE(inputCanReturn(1));
    EXPECT_FALSE(inputCanReturn(3));
    closeAllChannels();
}

TEST(ChannelsReturn, NumbersAndModes) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a\r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    openChannel("C:\\OUT.LOG", 2, OpenMode::Output);
    EXPECT_EQ(raisedCode([] { returnToInput(3, 0); }), 52);
    EXPECT_EQ(raisedCode([] { returnToInput(2, 0); }), 54);
    EXPECT_EQ(raisedCode([] { inputCanReturn(3); }), 52);
    EXPECT_EQ(raisedCode([] { inputCanReturn(2); }), 54);
}

// The data read last, looked at again once the reader has come to the end:
// up to the bytes asked for, never past a Ctrl-Z, and the reader stands where
// it stood.
TEST(ChannelsReturn, TheDataReadLastIsReadAgain) {
    const std::string log = manyLines() + "last\r\n\x1A" + "behind the end\r\n";
    for (const std::size_t readBytes : {std::size_t{7}, std::numeric_limits<std::size_t>::max()}) {
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", log);
        scope.host.maxReadBytes = readBytes;
        openChannel("C:\\IN.LOG", 1, OpenMode::Input);
        EXPECT_EQ(dataReadLast(1, 100), "") << "nothing read yet";
        readPlaced();
        const std::size_t dataBytes = log.find('\x1A');
        EXPECT_EQ(dataReadLast(1, 30), log.substr(dataBytes - 30, 30));
        EXPECT_EQ(dataReadLast(1, 10'000'000), log.substr(0, dataBytes));
        EXPECT_TRUE(atEnd(1));
        closeChannel(1);
    }
    // Halfway, the next item is read from where the reader stood.
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a,b,c\r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    EXPECT_EQ(readItem(1), "a");
    EXPECT_EQ(dataReadLast(1, 100), "a,");
    EXPECT_EQ(readItem(1), "b");
    closeChannel(1);
}

// Where the last line end of what was read lies, whether items were read or
// skipped, across blocks of any size, after going back, and before a Ctrl-Z.
TEST(ChannelsReturn, TheLastLineEndConsumedIsKnown) {
    std::string lines;
    for (int line = 0; line < 30'000; ++line) {
        lines += "ab,c\r\n";
    }
    const std::string_view needles[] = {"zz"};
    for (const std::size_t readBytes : {std::size_t{5}, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(readBytes);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", lines + "tail");
        scope.host.addFile("/c/z.log",
                           "a\r\nb\x1A"
                           "c\r\n");
        scope.host.addFile("/c/long.log", "abcde\r\nfghijklmnopq");
        scope.host.maxReadBytes = readBytes;
        openChannel("C:\\IN.LOG", 1, OpenMode::Input);
        EXPECT_EQ(lastLineEndConsumed(1), 0U);
        EXPECT_EQ(readItem(1), "ab");
        EXPECT_EQ(lastLineEndConsumed(1), 0U);
        EXPECT_EQ(readItem(1), "c");
        EXPECT_EQ(lastLineEndConsumed(1), 6U);
        while (!atEnd(1)) {
            if (!skipItemsWithout(1, needles)) {
                readItem(1);
            }
        }
        EXPECT_EQ(lastLineEndConsumed(1), 180'000U);
        returnToInput(1, 6);
        EXPECT_EQ(readItem(1), "ab");
        EXPECT_EQ(lastLineEndConsumed(1), 180'000U) << "what was read before stays read";
        EXPECT_EQ(dataBefore(1, 6, 4), ",c\r\n");
        EXPECT_EQ(dataBefore(1, 3, 256), "ab,");
        EXPECT_EQ(dataBefore(1, 180'006, 6), "tail") << "fewer where the file ends";
        openChannel("C:\\Z.LOG", 2, OpenMode::Input);
        while (!atEnd(2)) {
            readItem(2);
        }
        EXPECT_EQ(lastLineEndConsumed(2), 3U) << "nothing after the Ctrl-Z counts";
        closeChannel(2);
        // A last line longer than a read: the line end lies in a block before.
        openChannel("C:\\LONG.LOG", 2, OpenMode::Input);
        while (!atEnd(2)) {
            readItem(2);
        }
        EXPECT_EQ(lastLineEndConsumed(2), 7U);
        closeChannel(2);
        closeChannel(1);
    }
}

// The bytes the reader took before its last line end, before where its last
// item began and before where it stands are its own, whatever the file
// holds by the time they are asked for; a place long passed has none, and so
// has one whose bytes it has not all read again since it came back. A look
// back at the file never goes past its end.
TEST(ChannelsReturn, TheBytesConsumedBeforeAPlaceAreTheReadersOwn) {
    std::string lines;
    for (int line = 0; line < 30'000; ++line) {
        lines += "ab,c\r\n";
    }
    // The item at 131070 runs on over the end of a block of 128 KiB.
    const std::string log = lines + "x,tail";
    const auto before = [&](std::uint64_t end) -> std::optional<std::string> {
        const std::uint64_t start = end > 256 ? end - 256 : 0;
        return log.substr(start, end - start);
    };
    for (const std::size_t readBytes : {std::size_t{5}, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(readBytes);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", log);
        scope.host.maxReadBytes = readBytes;
        openChannel("C:\\IN.LOG", 1, OpenMode::Input);
        EXPECT_EQ(dataConsumedBefore(1, 0), std::optional<std::string>(""));
        while (inputBytesConsumed(1) < 131'070) {
            readItem(1);
        }
        EXPECT_EQ(readItem(1), "ab");
        EXPECT_EQ(dataConsumedBefore(1, 131'070), before(131'070));
        while (!atEnd(1)) {
            readItem(1);
        }
        std::string rewritten = log;
        std::replace(rewritten.begin(), rewritten.end(), 'a', 'q');
        scope.host.entries["/c/in.log"].content = rewritten;
        struct Case {
            const char* name;
            std::uint64_t end;
            std::optional<std::string> bytes;
        };
        const Case cases[] = {
            {"the last line end", 180'000, before(180'000)},
            {"where the last item began", 180'002, before(180'002)},
            {"where the reader stands", log.size(), before(log.size())},
            {"a line end long passed", 6, std::nullopt},
            {"a place long passed", 100'000, std::nullopt},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(dataConsumedBefore(1, c.end), c.bytes);
        }
        returnToInput(1, 6);
        EXPECT_EQ(readItem(1), "qb");
        EXPECT_EQ(dataConsumedBefore(1, 9), std::nullopt) << "read again from a place outside";
        EXPECT_EQ(dataConsumedBefore(1, 180'000), before(180'000)) << "what was read stays";
        EXPECT_EQ(dataBefore(1, 20'000'000'000'000, 256), "");
        EXPECT_EQ(dataBefore(1, std::numeric_limits<std::uint64_t>::max(), 256), "");
        EXPECT_EQ(dataBefore(1, log.size() + 10, 16), "x,tqil");
        EXPECT_EQ(readItem(1), "c") << "the reader stands where it stood";
        closeChannel(1);
    }
}

}  // namespace
}  // namespace repoll::channels
