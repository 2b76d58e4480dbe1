#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "third_party_devices/device_config.h"
#include "third_party_devices/third_party_device_key.h"

// A device of another maker that the project drives, such as an Advatek pixel
// controller, with the configuration the project keeps for it.
class ThirdPartyDevice : public Archive::PersistentClass<ThirdPartyDevice, 752, "ThirdPartyDevice", 58>
{
public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    ThirdPartyDevice() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    const ThirdPartyDeviceKey& key() const { return m_key; }
    void setKey(const ThirdPartyDeviceKey& key) { m_key = key; }

    // Kept in the place and form of a remote device's controller id.
    uint32_t linkId() const { return m_linkId; }
    void setLinkId(uint32_t linkId) { m_linkId = linkId; }

    // Serial number of the assigned unit per replication (0: the project itself).
    const std::map<uint32_t, QString>& serialNumbers() const { return m_serialNumbers; }
    QString serialNumber(uint32_t replicationId) const;
    void setSerialNumber(const QString& serial, uint32_t replicationId);

    const ThirdPartyDevices::DeviceConfig& config() const { return m_config; }
    ThirdPartyDevices::DeviceConfig& config() { return m_config; }

private:
    ThirdPartyDeviceKey m_key;
    uint32_t m_linkId = NONE;
    std::map<uint32_t, QString> m_serialNumbers;
    ThirdPartyDevices::DeviceConfig m_config;
};
