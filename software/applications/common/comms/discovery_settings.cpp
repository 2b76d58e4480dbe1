#include "comms/discovery_settings.h"

#include <QtCore/QSettings>

DiscoverySettings DiscoverySettings::read(const QSettings& settings)
{
    DiscoverySettings result;
    const QHostAddress group(settings.value(QStringLiteral("group")).toString());
    if (group.protocol() == QAbstractSocket::IPv4Protocol && group.isMulticast())
        result.group = group;
    bool ok = false;
    const uint port = settings.value(QStringLiteral("port")).toUInt(&ok);
    if (ok && port > 0 && port <= 65535)
        result.port = uint16_t(port);
    const QHostAddress destination(settings.value(QStringLiteral("destination")).toString());
    if (destination.protocol() == QAbstractSocket::IPv4Protocol)
        result.destination = destination;
    result.interfaceNames = settings.value(QStringLiteral("interfaces")).toStringList();
    return result;
}
