// The host of the fuzz targets that open files: the unit tests' in-memory
// host, put in force once for the whole process, holding the one file of each
// input and cutting its reads where the input says; and how an input's
// settings byte and bytes make that file. No disk is touched, so the host's
// share of an input is a few microseconds. The fake's own functions are built
// without coverage (fake_host.ignorelist): their branches are no news to the
// fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "support/fake_host.h"

namespace repoll::fuzz {

// From the first call on, for the rest of the process; later calls change
// nothing.
inline void useFakeHost(std::string_view driveSetting, std::string_view workingDirectory = "/") {
    static const testing::FakeHostScope scope(driveSetting, workingDirectory);
}

// The file at this host path holds `bytes` (whatever it held before), and
// every read gives at most `readBytes` of them, or as many as asked for 0.
inline void putFile(const std::string& path, std::string_view bytes, std::size_t readBytes) {
    testing::FakeHost& host = testing::fakeHost();
    host.addFile(path, bytes);
    host.maxReadBytes = readBytes == 0 ? std::numeric_limits<std::size_t>::max() : readBytes;
}

// The read size of a settings byte: its low five bits, 1 to 31 bytes or 0 for
// reads as large as asked; for a long input 211 times as large, still cut at
// odd places.
inline std::size_t readBytesOf(std::uint8_t settings, bool longInput) {
    const std::size_t bytes = settings & 0x1Fu;
    return longInput ? bytes * 211u : bytes;
}

// `once` repeated until there are at least `leastBytes`; nothing stays
// nothing.
inline std::string repeatedUpTo(std::string_view once, std::size_t leastBytes) {
    std::string bytes(once);
    while (!once.empty() && bytes.size() < leastBytes) {
        bytes += once;
    }
    return bytes;
}

}  // namespace repoll::fuzz
