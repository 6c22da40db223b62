#include "prims/crc32.h"

#include <array>

namespace repoll::prims {

namespace {

constexpr std::uint32_t ReflectedPolynomial = 0xEDB88320U;

// The remainder of each byte value, eight steps of the division at once.
constexpr std::array<std::uint32_t, 256> ByteRemainders = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit) {
            remainder =
                (remainder & 1U) != 0 ? (remainder >> 1) ^ ReflectedPolynomial : remainder >> 1;
        }
        table[byte] = remainder;
    }
    return table;
}();

}  // namespace

std::uint32_t crc32Of(std::string_view bytes) {
    std::uint32_t remainder = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        remainder = ByteRemainders[(remainder ^ static_cast<unsigned char>(byte)) & 0xFFU] ^
                    (remainder >> 8);
    }
    return remainder ^ 0xFFFFFFFFU;
}

}  // namespace repoll::prims
