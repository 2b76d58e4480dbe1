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

    bool operator==(const DeviceId&) const = default;
    auto operator<=>(const DeviceId&) const = default;
};

} // namespace Rdm

Q_DECLARE_METATYPE(Rdm::DeviceId)
