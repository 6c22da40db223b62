// The byte scan behind the Input channels' fast skip: in a stretch of buffered
// bytes that begins where the next item begins, how many bytes make whole
// items that the item reader would read without any effect but skipping them,
// and that hold none of a few needles but where an excused text stands.
//
// An item qualifies when none of its bytes reshapes it (the roles of
// channels/item_bytes.h that quote, drop or end the data), when it ends
// inside the stretch at a byte that ends items (the first byte of a line end
// as the last byte is not finished: the second may come with the next block),
// and when it has at most MaxTextBytes bytes before that end. Such an item's
// text is its bytes trimmed of leading and trailing blanks, so for a needle
// that passes isSkippableNeedle, being in the item's bytes and being in its
// text are the same.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace repoll::channels {

// Not empty; no byte that ends or reshapes an item; neither first nor last
// byte a blank.
bool isSkippableNeedle(std::string_view needle);

// An excused text: an occurrence of a needle does not count where the bytes
// from its place on begin with one, in the item's bytes as they stand, which
// are its text but for the blanks trimmed off its ends. Not empty; no byte
// that ends or reshapes an item.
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
