#include "comms/comms_settings.h"

#include <QtCore/QSettings>

CommsSettings CommsSettings::read(const QSettings& settings)
{
    CommsSettings result;
    result.discovery = DiscoverySettings::read(settings);
    result.salts = LoginSalts::read(settings);
    const QHostAddress group(settings.value(QStringLiteral("sessionGroup")).toString());
    if (group.protocol() == QAbstractSocket::IPv4Protocol)
        result.sessionGroup = group;
    const QHostAddress broadcast(settings.value(QStringLiteral("deviceBroadcast")).toString());
    if (broadcast.protocol() == QAbstractSocket::IPv4Protocol)
        result.deviceBroadcast = broadcast;
    bool ok = false;
    const uint first = settings.value(QStringLiteral("firstSessionPort")).toUInt(&ok);
    if (ok && first <= 65535)
        result.firstSessionPort = uint16_t(first);
    const int count = settings.value(QStringLiteral("sessionPortCount")).toInt(&ok);
    if (ok && count > 0 && result.firstSessionPort + count - 1 <= 65535)
        result.sessionPortCount = count;
    const int maxNodes = settings.value(QStringLiteral("maxNodes")).toInt(&ok);
    if (ok && maxNodes > 0)
        result.maxNodes = maxNodes;
    return result;
}
