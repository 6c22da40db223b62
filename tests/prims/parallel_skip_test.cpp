// The parallel skip over a stretch of a file against the skip of the same
// bytes held whole in memory: for every size of piece and count of threads,
// it ends where that one ends. A file cut or grown while the pieces are read,
// or a read that the host refuses, ends it early at a place where an item
// begins, never past an item that does not qualify.
#include "prims/parallel_skip.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "prims/item_skipper.h"
#include "support/fake_host.h"
#include "support/random_input.h"

namespace repoll::prims {
namespace {

using namespace std::literals;
using repoll::testing::ChangeWhileRead;
using repoll::testing::FakeHostScope;

using Needles = std::vector<std::string_view>;

const Needles Patterns = {"? 05 Mar 14:07", "? 05 Mar 14:06"};
const Needles Triggers = {"Carrier lost", "Error receiving"};

struct Split {
    std::size_t pieceBytes;
    unsigned threads;
};

// Pieces far smaller than an item and far larger, one thread and several.
constexpr Split Splits[] = {{1, 1},  {1, 3},   {2, 2},    {5, 4},    {64, 1},
                            {64, 8}, {333, 3}, {4096, 2}, {40000, 4}};

ParallelSkip settingsOf(const Split& split) {
    return ParallelSkip{.leastRunBytes = 0,
                        .leastStretchBytes = 0,
                        .pieceBytes = split.pieceBytes,
                        .threads = split.threads};
}

// Where an item begins: at the start, and after every byte that ends one,
// but between a CR and its LF.
std::vector<std::uint64_t> itemStarts(const std::string& bytes) {
    std::vector<std::uint64_t> starts = {0};
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const char byte = bytes[pos];
        const bool crBeforeLf = byte == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n';
        if ((byte == ',' || byte == '\r' || byte == '\n') && !crBeforeLf) {
            starts.push_back(pos + 1);
        }
    }
    return starts;
}

// Where the skip of the bytes from `start` on ends, all of them in memory.
std::uint64_t wholeSkipEnd(const std::string& bytes, std::uint64_t start, const Needles& needles,
                           const Needles& excused = {}) {
    return start + skippableItemBytes(std::string_view(bytes).substr(start), needles,
                                      ByteScan::Scalar, excused);
}

struct LogFile {
    FakeHostScope scope{"C=/c"};
    platform::DosFile file;

    explicit LogFile(const std::string& bytes) {
        scope.host.addFile("/c/scan.log", bytes);
        file = platform::openDosFile("C:\\SCAN.LOG", "scan.log", platform::OpenMode::Input);
    }
    ~LogFile() { platform::closeDosFile(file); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    std::uint64_t stretchEnd(std::uint64_t start, const Needles& needles, const Split& split,
                             ByteScan scan = widestByteScan(), const Needles& excused = {}) {
        return skippableStretchEnd(file, start, scope.host.contentOf("/c/scan.log").size(), needles,
                                   scan, settingsOf(split), excused);
    }
};

// One call ends where the whole skip ends when the stretch has no more than
// 1024 pieces; beyond, each call goes on from where the last one ended.
void expectSameEnd(const std::string& bytes, std::uint64_t start, const Needles& needles,
                   const Needles& excused = {}) {
    const std::uint64_t expected = wholeSkipEnd(bytes, start, needles, excused);
    for (const Split& split : Splits) {
        for (const ByteScan scan : {ByteScan::Scalar, widestByteScan()}) {
            SCOPED_TRACE(::testing::Message()
                         << bytes.size() << " bytes from " << start << ", pieces of "
                         << split.pieceBytes << " on " << split.threads << " threads, scan "
                         << static_cast<int>(scan) << ", needle [" << needles.front() << "]");
            LogFile log(bytes);
            std::uint64_t end = log.stretchEnd(start, needles, split, scan, excused);
            if (bytes.size() - start <= 1024 * split.pieceBytes) {
                ASSERT_EQ(end, expected);
                continue;
            }
            ASSERT_GE(end, std::min<std::uint64_t>(expected, start + 1024 * split.pieceBytes));
            for (std::uint64_t from = start; end != from;) {
                ASSERT_LE(end, expected);
                from = end;
                end = log.stretchEnd(from, needles, split, scan, excused);
            }
            ASSERT_EQ(end, expected);
        }
    }
}

std::string byteSoup(std::mt19937& random, std::size_t pieces) {
    static const std::string_view Pieces[] = {
        ",",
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
        "Car",
        "rier lost",
        "Error ",
        "receiving",
        "? 05 Mar 14:07",
        "\x1a",
        "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"};
    return testing::joinedPieces(random, Pieces, pieces);
}

std::string logLines(std::mt19937& random, std::size_t lines, std::string_view lineEnd) {
    static constexpr std::string_view Oddities[] = {"\"", "\n", "\0"sv, ",", "\r"};
    return testing::logWithOddities(random, lines, Oddities, 2, lineEnd);
}

TEST(ParallelSkip, EndsWhereTheSkipOfTheWholeFileEnds) {
    std::mt19937 random(1405);
    for (int round = 0; round < 24; ++round) {
        const std::string bytes = round % 4 == 0   ? byteSoup(random, 1 + random() % 300)
                                  : round % 4 == 1 ? logLines(random, 1 + random() % 100, "\n")
                                                   : logLines(random, 1 + random() % 100, "\r\n");
        const std::vector<std::uint64_t> starts = itemStarts(bytes);
        for (const std::uint64_t start : {starts.front(), starts[starts.size() / 3]}) {
            expectSameEnd(bytes, start, round % 2 == 0 ? Patterns : Triggers);
            expectSameEnd(bytes, start, {"?", "Carrier lost"}, {"? 05 Mar ", "? 04 Mar "});
        }
    }
}

// The item that a piece's end cuts may be as long as the longest text the
// reader holds, and end at a piece's last byte or the next one's first.
TEST(ParallelSkip, ItemsAroundTheLongestTextAcrossPieces) {
    const std::string line = "+ 04 Mar 09:12:01 [123] NDL 115200,TCP,INA\r\n";
    const std::string start = "? 05 Mar 14:07:10 start\r\n";
    for (const std::size_t itemBytes : {4094u, 4095u, 4096u, 4097u, 32766u, 32767u, 32768u}) {
        for (const std::size_t lead : {0u, 1u, 2u, 45u}) {
            const std::string item = std::string(lead, 'q') + "\r\n" + std::string(itemBytes, 'y');
            expectSameEnd(line + item + "\r\n" + line + start, 0, Patterns);
            expectSameEnd(line + item + "\n" + start, 0, Patterns);
            expectSameEnd(line + item + ",? 05 Mar 14:07\r\n", 0, Patterns);
            expectSameEnd(line + item + "\r", 0, Patterns);
        }
    }
}

// A Ctrl-Z ends the data: nothing after it is skipped, whatever piece it is in.
TEST(ParallelSkip, TheDataEndsAtACtrlZ) {
    const std::string line = "+ 04 Mar 09:12:01 [123] NDL 115200,TCP,INA\r\n";
    std::string lines;
    for (int i = 0; i < 60; ++i) {
        lines += line;
    }
    for (std::size_t at = 0; at < 200; at += 7) {
        std::string bytes = lines + lines;
        bytes.insert(lines.size() + at, "\x1a");
        expectSameEnd(bytes, 0, Patterns);
    }
}

TEST(ParallelSkip, EmptyStretchesAndOnesThatBeginWithANeedle) {
    const std::string bytes = "? 05 Mar 14:07:10 start\r\nnext\r\n";
    for (const Split& split : Splits) {
        LogFile log(bytes);
        EXPECT_EQ(log.stretchEnd(0, Patterns, split), 0u);
        EXPECT_EQ(log.stretchEnd(25, Patterns, split), 31u);
        EXPECT_EQ(log.stretchEnd(31, Patterns, split), 31u);
        EXPECT_EQ(
            skippableStretchEnd(log.file, 40, 31, Patterns, widestByteScan(), settingsOf(split)),
            40u);
    }
}

std::string cleanLog(std::size_t bytes) {
    std::string log;
    while (log.size() < bytes) {
        log += "+ 04 Mar 09:12:01 [123] rcvd: FILES.BBS (154893, 87506.00 CPS, 2:205/192)\r\n";
    }
    return log + "? 05 Mar 14:06:12 [7] start\r\n";
}

// Each piece is read once with a few kilobytes after it; the pieces after
// the one that stops are read only as far as the threads had got.
TEST(ParallelSkip, TheStretchIsReadOnce) {
    const std::string bytes = cleanLog(std::size_t{4} << 20);
    for (const unsigned threads : {1u, 4u}) {
        LogFile log(bytes);
        const Split split{64 * 1024, threads};
        EXPECT_EQ(log.stretchEnd(0, Patterns, split), bytes.size() - 29);
        const std::uint64_t pieces = bytes.size() / split.pieceBytes + 1;
        EXPECT_GE(log.scope.host.bytesReadAt, bytes.size());
        EXPECT_LE(log.scope.host.bytesReadAt, bytes.size() + pieces * 4097);
        EXPECT_EQ(log.scope.host.bytesRead, 0u);
    }
}

// The pieces after the one that stops are not read: on one thread, none;
// on several, those that the others had taken meanwhile.
TEST(ParallelSkip, ThePiecesAfterTheOneThatStopsAreNotRead) {
    const std::string bytes = cleanLog(300'000) + cleanLog(700'000);
    const int stopPiece = 300'000 / 65536;
    LogFile log(bytes);
    EXPECT_EQ(log.stretchEnd(0, Patterns, {65536, 1}), cleanLog(300'000).size() - 29);
    EXPECT_EQ(log.scope.host.readsAt, stopPiece + 1);
}

// Where the first piece does not pass, no thread but the caller's reads.
TEST(ParallelSkip, ANeedleInTheFirstPieceReadsNoOther) {
    const std::string bytes = "a\r\n? 05 Mar 14:07:10 start\r\n" + cleanLog(1 << 20);
    LogFile log(bytes);
    EXPECT_EQ(log.stretchEnd(0, Patterns, {4096, 4}), 3u);
    EXPECT_EQ(log.scope.host.readsAt, 1);
    EXPECT_EQ(log.scope.host.bytesReadAt, 4096u + 4096u);
}

// The file as another program changes it while its pieces are read: cut
// short, or grown; and a read that the host refuses. Every byte read is a
// byte of the file before (a cut keeps what stood before it) or after (what
// grows comes at the end), so the skip ends at a place where an item of that
// file begins, and never past the end of the skip of that file whole.
struct ChangeCase {
    const char* what;
    std::optional<std::uint64_t> cutToBytes;
    std::string grownBy;
};

// The file whose bytes the skip has read, when a change keeps the bytes
// before it: the file before a cut, the file after a growth. A file both cut
// and grown has no such file; its skip only ends within the larger one.
const std::string* keptFile(const ChangeCase& change, const std::string& before,
                            const std::string& after) {
    if (!change.cutToBytes) {
        return &after;
    }
    return change.grownBy.empty() ? &before : nullptr;
}

TEST(ParallelSkip, AFileCutOrGrownWhileItIsReadEndsTheSkipAtAnItem) {
    const std::string bytes = cleanLog(300'000);
    const std::string grown = cleanLog(200'000) + "+ end\r\n";
    const ChangeCase cases[] = {
        {"cut to nothing", 0, ""},       {"cut in a line", 100'003, ""},
        {"cut at a line's end", 78, ""}, {"cut just before the start", bytes.size() - 29, ""},
        {"grown", std::nullopt, grown},  {"cut and grown", 150'000, grown},
    };
    for (const ChangeCase& c : cases) {
        const std::string after = bytes.substr(0, c.cutToBytes.value_or(bytes.size())) + c.grownBy;
        const std::string* kept = keptFile(c, bytes, after);
        const std::vector<std::uint64_t> starts =
            kept ? itemStarts(*kept) : std::vector<std::uint64_t>{};
        for (const int afterReads : {0, 1, 2, 7, 40}) {
            for (const Split split : {Split{1000, 1}, Split{1000, 4}, Split{7, 3}}) {
                SCOPED_TRACE(::testing::Message()
                             << c.what << " after " << afterReads << " reads, pieces of "
                             << split.pieceBytes << " on " << split.threads << " threads");
                LogFile log(bytes);
                log.scope.host.changeWhileRead =
                    ChangeWhileRead{"/c/scan.log", afterReads, c.cutToBytes, c.grownBy};
                const std::uint64_t end = skippableStretchEnd(log.file, 0, bytes.size(), Patterns,
                                                              widestByteScan(), settingsOf(split));
                if (kept != nullptr) {
                    EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), end)) << end;
                    EXPECT_LE(end, wholeSkipEnd(*kept, 0, Patterns));
                } else {
                    EXPECT_LE(end, std::max(bytes.size(), after.size()));
                }
                EXPECT_EQ(log.scope.host.contentOf("/c/scan.log"), after);
            }
        }
    }
}

TEST(ParallelSkip, AReadThatTheHostRefusesEndsTheSkipWhereItBegan) {
    const std::string bytes = cleanLog(100'000);
    for (const Split& split : Splits) {
        LogFile log(bytes);
        log.scope.host.readAtErrno = EIO;
        EXPECT_EQ(log.stretchEnd(78, Patterns, split), 78u);
    }
}

// A stretch said to be longer than the file is: the skip ends where the
// file's items run out.
TEST(ParallelSkip, AFileShorterThanTheStretchEndsItWhereItsItemsDo) {
    const std::string bytes = cleanLog(50'000);
    for (const Split& split : Splits) {
        LogFile log(bytes);
        const std::uint64_t end = skippableStretchEnd(log.file, 0, bytes.size() + 5000, Patterns,
                                                      widestByteScan(), settingsOf(split));
        const std::vector<std::uint64_t> starts = itemStarts(bytes);
        EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), end)) << end;
        EXPECT_LE(end, bytes.size() - 29);
    }
}

// On one processor the skip takes no thread but the caller's.
TEST(ParallelSkip, TheMachinesSettingsTakeAFewThreadsWhereThereAreProcessors) {
    const ParallelSkip machine = machineParallelSkip();
    EXPECT_GE(machine.threads, 1u);
    EXPECT_LE(machine.threads, 4u);
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        _exit(sched_setaffinity(0, sizeof one, &one) == 0 ? machineParallelSkip().threads : 255);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace repoll::prims
