/*
 * Posts the controller's own DMX ports in one batch, counting up from port 0 to the entry count
 * that entriesChanged stored, and creates the entries it does not find on the way.
 */
#include "playback/drivers/dmx_output_driver.h"

#include "playback/drivers/output_driver_post.h"

DmxOutputDriver::DmxOutputDriver(int32_t controllerId)
    : ReducedWidthOutputDriver(controllerId, 512, 340)
{
}

bool DmxOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.number();
    return true;
}

bool DmxOutputDriver::flush()
{
    OutputLive::DmxPostBatch batch;
    const bool live = batch.isOpen();
    bool added = false;
    for (uint32_t port = 0; port < m_portCount; ++port) {
        auto [it, inserted] = m_entries.try_emplace(port);
        if (inserted) {
            // The ports are numbered without gaps: a missing one outputs zeros.
            it->second.key = port;
            it->second.universeId = -1;
            // No users marks a filled gap: a universe added later takes this entry over instead of
            // sharing it.
            it->second.users = 0;
            it->second.reset(512);
            added = true;
        }
        // Gaps are filled even when the batch is not open; only the posting depends on it.
        if (live) {
            post(&batch, UniverseAddress::Dmx, it->second, 0, static_cast<size_t>(m_channelsPerUniverse), 68, 0,
                 [port](LiveOutputRecord& r) { OutputLive::put16(r, 66, port); });
        }
    }
    // Once for every port this flush filled in.
    if (added)
        orderEntries();
    return true;
}
