// The fast skip of the Input channels against the plain reader: the same file
// read item by item with atEnd and readItem only, and read the way the log
// scan reads it, skipping before each readItem. Every item that reaches
// readItem must be the plain reader's item at the same place, every item
// skipped must hold no needle, the reads of the file must be the same, and
// both must end alike. With the parallel skip over the stretch ahead, which
// reads the file with positional reads of its own, all but the reads.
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

#include "errors/run_error.h"
#include "prims/channels.h"
#include "prims/item_skipper.h"
#include "prims/parallel_skip.h"
#include "support/fake_host.h"
#include "support/raised_code.h"
#include "support/random_input.h"

namespace repoll::prims {
namespace {

using errors::RunError;

using namespace std::literals;
using repoll::testing::ChangeWhileRead;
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
    // What the parallel skip read with positional reads.
    std::uint64_t lookedAheadBytes = 0;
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
                 const SkipTexts* looking,
                 const std::optional<ChangeWhileRead>& change = std::nullopt) {
    scope.host.entries.erase("/c/in.log");
    scope.host.addFile("/c/in.log", bytes);
    scope.host.maxReadBytes = readSize;
    scope.host.bytesRead = 0;
    scope.host.bytesReadAt = 0;
    scope.host.changeWhileRead = change;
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
    reading.lookedAheadBytes = scope.host.bytesReadAt;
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

// The parallel skip taken wherever a block's skip stops at an item that the
// block's end cuts, in pieces of this size on so many threads.
struct ParallelChoice {
    ParallelSkip previous = channelParallelSkip();
    ParallelChoice(std::size_t pieceBytes, unsigned threads) {
        chooseChannelParallelSkip({.leastRunBytes = 0,
                                   .leastStretchBytes = 0,
                                   .pieceBytes = pieceBytes,
                                   .threads = threads});
    }
    explicit ParallelChoice(const ParallelSkip& settings) { chooseChannelParallelSkip(settings); }
    ~ParallelChoice() { chooseChannelParallelSkip(previous); }
};

// How the plain reading is compared: with the block's skip alone the file's
// reads are the same; the parallel skip reads ahead with reads of its own and
// goes on from where it stopped with a read of the channel's.
enum class Reads { Same, Apart };

bool sameItemAndPlace(const ReadItem& a, const ReadItem& b, Reads reads) {
    return reads == Reads::Same ? a == b : a.text == b.text && a.endBytes == b.endBytes;
}

// Walks the plain items along the fast ones; counts the items skipped.
void compareReadings(const std::string& bytes, const Reading& plain, const Reading& fast,
                     const SkipTexts& looking, std::size_t& skippedItems,
                     Reads reads = Reads::Same) {
    EXPECT_EQ(fast.failure, plain.failure);
    // Where a read fails, the channel stands where the block it was reading
    // ended; nothing reads on from there.
    if (reads == Reads::Same || !plain.failure) {
        EXPECT_EQ(fast.endBytes, plain.endBytes);
    }
    if (reads == Reads::Same) {
        EXPECT_EQ(fast.readBytes, plain.readBytes) << "the file is read as far, no farther";
    }
    std::size_t next = 0;
    for (const ReadItem& item : fast.items) {
        for (; next < plain.items.size() && plain.items[next].endBytes < item.endBytes; ++next) {
            EXPECT_FALSE(holdsANeedle(bytes, plain, next, looking))
                << "skipped [" << plain.items[next].text << "]";
            ++skippedItems;
        }
        ASSERT_LT(next, plain.items.size()) << "[" << item.text << "] was never read";
        ASSERT_TRUE(sameItemAndPlace(item, plain.items[next], reads))
            << item << " where the plain reader read " << plain.items[next];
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

// Pieces of every size against blocks of a few sizes: piece boundaries and
// block boundaries at every place, on one thread and on several.
constexpr std::pair<std::size_t, unsigned> ParallelSplits[] = {{1, 1}, {3, 2}, {64, 1}, {100, 4}};
constexpr std::size_t ParallelReadSizes[] = {1, 7, 100, 4096};

// Returns how many bytes the parallel skip read, for the tests that want to
// see it taken.
std::uint64_t expectSameReadingInParallel(const std::string& bytes, const SkipTexts& looking) {
    std::size_t skippedItems = 0;
    std::uint64_t lookedAheadBytes = 0;
    FakeHostScope scope("C=/c");
    for (const auto& [pieceBytes, threads] : ParallelSplits) {
        const ParallelChoice choice(pieceBytes, threads);
        for (const std::size_t readSize : ParallelReadSizes) {
            SCOPED_TRACE(::testing::Message()
                         << "pieces of " << pieceBytes << " on " << threads << " threads, reads of "
                         << readSize << ", " << bytes.size() << " bytes, needle ["
                         << (looking.needles.empty() ? "" : looking.needles.front()) << "]");
            const Reading plain = readFile(scope, bytes, readSize, nullptr);
            const Reading fast = readFile(scope, bytes, readSize, &looking);
            compareReadings(bytes, plain, fast, looking, skippedItems, Reads::Apart);
            lookedAheadBytes += fast.lookedAheadBytes;
        }
    }
    return lookedAheadBytes;
}

std::string byteSoup(std::mt19937& random, std::size_t pieces) {
    static const std::string_view Pieces[] = {",",
                                              "\r",
                                              "\n",
                                              "\r\n",
                                              "\r\n",
                                              "\r\n",
                                              "\0"sv,
                                              " ",
                                              "\t",
                                              "\"",
                                              "a",
                                              "xyz",
                                              "? 0",
                                              "5 Mar",
                                              " 14:0",
                                              "7",
                                              "6",
                                              "Car",
                                              "rier lost",
                                              "Error ",
                                              "receiving",
                                              "\xe4",
                                              "? 05 Mar 14:07",
                                              "Carrier lost",
                                              "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"};
    std::string bytes = testing::joinedPieces(random, Pieces, pieces);
    // Now and then the data ends at a Ctrl-Z before the file does.
    if (random() % 8 == 0) {
        bytes.insert(random() % (bytes.size() + 1), "\x1a");
    }
    return bytes;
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
        expectSameReadingInParallel(bytes, round % 2 == 0 ? Patterns : Triggers);
    }
}

TEST(ChannelsFastSkip, LogLinesReadAlike) {
    std::mt19937 random(503);
    for (const std::string_view lineEnd : {"\r\n"sv, "\n"sv}) {
        std::size_t skippedItems = 0;
        std::uint64_t lookedAheadBytes = 0;
        for (int round = 0; round < 30; ++round) {
            const std::string log = logLines(random, 1 + random() % 120, lineEnd);
            skippedItems += expectSameReading(log, Patterns);
            skippedItems += expectSameReading(log, Triggers);
            lookedAheadBytes += expectSameReadingInParallel(log, Patterns);
            lookedAheadBytes += expectSameReadingInParallel(log, Triggers);
        }
        EXPECT_GT(skippedItems, 10000u)
            << "the fast path was taken, line end of " << lineEnd.size() << " bytes";
        EXPECT_GT(lookedAheadBytes, 1'000'000u)
            << "the parallel skip was taken, line end of " << lineEnd.size() << " bytes";
    }
}

// After a start the log scan skips items whose "?" begins the date stamp of
// one of its patterns' dates.
TEST(ChannelsFastSkip, ExcusedTextsReadAlike) {
    const SkipTexts held({"?", "Carrier lost", "Error receiving"}, {"? 05 Mar ", "? 04 Mar "});
    const SkipTexts today({"?"}, {"? 05 Mar "});
    std::mt19937 random(1407);
    std::size_t skippedItems = 0;
    for (int round = 0; round < 24; ++round) {
        const SkipTexts& looking = round % 2 == 0 ? held : today;
        const std::string bytes = round % 3 == 0 ? byteSoup(random, 1 + random() % 400)
                                                 : logLines(random, 1 + random() % 120, "\r\n");
        skippedItems += expectSameReading(bytes, looking);
        expectSameReadingInParallel(bytes, looking);
    }
    EXPECT_GT(skippedItems, 1000u) << "items with excused stamps were skipped";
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
        // The pieces of the parallel skip end at every place as well.
        expectSameReadingInParallel(before + "? 05 Mar 14:07:10 start\r\n" + line, Patterns);
        expectSameReadingInParallel(before + "a\r\x1a" + line, Patterns);
        expectSameReadingInParallel(before + "a\r\n\n" + line, Patterns);
        expectSameReadingInParallel(before + "a\n\r" + line, Patterns);
        expectSameReadingInParallel(before + "a\r", Patterns);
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
        expectSameReadingInParallel(line + item + "\r\n" + line, Patterns);
        expectSameReadingInParallel(line + item + ",? 05 Mar 14:07\r\n", Patterns);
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

std::string cleanLog(std::size_t bytes) {
    std::string log;
    while (log.size() < bytes) {
        log += "+ 04 Mar 09:12:01 [123] rcvd: FILES.BBS (154893, 87506.00 CPS, 2:205/192)\r\n";
    }
    return log + "? 05 Mar 14:06:12 [7] start\r\n";
}

struct LookAheadCase {
    const char* what;
    ParallelSkip settings;
    bool looksAhead;
};

// Where the skip has run far through a block and a long stretch follows, the
// stretch is skipped in parallel: the one item read is the start, and the
// channel reads its first block and the one from the start on. Elsewhere the
// blocks are skipped one by one, each leaving its cut item to readItem.
TEST(ChannelsFastSkip, ALongCleanLogIsSkippedInParallelUpToItsStart) {
    const std::string log = cleanLog(std::size_t{1} << 20);
    const LookAheadCase cases[] = {
        {"on four threads", {64 << 10, 256 << 10, 16 << 10, 4}, true},
        {"on one thread", {64 << 10, 256 << 10, 16 << 10, 1}, true},
        {"when the skip has not run far", {2 << 20, 256 << 10, 16 << 10, 4}, false},
        {"when the stretch is short", {64 << 10, 2 << 20, 16 << 10, 4}, false},
    };
    for (const LookAheadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ParallelChoice choice(c.settings);
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", log);
        const std::vector<std::string> read = itemsTheSearchReads();
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(read.back(), "? 05 Mar 14:06:12 [7] start");
        if (c.looksAhead) {
            EXPECT_EQ(read.size(), 1u);
            EXPECT_EQ(scope.host.bytesRead, (128u << 10) + 29);
            // Each piece with up to 4 KiB after it.
            const std::size_t pieces = log.size() / c.settings.pieceBytes + 1;
            EXPECT_GE(scope.host.bytesReadAt, log.size() - (128u << 10));
            EXPECT_LE(scope.host.bytesReadAt, log.size() + pieces * 4096);
        } else {
            EXPECT_GT(read.size(), 6u);
            EXPECT_EQ(scope.host.bytesRead, log.size());
            EXPECT_EQ(scope.host.bytesReadAt, 0u);
        }
    }
}

// A skip that stops at an item holding a needle looks no further ahead,
// however far it has run and however long the stretch after it is.
TEST(ChannelsFastSkip, ASkipStoppedByANeedleLooksNoFurther) {
    const ParallelChoice choice({64 << 10, 256 << 10, 16 << 10, 4});
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", cleanLog(100'000) + cleanLog(std::size_t{2} << 20));
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    EXPECT_TRUE(skipItemsWithout(1, Patterns));
    EXPECT_EQ(readItem(1), "? 05 Mar 14:06:12 [7] start");
    EXPECT_EQ(scope.host.readsAt, 0);
    // The skips after it run through the rest of its block, leaving the item
    // that the block's end cuts to readItem, then through the next block and
    // on from there in parallel.
    std::vector<std::string> read;
    while (!atEnd(1)) {
        skipItemsWithout(1, Patterns);
        if (!atEnd(1)) {
            read.push_back(readItem(1));
        }
    }
    EXPECT_EQ(read, (std::vector<std::string>{"+ 04 Mar 09:12:01 [123] rcvd: FILES.BBS (154893",
                                              "? 05 Mar 14:06:12 [7] start"}));
    EXPECT_GT(scope.host.readsAt, 0);
}

// Another program changes the log while the parallel skip reads it. Grown,
// it reads as the plain reader reads the grown log, as every byte before the
// growth stays. Cut, every item read is an item of the log before or after
// the cut, at its place, but for the item that the block read before the cut
// ends, which the cut makes the last: it is the last item of the log as far
// as it was read. A change that comes only after the last positional read
// changes nothing.
TEST(ChannelsFastSkip, ALogGrownOrCutWhileTheSkipReadsItReadsAsTheLogItWas) {
    std::mt19937 random(1406);
    const std::string log = logLines(random, 3000, "\r\n");
    const std::string more = logLines(random, 500, "\r\n");
    const struct {
        const char* what;
        std::optional<std::uint64_t> cutToBytes;
        std::string grownBy;
    } changes[] = {
        {"grown", std::nullopt, more},
        {"cut in a line", log.size() / 2 + 5, ""},
        {"cut to nothing", 0, ""},
    };
    std::size_t applied = 0;
    FakeHostScope scope("C=/c");
    for (const auto& change : changes) {
        const std::string after =
            log.substr(0, change.cutToBytes.value_or(log.size())) + change.grownBy;
        for (const int afterReads : {0, 1, 4, 30, 300}) {
            for (const unsigned threads : {1u, 3u}) {
                SCOPED_TRACE(::testing::Message() << change.what << " after " << afterReads
                                                  << " reads on " << threads << " threads");
                const ParallelChoice choice(500, threads);
                const SkipTexts looking(Patterns);
                const Reading fast = readFile(
                    scope, log, 4096, &looking,
                    ChangeWhileRead{"/c/in.log", afterReads, change.cutToBytes, change.grownBy});
                const bool changed = !scope.host.changeWhileRead;
                applied += changed ? 1 : 0;
                const Reading before = readFile(scope, log, 4096, nullptr);
                const Reading changedPlainly = readFile(scope, after, 4096, nullptr);
                std::size_t skippedItems = 0;
                if (!changed || !change.cutToBytes) {
                    compareReadings(changed ? after : log, changed ? changedPlainly : before, fast,
                                    looking, skippedItems, Reads::Apart);
                    continue;
                }
                for (const ReadItem& item : fast.items) {
                    const auto atItsPlace = [&](const Reading& plain) {
                        return std::any_of(plain.items.begin(), plain.items.end(),
                                           [&](const ReadItem& other) {
                                               return sameItemAndPlace(item, other, Reads::Apart);
                                           });
                    };
                    if (atItsPlace(before) || atItsPlace(changedPlainly)) {
                        continue;
                    }
                    EXPECT_EQ(&item, &fast.items.back()) << item;
                    const Reading asFarAsRead =
                        readFile(scope, log.substr(0, item.endBytes), 4096, nullptr);
                    EXPECT_TRUE(atItsPlace(asFarAsRead)) << item;
                }
            }
        }
    }
    EXPECT_GT(applied, 10u) << "most changes came while the log was read";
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
}  // namespace repoll::prims
