/*
 * Answers which channels of a universe count as live and packs such a mask into the 64 bytes a
 * record carries. A lookup sorts the universe id into a size class, then returns a reference to a
 * per-universe mask or to a full or empty one built in the constructor. The byte copy needs no
 * instance and takes its mask as an argument.
 */
#include "playback/output_live_mask.h"

#include <bit>
#include <cstring>

#include "patch/universe_usage_queries.h"

namespace {
constexpr size_t kUniverseSetBits = 80;
constexpr size_t kClassBits[3] = {512, 64, 1536};
} // namespace

OutputLiveMask* OutputLiveMask::instance()
{
    static OutputLiveMask* mask = new OutputLiveMask; // thread-safe first use; never freed
    return mask;
}

OutputLiveMask::OutputLiveMask()
    : m_daliUniverses(kUniverseSetBits)
    , m_largeUniverses(kUniverseSetBits)
{
    for (int i = 0; i < 3; ++i) {
        m_emptyMasks[i].resize(kClassBits[i]);
        m_fullMasks[i].resize(kClassBits[i]);
        m_fullMasks[i].set();
    }
}

OutputLiveMask::SizeClass OutputLiveMask::sizeClassOf(int32_t universeId) const
{
    // Tested before the bit lookups, whose index must lie below the sets' 80 bits; an id of -1 or
    // 80 therefore reads as an ordinary 512-bit universe.
    if (universeId < 0 || static_cast<size_t>(universeId) >= kUniverseSetBits)
        return Dmx512;
    if (m_daliUniverses.test(static_cast<size_t>(universeId)))
        return Dali64;
    if (m_largeUniverses.test(static_cast<size_t>(universeId)))
        return Large1536;
    return Dmx512;
}

const bitvector& OutputLiveMask::maskOf(int32_t universeId) const
{
    const SizeClass sizeClass = sizeClassOf(universeId);
    if (m_maskType == NoMasking)
        return m_fullMasks[sizeClass];
    // A universe without an entry yields the empty mask of its class, so the returned reference is
    // valid for unknown ids too.
    auto it = m_universeMasks.find(universeId);
    return it != m_universeMasks.end() ? it->second : m_emptyMasks[sizeClass];
}

const bitvector& OutputLiveMask::maskForRemoteDevice(int32_t remoteDeviceId) const
{
    return maskOf(UniverseUsageQueries::stored().universeForRemoteDevice(remoteDeviceId));
}

void OutputLiveMask::copyMaskBytes(const bitvector& mask, uint8_t* bytes, size_t firstBit)
{
    // The exact size matters: to_block_range writes every block of the mask, and the array has
    // room for 512 bits.
    if (firstBit == 0 && mask.size() == 512) {
        // The usual case: the blocks are the record's bytes in memory order.
        uint32_t blocks[16];
        boost::to_block_range(mask, blocks);
        if constexpr (std::endian::native == std::endian::little) {
            // Each block's bytes lie lowest first already.
            std::memcpy(bytes, blocks, sizeof blocks);
        } else {
            for (int i = 0; i < 16; ++i) {
                bytes[i * 4] = static_cast<uint8_t>(blocks[i]);
                bytes[i * 4 + 1] = static_cast<uint8_t>(blocks[i] >> 8);
                bytes[i * 4 + 2] = static_cast<uint8_t>(blocks[i] >> 16);
                bytes[i * 4 + 3] = static_cast<uint8_t>(blocks[i] >> 24);
            }
        }
        return;
    }
    // The loop sets bits and clears none, so the bytes start at zero. With firstBit 512, mask bit
    // 522 gives n = 10 and lands in byte 1, bit 2.
    std::memset(bytes, 0, 64);
    for (size_t n = 0; n < 512 && firstBit + n < mask.size(); ++n) {
        if (mask.test(firstBit + n))
            bytes[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    }
}
