/*
 * Posts each Art-Net universe with all its 512 levels in one batch per flush, and reports whether
 * there are any universes even when the batch is not open.
 */
#include "playback/drivers/art_net_output_driver.h"

#include "playback/drivers/output_driver_post.h"

bool ArtNetOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.number();
    // A larger number does not fit 15 bits and gets no entry.
    return key <= 32767;
}

bool ArtNetOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        forEachEntry([this, &batch](uint32_t key, const UniverseOutput& entry) {
            post(&batch, UniverseAddress::ArtNet, entry, 0, 512, 68, 0,
                 [key](LiveOutputRecord& r) { OutputLive::put16(r, 66, key); });
        });
    }
    return !m_entries.empty();
}
