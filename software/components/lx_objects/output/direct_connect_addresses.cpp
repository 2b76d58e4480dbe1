/*
 * Keeps and streams a set of address texts. Numeric addresses from older streams become dotted
 * text while reading, so the other methods deal with text alone. Texts are compared exactly,
 * without normalizing, so two spellings of one address are two entries.
 */
#include "output/direct_connect_addresses.h"

#include "stream/stream_containers.h"

namespace direct_connect_addresses_detail {

// Streams before this version held numeric IPv4 addresses.
constexpr uint16_t kTextAddressesVersion = 31;

QString dottedAddress(quint32 address)
{
    return QString::asprintf("%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 0xFF),
                             int((address >> 8) & 0xFF), int(address & 0xFF));
}

} // namespace direct_connect_addresses_detail

void DirectConnectAddresses::read(InStream& in)
{
    if (in.version() >= direct_connect_addresses_detail::kTextAddressesVersion) {
        in >> addresses;
        return;
    }
    std::set<quint32> numeric;
    in >> numeric;
    // The converted addresses are inserted one by one, so entries from before the read have to go
    // first.
    addresses.clear();
    for (quint32 address : numeric)
        addresses.insert(direct_connect_addresses_detail::dottedAddress(address));
}

void DirectConnectAddresses::write(OutStream& out) const
{
    out << addresses;
}

void DirectConnectAddresses::add(const QString& address)
{
    addresses.insert(address);
}

void DirectConnectAddresses::remove(const QString& address)
{
    addresses.erase(address);
}

bool DirectConnectAddresses::contains(const QString& address) const
{
    return addresses.count(address) != 0;
}
