// The fast skip over a long stretch of a regular file, ahead of what an Input
// channel has read: the stretch is cut into pieces, which a few threads read
// at once, each into a buffer of its own with positional reads, and scan with
// skippableItemBytes (prims/item_skipper.h), each from the first item that
// begins in its piece on, past the piece's end up to the end of the item
// that it cuts. The pieces are taken in order, and none after the first
// whose scan stops inside it; the scan stops where that one did. So the skip
// ends exactly where skippableItemBytes would end on the whole file buffered
// at once: at the start of the first item that does not qualify. The threads
// share nothing but the number of the next piece and the first that stopped.
//
// The file may be cut or grow meanwhile: a positional read meets no signal,
// it only gives fewer bytes, and the bytes of a piece that reads short are
// left to the channel.
//
// What this buys, by bench/run.sh on its usual 1 GiB log, the file in the
// page cache: a run takes 0.056 s on four threads where it took 0.15 s
// reading block by block, 0.38 times grep -F -m1's 0.148 s, in 4.4 MiB of
// memory at most where it took 3.4 MiB; on one processor, the calling thread
// alone, 0.145 s. Pieces of 256 KiB: of 128 KiB a run takes 0.063 s on four
// threads, of 1 MiB 0.054 s and 3 MiB more. On two threads 0.091 s, on six
// 0.040 s, on eight 0.034 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_files.h"
#include "prims/item_skipper.h"

namespace repoll::prims {

struct ParallelSkip {
    // A channel looks ahead only where its skip has just taken this many
    // bytes: where the needles are rare. Where they are not, the item that
    // stops the skip mostly comes soon, in the stretch's first piece.
    std::uint64_t leastRunBytes = 0;
    // A stretch shorter than this is left to the channel's block.
    std::uint64_t leastStretchBytes = 0;
    std::size_t pieceBytes = 0;
    // 1: the calling thread alone.
    unsigned threads = 1;
};

// For this machine: a few threads where it has the processors.
ParallelSkip machineParallelSkip();

// What the Input channels use: the machine's unless a test picks another.
ParallelSkip channelParallelSkip();
void chooseChannelParallelSkip(const ParallelSkip& settings);

// The file's items from `startBytes`, where an item begins, on: where the
// first that does not qualify begins (skippableItemBytes' rules), or a place
// at or after `endBytes` where an item begins, every item before it
// qualifying. It looks at 1024 pieces at most: a longer stretch takes more
// calls, each from where the last one ended. Where the file turns out shorter
// than `endBytes`, or the host refuses a read, it ends at the last place it
// knows, `startBytes` at worst. Every needle must pass isSkippableNeedle,
// every excused text isSkippableExcuse.
std::uint64_t skippableStretchEnd(const platform::DosFile& file, std::uint64_t startBytes,
                                  std::uint64_t endBytes, std::span<const std::string_view> needles,
                                  ByteScan scan, const ParallelSkip& settings,
                                  std::span<const std::string_view> excused = {});

}  // namespace repoll::prims
