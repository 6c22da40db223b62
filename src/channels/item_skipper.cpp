#include "channels/item_skipper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "channels/item_bytes.h"
#include "prims/text.h"

namespace repoll::channels {

namespace {

using namespace item_bytes;

constexpr std::size_t LongestItemBytes = static_cast<std::size_t>(prims::MaxTextBytes);

struct NeedleSet {
    std::span<const std::string_view> texts;  // the needles
    // The excused texts: where the bytes at a needle's place begin with one,
    // that occurrence of the needle does not count.
    std::span<const std::string_view> excused;
};

// Byte by byte: a needle mostly differs from the bytes within its first few,
// where a loop is done before a call to memcmp would be.
[[gnu::always_inline]] inline bool startsWith(std::string_view bytes, std::string_view text) {
    if (bytes.size() < text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] != text[i]) {
            return false;
        }
    }
    return true;
}

[[gnu::always_inline]] inline bool startsWithAny(std::string_view bytes,
                                                 std::span<const std::string_view> texts) {
    for (const std::string_view text : texts) {
        if (startsWith(bytes, text)) {
            return true;
        }
    }
    return false;
}

// Inlined where the vector scans compare their candidates, as flattening
// them would.
[[gnu::always_inline]] inline bool needleAt(std::string_view bytes, std::size_t pos,
                                            const NeedleSet& needles) {
    const std::string_view rest = bytes.substr(pos);
    return startsWithAny(rest, needles.texts) && !startsWithAny(rest, needles.excused);
}

// The bytes to their end begin an excused text that they cut short.
bool mayBeExcusedLater(std::string_view rest, const NeedleSet& needles) {
    return std::any_of(needles.excused.begin(), needles.excused.end(),
                       [&](std::string_view text) { return text.starts_with(rest); });
}

// The bytes that end an item, and those that make an item the exact reader's
// business wherever they stand.
constexpr auto SeparatorBytes = BytesWhere<endsItem>;
constexpr auto StopBytes = BytesWhere<reshapesItem>;

// The second byte of a line end goes with its first, which ends items; the
// scans take it for a separator, never for a stop.
static_assert(std::find(SeparatorBytes.begin(), SeparatorBytes.end(), LineEndFirst) !=
              SeparatorBytes.end());
static_assert(std::find(StopBytes.begin(), StopBytes.end(), LineEndSecond) == StopBytes.end());

// What a byte means to the walk. The first bytes of the needles are none of
// the others, since no needle begins with a byte the walk looks at.
enum class ByteRole : std::uint8_t { Plain, Stop, Separator, NeedleStart };

struct ByteRoles {
    std::array<ByteRole, 256> of{};

    explicit ByteRoles(const NeedleSet& needles) {
        for (const char byte : StopBytes) {
            set(byte, ByteRole::Stop);
        }
        for (const char byte : SeparatorBytes) {
            set(byte, ByteRole::Separator);
        }
        for (const std::string_view needle : needles.texts) {
            set(needle.front(), ByteRole::NeedleStart);
        }
    }

    void set(char byte, ByteRole role) { of[static_cast<unsigned char>(byte)] = role; }
    ByteRole operator[](char byte) const { return of[static_cast<unsigned char>(byte)]; }
};

// The second byte of a line end, which goes with the first. One that begins
// the stretch is not: the reader takes it with the first.
bool isLineEndSecond(std::string_view bytes, std::size_t pos) {
    return pos > 0 && bytes[pos] == LineEndSecond && bytes[pos - 1] == LineEndFirst;
}

// Where a walk over the items stands: the first byte of the item it is in,
// and whether that item has met a byte that ends the skipping.
struct Walk {
    std::size_t itemStart = 0;
    bool stopped = false;
};

// The item ended by the separator at `pos` is done; false when it is too long
// to be skipped or its CR may yet be followed by an LF that is not buffered.
bool endItemAt(std::string_view bytes, std::size_t pos, Walk& walk) {
    if (pos - walk.itemStart > LongestItemBytes) {
        return false;
    }
    if (bytes[pos] == LineEndFirst) {
        if (pos + 1 == bytes.size()) {
            return false;
        }
        // The second byte of a line end belongs to it, not to the next item.
        walk.itemStart = pos + 1 + (bytes[pos + 1] == LineEndSecond ? 1 : 0);
    } else {
        walk.itemStart = pos + 1;
    }
    return true;
}

// Byte by byte from `from` to `to`, `walk` standing at `from`.
void walkBytes(std::string_view bytes, std::size_t from, std::size_t to, const NeedleSet& needles,
               const ByteRoles& roles, Walk& walk) {
    for (std::size_t pos = from; pos < to; ++pos) {
        switch (roles[bytes[pos]]) {
            case ByteRole::Plain:
                continue;
            case ByteRole::Stop:
                break;
            case ByteRole::Separator:
                if (isLineEndSecond(bytes, pos) || endItemAt(bytes, pos, walk)) {
                    continue;
                }
                break;
            case ByteRole::NeedleStart:
                if (!needleAt(bytes, pos, needles)) {
                    continue;
                }
                break;
        }
        walk.stopped = true;
        return;
    }
}

std::size_t scalarSkippableBytes(std::string_view bytes, const NeedleSet& needles) {
    Walk walk;
    walkBytes(bytes, 0, bytes.size(), needles, ByteRoles(needles), walk);
    return walk.itemStart;
}

// ---- Many bytes at a time ----
//
// Compiled where the target has vector registers for it: SSE2 on x86, NEON
// on ARM, the vector facility on IBM Z. Without them the compilers make each
// vector of single bytes and words, several times slower than the walk.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__VX__)
#define REPOLL_HAVE_VECTOR_SCAN 1
//
// A chunk of four vectors is compared at once with the bytes that stop the
// walk and with the needles' first bytes and marks (see NeedleFilter). A
// chunk that holds none of them holds no byte at which the byte walk would
// stop or compare a needle, so only its separators matter, and of those only
// the last one before the place where the walk stops: it is looked up
// backwards from there. In a chunk that holds some, each such byte is looked
// at on its own; most are candidates whose needle is not there. Whether an
// item is too long is settled once per segment of 16 KiB: one that is holds
// no separator over more than two segments' bytes, so over a whole segment.

// What makes a place a candidate for a needle: one of the needles' first
// bytes there, and one of their marks `markOffset` bytes after it, a mark
// being a needle's byte at the last place of the shortest needle. Pairing the
// first byte of one needle with the mark of another only makes more
// candidates; their bytes are compared anyway.
struct NeedleFilter {
    std::string firsts;  // the needles' first bytes, each once
    std::string marks;   // their bytes at markOffset, each once
    std::size_t markOffset = 0;
};

void addOnce(std::string& bytes, char byte) {
    if (bytes.find(byte) == std::string::npos) {
        bytes += byte;
    }
}

bool isShorter(std::string_view a, std::string_view b) {
    return a.size() < b.size();
}

NeedleFilter needleFilter(std::span<const std::string_view> needles) {
    NeedleFilter filter;
    if (needles.empty()) {
        return filter;
    }
    filter.markOffset = std::min_element(needles.begin(), needles.end(), isShorter)->size() - 1;
    for (const std::string_view needle : needles) {
        addOnce(filter.firsts, needle.front());
        if (filter.markOffset > 0) {
            addOnce(filter.marks, needle[filter.markOffset]);
        }
    }
    return filter;
}

constexpr std::size_t ChunkVectors = 4;
constexpr std::size_t SegmentBytes = 16384;
static_assert(2 * SegmentBytes <= LongestItemBytes + 1,
              "an item too long to be skipped holds no separator over a whole segment");

// Width bytes side by side, by the compilers' vector extensions: SSE2 or
// AVX2 registers on x86-64, NEON registers on arm64.
template <std::size_t Width>
struct Lanes {
    typedef signed char Bytes __attribute__((vector_size(Width)));
    typedef std::uint64_t Words __attribute__((vector_size(Width)));
};

// A count of bytes known only when the scan is made.
constexpr std::size_t AnyCount = ~std::size_t{0};

// A few bytes, each in every lane of a vector of its own, made once for a
// scan. A fixed Count lets the compiler unroll the comparisons; fewer bytes
// are filled up by repeating the last, since comparing twice changes nothing.
template <std::size_t Width, std::size_t Count>
struct LaneSet {
    using Bytes = typename Lanes<Width>::Bytes;
    std::array<Bytes, Count> lanes;

    [[gnu::always_inline]] explicit LaneSet(std::string_view bytes) {
        for (std::size_t i = 0; i < Count; ++i) {
            lanes[i] = Bytes{} + static_cast<signed char>(bytes[std::min(i, bytes.size() - 1)]);
        }
    }
    static constexpr std::size_t size() { return Count; }

    // `equal` gets the lanes of `bytes` that hold one of the set's bytes.
    // Begun with a comparison, not with 0, the lanes are ORed as they are:
    // g++ makes the OR of a comparison into any vector a select.
    [[gnu::always_inline]] void findEqualLanes(const Bytes& bytes, Bytes& equal) const {
        if constexpr (Count == 0) {
            equal = Bytes{};
        } else {
            equal = bytes == lanes[0];
            for (std::size_t i = 1; i < Count; ++i) {
                equal |= bytes == lanes[i];
            }
        }
    }
};

// Any number of bytes, each put in every lane as it is compared.
template <std::size_t Width>
struct LaneSet<Width, AnyCount> {
    using Bytes = typename Lanes<Width>::Bytes;
    std::string bytes;

    explicit LaneSet(std::string_view all) : bytes(all) {}
    std::size_t size() const { return bytes.size(); }

    [[gnu::always_inline]] void findEqualLanes(const Bytes& lanes, Bytes& equal) const {
        equal = Bytes{};
        for (const char byte : bytes) {
            equal |= lanes == static_cast<signed char>(byte);
        }
    }
};

// The vectors of one width that find the hot lanes. A lane is one byte's
// place in a vector; a hot lane is one whose byte stops the walk or is a
// candidate for a needle, the only bytes the byte walk would look at. Firsts and Marks are the
// counts of the needles' first bytes and marks; no marks when the shortest needle is one byte long,
// whose mark is its first byte.
template <std::size_t Width, std::size_t Firsts, std::size_t Marks>
struct VectorFilter {
    static constexpr std::size_t VectorBytes = Width;
    static constexpr std::size_t ChunkBytes = ChunkVectors * Width;
    using Bytes = typename Lanes<Width>::Bytes;
    using Words = typename Lanes<Width>::Words;

    LaneSet<Width, StopBytes.size()> stops{std::string_view(StopBytes.data(), StopBytes.size())};
    LaneSet<Width, Firsts> firsts;
    LaneSet<Width, Marks> marks;
    std::size_t markOffset;

    [[gnu::always_inline]] explicit VectorFilter(const NeedleFilter& filter)
        : firsts(filter.firsts), marks(filter.marks), markOffset(filter.markOffset) {}

    // The hot lanes of the vector at `at`; the bytes up to `markOffset`
    // after it are read as well.
    [[gnu::always_inline]] void findHotLanes(const char* at, Bytes& hot) const {
        Bytes bytes;
        std::memcpy(&bytes, at, Width);
        stops.findEqualLanes(bytes, hot);
        if (firsts.size() == 0) {
            return;
        }
        Bytes first;
        firsts.findEqualLanes(bytes, first);
        if (marks.size() != 0) {
            Bytes marked;
            std::memcpy(&marked, at + markOffset, Width);
            Bytes mark;
            marks.findEqualLanes(marked, mark);
            first &= mark;
        }
        hot |= first;
    }

    // Whether the chunk at `at` has a hot lane; if it has, `lanes` gets its
    // lanes, the hot ones not 0.
    [[gnu::always_inline]] bool findHotChunk(const char* at,
                                             std::array<signed char, ChunkBytes>& lanes) const {
        Bytes hot[ChunkVectors];
#pragma GCC unroll 4
        for (std::size_t vector = 0; vector < ChunkVectors; ++vector) {
            findHotLanes(at + vector * Width, hot[vector]);
        }
        Bytes any = hot[0];
        for (std::size_t vector = 1; vector < ChunkVectors; ++vector) {
            any |= hot[vector];
        }
        Words words;
        std::memcpy(&words, &any, Width);
        std::uint64_t anyWord = words[0];
        for (std::size_t word = 1; word < Width / 8; ++word) {
            anyWord |= words[word];
        }
        if (anyWord == 0) {
            return false;
        }
        std::memcpy(lanes.data(), hot, ChunkBytes);
        return true;
    }
};

// Where the vector scan stands in the byte walk. The walk's state is known
// as of `settledTo`; the bytes from there up to the scan's place hold no byte
// at which the walk stops, and their items are not too long, so they only
// move the start of the current item.
struct VectorWalk {
    std::string_view bytes;
    const NeedleSet& needles;
    const ByteRoles& roles;
    Walk walk;
    std::size_t settledTo = 0;

    // The last separator before `pos` ended the item before the walk's.
    void settle(std::size_t pos) {
        for (std::size_t after = pos; after > settledTo; --after) {
            if (roles[bytes[after - 1]] == ByteRole::Separator) {
                const bool lineEnd = bytes[after - 1] == LineEndFirst && after < bytes.size() &&
                                     bytes[after] == LineEndSecond;
                walk.itemStart = after + (lineEnd ? 1 : 0);
                break;
            }
        }
        settledTo = std::max(settledTo, pos);
    }

    // The walk stops at the byte at `pos`, a hot lane's: a stop byte, or the
    // first byte of a needle that counts.
    [[gnu::always_inline]] bool stopsAt(std::size_t pos) const {
        const ByteRole role = roles[bytes[pos]];
        return role == ByteRole::Stop ||
               (role == ByteRole::NeedleStart && needleAt(bytes, pos, needles));
    }

    // Byte by byte from `from` to `to`; false when the walk stops there.
    bool walkFrom(std::size_t from, std::size_t to) {
        settle(from);
        walkBytes(bytes, from, to, needles, roles, walk);
        settledTo = to;
        return !walk.stopped;
    }

    bool holdsSeparator(std::size_t from, std::size_t to) const {
        return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           bytes.begin() + static_cast<std::ptrdiff_t>(to),
                           [&](char byte) { return roles[byte] == ByteRole::Separator; });
    }

    // A segment up to `segmentEnd` held no separator: the walk's item runs
    // through it, and the walk takes it up to its end, where its length is
    // checked. False when the walk stops; else it is settled after the end.
    bool passLongItem(std::size_t segmentEnd) {
        settle(segmentEnd);
        // A separator beyond this ends an item too long, and none within
        // the bytes leaves it unfinished: either way the walk stops at it.
        const std::size_t limit = std::min(bytes.size(), walk.itemStart + LongestItemBytes + 1);
        std::size_t end = segmentEnd;
        while (end < limit && roles[bytes[end]] != ByteRole::Separator) {
            ++end;
        }
        if (end >= limit) {
            walk.stopped = true;
            return false;
        }
        return walkFrom(segmentEnd, end + 1);
    }
};

// Sixty-four lanes from `lanes`, each 0 or all ones, as the bits of a word,
// lane by lane from the lowest bit: each eight lanes are gathered into a
// byte by one multiplication, whose partial products fall on distinct bits.
[[gnu::always_inline]] inline std::uint64_t laneBits(const signed char* lanes) {
    std::uint64_t bits = 0;
    for (std::size_t byte = 0; byte < 8; ++byte) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, lanes + 8 * byte, 8);
        if constexpr (std::endian::native == std::endian::big) {
            eight = __builtin_bswap64(eight);
        }
        bits |= ((eight & 0x0101010101010101u) * 0x0102040810204080u >> 56) << (8 * byte);
    }
    return bits;
}

// The first place of a hot chunk at `chunkStart` where the walk stops, or
// npos: most hot lanes hold a candidate whose needle is not there.
template <std::size_t ChunkBytes>
[[gnu::always_inline]] inline std::size_t firstStopIn(
    const VectorWalk& walk, std::size_t chunkStart,
    const std::array<signed char, ChunkBytes>& lanes) {
    static_assert(ChunkBytes % 64 == 0);
    for (std::size_t group = 0; group < ChunkBytes; group += 64) {
        for (std::uint64_t bits = laneBits(lanes.data() + group); bits != 0; bits &= bits - 1) {
            const std::size_t pos =
                chunkStart + group + static_cast<std::size_t>(std::countr_zero(bits));
            if (walk.stopsAt(pos)) {
                return pos;
            }
        }
    }
    return std::string_view::npos;
}

// Compiled into each skip below, for the instructions of its width.
template <typename Filter>
[[gnu::always_inline]] inline std::size_t vectorSkippableBytes(std::string_view bytes,
                                                               const NeedleSet& needles,
                                                               const Filter& filter) {
    constexpr std::size_t ChunkBytes = Filter::ChunkBytes;
    constexpr std::size_t SegmentChunks = SegmentBytes / ChunkBytes;
    const ByteRoles roles(needles);
    VectorWalk walk{bytes, needles, roles, {}};
    // A chunk needs the bytes where its marks stand and the byte after a CR
    // of its own within the stretch.
    const std::size_t beyondBytes = std::max<std::size_t>(filter.markOffset, 1);
    const std::size_t reach = bytes.size() - std::min(bytes.size(), beyondBytes);
    std::array<signed char, ChunkBytes> lanes;
    std::size_t pos = 0;
    while (pos + ChunkBytes <= reach) {
        const std::size_t segmentStart = pos;
        for (std::size_t chunk = 0; chunk < SegmentChunks && pos + ChunkBytes <= reach;
             ++chunk, pos += ChunkBytes) {
            if (!filter.findHotChunk(bytes.data() + pos, lanes)) {
                continue;
            }
            const std::size_t stop = firstStopIn(walk, pos, lanes);
            if (stop != std::string_view::npos) {
                walk.settle(stop);
                return walk.walk.itemStart;
            }
        }
        if (!walk.holdsSeparator(segmentStart, pos)) {
            if (!walk.passLongItem(pos)) {
                return walk.walk.itemStart;
            }
            pos = walk.settledTo;
        }
    }
    walk.walkFrom(pos, bytes.size());
    return walk.walk.itemStart;
}

using VectorSkip = std::size_t (*)(std::string_view bytes, const NeedleSet& needles,
                                   const NeedleFilter& filter);

// The skips of one scan for the counts of first bytes (1, 2, up to 4) and of
// marks (none, 1, 2, up to 4), for more of either, and for no needles at all.
template <template <std::size_t, std::size_t> class Skip>
struct SkipsOf {
    template <std::size_t Firsts>
    static constexpr std::array<VectorSkip, 4> ByMarks = {
        Skip<Firsts, 0>::skip, Skip<Firsts, 1>::skip, Skip<Firsts, 2>::skip, Skip<Firsts, 4>::skip};
    static constexpr std::array<std::array<VectorSkip, 4>, 3> ByCounts = {ByMarks<1>, ByMarks<2>,
                                                                          ByMarks<4>};

    static VectorSkip pick(const NeedleFilter& filter) {
        const std::size_t firsts = filter.firsts.size();
        const std::size_t marks = filter.marks.size();
        if (firsts == 0) {
            return Skip<0, 0>::skip;
        }
        if (firsts > 4 || marks > 4) {
            return Skip<AnyCount, AnyCount>::skip;
        }
        const auto slot = [](std::size_t count) { return count <= 2 ? count : 3; };
        return ByCounts[slot(firsts) - 1][slot(marks)];
    }
};

template <std::size_t Firsts, std::size_t Marks>
struct NarrowSkip {
    static std::size_t skip(std::string_view bytes, const NeedleSet& needles,
                            const NeedleFilter& filter) {
        return vectorSkippableBytes(bytes, needles, VectorFilter<16, Firsts, Marks>(filter));
    }
};

// ---- 32 bytes at a time, where the machine has AVX2 ----

#if defined(__GNUC__) && defined(__x86_64__)
#define REPOLL_HAVE_WIDE_SCAN 1

template <std::size_t Firsts, std::size_t Marks>
struct WideSkip {
    __attribute__((target("avx2"))) static std::size_t skip(std::string_view bytes,
                                                            const NeedleSet& needles,
                                                            const NeedleFilter& filter) {
        return vectorSkippableBytes(bytes, needles, VectorFilter<32, Firsts, Marks>(filter));
    }
};

bool machineHasAvx2() {
    static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return hasAvx2;
}
#endif

// Fewer bytes than this go byte by byte at once: they hold hardly a chunk
// of the narrow scan, not worth the making of its vectors.
constexpr std::size_t FewestVectorBytes = 2 * ChunkVectors * 16;

std::size_t vectorSkippableBytes(std::string_view bytes, const NeedleSet& needles, ByteScan scan) {
    if (bytes.size() < FewestVectorBytes) {
        return scalarSkippableBytes(bytes, needles);
    }
    const NeedleFilter filter = needleFilter(needles.texts);
#if defined(REPOLL_HAVE_WIDE_SCAN)
    if (scan == ByteScan::Wide && machineHasAvx2()) {
        return SkipsOf<WideSkip>::pick(filter)(bytes, needles, filter);
    }
#else
    (void)scan;
#endif
    return SkipsOf<NarrowSkip>::pick(filter)(bytes, needles, filter);
}
#endif

std::optional<ByteScan> chosenChannelByteScan;

}  // namespace

bool isSkippableExcuse(std::string_view text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char byte) {
        return endsItem(roleOf(byte)) || reshapesItem(roleOf(byte));
    });
}

bool isSkippableNeedle(std::string_view needle) {
    return isSkippableExcuse(needle) && !isBlank(roleOf(needle.front())) &&
           !isBlank(roleOf(needle.back()));
}

bool firstItemMayQualifyLater(std::string_view bytes, std::span<const std::string_view> texts,
                              std::span<const std::string_view> excused) {
    const NeedleSet needles{texts, excused};
    const ByteRoles roles(needles);
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        // Its end, wherever it comes, would make it too long.
        if (pos > LongestItemBytes) {
            return false;
        }
        switch (roles[bytes[pos]]) {
            case ByteRole::Plain:
                continue;
            case ByteRole::Stop:
                return false;
            case ByteRole::Separator:
                return bytes[pos] == LineEndFirst && pos + 1 == bytes.size();
            case ByteRole::NeedleStart:
                if (needleAt(bytes, pos, needles) &&
                    !mayBeExcusedLater(bytes.substr(pos), needles)) {
                    return false;
                }
                continue;
        }
    }
    return bytes.size() <= LongestItemBytes;
}

ByteScan widestByteScan() {
#if defined(REPOLL_HAVE_WIDE_SCAN)
    if (machineHasAvx2()) {
        return ByteScan::Wide;
    }
#endif
#if defined(REPOLL_HAVE_VECTOR_SCAN)
    return ByteScan::Vector;
#else
    return ByteScan::Scalar;
#endif
}

std::size_t skippableItemBytes(std::string_view bytes, std::span<const std::string_view> texts,
                               ByteScan scan, std::span<const std::string_view> excused) {
    const NeedleSet needles{texts, excused};
#if defined(REPOLL_HAVE_VECTOR_SCAN)
    if (scan != ByteScan::Scalar) {
        return vectorSkippableBytes(bytes, needles, scan);
    }
#else
    (void)scan;
#endif
    return scalarSkippableBytes(bytes, needles);
}

ByteScan channelByteScan() {
    return chosenChannelByteScan.value_or(widestByteScan());
}

void chooseChannelByteScan(ByteScan scan) {
    chosenChannelByteScan = scan;
}

}  // namespace repoll::channels
