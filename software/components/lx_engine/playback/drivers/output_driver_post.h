#pragma once

// The record a protocol driver's flush posts, included by the drivers' own files only.

#include <algorithm>

#include "playback/drivers/output_driver.h"
#include "playback/output_live.h"
#include "playback/output_live_mask.h"

template <class Address>
bool UniverseBasedOutputDriver::post(OutputLive::DmxPostBatch* batch, uint16_t kind, const UniverseOutput& entry,
                                     size_t first, size_t count, int levelOffset, size_t maskFirstBit,
                                     Address address)
{
    LiveOutputRecord& record = m_record;
    const size_t levels = std::min<size_t>(std::min(count, entry.channels.size() - std::min(first, entry.channels.size())),
                                           LiveOutputRecord::LEVEL_COUNT);
    // Cleared for each universe: levels beyond the universe and unused bytes are 0. The
    // kind and the mask fill the bytes before the address, and the levels theirs, whole:
    // only the rest is cleared (first, so that an address may write into it), rather than
    // the whole record before most of it is written again.
    uint8_t* bytes = record.bytes.data();
    constexpr size_t header = LiveOutputRecord::MASK_OFFSET + LiveOutputRecord::MASK_BYTES;
    const size_t levelsFrom = std::max<size_t>(static_cast<size_t>(levelOffset), header);
    const size_t levelsTo = std::min<size_t>(static_cast<size_t>(levelOffset) + levels, LiveOutputRecord::SIZE);
    std::fill(bytes + header, bytes + levelsFrom, uint8_t{0});
    std::fill(bytes + std::max(levelsFrom, levelsTo), bytes + LiveOutputRecord::SIZE, uint8_t{0});
    OutputLive::put16(record, 0, kind);
    const bitvector& mask = OutputLiveMask::instance()->maskOf(entry.universeId);
    OutputLiveMask::copyMaskBytes(mask, bytes + LiveOutputRecord::MASK_OFFSET, maskFirstBit);
    address(record);
    if (levels > 0)
        entry.copyLevels(first, levels, record.bytes.data() + levelOffset);
    return batch ? batch->post(controllerId(), record) : OutputLive::postDmxOutput(controllerId(), record);
}
