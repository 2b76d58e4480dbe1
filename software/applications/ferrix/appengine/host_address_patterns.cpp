#include "appengine/host_address_patterns.h"

namespace {

const QLatin1String hostNamePattern("(?!-)[A-Za-z0-9-]{1,63}(?<!-)(\\.[A-Za-z0-9-]{1,63})+");
const QLatin1String ipv4Pattern(
    "((25[0-5]|2[0-4][0-9]|[0-1]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9][0-9]?)");
// 1 to 65535: a port of 0 or above 65535 cannot be connected to, so it is refused here
// rather than when the connection fails.
const QLatin1String portPattern(
    "0*(6553[0-5]|655[0-2][0-9]|65[0-4][0-9]{2}|6[0-4][0-9]{3}|[1-5][0-9]{4}|[1-9][0-9]{0,3})");

} // namespace

QRegularExpression hostNameRegex()
{
    return QRegularExpression(QStringLiteral("^(%1|%2)$").arg(hostNamePattern, ipv4Pattern));
}

QRegularExpression hostAddressRegex()
{
    return QRegularExpression(QStringLiteral("^(%1|%2)(:%3)?$").arg(hostNamePattern, ipv4Pattern, portPattern));
}
