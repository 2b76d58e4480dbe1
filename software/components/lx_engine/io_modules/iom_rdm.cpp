/*
 * Edits device ids and universe keys with plain integer conversions and bit masks. Numbers from
 * scripts arrive as signed 64-bit values and lose their upper bits here; none is rejected.
 */
#include "io_modules/iom_rdm.h"

namespace IoMRdmValues {

void setIdParts(Rdm::DeviceId& id, int64_t manufacturer, int64_t device, int64_t subDevice)
{
    // 65537 becomes manufacturer 1 and -1 becomes 0xFFFF.
    id.manufacturer = uint16_t(uint64_t(manufacturer));
    id.deviceId = uint32_t(uint64_t(device));
    id.subDevice = uint16_t(uint64_t(subDevice));
}

void setIdWhole(Rdm::DeviceId& id, int64_t uid)
{
    // 0x123400000005 gives manufacturer 0x1234 and device 5.
    id.manufacturer = uint16_t(uint64_t(uid) >> 32);
    id.deviceId = uint32_t(uint64_t(uid));
    id.subDevice = 0;
}

void setBroadcast(Rdm::DeviceId& id, int64_t manufacturer)
{
    id.manufacturer = uint16_t(uint64_t(manufacturer));
    id.deviceId = 0xFFFFFFFFu;
}

bool isBroadcast(const Rdm::DeviceId& id)
{
    // Both parts must be all ones, so a broadcast to a single manufacturer does not count.
    return id.manufacturer == 0xFFFF && id.deviceId == 0xFFFFFFFFu;
}

int32_t port(const Rdm::UniverseKey& key)
{
    switch (key.kind()) {
    case Rdm::UniverseKey::DmxOutput:
    case Rdm::UniverseKey::ArtNetUniverse:
        return key.data();
    case Rdm::UniverseKey::DevicePort:
        return key.port();
    default:
        return 0;
    }
}

void setPort(Rdm::UniverseKey& key, int64_t value)
{
    switch (key.kind()) {
    case Rdm::UniverseKey::DmxOutput:
    case Rdm::UniverseKey::ArtNetUniverse:
        key = Rdm::UniverseKey::fromStreamed(key.kind(), int32_t(uint32_t(uint64_t(value))));
        break;
    case Rdm::UniverseKey::DevicePort: {
        // The low 24 bits stay and the top byte is replaced: data 0x01000005 with value 258
        // becomes 0x02000005.
        const uint32_t data = (uint32_t(key.data()) & 0x00FFFFFFu) | uint32_t(uint8_t(uint64_t(value))) << 24;
        key = Rdm::UniverseKey::fromStreamed(key.kind(), int32_t(data));
        break;
    }
    default:
        break;
    }
}

bool lessThan(const Rdm::UniverseKey& a, const Rdm::UniverseKey& b)
{
    const auto kindA = uint16_t(a.kind());
    const auto kindB = uint16_t(b.kind());
    if (kindA != kindB)
        return kindA < kindB;
    // Unsigned, so data -1 sorts after 5.
    return uint32_t(a.data()) < uint32_t(b.data());
}

} // namespace IoMRdmValues
