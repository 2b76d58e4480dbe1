#include "output/kinet_power_supply.h"

#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "output/free_user_numbers.h"
#include "output/stream_context.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

KinetPowerSupply::KinetPowerSupply(const KinetPowerSupplyType& type, const UserObjectId& id, uint32_t ipAddress)
    : m_typeName(type.name)
    , m_portCount(type.portCount)
    , m_protocolVersion(type.protocolVersion)
    , m_chromasic(type.chromasic)
    , m_ipAddress(ipAddress)
    , m_userObjectId(id)
{
}

int32_t KinetPowerSupply::chooseNumber(int32_t requestedNumber, const FreeUserNumbers& numberPool)
{
    // Number 0 means none, so it is never free to ask for.
    if (requestedNumber > 0 && safeBitTest(numberPool.freeBits(), uint64_t(requestedNumber)))
        return requestedNumber;
    return int32_t(numberPool.peekNext());
}

Archive::ObjectId KinetPowerSupply::create(const KinetPowerSupplyType& type, int32_t requestedNumber,
                                           const QString& name, uint32_t ipAddress,
                                           const FreeUserNumbers& numberPool, Archive::DatabaseId databaseId)
{
    const UserObjectId id(chooseNumber(requestedNumber, numberPool), name);
    auto supply = Archive::ObjectPtr<KinetPowerSupply>::fromNewObject(new KinetPowerSupply(type, id, ipAddress));
    Archive::ObjectId supplyId = Archive::INVALID_OBJECT;
    Archive::add(ARRAY_ID, supplyId, supply, databaseId);

    for (uint32_t port = 0; port < type.portCount; ++port) {
        const UniverseAddress address(UniverseAddress::Kinet, supplyId, uint16_t(port));
        auto universe = Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, address));
        Archive::ObjectId universeId = Archive::INVALID_OBJECT;
        Archive::add(Universe::ARRAY_ID, universeId, universe, databaseId);
    }
    return supplyId;
}

QString KinetPowerSupply::ipAddressText(uint32_t ipAddress)
{
    return QString::asprintf("%d.%d.%d.%d", int(ipAddress >> 24), int((ipAddress >> 16) & 0xFF),
                             int((ipAddress >> 8) & 0xFF), int(ipAddress & 0xFF));
}

void KinetPowerSupply::read(InStream& in)
{
    const uint16_t version = in.version();
    if (version >= 100) {
        in >> m_typeName >> m_portCount >> m_protocolVersion >> m_chromasic;
    } else {
        // The type was a number into a table of the time; the upgrade turns it into the
        // four fields from the library.
        quint32 legacyType = 0;
        in >> legacyType;
        if (auto legacy = LegacyStreamedData::fromStream(in))
            legacy->section<KinetPowerSupplyLegacy>().powerSupplyTypeIndex[objectIdBeingRead(in)] = legacyType;
    }
    in >> m_ipAddress;
    m_userObjectId = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number32ThenName);
    in >> m_extraText;
}

void KinetPowerSupply::write(OutStream& out) const
{
    out << m_typeName << m_portCount << m_protocolVersion << m_chromasic << m_ipAddress;
    writeFramedUserObjectId(out, m_userObjectId);
    out << m_extraText;
}
