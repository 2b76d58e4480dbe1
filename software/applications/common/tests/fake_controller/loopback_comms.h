#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

#include "comms/comms_settings.h"
#include "comms/network_interface_monitor.h"

// A controller table that sees one loop-back interface and sends nothing off it, for the
// tests and benchmarks that run it against the stand-in controller.
namespace loopback_comms {

constexpr int LOOPBACK_INDEX = 1;

// One loop-back interface, 127.0.0.1/8, named "lo".
inline std::vector<NetworkInterfaceMonitor::InterfaceEntry> loopbackInterfaces()
{
    NetworkInterfaceMonitor::InterfaceEntry entry;
    entry.index = LOOPBACK_INDEX;
    entry.name = QStringLiteral("lo");
    entry.up = true;
    entry.canMulticast = true;
    entry.loopback = true;
    entry.addresses.push_back({QHostAddress(QHostAddress::LocalHost), 8});
    return {entry};
}

// Settings that keep every datagram on loop-back: discovery to the fake, logins and
// settings by datagram to 127.0.0.1, any free local session port.
inline CommsSettings loopbackSettings(uint16_t discoveryPort)
{
    CommsSettings settings;
    settings.discovery.destination = QHostAddress::LocalHost;
    settings.discovery.port = discoveryPort;
    settings.discovery.interfaceNames = QStringList{QStringLiteral("lo")};
    settings.sessionGroup = QHostAddress::LocalHost;
    settings.deviceBroadcast = QHostAddress::LocalHost;
    settings.firstSessionPort = 0;
    settings.sessionPortCount = 1;
    return settings;
}

} // namespace loopback_comms
