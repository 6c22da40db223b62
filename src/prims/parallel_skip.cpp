#include "prims/parallel_skip.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/threads.h"
#include "prims/item_bytes.h"
#include "prims/text.h"

namespace repoll::prims {

namespace {

using namespace item_bytes;

// A piece is read on past its end by as much again, up to this far, at
// first: the item that its end cuts mostly ends within these bytes.
constexpr std::size_t FirstReachBytes = 4096;
// Past a piece's end the longest item that qualifies may reach, with its
// separator and the LF after a CR.
constexpr std::size_t FullReachBytes = static_cast<std::size_t>(MaxTextBytes) + 2;
constexpr std::align_val_t BufferAlignment{4096};
// The pieces one call looks at, which bounds what it keeps of them; a longer
// stretch takes more calls.
constexpr std::size_t MostPieces = 1024;

std::optional<ParallelSkip> chosenParallelSkip;

struct AlignedDelete {
    void operator()(char* bytes) const { ::operator delete[](bytes, BufferAlignment); }
};
using Buffer = std::unique_ptr<char[], AlignedDelete>;

enum class PieceEnd {
    Passed,   // every item that begins in it qualifies
    Stopped,  // at an item that does not
    Short,    // the file ends inside it now, or a read was refused
};

struct PieceOutcome {
    PieceEnd end = PieceEnd::Short;
    // Where its scan ended: an item begins there, and every item before it
    // qualifies. Unknown for a piece in which no item begins.
    std::optional<std::uint64_t> resumeBytes;
};

// The byte before a piece is read with it: the first item that begins in it
// begins after the first byte that ends an item. Between a CR and its LF the
// scan takes the LF for an empty item, which it always skips.
std::optional<std::size_t> firstItemStart(std::string_view bytes, std::size_t pieceEnd) {
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(pieceEnd) - 1;
    const auto separator =
        std::find_if(bytes.begin(), end, [](char byte) { return endsItem(roleOf(byte)); });
    if (separator == end) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(separator - bytes.begin()) + 1;
}

// What the scan of a stretch looks for.
struct StretchScan {
    const platform::DosFile& file;
    std::uint64_t startBytes;
    std::uint64_t endBytes;
    std::span<const std::string_view> needles;
    std::span<const std::string_view> excused;
    ByteScan scan;
    std::size_t pieceBytes;
};

class Stretch {
  public:
    Stretch(const StretchScan& scan, std::size_t pieces, unsigned threads)
        : scan_(scan), outcomes_(pieces), firstEnding_(pieces) {
        for (unsigned i = 0; i < threads; ++i) {
            buffers_.emplace_back(static_cast<char*>(
                ::operator new[](scan.pieceBytes + 1 + FullReachBytes, BufferAlignment)));
        }
    }

    // The calling thread alone scans the first piece: where it does not
    // pass, no other thread is started. True when it passed.
    bool scanFirstPiece() {
        nextPiece_.store(1);
        outcomes_[0] = scanPiece(0, buffers_[0].get());
        if (outcomes_[0].end != PieceEnd::Passed) {
            noteEnding(0);
            return false;
        }
        return true;
    }

    // What each thread does: the next piece, until one has not passed.
    void operator()() {
        char* const buffer = buffers_[nextBuffer_.fetch_add(1)].get();
        for (;;) {
            const std::size_t piece = nextPiece_.fetch_add(1);
            if (piece >= outcomes_.size() || piece > firstEnding_.load()) {
                return;
            }
            outcomes_[piece] = scanPiece(piece, buffer);
            if (outcomes_[piece].end != PieceEnd::Passed) {
                noteEnding(piece);
                return;
            }
        }
    }

    // Where the scan of the pieces in order ends: where the first that did
    // not pass stopped, or else where the last before it that knows ended.
    std::uint64_t end() const {
        const std::size_t ending = firstEnding_.load();
        if (ending < outcomes_.size() && outcomes_[ending].end == PieceEnd::Stopped) {
            return *outcomes_[ending].resumeBytes;
        }
        for (std::size_t piece = ending; piece-- > 0;) {
            if (outcomes_[piece].resumeBytes) {
                return *outcomes_[piece].resumeBytes;
            }
        }
        return scan_.startBytes;
    }

  private:
    PieceOutcome scanPiece(std::size_t piece, char* buffer) const {
        const StretchScan& scan = scan_;
        const std::uint64_t pieceStart = scan.startBytes + std::uint64_t{piece} * scan.pieceBytes;
        const std::uint64_t from = piece == 0 ? pieceStart : pieceStart - 1;
        const auto span = static_cast<std::size_t>(
            std::min<std::uint64_t>(pieceStart + scan.pieceBytes, scan.endBytes) - from);
        const std::size_t wanted = span + std::min(scan.pieceBytes, FirstReachBytes);
        const std::size_t got = platform::peekDosFileAt(scan.file, from, buffer, wanted);
        if (got < span) {
            return {PieceEnd::Short, std::nullopt};
        }
        std::size_t first = 0;
        if (piece > 0) {
            const std::optional<std::size_t> start = firstItemStart({buffer, got}, span);
            if (!start) {
                return {PieceEnd::Passed, std::nullopt};
            }
            first = *start;
        }
        std::string_view bytes(buffer, got);
        std::size_t stop =
            first + skippableItemBytes(bytes.substr(first), scan.needles, scan.scan, scan.excused);
        // The item that the piece's end cuts may run on beyond what was read.
        if (stop < span && got == wanted &&
            firstItemMayQualifyLater(bytes.substr(stop), scan.needles, scan.excused)) {
            const std::size_t more = platform::peekDosFileAt(scan.file, from + got, buffer + got,
                                                             span + FullReachBytes - got);
            bytes = std::string_view(buffer, got + more);
            stop += skippableItemBytes(bytes.substr(stop), scan.needles, scan.scan, scan.excused);
        }
        return {stop < span ? PieceEnd::Stopped : PieceEnd::Passed, from + stop};
    }

    void noteEnding(std::size_t piece) {
        std::size_t seen = firstEnding_.load();
        while (piece < seen && !firstEnding_.compare_exchange_weak(seen, piece)) {
        }
    }

    StretchScan scan_;
    // Each written by the one thread that took its piece, read once all are done.
    std::vector<PieceOutcome> outcomes_;
    std::vector<Buffer> buffers_;
    std::atomic<std::size_t> nextBuffer_{0};
    std::atomic<std::size_t> nextPiece_{0};
    // The first piece that did not pass, as far as the threads know yet.
    std::atomic<std::size_t> firstEnding_;
};

}  // namespace

ParallelSkip machineParallelSkip() {
    // Four threads take the usual log far below grep's time; more would take
    // the processors of a busy station from its other programs for less and
    // less. A stretch of a few megabytes takes the block's skip a millisecond
    // or less, and a run through half a block shows the needles to be rare.
    constexpr unsigned MostThreads = 4;
    return ParallelSkip{.leastRunBytes = std::uint64_t{64} << 10,
                        .leastStretchBytes = std::uint64_t{4} << 20,
                        .pieceBytes = std::size_t{256} << 10,
                        .threads = std::min(platform::usableProcessors(), MostThreads)};
}

ParallelSkip channelParallelSkip() {
    if (!chosenParallelSkip) {
        chosenParallelSkip = machineParallelSkip();
    }
    return *chosenParallelSkip;
}

void chooseChannelParallelSkip(const ParallelSkip& settings) {
    chosenParallelSkip = settings;
}

std::uint64_t skippableStretchEnd(const platform::DosFile& file, std::uint64_t startBytes,
                                  std::uint64_t endBytes, std::span<const std::string_view> needles,
                                  ByteScan scan, const ParallelSkip& settings,
                                  std::span<const std::string_view> excused) {
    if (startBytes >= endBytes) {
        return startBytes;
    }
    const std::size_t pieceBytes = std::max<std::size_t>(settings.pieceBytes, 1);
    const std::uint64_t wholeStretch = (endBytes - startBytes + pieceBytes - 1) / pieceBytes;
    const auto pieces = static_cast<std::size_t>(std::min<std::uint64_t>(wholeStretch, MostPieces));
    const auto threads =
        static_cast<unsigned>(std::min<std::size_t>(std::max(settings.threads, 1u), pieces));
    const StretchScan looked{.file = file,
                             .startBytes = startBytes,
                             .endBytes = std::min(endBytes, startBytes + pieces * pieceBytes),
                             .needles = needles,
                             .excused = excused,
                             .scan = scan,
                             .pieceBytes = pieceBytes};
    Stretch stretch(looked, pieces, threads);
    if (stretch.scanFirstPiece()) {
        platform::runOnThreads(threads, stretch);
    }
    return stretch.end();
}

}  // namespace repoll::prims
