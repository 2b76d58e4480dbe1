/*
 * Posts one record per remote device in one batch, with as many levels as the current channel
 * width allows, and reports whether there are any universes even when the batch is not open.
 */
#include "playback/drivers/kuv_dmx_output_driver.h"

#include "playback/drivers/output_driver_post.h"

KuvDmxOutputDriver::KuvDmxOutputDriver(int32_t controllerId)
    : ReducedWidthOutputDriver(controllerId, 512, 340)
{
}

bool KuvDmxOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    // Each device number is accepted, and universes on the same device share one entry.
    key = address.device();
    return true;
}

bool KuvDmxOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        forEachEntry([this, &batch](uint32_t key, const UniverseOutput& entry) {
            post(&batch, UniverseAddress::KuvDmx, entry, 0, static_cast<size_t>(m_channelsPerUniverse), 68, 0,
                 [key](LiveOutputRecord& r) { OutputLive::put16(r, 66, key); });
        });
    }
    return !m_entries.empty();
}
