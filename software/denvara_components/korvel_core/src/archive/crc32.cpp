/*
 * Computes a CRC byte by byte through a 256-entry table built on first use. The register is passed
 * in and returned, so data can be fed in pieces, each result starting the next call.
 */
#include "archive/crc32.h"

#include <array>

namespace Archive {

namespace detail_crc32 {

constexpr uint32_t Polynomial = 0x04C11DB7u;

const std::array<uint32_t, 256>& table()
{
    static const std::array<uint32_t, 256> entries = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            // The index starts in the top byte because bits leave from the top. For i = 1 the set
            // bit reaches bit 31 after seven shifts and the eighth xors in Polynomial, so t[1] is
            // 0x04C11DB7.
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ Polynomial : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    return entries;
}

inline uint32_t step(const std::array<uint32_t, 256>& t, uint32_t crc, uint8_t byte)
{
    return (crc << 8) ^ t[(crc >> 24) ^ byte];
}

} // namespace detail_crc32

uint32_t crc32Msb(const void* data, std::size_t size, uint32_t crc)
{
    const auto& t = detail_crc32::table();
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        crc = detail_crc32::step(t, crc, bytes[i]);
    return crc;
}

uint32_t crc32Msb(std::string_view bytes, uint32_t crc)
{
    return crc32Msb(bytes.data(), bytes.size(), crc);
}

uint32_t crc32MsbBigEndian32(uint32_t value, uint32_t crc)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return crc32Msb(bytes, sizeof bytes, crc);
}

} // namespace Archive
