// The CRC-32 of the zlib and PNG formats: the reflected polynomial
// 0xEDB88320, all ones before the first byte and after the last, so that the
// nine bytes "123456789" give 0xCBF43926 and no bytes give 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace repoll::prims {

std::uint32_t crc32Of(std::string_view bytes);

}  // namespace repoll::prims
