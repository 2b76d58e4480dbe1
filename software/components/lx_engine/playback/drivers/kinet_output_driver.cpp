/*
 * Sends one record per KiNET supply and port, looking the supply up by the id held in the key at
 * each flush, and reports whether there are any universes even when nothing was posted.
 */
#include "playback/drivers/kinet_output_driver.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "playback/drivers/output_driver_post.h"

namespace {

constexpr uint32_t kKinetSupplyLimit = 80;

} // namespace

bool KinetOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    const uint32_t supply = address.value();
    const uint16_t port = address.port();
    // Refused addresses get no entry, so their patches are ignored.
    if (supply >= kKinetSupplyLimit || port == 0xFFFF)
        return false;
    // Supply 3 with port 2 gives key 50, which flush takes apart again as 50 / 16 = 3 and 50 & 15
    // = 2.
    key = supply * 16 + (port & 15u);
    return true;
}

bool KinetOutputDriver::flush()
{
    // Without a receiver the supplies are not looked up at all.
    if (OutputLive::hasReceiver() && Archive::findArray(KinetPowerSupply::ARRAY_ID)) {
        forEachEntry([this](uint32_t key, const UniverseOutput& entry) {
            const uint32_t supplyId = key / 16;
            const auto supply = Archive::get<KinetPowerSupply>(supplyId);
            if (!supply)
                return;
            // On its own: the supply's lookup takes a database lock, which no batch may be open across.
            post(nullptr, UniverseAddress::Kinet, entry, 0, 512, 75, 0, [&](LiveOutputRecord& r) {
                r.bytes[66] = supply->protocolVersion();
                r.bytes[67] = supply->chromasic() ? 1 : 0;
                r.bytes[68] = static_cast<uint8_t>(key & 15u);
                OutputLive::put16(r, 69, supplyId);
                OutputLive::put32(r, 71, supply->ipAddress());
            });
        });
    }
    return !m_entries.empty();
}
