#include "project/edition_constants.h"

#include <array>

#include <QtCore/QSettings>

namespace EditionConstants {

namespace edition_constants_detail {

constexpr std::array<const char*, 4> editionNames = {
    "Orvane Vantix",
    "Quillon Lomba",
    "Brevan DMX Calvent",
    "Trelvo Create",
};

QString deploymentSetting(const char* name)
{
    QSettings settings{QString(organisationName), QString(settingsSystemName)};
    return settings.value(QStringLiteral("deployment/") + QLatin1String(name)).toString();
}

} // namespace edition_constants_detail

QString makerWebServiceUrl()
{
    return edition_constants_detail::deploymentSetting("makerWebServiceUrl");
}

QString notificationFeedUrl()
{
    return edition_constants_detail::deploymentSetting("notificationFeedUrl");
}

QString supportEmailAddress()
{
    return edition_constants_detail::deploymentSetting("supportEmailAddress");
}

QString cloudServiceHost()
{
    return edition_constants_detail::deploymentSetting("cloudServiceHost");
}

QString cloudApiHost()
{
    return edition_constants_detail::deploymentSetting("cloudApiHost");
}

QString cloudObjectStoreHostSuffix()
{
    return edition_constants_detail::deploymentSetting("cloudObjectStoreHostSuffix");
}

QString cloudDemoServiceHost()
{
    return edition_constants_detail::deploymentSetting("cloudDemoServiceHost");
}

QString cloudDemoApiHost()
{
    return edition_constants_detail::deploymentSetting("cloudDemoApiHost");
}

bool isKnownEdition(int editionId)
{
    return editionId >= 1 && size_t(editionId) <= edition_constants_detail::editionNames.size();
}

QString editionName(int editionId)
{
    if (!isKnownEdition(editionId))
        return QStringLiteral("unknown");
    return QString::fromLatin1(edition_constants_detail::editionNames[size_t(editionId - 1)]);
}

} // namespace EditionConstants
