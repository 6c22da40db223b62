#include "channels/item_skipper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/random_input.h"

namespace repoll::channels {
namespace {

using namespace std::literals;

using Needles = std::vector<std::string_view>;
using testing::byteSoup;

// A Ctrl-Z is only a byte that stops the walk here.
constexpr testing::SoupCtrlZ SoupCtrlZ = testing::SoupCtrlZ::AmongThePieces;

const Needles Patterns = {"? 05 Mar 14:07", "? 05 Mar 14:06"};
const Needles Triggers = {"Carrier lost", "Error receiving"};
const Needles Letter = {"x"};

// The log scan's two minutes also in the forms counted on from earlier dates,
// and after a start its needles, with the date stamps of eight dates excused.
const Needles CountedOn = {"? 05 Mar 14:07", "? 04 Mar 38:07", "? 03 Mar 62:07", "? 02 Mar 86:07",
                           "? 05 Mar 14:06", "? 04 Mar 38:06", "? 03 Mar 62:06", "? 02 Mar 86:06"};
const Needles HeldStart = {"?", "Carrier lost", "Error receiving"};
const Needles EightDates = {"? 05 Mar ", "? 04 Mar ", "? 03 Mar ", "? 02 Mar ",
                            "? 01 Mar ", "? 28 Feb ", "? 27 Feb ", "? 26 Feb "};
// More first bytes and marks than the vector code compares in unrolled
// steps: ten first bytes without marks, and ten first bytes with eight marks.
const Needles TenFirsts = {"ab", "bc", "z", "x", "Car", "Err", "5 M", "14", "? 0", "rec"};
const Needles EightMarks = {"abc", "xyz", "Car", "Err", "? 0", "rie", "5 M", "14:", "ece", "ost"};
// One first byte with five marks.
const Needles FiveMinutes = {"? 05 Mar 14:01", "? 05 Mar 14:02", "? 05 Mar 14:03", "? 05 Mar 14:04",
                             "? 05 Mar 14:05"};

const char* nameOf(ByteScan scan) {
    return scan == ByteScan::Scalar ? "scalar" : scan == ByteScan::Vector ? "vector" : "wide";
}

// A cross build names the scan its target takes (cmake/<target>.cmake):
// the vector scan where the target has vector registers, the walk where the
// vectors would be made of single bytes and words.
#if defined(REPOLL_TARGET_BYTE_SCAN)
TEST(ItemSkipper, TheWidestScanIsTheTargetsOwn) {
    EXPECT_STREQ(nameOf(widestByteScan()), REPOLL_TARGET_BYTE_SCAN);
    EXPECT_STREQ(nameOf(channelByteScan()), REPOLL_TARGET_BYTE_SCAN);
}
#endif

struct SkipCase {
    std::string bytes;
    Needles needles;
    std::size_t skipped;
    // When other bytes follow: differs where the last byte is a CR, which
    // ends its item only once the next byte is known.
    std::optional<std::size_t> skippedBeforeMore = std::nullopt;
    Needles excused = {};
};

// Clean items of q that end after `bytes` bytes.
std::string cleanItems(std::size_t bytes) {
    std::string items;
    while (items.size() + 70 < bytes) {
        items += std::string(60, 'q') + "\r\n";
    }
    if (items.size() < bytes) {
        items += std::string(bytes - items.size() - 1, 'q') + ",";
    }
    return items;
}

// The case on its own, after clean items that put it at every place of the
// widest chunk of vectors, and with a quoted tail after it that brings it
// within reach of the vector scans.
void expectSkip(const SkipCase& c) {
    const std::string tail = "\"" + std::string(200, 'q');
    for (const ByteScan scan : EveryByteScan) {
        for (std::size_t padBytes = 0; padBytes <= 140; ++padBytes) {
            const std::string pad = cleanItems(padBytes);
            SCOPED_TRACE(::testing::Message() << nameOf(scan) << ", [" << c.bytes.substr(0, 40)
                                              << "] after " << padBytes << " bytes");
            EXPECT_EQ(skippableItemBytes(pad + c.bytes, c.needles, scan, c.excused),
                      padBytes + c.skipped);
            EXPECT_EQ(skippableItemBytes(pad + c.bytes + tail, c.needles, scan, c.excused),
                      padBytes + c.skippedBeforeMore.value_or(c.skipped));
        }
    }
}

TEST(ItemSkipper, SkipsWholeCleanItemsWithoutANeedle) {
    const std::string longest(32767, 'y');
    const std::string tooLong(32768, 'z');
    const SkipCase cases[] = {
        {"", Patterns, 0},
        {"a,b\r\n", Patterns, 5},
        {"a\rb\r\n", Patterns, 5},
        {"a\r\r\n", Patterns, 4},
        // A lone LF ends an item as a CR does; the LF of a CR LF goes with
        // its CR, and an LF needs no byte after it to be an end.
        {"a\nb\n", Patterns, 4},
        {"a,b\nc\r\n", Patterns, 7},
        {"\n", Patterns, 1},
        {"\n\n", Patterns, 2},
        {"a,\n", Patterns, 3},
        {"a\r\n\n", Patterns, 4},
        {"\n\r\n", Patterns, 3},
        {"\r\n\n\r", Patterns, 3, 4},
        {"a\n\r", Patterns, 2, 3},
        {"a\nb", Patterns, 2},
        {"   \r\n,\r\n", Patterns, 8},
        {"\ta b\t,", Patterns, 6},
        // The last item must be finished within the bytes; a CR last may yet
        // be followed by its LF.
        {"abc", Patterns, 0},
        {"a\r\nb", Patterns, 3},
        {"a,b\r", Patterns, 2, 4},
        {"\r", Patterns, 0, 1},
        // Bytes that the reader drops or unquotes end the skipping at the
        // start of their item, wherever they stand in it.
        {"a,\"b\",c\r\n", Patterns, 2},
        {"a,b\"c\r\n", Patterns, 2},
        {"a\n\"b\"\n", Patterns, 2},
        {"a,b\0c\r\n"s, Patterns, 2},
        {"a,b\x1a\r\n", Patterns, 2},
        {"a\r\n\x1a", Patterns, 3},
        // A needle ends the skipping at the start of its item.
        {"x ? 05 Mar 14:07 y\r\n", Patterns, 0},
        {"a\r\n? 05 Mar 14:06:50 start\r\n", Patterns, 3},
        {"a\n? 05 Mar 14:06:50 start\n", Patterns, 2},
        {"? 05 Mar\n14:07\n", Patterns, 15},
        {"a,b,? 05 Mar 14:06", Patterns, 4},
        {"? 05 Mar, 14:07\r\n", Patterns, 17},
        {"? 05 Mar 14:08\r\n? 05 Mar 14:0", Patterns, 16},
        {"carrier lost\r\nCarrier lost\r\n", Triggers, 14},
        {"Error receivin\r\ng\r\nError receiving", Triggers, 19},
        {"a,Error receiving X.ZIP\r\n", Triggers, 2},
        {"w,x\r\n", Letter, 2},
        {"w,wx", Letter, 2},
        // The longest item the reader can hold is skipped, a longer one is
        // the reader's to refuse.
        {longest + "\r\n", Patterns, 32769},
        {longest + "\n", Patterns, 32768},
        {tooLong + "\n", Patterns, 0},
        {"a," + longest + ",b", Patterns, 32770},
        {tooLong + "\r\n", Patterns, 0},
        {"a,b\r\n" + tooLong + ",", Patterns, 5},
        {"a," + longest + " ,", Patterns, 2},
    };
    for (const SkipCase& c : cases) {
        expectSkip(c);
    }
}

// The vector scans look at whole chunks of vectors, and byte by byte only at
// the chunks that hold a byte that stops the walk or a needle's first byte
// and mark: such bytes at every place of the widest chunk, and texts that
// pass for a needle there without being one.
TEST(ItemSkipper, AStopOrANeedleAtEveryPlaceOfAChunk) {
    const std::string items = cleanItems(300);
    const std::string tail = "\"" + std::string(200, 'q');
    const struct {
        std::string text;
        bool stops;
    } texts[] = {
        {"\"", true},
        {"\0"s, true},
        {"\x1a", true},
        {"? 05 Mar 14:07", true},
        {"? 05 Mar 14:06:10 start", true},
        {"? 05 Mar 14:17", false},
        {"? 04 Mar 09:12:07", false},
        {"?", false},
        {"7", false},
    };
    for (std::size_t place = 0; place < items.size(); ++place) {
        for (const auto& [text, stops] : texts) {
            std::string bytes = items;
            bytes.insert(place, text);
            bytes += tail;
            const std::size_t separator =
                place == 0 ? std::string::npos : bytes.find_last_of(",\r\n", place - 1);
            const std::size_t itemStart = separator == std::string::npos ? 0 : separator + 1;
            const std::size_t expected = stops ? itemStart : items.size() + text.size();
            for (const ByteScan scan : EveryByteScan) {
                ASSERT_EQ(skippableItemBytes(bytes, Patterns, scan), expected)
                    << nameOf(scan) << ", [" << text << "] at " << place;
            }
        }
    }
}

// The vector scans settle whether an item is too long only at its end and
// once for every stretch of 16 KiB that holds no separator: long items
// wherever they begin, ending far from the end of the bytes or near it.
TEST(ItemSkipper, LongItemsWhereverTheyBegin) {
    for (const std::size_t itemBytes : {16383u, 16384u, 16385u, 32766u, 32767u, 32768u, 40000u}) {
        for (const std::size_t lead : {0u, 1u, 2u, 63u, 64u, 65u, 127u, 128u, 129u, 16385u}) {
            const std::string before = cleanItems(lead) + std::string(itemBytes, 'y');
            const std::size_t afterItem = itemBytes <= 32767 ? lead + itemBytes + 1 : lead;
            const auto expectAll = [&](const std::string& bytes, std::size_t expected) {
                for (const ByteScan scan : EveryByteScan) {
                    ASSERT_EQ(skippableItemBytes(bytes, Patterns, scan), expected)
                        << nameOf(scan) << ", " << itemBytes << " bytes after " << lead << ", "
                        << bytes.size() << " in all";
                }
            };
            const std::string later = cleanItems(200);
            expectAll(before + "," + later + "a ? 05 Mar 14:07\r\n" + later,
                      itemBytes <= 32767 ? afterItem + later.size() : lead);
            expectAll(before + "\r", lead);
            expectAll(before + "\"", lead);
            for (const std::size_t tailBytes : {0u, 1u, 12u, 13u, 14u, 40u}) {
                const std::string tail(tailBytes, 'q');
                expectAll(before + "," + tail, afterItem);
                expectAll(before + "\n" + tail + ",",
                          itemBytes <= 32767 ? afterItem + tailBytes + 1 : lead);
                expectAll(before + "," + tail + "\"", afterItem);
            }
        }
    }
}

// Up to eight patterns, and after a start three needles with eight excused
// date stamps, are found as two are; so are needles with more first bytes and
// marks than the vector code compares in unrolled steps.
TEST(ItemSkipper, ManyNeedles) {
    const Needles allButFirst(CountedOn.begin() + 1, CountedOn.end());
    const SkipCase cases[] = {
        {"? 04 Mar 38:07:10 x\r\n", CountedOn, 0},
        {"a,? 02 Mar 86:06\r\n", CountedOn, 2},
        {"? 02 Mar 86:05\r\n? 01 Mar 110:07\r\n", CountedOn, 33},
        {"? 05 Mar 14:07\r\n", allButFirst, 16},
        {"a ? 27 Feb 09:00 x\r\n", HeldStart, 20, std::nullopt, EightDates},
        {"a ? 25 Feb 09:00 x\r\n", HeldStart, 0, std::nullopt, EightDates},
        {"? 28 Feb,? 26 Feb 09:00\r\n", HeldStart, 0, std::nullopt, EightDates},
        {"? 28 Feb x,? 26 Feb 09:00 Carrier lost\r\n", HeldStart, 11, std::nullopt, EightDates},
        {"? 01 Mar ? 02 Mar x,Error receiving\r\n", HeldStart, 20, std::nullopt, EightDates},
        {"ww,a1 14\r\n", TenFirsts, 3},
        {"ww,Cab\r\n", TenFirsts, 3},
        {"ww,w,CarErr\r\n", TenFirsts, 5},
        {"ww,WW,5 m 1 4,e\r\nrec", TenFirsts, 17},
        {"zz,ostrich\r\n", EightMarks, 3},
        {"zz,abxy,CaErri5 MM\r\n", EightMarks, 8},
        {"zz,? 1 1,?0\r\n", EightMarks, 13},
        {"? 05 Mar 14:06\r\n? 05 Mar 14:03:10\r\n", FiveMinutes, 16},
    };
    for (const SkipCase& c : cases) {
        expectSkip(c);
    }
}

// Where a skip stopped: whether the item there may still be skipped once the
// bytes after these are known.
TEST(ItemSkipper, AnItemCutByTheEndOfTheBytesMayQualifyLater) {
    const std::string longest(32767, 'y');
    const struct {
        std::string bytes;
        Needles needles;
        bool mayQualify;
        Needles excused = {};
    } cases[] = {
        {"", Patterns, true},
        {"abc", Patterns, true},
        {"  + 04 Mar 09:12:01 [12] NDL 115200", Patterns, true},
        // A CR last may be followed by its LF; any other end has come.
        {"abc\r", Patterns, true},
        {"\r", Patterns, true},
        {"abc\r\n", Patterns, false},
        {"abc\n", Patterns, false},
        {"abc,def", Patterns, false},
        {"abc\rd", Patterns, false},
        // Bytes that make it the reader's, and a needle whole within it.
        {"ab\"c", Patterns, false},
        {"ab\0c"s, Patterns, false},
        {"ab\x1a", Patterns, false},
        {"x ? 05 Mar 14:06:12", Patterns, false},
        {"Error receiving X", Triggers, false},
        // Excused, or cut short where an excused text may yet stand.
        {"x ? 05 Mar 14:06:12", Patterns, true, {"? 05 Mar 14:06:1"}},
        {"x ? 05 Mar 14:06:22", Patterns, false, {"? 05 Mar 14:06:1"}},
        {"x ? 05 Mar y", {"?"}, true, {"? 05 Mar "}},
        {"x ?", {"?"}, true, {"? 05 Mar "}},
        {"x ? 05 M", {"?"}, true, {"? 05 Mar "}},
        {"x ? 06", {"?"}, false, {"? 05 Mar "}},
        {"x ? 05 Mar y ?", {"?"}, true, {"? 05 Mar "}},
        {"x ? ? 05 Mar y", {"?"}, false, {"? 05 Mar "}},
        // Not yet whole: the bytes after it may make it a needle or not.
        {"x ? 05 Mar 14:0", Patterns, true},
        {"Carrier los", Triggers, true},
        // The longest text the reader can hold; a longer item never qualifies.
        {longest, Patterns, true},
        {longest + "\r", Patterns, true},
        {longest + "y", Patterns, false},
        {longest + "y\r", Patterns, false},
        {longest + "yyy", Patterns, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstItemMayQualifyLater(c.bytes, c.needles, c.excused), c.mayQualify)
            << "[" << c.bytes.substr(0, 40) << "], " << c.bytes.size() << " bytes";
    }
}

// Where an excused text stands at a needle's place, that occurrence does
// not count; every other one does, in the same item too.
TEST(ItemSkipper, AnOccurrenceWhereAnExcusedTextStandsDoesNotCount) {
    const Needles Mark = {"?"};
    const Needles Today = {"? 05 Mar "};
    const Needles TwoDays = {"? 05 Mar ", "? 04 Mar "};
    const SkipCase cases[] = {
        {"a ? 05 Mar 14:00 b\r\n", Mark, 0},
        {"a ? 05 Mar 14:00 b\r\n", Mark, 20, std::nullopt, Today},
        {"? 05 Mar ? 05 Mar x,? 04 Mar y\r\n", Mark, 20, std::nullopt, Today},
        {"? 05 Mar ? 05 Mar x,? 04 Mar y\r\n", Mark, 32, std::nullopt, TwoDays},
        {"a ? 05 Mar x ? 06 Mar y\r\n", Mark, 0, std::nullopt, Today},
        {"a,why?\r\n", Mark, 2, std::nullopt, Today},
        // The excused text stands whole in the bytes, within the item.
        {"a,? 05 Mar\r\n", Mark, 2, std::nullopt, Today},
        {"a,? 05 Ma", Mark, 2, std::nullopt, Today},
        {"a,? 05 Mar ", Mark, 2, std::nullopt, Today},
        {"a,? 05 Mar \r\n", Mark, 13, std::nullopt, Today},
        // An excused text excuses the needles it begins with, not the others.
        {"Carrier lost (2:241/12.0)\r\n", Triggers, 27, std::nullopt, {"Carrier lost (2:241/12."}},
        {"Carrier lost (2:241/13.0)\r\n", Triggers, 0, std::nullopt, {"Carrier lost (2:241/12."}},
        {"Carrier lost (2:241/12.0) Error receiving\r\n",
         Triggers,
         0,
         std::nullopt,
         {"Carrier lost (2:241/12."}},
    };
    for (const SkipCase& c : cases) {
        expectSkip(c);
    }
}

TEST(ItemSkipper, TextsThatCanBeExcused) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", false},     {"a", true},     {"? 05 Mar ", true}, {" a\t", true},  {"a,b", false},
        {"a\rb", false}, {"a\nb", false}, {"a\0b"sv, false},   {"a\"b", false}, {"a\x1a", false},
    };
    for (const auto& [text, excusable] : cases) {
        EXPECT_EQ(isSkippableExcuse(text), excusable) << "[" << text << "]";
    }
}

TEST(ItemSkipper, NeedlesThatTheRawBytesCanDecide) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", false},
        {"a", true},
        {"a b", true},
        {"a\tb", true},
        {" a", false},
        {"a ", false},
        {"\ta", false},
        {"a\t", false},
        {"a,b", false},
        {"a\rb", false},
        {"a\nb", false},
        {"a\0b"sv, false},
        {"a\"b", false},
        {"a\x1a", false},
        {"? 05 Mar 14:07", true},
        {"Carrier lost", true},
        {"\xe4\xf6", true},
        {"Error receiving", true},
    };
    for (const auto& [needle, skippable] : cases) {
        EXPECT_EQ(isSkippableNeedle(needle), skippable) << "[" << needle << "]";
    }
}

// Mostly log lines, now and then a byte that the reader treats apart.
std::string cleanishLog(std::mt19937& random, std::size_t lines) {
    static constexpr std::string_view Oddities[] = {"\"", "\n", "\0"sv, ",", "\r"};
    return testing::logWithOddities(random, lines, Oddities, 5);
}

TEST(ItemSkipper, EveryScanAgreesWithTheScalarOne) {
    std::mt19937 random(20260305);
    const Needles needleSets[] = {Patterns, Triggers,  Letter,    {"ab", "b", "q", "x"},
                                  {},       CountedOn, TenFirsts, EightMarks};
    const std::pair<Needles, Needles> excusedSets[] = {
        {{"?"}, {"? 05 Mar "}},
        {{"?", "Carrier lost", "Error receiving"}, {"? 05 Mar ", "? 04 Mar "}},
        {{"x"}, {"xyz"}},
        {Patterns, {"? 05 Mar 14:07"}},
        {HeldStart, EightDates},
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = round % 2 == 0 ? byteSoup(random, random() % 300, SoupCtrlZ)
                                                 : cleanishLog(random, random() % 40);
        for (const Needles& needles : needleSets) {
            const std::size_t scalar = skippableItemBytes(bytes, needles, ByteScan::Scalar);
            ASSERT_EQ(skippableItemBytes(bytes, needles, ByteScan::Vector), scalar)
                << "round " << round << ", " << needles.size() << " needles";
            ASSERT_EQ(skippableItemBytes(bytes, needles, ByteScan::Wide), scalar)
                << "round " << round << ", " << needles.size() << " needles";
        }
        for (const auto& [needles, excused] : excusedSets) {
            const std::size_t scalar =
                skippableItemBytes(bytes, needles, ByteScan::Scalar, excused);
            ASSERT_EQ(skippableItemBytes(bytes, needles, ByteScan::Vector, excused), scalar)
                << "round " << round << ", [" << excused.front() << "] excused";
            ASSERT_EQ(skippableItemBytes(bytes, needles, ByteScan::Wide, excused), scalar)
                << "round " << round << ", [" << excused.front() << "] excused";
        }
    }
}

TEST(ItemSkipper, EveryScanAgreesAroundTheLongestItem) {
    std::mt19937 random(7);
    for (const std::size_t itemBytes : {32700u, 32766u, 32767u, 32768u, 32769u, 40000u}) {
        for (int round = 0; round < 8; ++round) {
            const std::string bytes = byteSoup(random, random() % 8, SoupCtrlZ) + "\r\n" +
                                      std::string(itemBytes - round % 3, 'q') + ",x" +
                                      byteSoup(random, random() % 8, SoupCtrlZ) +
                                      std::string(100, 'q');
            for (const Needles& needles : {Patterns, Letter}) {
                const std::size_t scalar = skippableItemBytes(bytes, needles, ByteScan::Scalar);
                ASSERT_EQ(skippableItemBytes(bytes, needles, ByteScan::Vector), scalar)
                    << itemBytes << ", round " << round;
                ASSERT_EQ(skippableItemBytes(bytes, needles, ByteScan::Wide), scalar)
                    << itemBytes << ", round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace repoll::channels
