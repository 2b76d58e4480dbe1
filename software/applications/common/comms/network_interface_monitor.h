#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

// Watches the computer's IPv4 interfaces and reports those that appear and disappear,
// one address per interface and one interface per subnet. Polled by its owner.
class NetworkInterfaceMonitor
{
public:
    enum InterfaceState { InterfaceAdded = 0, InterfaceChanged = 1, InterfaceRemoved = 2 };
    // State, interface index, address, prefix length; an added interface is taken only
    // when the callback returns true.
    using Callback = std::function<bool(InterfaceState, int, const QHostAddress&, int)>;

    struct AddressEntry
    {
        QHostAddress address;
        int prefixLength = -1; // -1: unknown
    };
    struct InterfaceEntry
    {
        int index = 0;
        QString name;
        bool up = false;
        // Discovery and logins by multicast need it; a stock loop-back interface lacks it.
        bool canMulticast = false;
        bool loopback = false;
        std::vector<AddressEntry> addresses; // in the order the system lists them
    };
    using InterfaceSource = std::function<std::vector<InterfaceEntry>()>;

    NetworkInterfaceMonitor();

    // Where the interfaces come from; the system's by default.
    void setInterfaceSource(InterfaceSource source) { m_source = std::move(source); }
    // Only the named interfaces take part (all that are up and can multicast when empty);
    // a named interface takes part while it is up, multicast or not, and a named loop-back
    // interface with its loop-back addresses.
    void setInterfaceNames(const QStringList& names) { m_interfaceNames = names; }

    void start(Callback callback);
    void poll();
    void stop();

    // The accepted address of an interface; null when it is not reported.
    QHostAddress address(int index) const;
    // The interfaces as the source lists them now, whether they take part or not.
    std::vector<InterfaceEntry> interfaces() const { return m_source(); }
    // The interface of that index as the source lists it now; an empty entry (index 0)
    // when it lists none.
    InterfaceEntry interfaceEntry(int index) const;

    static std::vector<InterfaceEntry> systemInterfaces();

private:
    struct Subnet
    {
        quint32 network = 0;
        int prefixLength = 0;
        bool operator==(const Subnet&) const = default;
    };

    bool takesPart(const InterfaceEntry& interface) const;
    bool subnetTaken(const Subnet& subnet) const;

    InterfaceSource m_source;
    QStringList m_interfaceNames;
    Callback m_callback;
    std::map<int, AddressEntry> m_addresses;
    std::map<int, Subnet> m_subnets;
};

// Binds the socket to the local address on the first port of the range that accepts it,
// without sharing the port; false when every port of the range fails.
bool bindSessionPort(class QUdpSocket& socket, const QHostAddress& localAddress, uint16_t firstPort = 38008,
                     int portCount = 40);
