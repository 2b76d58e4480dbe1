/*
 * Streams a universe address in widths that depend on its kind, and finds the number a driver
 * opens it by. Reader and writer choose the layout through the same two tests, hasPort() and
 * hasWideValue(), which keeps them in step even for kinds outside OUTPUT_KINDS, stored with a
 * 16-bit value.
 */
#include "output/universe_address.h"

#include "archive/archive_access.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace universe_address_detail {

// The user number of the DALI interface, as the calling thread sees the current
// database; 0 when there is no such interface.
uint16_t daliInterfaceNumber(Archive::ObjectId interfaceId)
{
    if (!Archive::findArray(UniverseAddress::DALI_INTERFACE_ARRAY))
        return 0;
    const Archive::ConstObjectPtr<Archive::ObjectBase> object =
        Archive::getCurrent(UniverseAddress::DALI_INTERFACE_ARRAY, interfaceId);
    // The cast gives null for a missing object as well as for one that is no DaliUniverseOwner, so
    // both end as 0.
    const auto* owner = dynamic_cast<const DaliUniverseOwner*>(object.get());
    return owner ? uint16_t(owner->userNumber()) : 0;
}

} // namespace universe_address_detail

uint16_t UniverseAddress::number() const
{
    const OutputKind* row = outputKind(m_kind);
    if (!row)
        return 0;
    switch (row->keyRule) {
    case UniverseKeyRule::Number:
        return uint16_t(m_value);
    case UniverseKeyRule::SupplyPort:
    case UniverseKeyRule::DevicePort:
        return m_port;
    case UniverseKeyRule::DaliInterface:
        return universe_address_detail::daliInterfaceNumber(m_value);
    case UniverseKeyRule::Device:
        break;
    }
    return 0;
}

void UniverseAddress::write(OutStream& out) const
{
    out << quint32(m_kind);
    // Kinds with a port also pass the wide-value test, so this test must come first or their port
    // would not be written.
    if (hasPort())
        out << quint32(m_value) << quint16(m_port);
    else if (hasWideValue())
        out << quint32(m_value);
    else
        out << quint16(m_value);
}

void UniverseAddress::read(InStream& in)
{
    quint32 kind = 0;
    in >> kind;
    // The kind has to be in place before the tests below can tell the widths. Starting from a
    // fresh address leaves no port behind from the previous one.
    UniverseAddress address(uint16_t(kind), 0);
    if (address.hasPort()) {
        quint32 value = 0;
        quint16 port = 0;
        in >> value >> port;
        address.m_value = value;
        address.m_port = port;
    } else if (address.hasWideValue()) {
        quint32 value = 0;
        in >> value;
        address.m_value = value;
    } else {
        quint16 value = 0;
        in >> value;
        address.m_value = value;
    }
    *this = address;
}

QString artNetAddressText(uint32_t portAddress)
{
    // For example, 0x9234 loses its top bit and becomes 0x1234, shown as "18/3/4 (4660)".
    portAddress &= 0x7FFF;
    return QStringLiteral("%1/%2/%3 (%4)")
        .arg(portAddress >> 8)
        .arg(portAddress >> 4 & 0xF)
        .arg(portAddress & 0xF)
        .arg(portAddress);
}
