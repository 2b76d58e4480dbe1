#include "comms/network_interface_monitor.h"

#include <set>

#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

NetworkInterfaceMonitor::NetworkInterfaceMonitor() : m_source(&NetworkInterfaceMonitor::systemInterfaces) {}

std::vector<NetworkInterfaceMonitor::InterfaceEntry> NetworkInterfaceMonitor::systemInterfaces()
{
    std::vector<InterfaceEntry> result;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        InterfaceEntry entry;
        entry.index = interface.index();
        entry.name = interface.name();
        const auto flags = interface.flags();
        entry.up = flags.testFlag(QNetworkInterface::IsUp);
        entry.canMulticast = flags.testFlag(QNetworkInterface::CanMulticast);
        entry.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& address : interface.addressEntries())
            entry.addresses.push_back(AddressEntry{address.ip(), address.prefixLength()});
        result.push_back(std::move(entry));
    }
    return result;
}

void NetworkInterfaceMonitor::start(Callback callback)
{
    m_callback = std::move(callback);
    poll();
}

void NetworkInterfaceMonitor::stop()
{
    m_addresses.clear();
    m_subnets.clear();
    m_callback = nullptr;
}

QHostAddress NetworkInterfaceMonitor::address(int index) const
{
    const auto found = m_addresses.find(index);
    return found == m_addresses.end() ? QHostAddress() : found->second.address;
}

NetworkInterfaceMonitor::InterfaceEntry NetworkInterfaceMonitor::interfaceEntry(int index) const
{
    for (InterfaceEntry& entry : m_source()) {
        if (entry.index == index)
            return std::move(entry);
    }
    return InterfaceEntry();
}

bool NetworkInterfaceMonitor::takesPart(const InterfaceEntry& interface) const
{
    if (!interface.up)
        return false;
    // An interface the settings name is taken without multicast: unicast discovery and the
    // sessions need none, and what does need it says so when it cannot run.
    if (!m_interfaceNames.isEmpty())
        return m_interfaceNames.contains(interface.name);
    return interface.canMulticast && !interface.loopback;
}

bool NetworkInterfaceMonitor::subnetTaken(const Subnet& subnet) const
{
    for (const auto& [index, taken] : m_subnets) {
        if (taken == subnet)
            return true;
    }
    return false;
}

void NetworkInterfaceMonitor::poll()
{
    if (!m_callback)
        return;
    std::set<int> gone;
    for (const auto& [index, entry] : m_addresses)
        gone.insert(index);

    for (const InterfaceEntry& interface : m_source()) {
        if (!takesPart(interface))
            continue;
        // Loop-back addresses count only on an interface the settings name.
        const bool loopbackAllowed = !m_interfaceNames.isEmpty();
        for (const AddressEntry& entry : interface.addresses) {
            if (entry.address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (entry.address.isLoopback() && !loopbackAllowed)
                continue;
            const auto known = m_addresses.find(interface.index);
            if (known != m_addresses.end()) {
                if (known->second.address == entry.address && known->second.prefixLength == entry.prefixLength) {
                    gone.erase(interface.index);
                    break;
                }
                continue;
            }
            if (entry.prefixLength < 0 || entry.prefixLength > 32)
                continue;
            const quint32 mask = entry.prefixLength == 0 ? 0 : ~quint32(0) << (32 - entry.prefixLength);
            const Subnet subnet{entry.address.toIPv4Address() & mask, entry.prefixLength};
            if (subnetTaken(subnet))
                continue;
            if (m_callback(InterfaceAdded, interface.index, entry.address, entry.prefixLength)) {
                m_addresses[interface.index] = entry;
                m_subnets[interface.index] = subnet;
                break;
            }
        }
    }

    for (int index : gone) {
        const AddressEntry entry = m_addresses[index];
        if (m_callback)
            m_callback(InterfaceRemoved, index, entry.address, entry.prefixLength);
        m_addresses.erase(index);
        m_subnets.erase(index);
    }
}

bool bindSessionPort(QUdpSocket& socket, const QHostAddress& localAddress, uint16_t firstPort, int portCount)
{
    for (int i = 0; i < portCount; ++i) {
        if (socket.bind(localAddress, uint16_t(firstPort + i), QAbstractSocket::DontShareAddress))
            return true;
    }
    return false;
}
