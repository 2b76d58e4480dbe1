#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Archive {

// CRC-32, polynomial 0x04C11DB7, most significant bit first, starting from the
// register value the caller gives, with no reflection and no final inversion.
uint32_t crc32Msb(const void* data, std::size_t size, uint32_t crc);
uint32_t crc32Msb(std::string_view bytes, uint32_t crc);

// Feeds one unsigned 32-bit value, big-endian.
uint32_t crc32MsbBigEndian32(uint32_t value, uint32_t crc);

} // namespace Archive
