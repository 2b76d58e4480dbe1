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
    // Cleared for each universe: levels beyond the universe and unused bytes are 0.
    LiveOutputRecord& record = m_record;
    record.bytes.fill(0);
    OutputLive::put16(record, 0, kind);
    const bitvector& mask = OutputLiveMask::instance()->maskOf(entry.universeId);
    OutputLiveMask::copyMaskBytes(mask, record.bytes.data() + LiveOutputRecord::MASK_OFFSET, maskFirstBit);
    address(record);
    const size_t levels = std::min<size_t>(std::min(count, entry.channels.size() - std::min(first, entry.channels.size())),
                                           LiveOutputRecord::LEVEL_COUNT);
    if (levels > 0)
        entry.copyLevels(first, levels, record.bytes.data() + levelOffset);
    return batch ? batch->post(controllerId(), record) : OutputLive::postDmxOutput(controllerId(), record);
}
