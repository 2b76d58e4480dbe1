#pragma once

#include <cstdint>

#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

class QSettings;

// Where discovery requests go and which interfaces take part. The defaults are the
// protocol's; a site (or a test) may point the requests at one responder instead.
struct DiscoverySettings
{
    static constexpr uint16_t DEFAULT_PORT = 38007;
    static constexpr uint16_t FIRST_SESSION_PORT = 38008;
    static constexpr int SESSION_PORT_COUNT = 40;

    QHostAddress group = QHostAddress(QStringLiteral("239.192.38.7"));
    uint16_t port = DEFAULT_PORT;
    // Null: the group. A unicast destination needs no group membership.
    QHostAddress destination;
    // Empty: every usable interface. Named interfaces may be loop-back ones.
    QStringList interfaceNames;

    QHostAddress requestDestination() const { return destination.isNull() ? group : destination; }
    bool operator==(const DiscoverySettings&) const = default;

    // Keys "group", "port", "destination" and "interfaces" of the current group;
    // missing or unreadable values keep their defaults.
    static DiscoverySettings read(const QSettings& settings);
};
