#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

class FreeUserNumbers;

// A type of KiNET power supply as the power-supply library lists it: what a new supply
// copies from the type it is made from.
struct KinetPowerSupplyType
{
    QString name;
    uint32_t portCount = 0;
    uint8_t protocolVersion = 0;
    bool chromasic = false;
};

// What old supply streams leave for the project upgrade: the legacy power-supply type
// number of each supply read from a stream before the type was stored by name.
struct KinetPowerSupplyLegacy
{
    std::map<Archive::ObjectId, uint32_t> powerSupplyTypeIndex;
};

// A network device that takes lighting data over KiNET at an IPv4 address and drives
// fixtures on its output ports. Each port is driven as one universe of kind 8 that names
// the supply's ObjectId and the port. Stored in array 21.
class KinetPowerSupply : public Archive::PersistentClass<KinetPowerSupply, 200, "KinetPowerSupply", 21>
{
public:
    static constexpr uint32_t DEFAULT_IP_ADDRESS = 0x0A000000; // 10.0.0.0

    KinetPowerSupply() = default;
    KinetPowerSupply(const KinetPowerSupplyType& type, const UserObjectId& id, uint32_t ipAddress);

    // Adds a supply of the type to the database in the calling thread's edit context,
    // with one universe per port. The number is the requested one when the usage
    // tracker's pool of supply numbers has it free, else the pool's next free number;
    // the pool itself is left for the tracker to update. Returns the new ObjectId.
    static Archive::ObjectId create(const KinetPowerSupplyType& type, int32_t requestedNumber, const QString& name,
                                    uint32_t ipAddress, const FreeUserNumbers& numberPool,
                                    Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    static int32_t chooseNumber(int32_t requestedNumber, const FreeUserNumbers& numberPool);

    // Dotted decimal, the first octet from the most significant byte.
    static QString ipAddressText(uint32_t ipAddress);

    const QString& typeName() const { return m_typeName; }
    void setTypeName(const QString& name) { m_typeName = name; }
    uint32_t portCount() const { return m_portCount; }
    void setPortCount(uint32_t count) { m_portCount = count; }
    uint8_t protocolVersion() const { return m_protocolVersion; }
    void setProtocolVersion(uint8_t version) { m_protocolVersion = version; }
    bool chromasic() const { return m_chromasic; }
    void setChromasic(bool chromasic) { m_chromasic = chromasic; }
    // Host order.
    uint32_t ipAddress() const { return m_ipAddress; }
    void setIpAddress(uint32_t address) { m_ipAddress = address; }
    const UserObjectId& userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId& id) { m_userObjectId = id; }
    const QString& extraText() const { return m_extraText; }
    void setExtraText(const QString& text) { m_extraText = text; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    QString m_typeName;
    uint32_t m_portCount = 0;
    uint8_t m_protocolVersion = 0;
    bool m_chromasic = false;
    uint32_t m_ipAddress = DEFAULT_IP_ADDRESS;
    UserObjectId m_userObjectId;
    QString m_extraText;
};
