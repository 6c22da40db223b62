// One open channel as the channel table keeps it, and the look-ups by number
// that the reading and writing sides share. Only the units of this folder
// see it; channel_table.cpp keeps the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "channels/channel_table.h"
#include "platform/dos_files.h"
#include "prims/text.h"

namespace repoll::channels {

// The block starts on a page boundary: copying from the file cache into a
// block that starts a few bytes past one runs at a third of the speed on some
// machines.
inline constexpr std::align_val_t InputBlockAlignment{4096};

struct AlignedBlockDelete {
    void operator()(char* bytes) const { ::operator delete[](bytes, InputBlockAlignment); }
};

// The Input side reads its file in one forward pass through a fixed block.
// Between two items the reader keeps nothing but its place in the block, so a
// scanner may work on the bytes [pos, fill) in place and hand back to
// readItem at any item boundary.
struct InputBlock {
    std::unique_ptr<char[], AlignedBlockDelete> bytes;
    std::size_t fill = 0;
    std::size_t pos = 0;
    // Where in the file the block begins.
    std::uint64_t blockStartBytes = 0;
    // The data ends at `fill`, where the block holds a Ctrl-Z.
    bool dataEndsInBlock = false;
    bool endSeen = false;
    // Where in the file the item being read has taken the most bytes an
    // item may take.
    std::uint64_t itemLimitBytes = 0;
    // Just past the last CR or LF of the blocks consumed before this one,
    // wherever the reader went; 0 for none.
    std::uint64_t lineEndsBeforeBytes = 0;
    // The bytes this pass consumed right before a place, at most
    // KeptConsumedBytes of them, kept as a block's bytes go: right before
    // the block (fewer after a return to a place outside it), right before
    // `lineEndsBeforeBytes`, and right before where the last item read
    // began.
    std::string consumedBeforeBlock;
    std::string consumedBeforeLineEnd;
    std::uint64_t itemBeganBytes = 0;
    std::string consumedBeforeItem;
};

// Where an Append channel's lines go, fixed when it is opened: over the first
// Ctrl-Z among the last 128 bytes of the file, else at its end. Its lines are
// written out whole at the close, so that each goes with one write.
struct AppendPlace {
    std::optional<std::uint64_t> ctrlZ;
    // The file's length when it was looked at: what other programs append
    // after that lies beyond it, and is never written over.
    std::uint64_t sizeBytes = 0;
    // The bytes from the Ctrl-Z to that length, put back where the lines
    // written over them cannot be written whole.
    std::string overCtrlZ;
    // The data before the place does not end with a line end: the lines are
    // put on a line of their own.
    bool needsLineEnd = false;
    // A write-out went to the place: any later one goes to the end.
    bool used = false;
};

struct TextChannel {
    ChannelNumber number = 0;
    OpenMode mode = OpenMode::Input;
    prims::Text fileName;
    platform::DosFile file;
    InputBlock input;
    // Output and Append: the bytes not yet written to the file.
    std::string waiting;
    bool truncatePending = false;
    bool fileWasEmpty = false;
    // A write-out failed: its bytes were given up, and nothing more is
    // written to the file.
    bool writeFailed = false;
    AppendPlace appendPlace;
};

// The open channel of that number: BadFileNameOrNumber when there is none,
// BadFileMode when it is open in the other direction.
TextChannel& inputChannel(ChannelNumber number);
TextChannel& writingChannel(ChannelNumber number);

}  // namespace repoll::channels
