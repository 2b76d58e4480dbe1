#pragma once

#include <compare>
#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace Rdm {

// The unique id of one RDM responder (its UID) and the sub-device addressed in it.
struct DeviceId
{
    uint16_t manufacturer = 0;
    uint16_t subDevice = 0;
    uint32_t deviceId = 0;

    // "mmmm:dddddddd" in lower-case hexadecimal, then ":n" in decimal for a sub-device
    // other than the root (0).
    QString toString() const;

    // The 64-bit form a fixture keeps its UIDs in: the device id in the high half, then
    // the sub-device, then the manufacturer in the low 16 bits.
    constexpr uint64_t toUint64() const
    {
        return uint64_t(deviceId) << 32 | uint64_t(subDevice) << 16 | manufacturer;
    }
    static constexpr DeviceId fromUint64(uint64_t value)
    {
        return DeviceId{uint16_t(value), uint16_t(value >> 16), uint32_t(value >> 32)};
    }

    bool operator==(const DeviceId&) const = default;
    auto operator<=>(const DeviceId&) const = default;
};

} // namespace Rdm

Q_DECLARE_METATYPE(Rdm::DeviceId)
