// CRC-32 (IEEE 802.3, reflected, as zlib, PNG and Ethernet compute it).
#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// Returns the CRC of `bytes` continued from `crc` (0 to start).
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace base
