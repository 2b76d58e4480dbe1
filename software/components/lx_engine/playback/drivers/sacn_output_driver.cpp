/*
 * Keys universes by their own number and, on flush, posts one record per stored entry through a
 * batch that lives only for that flush.
 */
#include "playback/drivers/sacn_output_driver.h"

#include "playback/drivers/output_driver_post.h"

bool SacnOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.number();
    return key <= 63998;
}

bool SacnOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        forEachEntry([this, &batch](uint32_t key, const UniverseOutput& entry) {
            post(&batch, UniverseAddress::Sacn, entry, 0, 512, 68, 0,
                 [key](LiveOutputRecord& r) { OutputLive::put16(r, 66, key); });
        });
    }
    // Tells whether entries exist, not whether the batch opened.
    return !m_entries.empty();
}
