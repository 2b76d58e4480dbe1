#include "comms/node_info.h"

namespace node_info_detail {

uint8_t ownModelCode(const NodeKey::TypeVariant& model)
{
    return model.index() == 0 ? std::get<0>(model) : NodeKey::NO_MODEL;
}

} // namespace node_info_detail

uint8_t NodeInfo::modelCode() const
{
    return node_info_detail::ownModelCode(model);
}

uint8_t DiscoveryReply::modelCode() const
{
    return node_info_detail::ownModelCode(model);
}

bool NodeInfo::isReachable() const
{
    return !senderAddress.ip().isNull() && (flags & (WrongNetwork | FirmwareMismatch)) == 0;
}

uint32_t NodeInfo::remoteSiteFlags() const
{
    uint32_t result = 0;
    if (!remoteSiteDevice.isNull())
        result |= RemoteSiteKnown;
    if (remoteSiteState != 0)
        result |= RemoteSiteStateSet;
    if (remoteSiteConnection != 0)
        result |= RemoteSiteConnectionSet;
    if (remoteSiteConnection == 3)
        result |= RemoteSiteConnected;
    return result;
}

void NodeInfo::clearRemoteSite()
{
    remoteSiteId = QString();
    remoteSiteDevice = QString();
    remoteSiteName = QString();
    remoteSiteState = 0;
    remoteSiteSeen = 0;
    remoteSiteStatus = 0;
    remoteSitePermissions = Cloud::DevicePermissions::fromInt(~0u);
}

QUrl NodeInfo::webInterfaceUrl() const
{
    const QString host = hasFlag(Direct) ? addressText : senderAddress.ip().toString();
    if (httpPort != 0)
        return QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(httpPort));
    if (httpsPort != 0)
        return QUrl(QStringLiteral("https://%1:%2/").arg(host).arg(httpsPort));
    return QUrl();
}
