#include "channels/item_skipper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "channels/item_bytes.h"
#include "prims/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace repoll::channels {

namespace {

using namespace item_bytes;

constexpr std::size_t LongestItemBytes = static_cast<std::size_t>(prims::MaxTextBytes);

// The needles, and the texts at whose place an occurrence of a needle does
// not count.
struct NeedleSet {
    std::span<const std::string_view> texts;
    std::span<const std::string_view> excused;
};

bool startsWithAny(std::string_view bytes, std::span<const std::string_view> texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](std::string_view text) { return bytes.starts_with(text); });
}

bool needleAt(std::string_view bytes, std::size_t pos, const NeedleSet& needles) {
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

#if defined(__SSE2__)

// A vector search takes up to this many needles at once; more go byte by byte.
constexpr std::size_t VectorNeedles = 4;
constexpr std::size_t ChunkBytes = 64;

// One chunk of 64 bytes, one bit per byte: the bytes that stop the walk, the
// places where a needle may begin (a first byte and a mark are there; the
// needles are still to be compared), and the separators.
struct ChunkMasks {
    std::uint64_t special = 0;
    std::uint64_t candidates = 0;
    std::uint64_t separators = 0;
};

// The place in its chunk of the byte of a mask's lowest bit.
std::size_t lowestBit(std::uint64_t mask) {
    return static_cast<std::size_t>(std::countr_zero(mask));
}

// The walk through the chunks, whatever the width of the vectors that made
// their masks. Where the current item begins is settled only when it matters:
// chunks mostly hold separators, and the last one of the last chunk that had
// any decides.
class ChunkWalk {
  public:
    ChunkWalk(std::string_view bytes, const NeedleSet& needles)
        : bytes_(bytes), needles_(needles) {}

    // False when the walk stops in this chunk; then itemStart() is the answer.
    bool take(std::size_t chunkStart, const ChunkMasks& masks) {
        const std::uint64_t stop = firstStop(chunkStart, masks);
        if (stop == 0) {
            return endItems(chunkStart, masks.separators);
        }
        // Only the separators before the first stop end items.
        endItems(chunkStart, masks.separators & (stop - 1));
        return false;
    }

    std::size_t itemStart() {
        if (lastSeparators_ != 0) {
            const std::size_t last = lastSeparatorChunk_ + 63 -
                                     static_cast<std::size_t>(std::countl_zero(lastSeparators_));
            // A chunk always has a byte after it in the stretch.
            itemStart_ =
                last + 1 +
                (bytes_[last] == LineEndFirst && bytes_[last + 1] == LineEndSecond ? 1 : 0);
            lastSeparators_ = 0;
        }
        return itemStart_;
    }

  private:
    // The bit of the first byte that stops the walk, or 0.
    std::uint64_t firstStop(std::size_t chunkStart, const ChunkMasks& masks) const {
        const std::uint64_t special = masks.special & (~masks.special + 1);
        for (std::uint64_t candidates = masks.candidates; candidates != 0;
             candidates &= candidates - 1) {
            const std::uint64_t candidate = candidates & (~candidates + 1);
            if (special != 0 && candidate > special) {
                break;
            }
            if (needleAt(bytes_, chunkStart + lowestBit(candidate), needles_)) {
                return candidate;
            }
        }
        return special;
    }

    // Only an item that has run through whole chunks without a separator can
    // be too long, and only the first separator of a chunk can end it.
    bool endItems(std::size_t chunkStart, std::uint64_t separators) {
        if (separators == 0) {
            return true;
        }
        if (chunkStart + ChunkBytes - 1 - itemStartAtLeast_ > LongestItemBytes) {
            const std::size_t first = chunkStart + lowestBit(separators);
            if (first - itemStart() > LongestItemBytes) {
                return false;
            }
        }
        lastSeparatorChunk_ = chunkStart;
        lastSeparators_ = separators;
        itemStartAtLeast_ = chunkStart;
        return true;
    }

    std::string_view bytes_;
    const NeedleSet& needles_;
    std::size_t itemStart_ = 0;
    std::size_t itemStartAtLeast_ = 0;
    std::size_t lastSeparatorChunk_ = 0;
    std::uint64_t lastSeparators_ = 0;
};

bool isShorter(std::string_view a, std::string_view b) {
    return a.size() < b.size();
}

// How far the chunks may go: each needs the bytes where the needles' marks
// would stand and the byte after a CR inside the stretch.
std::size_t chunksEnd(std::string_view bytes, const NeedleSet& needles) {
    const std::size_t longestNeedle =
        std::max_element(needles.texts.begin(), needles.texts.end(), isShorter)->size();
    const std::size_t beyondBytes = std::max<std::size_t>(longestNeedle, 2) - 1;
    if (bytes.size() < ChunkBytes + beyondBytes) {
        return 0;
    }
    return bytes.size() - beyondBytes - ChunkBytes + 1;
}

// The bytes after the last whole chunk go one by one.
template <typename ChunkScanner>
std::size_t skipByChunks(std::string_view bytes, const NeedleSet& needles,
                         const ChunkScanner& scanChunk) {
    ChunkWalk chunks(bytes, needles);
    const std::size_t end = chunksEnd(bytes, needles);
    std::size_t pos = 0;
    for (; pos < end; pos += ChunkBytes) {
        if (!chunks.take(pos, scanChunk(bytes.data() + pos))) {
            return chunks.itemStart();
        }
    }
    Walk walk;
    walk.itemStart = chunks.itemStart();
    walkBytes(bytes, pos, bytes.size(), needles, ByteRoles(needles), walk);
    return walk.itemStart;
}

// What makes a place a candidate for a needle: one of the needles' first
// bytes there, and one of their marks `markOffset` bytes after it, a mark
// being a needle's byte at the last place of the shortest needle. Pairing the
// first byte of one needle with the mark of another only makes more
// candidates; their bytes are compared anyway.
struct NeedleFilter {
    std::string firsts;  // each byte once
    std::string marks;
    std::size_t markOffset = 0;
};

void addOnce(std::string& bytes, char byte) {
    if (bytes.find(byte) == std::string::npos) {
        bytes += byte;
    }
}

NeedleFilter needleFilter(std::span<const std::string_view> needles) {
    NeedleFilter filter;
    filter.markOffset = std::min_element(needles.begin(), needles.end(), isShorter)->size() - 1;
    for (const std::string_view needle : needles) {
        addOnce(filter.firsts, needle.front());
        addOnce(filter.marks, needle[filter.markOffset]);
    }
    return filter;
}

// The vector code is made for one, two or four first bytes and marks; fewer
// are filled up by repeating the last, since comparing twice changes nothing.
std::size_t filterWidthSlot(std::size_t count) {
    return count <= 1 ? 0 : count <= 2 ? 1 : 2;
}

template <std::size_t Count>
std::array<char, Count> filterBytes(std::string_view bytes) {
    std::array<char, Count> filled{};
    for (std::size_t i = 0; i < Count; ++i) {
        filled[i] = bytes[std::min(i, bytes.size() - 1)];
    }
    return filled;
}

using SkipFunction = std::size_t (*)(std::string_view bytes, const NeedleSet& needles,
                                     const NeedleFilter& filter);

// The skips of one scan for every count of first bytes and of marks.
template <template <std::size_t, std::size_t> class Skip>
constexpr std::array<std::array<SkipFunction, 3>, 3> SkipsByWidth = {{
    {Skip<1, 1>::skip, Skip<1, 2>::skip, Skip<1, 4>::skip},
    {Skip<2, 1>::skip, Skip<2, 2>::skip, Skip<2, 4>::skip},
    {Skip<4, 1>::skip, Skip<4, 2>::skip, Skip<4, 4>::skip},
}};

// ---- 16 bytes at a time ----

__m128i sse2Load(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

std::uint64_t sse2Bits(__m128i lanes, std::size_t vector) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes)))
           << (16 * vector);
}

// A few bytes, each in all lanes of a vector of its own, made once for a scan.
template <std::size_t Count>
struct Sse2Bytes {
    __m128i lanes[Count];

    explicit Sse2Bytes(const std::array<char, Count>& bytes) {
        for (std::size_t i = 0; i < Count; ++i) {
            lanes[i] = _mm_set1_epi8(bytes[i]);
        }
    }

    __m128i anyOf(__m128i bytes) const {
        __m128i equal = _mm_cmpeq_epi8(bytes, lanes[0]);
        for (std::size_t i = 1; i < Count; ++i) {
            equal = _mm_or_si128(equal, _mm_cmpeq_epi8(bytes, lanes[i]));
        }
        return equal;
    }
};

// The LF of a CR LF counts as a separator here as well: it ends no item the
// CR before it has not ended, and the item after it begins after it either
// way.
template <std::size_t Firsts, std::size_t Marks>
struct Sse2Scanner {
    Sse2Bytes<Firsts> firsts;
    Sse2Bytes<Marks> marks;
    std::size_t markOffset;
    Sse2Bytes<StopBytes.size()> stopBytes{StopBytes};
    Sse2Bytes<SeparatorBytes.size()> separatorBytes{SeparatorBytes};

    explicit Sse2Scanner(const NeedleFilter& filter)
        : firsts(filterBytes<Firsts>(filter.firsts)),
          marks(filterBytes<Marks>(filter.marks)),
          markOffset(filter.markOffset) {}

    ChunkMasks operator()(const char* chunk) const {
        ChunkMasks masks;
        for (std::size_t vector = 0; vector < 4; ++vector) {
            const char* at = chunk + 16 * vector;
            const __m128i bytes = sse2Load(at);
            masks.special |= sse2Bits(stopBytes.anyOf(bytes), vector);
            masks.candidates |= sse2Bits(
                _mm_and_si128(firsts.anyOf(bytes), marks.anyOf(sse2Load(at + markOffset))), vector);
            masks.separators |= sse2Bits(separatorBytes.anyOf(bytes), vector);
        }
        return masks;
    }
};

template <std::size_t Firsts, std::size_t Marks>
struct Sse2Skip {
    static std::size_t skip(std::string_view bytes, const NeedleSet& needles,
                            const NeedleFilter& filter) {
        return skipByChunks(bytes, needles, Sse2Scanner<Firsts, Marks>(filter));
    }
};

// ---- 32 bytes at a time, where the machine has AVX2 ----

#if defined(__GNUC__) && defined(__x86_64__)
#define REPOLL_HAVE_AVX2_SCAN 1
#define REPOLL_AVX2 __attribute__((target("avx2")))

REPOLL_AVX2 __m256i avx2Load(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

REPOLL_AVX2 std::uint64_t avx2Bits(__m256i lanes, std::size_t vector) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes)))
           << (32 * vector);
}

template <std::size_t Count>
struct Avx2Bytes {
    __m256i lanes[Count];

    REPOLL_AVX2 explicit Avx2Bytes(const std::array<char, Count>& bytes) {
        for (std::size_t i = 0; i < Count; ++i) {
            lanes[i] = _mm256_set1_epi8(bytes[i]);
        }
    }

    REPOLL_AVX2 __m256i anyOf(__m256i bytes) const {
        __m256i equal = _mm256_cmpeq_epi8(bytes, lanes[0]);
        for (std::size_t i = 1; i < Count; ++i) {
            equal = _mm256_or_si256(equal, _mm256_cmpeq_epi8(bytes, lanes[i]));
        }
        return equal;
    }
};

// One of the table's sets. A byte is one of a set whose members differ in
// their low four bits when the entry of this table at its low four bits is
// that very byte; the other entries hold a byte with other low bits, and a
// byte of 0x80 or above looks up 0.
template <const auto& Members>
struct Avx2ByteSet {
    static constexpr std::array<char, 16> Table = [] {
        std::array<char, 16> table{};
        for (std::size_t i = 0; i < 16; ++i) {
            table[i] = static_cast<char>(i == 0x0F ? 0x00 : 0xFF);
        }
        for (const char member : Members) {
            table[static_cast<unsigned char>(member) & 0x0F] = member;
        }
        return table;
    }();
    static_assert(std::all_of(Members.begin(), Members.end(),
                              [](char member) {
                                  return Table[static_cast<unsigned char>(member) & 0x0F] == member;
                              }),
                  "the members of a set looked up by their low four bits differ in them");

    __m256i table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Table.data())));

    REPOLL_AVX2 Avx2ByteSet() = default;

    REPOLL_AVX2 __m256i of(__m256i bytes) const {
        return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
    }
};

// As Sse2Scanner.
template <std::size_t Firsts, std::size_t Marks>
struct Avx2Scanner {
    Avx2Bytes<Firsts> firsts;
    Avx2Bytes<Marks> marks;
    std::size_t markOffset;
    Avx2ByteSet<StopBytes> stopBytes;
    Avx2ByteSet<SeparatorBytes> separatorBytes;

    REPOLL_AVX2 explicit Avx2Scanner(const NeedleFilter& filter)
        : firsts(filterBytes<Firsts>(filter.firsts)),
          marks(filterBytes<Marks>(filter.marks)),
          markOffset(filter.markOffset) {}

    REPOLL_AVX2 ChunkMasks operator()(const char* chunk) const {
        ChunkMasks masks;
        for (std::size_t vector = 0; vector < 2; ++vector) {
            const char* at = chunk + 32 * vector;
            const __m256i bytes = avx2Load(at);
            masks.special |= avx2Bits(stopBytes.of(bytes), vector);
            masks.candidates |= avx2Bits(
                _mm256_and_si256(firsts.anyOf(bytes), marks.anyOf(avx2Load(at + markOffset))),
                vector);
            masks.separators |= avx2Bits(separatorBytes.of(bytes), vector);
        }
        return masks;
    }
};

// Everything the walk calls is compiled into this one function for AVX2.
template <std::size_t Firsts, std::size_t Marks>
struct Avx2Skip {
    REPOLL_AVX2 __attribute__((flatten)) static std::size_t skip(std::string_view bytes,
                                                                 const NeedleSet& needles,
                                                                 const NeedleFilter& filter) {
        return skipByChunks(bytes, needles, Avx2Scanner<Firsts, Marks>(filter));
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

std::size_t vectorSkippableBytes(std::string_view bytes, const NeedleSet& needles, ByteScan scan) {
    if (needles.texts.empty() || needles.texts.size() > VectorNeedles) {
        return scalarSkippableBytes(bytes, needles);
    }
    const NeedleFilter filter = needleFilter(needles.texts);
    const std::size_t firsts = filterWidthSlot(filter.firsts.size());
    const std::size_t marks = filterWidthSlot(filter.marks.size());
#if defined(REPOLL_HAVE_AVX2_SCAN)
    if (scan == ByteScan::Avx2 && machineHasAvx2()) {
        return SkipsByWidth<Avx2Skip>[firsts][marks](bytes, needles, filter);
    }
#else
    (void)scan;
#endif
    return SkipsByWidth<Sse2Skip>[firsts][marks](bytes, needles, filter);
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
#if defined(REPOLL_HAVE_AVX2_SCAN)
    if (machineHasAvx2()) {
        return ByteScan::Avx2;
    }
#endif
#if defined(__SSE2__)
    return ByteScan::Sse2;
#else
    return ByteScan::Scalar;
#endif
}

std::size_t skippableItemBytes(std::string_view bytes, std::span<const std::string_view> texts,
                               ByteScan scan, std::span<const std::string_view> excused) {
    const NeedleSet needles{texts, excused};
#if defined(__SSE2__)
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
