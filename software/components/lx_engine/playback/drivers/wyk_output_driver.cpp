/*
 * Sends each stored universe as one or more 512-level blocks, all through one batch per flush; the
 * kind given at construction fixes both the width passed to the base class and the kind of every
 * record.
 */
#include "playback/drivers/wyk_output_driver.h"

#include "playback/drivers/output_driver_post.h"

WykOutputDriver::WykOutputDriver(int32_t controllerId, uint16_t kind)
    : ReducedWidthOutputDriver(controllerId, UniverseAddress(kind, 0).channelCount(), kind == UniverseAddress::WykDmx ? 340 : 1020)
    , m_dmx(kind == UniverseAddress::WykDmx)
{
}

bool WykOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    // Device 2, port 5 gives 517, which flush splits back into 2 and 5; a port of 256 or more
    // would run into the device part.
    key = address.device() * 256u | address.port();
    return key != 0xFFFFFFFFu;
}

bool WykOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        const uint16_t kind = m_dmx ? UniverseAddress::WykDmx : UniverseAddress::WykSdi;
        forEachEntry([this, kind, &batch](uint32_t key, const UniverseOutput& entry) {
            const size_t size = entry.channels.size();
            // The count rounds up: 1020 channels give blocks starting at 0 and 512, and an empty
            // entry posts nothing.
            for (size_t block = 0; block * 512 < size; ++block) {
                const bitvector& mask = OutputLiveMask::instance()->maskOf(entry.universeId);
                post(&batch, kind, entry, block * 512, 512, 72, mask.size() == 512 ? 0 : block * 512,
                     [key, block](LiveOutputRecord& r) {
                         OutputLive::put16(r, 66, key / 256);
                         OutputLive::put16(r, 68, key & 255u);
                         r.bytes[70] = static_cast<uint8_t>(block);
                         r.bytes[71] = 0;
                     });
            }
        });
    }
    return !m_entries.empty();
}
