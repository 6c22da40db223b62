#include "prims/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace repoll::prims {
namespace {

// Values that zlib's crc32() gives for the same bytes.
TEST(Crc32, GivesTheValuesOfTheZlibPolynomial) {
    struct Case {
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000U},
        {"a", 0xE8B7BE43U},
        {"123456789", 0xCBF43926U},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339U},
        {std::string("\0", 1), 0xD202EF8DU},
        {std::string(4, '\xFF'), 0xFFFFFFFFU},
        {"? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n", 0xB3C5C94DU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(crc32Of(c.bytes), c.crc);
    }
}

}  // namespace
}  // namespace repoll::prims
