#pragma once

#include <cstdint>

#include <QtNetwork/QHostAddress>

#include "comms/discovery_settings.h"
#include "comms/login_digest.h"

class QSettings;

// Where the controller table sends what is not addressed to one node's own address, and
// the protocol's login salts. The defaults are the protocol's; a test points the
// destinations at a stand-in controller on loop-back.
struct CommsSettings
{
    DiscoverySettings discovery;
    // Datagram frames for controllers without a session (logins, settings, security
    // set-up) go to this group on the controller's port. A unicast address is sent to
    // as it is and needs no group membership.
    QHostAddress sessionGroup = QHostAddress(QStringLiteral("239.192.38.8"));
    // Settings for a remote device without a session go to this address.
    QHostAddress deviceBroadcast = QHostAddress(QHostAddress::Broadcast);
    // The local port range of the per-interface session socket; port 0 with a count of
    // 1 takes any free port.
    uint16_t firstSessionPort = DiscoverySettings::FIRST_SESSION_PORT;
    int sessionPortCount = DiscoverySettings::SESSION_PORT_COUNT;
    LoginSalts salts = LoginSalts::defaults();
    // The most nodes discovery keeps in the table, far above any real site; past it the
    // longest-unheard node without a session gives way, so a flood of forged replies
    // cannot grow the table (and its connection attempts) without end.
    int maxNodes = DEFAULT_MAX_NODES;
    static constexpr int DEFAULT_MAX_NODES = 4096;

    bool operator==(const CommsSettings&) const = default;

    // The keys of DiscoverySettings and LoginSalts and "sessionGroup", "deviceBroadcast",
    // "firstSessionPort", "sessionPortCount" and "maxNodes" of the current group; missing or
    // unreadable values keep their defaults.
    static CommsSettings read(const QSettings& settings);
};
