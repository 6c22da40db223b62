// The byte scan behind the Input channels' fast skip: in a stretch of buffered
// bytes that begins where the next item begins, how many bytes make whole
// items that the item reader would read without any effect but skipping them,
// and that hold none of a few needles but where an excused text stands.
//
// An item qualifies when none of its bytes reshapes it (the roles of
// channels/item_bytes.h that quote, drop or end the data), when it ends
// inside the stretch at a byte that ends items (the first byte of a line end
// as the last byte is not finished: the second may come with the next block),
// and when it has at most MaxTextBytes bytes before that end.
//
// Why skipping finds what reading finds; the channels' skip and every reader
// that skips rest on this, and only on this:
// - The item reader reads a qualifying item without failing (it ends far
//   within the bytes of the file an item may take, channels/input.h) and
//   gives as its text the item's bytes trimmed of the blanks at their ends,
//   with no other change.
// - A needle that passes isSkippableNeedle holds no blank at its ends and no
//   byte that ends or reshapes an item, so it stands in the item's text
//   exactly where it stands in its bytes.
// - An excused text is matched against the bytes as they stand; in the text
//   the trimming can at most cut one short at its end, never make one.
// So a reader that asks of an item's text only whether a needle stands in it
// at a place where no excused text begins, and to which an excused text cut
// short at the text's end means no more than the whole one, learns nothing
// from a skipped item: skipping it is reading it and passing it over.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace repoll::channels {

// Not empty; no byte that ends or reshapes an item; neither first nor last
// byte a blank.
bool isSkippableNeedle(std::string_view needle);

// An excused text: an occurrence of a needle does not count where the bytes
// from its place on begin with one, in the item's bytes as they stand. Not
// empty; no byte that ends or reshapes an item.
bool isSkippableExcuse(std::string_view text);

// How the bytes are looked at: one by one, or a vector of them at a time,
// 16 bytes (SSE2 on x86, NEON on ARM, the vector facility on IBM Z, where
// the target the program is built for has them) or, the same code at twice
// the width, 32 where an x86-64 machine has AVX2. A scan that the machine
// lacks is done by the next narrower one. All give the same results; tests
// compare them.
enum class ByteScan { Scalar, Vector, Wide };
inline constexpr ByteScan EveryByteScan[] = {ByteScan::Scalar, ByteScan::Vector, ByteScan::Wide};

// The widest scan this machine has.
ByteScan widestByteScan();

// The length of the longest start of `bytes` made of whole qualifying items
// that contain none of the needles, but at the places of excused texts; 0
// when the first item does not qualify. Every needle must pass
// isSkippableNeedle, every excused text isSkippableExcuse.
std::size_t skippableItemBytes(std::string_view bytes, std::span<const std::string_view> needles,
                               ByteScan scan = widestByteScan(),
                               std::span<const std::string_view> excused = {});

// For the bytes where skippableItemBytes stopped: true when their first item
// does not end within them (or ends at a CR that is their last byte) and
// nothing in it so far keeps it from qualifying, so that with the bytes after
// them it may yet be skipped.
bool firstItemMayQualifyLater(std::string_view bytes, std::span<const std::string_view> needles,
                              std::span<const std::string_view> excused = {});

// The scan that the Input channels use: the widest unless a test picks another.
ByteScan channelByteScan();
void chooseChannelByteScan(ByteScan scan);

}  // namespace repoll::channels
