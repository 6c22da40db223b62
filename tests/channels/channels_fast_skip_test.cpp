// The fast skip of the Input channels against the plain reader: the same file
// read item by item with atEnd and readItem only, and read the way the log
// scan reads it, skipping before each readItem. Every item that reaches
// readItem must be the plain reader's item at the same place, every item
// skipped must hold no needle, the reads of the file must be the same, and
// both must end alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "channels/item_skipper.h"
#include "errors/run_error.h"
#include "support/fake_host.h"
#include "support/raised_code.h"
#include "support/random_input.h"

namespace repoll::channels {
namespace {

using errors::RunError;

using namespace std::literals;
using repoll::testing::FakeHostScope;
using repoll::testing::raisedCode;

using Needles = std::vector<std::string_view>;

const Needles Patterns = {"? 05 Mar 14:07", "? 05 Mar 14:06"};
const Needles Triggers = {"Carrier lost", "Error receiving"};

constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();
// Reads that cut the file into blocks of every size: the block holds no more
// than one read gives.
constexpr std::size_t ReadSizes[] = {1, 2, 3, 7, 16, 64, 65, 100, 255, 1000, 4096, Unlimited};

struct ReadItem {
    std::string text;
    std::uint64_t endBytes;   // where the reader stands after it
    std::uint64_t readBytes;  // how much of the file has been read by then
    friend bool operator==(const ReadItem&, const ReadItem&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ReadItem& item) {
        return out << "[" << item.text << "] to " << item.endBytes << ", read " << item.readBytes;
    }
};

struct Reading {
    std::vector<ReadItem> items;
    // Where each skip that skipped something left the reader.
    std::vector<std::uint64_t> skipEnds;
    std::optional<int> failure;
    std::uint64_t endBytes = 0;
    std::uint64_t readBytes = 0;
};

// What a skip looks for: its needles, and the texts at whose places an
// occurrence of a needle does not count.
struct SkipTexts {
    Needles needles;
    Needles excused;
    SkipTexts(const Needles& looked) : needles(looked) {}  // NOLINT: a skip without excuses
    SkipTexts(const Needles& looked, const Needles& excuses) : needles(looked), excused(excuses) {}
};

// The way the log scan reads, or with no needles at all the plain reader.
Reading readFile(FakeHostScope& scope, const std::string& bytes, std::size_t readSize,
                 const SkipTexts* looking) {
    scope.host.entries.erase("/c/in.log");
    scope.host.addFile("/c/in.log", bytes);
    scope.host.maxReadBytes = readSize;
    scope.host.bytesRead = 0;
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    Reading reading;
    try {
        while (!atEnd(1)) {
            if (looking != nullptr) {
                const std::uint64_t before = inputBytesConsumed(1);
                const bool skipped = skipItemsWithout(1, looking->needles, looking->excused);
                const std::uint64_t after = inputBytesConsumed(1);
                EXPECT_EQ(skipped, after > before) << "what a skip says it did";
                if (skipped) {
                    reading.skipEnds.push_back(after);
                }
                if (atEnd(1)) {
                    break;
                }
            }
            std::string text = readItem(1);
            reading.items.push_back({std::move(text), inputBytesConsumed(1), scope.host.bytesRead});
        }
    } catch (const RunError& error) {
        reading.failure = static_cast<int>(error.code);
    }
    reading.endBytes = inputBytesConsumed(1);
    reading.readBytes = scope.host.bytesRead;
    closeChannel(1);
    return reading;
}

bool startsWithAny(std::string_view bytes, const Needles& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](std::string_view text) { return bytes.starts_with(text); });
}

// An item's bytes as they stand in the file, from where the item before it
// ended, hold a needle at a place where no excused text stands.
bool holdsANeedle(const std::string& bytes, const Reading& plain, std::size_t item,
                  const SkipTexts& looking) {
    const std::uint64_t start = item == 0 ? 0 : plain.items[item - 1].endBytes;
    const std::string_view raw =
        std::string_view(bytes).substr(start, plain.items[item].endBytes - start);
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (startsWithAny(raw.substr(at), looking.needles) &&
            !startsWithAny(raw.substr(at), looking.excused)) {
            return true;
        }
    }
    return false;
}

struct ScanChoice {
    ByteScan previous = channelByteScan();
    explicit ScanChoice(ByteScan scan) { chooseChannelByteScan(scan); }
    ~ScanChoice() { chooseChannelByteScan(previous); }
};

// Walks the plain items along the fast ones; counts the items skipped.
void compareReadings(const std::string& bytes, const Reading& plain, const Reading& fast,
                     const SkipTexts& looking, std::size_t& skippedItems) {
    EXPECT_EQ(fast.failure, plain.failure);
    EXPECT_EQ(fast.endBytes, plain.endBytes);
    EXPECT_EQ(fast.readBytes, plain.readBytes) << "the file is read as far, no farther";
    std::size_t next = 0;
    for (const ReadItem& item : fast.items) {
        for (; next < plain.items.size() && plain.items[next].endBytes < item.endBytes; ++next) {
            EXPECT_FALSE(holdsANeedle(bytes, plain, next, looking))
                << "skipped [" << plain.items[next].text << "]";
            ++skippedItems;
        }
        ASSERT_LT(next, plain.items.size()) << "[" << item.text << "] was never read";
        ASSERT_EQ(item, plain.items[next]);
        ++next;
    }
    for (; next < plain.items.size(); ++next) {
        EXPECT_FALSE(holdsANeedle(bytes, plain, next, looking))
            << "skipped [" << plain.items[next].text << "] at the end";
        ++skippedItems;
    }
    for (const std::uint64_t skipEnd : fast.skipEnds) {
        const bool atAnItemEnd =
            std::any_of(plain.items.begin(), plain.items.end(),
                        [&](const ReadItem& item) { return item.endBytes == skipEnd; });
        EXPECT_TRUE(atAnItemEnd) << "a skip ended at " << skipEnd;
    }
}

// Returns how many items the fast readings skipped, for the tests that want
// to see the skipping happen.
std::size_t expectSameReading(const std::string& bytes, const SkipTexts& looking) {
    std::size_t skippedItems = 0;
    for (const ByteScan scan : EveryByteScan) {
        const ScanChoice choice(scan);
        FakeHostScope scope("C=/c");
        for (const std::size_t readSize : ReadSizes) {
            SCOPED_TRACE(::testing::Message()
                         << "scan " << static_cast<int>(scan) << ", reads of " << readSize << ", "
                         << bytes.size() << " bytes, needle ["
                         << (looking.needles.empty() ? "" : looking.needles.front()) << "]");
            const Reading plain = readFile(scope, bytes, readSize, nullptr);
            const Reading fast = readFile(scope, bytes, readSize, &looking);
            compareReadings(bytes, plain, fast, looking, skippedItems);
        }
    }
    return skippedItems;
}

std::string byteSoup(std::mt19937& random, std::size_t pieces) {
    return testing::byteSoup(random, pieces, testing::SoupCtrlZ::NowAndThen);
}

std::string logLines(std::mt19937& random, std::size_t lines, std::string_view lineEnd) {
    static constexpr std::string_view Oddities[] = {"\"", "\n", "\0"sv, ",", "\r", "   "};
    return testing::logWithOddities(random, lines, Oddities, 6, lineEnd);
}

TEST(ChannelsFastSkip, RandomBytesReadAlike) {
    std::mt19937 random(1403);
    for (int round = 0; round < 60; ++round) {
        const std::string bytes = byteSoup(random, 1 + random() % 400);
        expectSameReading(bytes, round % 2 == 0 ? Patterns : Triggers);
    }
}

TEST(ChannelsFastSkip, LogLinesReadAlike) {
    std::mt19937 random(503);
    for (const std::string_view lineEnd : {"\r\n"sv, "\n"sv}) {
        std::size_t skippedItems = 0;
        for (int round = 0; round < 30; ++round) {
            const std::string log = logLines(random, 1 + random() % 120, lineEnd);
            skippedItems += expectSameReading(log, Patterns);
            skippedItems += expectSameReading(log, Triggers);
        }
        EXPECT_GT(skippedItems, 10000u)
            << "the fast path was taken, line end of " << lineEnd.size() << " bytes";
    }
}

// After a start the log scan skips items whose "?" begins the date stamp of
// one of its patterns' dates. Soon it looks for its two minutes also in the
// forms counted on from earlier dates, and after a start excuses the date
// stamps of as many dates.
TEST(ChannelsFastSkip, ExcusedTextsAndManyNeedlesReadAlike) {
    const SkipTexts lookings[] = {
        {{"?", "Carrier lost", "Error receiving"}, {"? 05 Mar ", "? 04 Mar "}},
        {{"?"}, {"? 05 Mar "}},
        {{"? 05 Mar 14:07", "? 04 Mar 38:07", "? 03 Mar 62:07", "? 02 Mar 86:07", "? 05 Mar 14:06",
          "? 04 Mar 38:06", "? 03 Mar 62:06", "? 02 Mar 86:06"}},
        {{"?", "Carrier lost", "Error receiving"},
         {"? 05 Mar ", "? 04 Mar ", "? 03 Mar ", "? 02 Mar ", "? 01 Mar ", "? 28 Feb ", "? 27 Feb ",
          "? 26 Feb "}},
    };
    std::mt19937 random(1407);
    for (const SkipTexts& looking : lookings) {
        std::size_t skippedItems = 0;
        for (int round = 0; round < 12; ++round) {
            const std::string bytes = round % 3 == 0 ? byteSoup(random, 1 + random() % 400)
                                                     : logLines(random, 1 + random() % 120, "\r\n");
            skippedItems += expectSameReading(bytes, looking);
        }
        EXPECT_GT(skippedItems, 3000u) << "items were skipped, needle [" << looking.needles.front()
                                       << "] of " << looking.needles.size();
    }
}

// A pattern, a line end and a Ctrl-Z at every place of a block.
TEST(ChannelsFastSkip, EveryPlaceOfABlockBoundary) {
    const std::string line = "+ 04 Mar 09:12:01 [123] NDL 115200,TCP,INA\r\n";
    for (std::size_t lead = 0; lead < 130; ++lead) {
        const std::string before = std::string(lead, 'q') + "\r\n" + line + line;
        expectSameReading(before + "? 05 Mar 14:07:10 start\r\n" + line, Patterns);
        expectSameReading(before + "Carrier lost (2:241/12.0)\r\nError receiving X\r\n", Triggers);
        expectSameReading(before + "a\r\x1a" + line, Patterns);
        expectSameReading(before + "a\r", Patterns);
        expectSameReading(before + "a\r\n\n" + line, Patterns);
        expectSameReading(before + "? 05 Mar 14:07:10 start\n" + line, Patterns);
        expectSameReading(before + "Carrier lost (2:241/12.0)\nError receiving X\n", Triggers);
        expectSameReading(before + "a\n\r" + line, Patterns);
        expectSameReading(before + "a\r", Patterns);
    }
}

TEST(ChannelsFastSkip, ItemsAroundTheLongestText) {
    const std::string line = "+ 04 Mar 09:12:01 [123] NDL 115200,TCP,INA\r\n";
    for (const std::size_t itemBytes : {32766u, 32767u, 32768u, 32769u}) {
        const std::string item(itemBytes, 'y');
        expectSameReading(line + item + "\r\n" + line, Patterns);
        expectSameReading(line + item + "\n" + line, Patterns);
        expectSameReading(line + item + ",? 05 Mar 14:07\r\n", Patterns);
        // Trailing spaces are not part of the text: the reader takes the item.
        expectSameReading(line + item.substr(0, 32767) + "    \r\n" + line, Patterns);
    }
}

// However the skip passed over the items before it, an item that takes a
// mebibyte of the file without ending is refused where the plain reader
// refuses it, with the file read as far.
TEST(ChannelsFastSkip, ItemsAroundTheLongestReach) {
    const std::string line = "+ 04 Mar 09:12:01 [123] NDL 115200,TCP,INA\r\n";
    const std::size_t reach = std::size_t{1} << 20;
    const SkipTexts looking(Patterns);
    for (const std::size_t bytes : {reach - 1, reach}) {
        for (const std::string& item :
             {std::string(bytes, '\0'), "x" + std::string(bytes - 1, ' ')}) {
            const std::string log = line + line + item + "\r\n" + line;
            for (const ByteScan scan : EveryByteScan) {
                const ScanChoice choice(scan);
                FakeHostScope scope("C=/c");
                for (const std::size_t readSize : {std::size_t{4096}, Unlimited}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "scan " << static_cast<int>(scan) << ", reads of " << readSize
                                 << ", item of " << bytes << " bytes");
                    const Reading plain = readFile(scope, log, readSize, nullptr);
                    const Reading fast = readFile(scope, log, readSize, &looking);
                    std::size_t skippedItems = 0;
                    compareReadings(log, plain, fast, looking, skippedItems);
                    EXPECT_EQ(plain.failure, bytes == reach ? std::optional<int>(5) : std::nullopt);
                    EXPECT_GT(skippedItems, 0u);
                }
            }
        }
    }
}

// Reads C:\IN.LOG the way the log scan searches it for its start: the items
// that reach readItem.
std::vector<std::string> itemsTheSearchReads() {
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    std::vector<std::string> read;
    while (!atEnd(1)) {
        skipItemsWithout(1, Patterns);
        if (!atEnd(1)) {
            read.push_back(readItem(1));
        }
    }
    return read;
}

// Only the items that a block's end cuts reach readItem.
void expectOnlyCutItemsRead(const std::string& log) {
    for (const ByteScan scan : EveryByteScan) {
        const ScanChoice choice(scan);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", log);
        const std::vector<std::string> read = itemsTheSearchReads();
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(read.back(), "? 05 Mar 14:06:12 [7] start");
        EXPECT_LT(read.size(), 30u);
        EXPECT_GT(read.size(), 8u) << "a block is far smaller than the log";
    }
}

TEST(ChannelsFastSkip, AClean1MbLogIsSkippedUpToItsStart) {
    for (const std::string_view lineEnd : {"\r\n"sv, "\n"sv}) {
        std::string log;
        while (log.size() < (1u << 20)) {
            log += "+ 04 Mar 09:12:01 [123] rcvd: FILES.BBS (154893, 87506.00 CPS, 2:205/192)";
            log += lineEnd;
        }
        log += "? 05 Mar 14:06:12 [7] start";
        log += lineEnd;
        expectOnlyCutItemsRead(log);
    }
}

TEST(ChannelsFastSkip, NeedlesTheRawBytesCannotDecideSkipNothing) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a,b\r\nc\r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    for (const Needles& needles : {Needles{"a,b"}, Needles{" c"}, Needles{"x", ""}}) {
        EXPECT_FALSE(skipItemsWithout(1, needles));
        EXPECT_EQ(inputBytesConsumed(1), 0u);
    }
    EXPECT_FALSE(skipItemsWithout(1, Needles{"x"}, Needles{"a,b"}));
    EXPECT_FALSE(skipItemsWithout(1, Needles{"x"}, Needles{""}));
    EXPECT_EQ(inputBytesConsumed(1), 0u);
    EXPECT_TRUE(skipItemsWithout(1, Needles{"x"}, Needles{" a b "}));
    EXPECT_TRUE(atEnd(1));
}

TEST(ChannelsFastSkip, NumbersAndModes) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a\r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    openChannel("C:\\OUT.LOG", 2, OpenMode::Output);
    EXPECT_EQ(raisedCode([] { skipItemsWithout(3, Patterns); }), 52);
    EXPECT_EQ(raisedCode([] { skipItemsWithout(0, Patterns); }), 52);
    EXPECT_EQ(raisedCode([] { skipItemsWithout(2, Patterns); }), 54);
    EXPECT_EQ(raisedCode([] { inputBytesConsumed(2); }), 54);
    EXPECT_TRUE(skipItemsWithout(1, Patterns));
    EXPECT_EQ(inputBytesConsumed(1), 3u);
}

TEST(ChannelsFastSkip, AFailedReadIsRaisedAndLeavesTheBlock) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a,b,c\r\nd\r\n");
    scope.host.maxReadBytes = 4;
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    EXPECT_EQ(readItem(1), "a");
    EXPECT_EQ(readItem(1), "b");
    // The block is used up at an item's end: the skip reads the next one.
    scope.host.readErrno = EIO;
    EXPECT_EQ(raisedCode([] { skipItemsWithout(1, Patterns); }), 75);
    EXPECT_EQ(inputBytesConsumed(1), 4u);
    scope.host.readErrno = 0;
    EXPECT_EQ(readItem(1), "c");
}

}  // namespace
}  // namespace repoll::channels
