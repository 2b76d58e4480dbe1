/*
 * Reads the deployment's endpoints from the settings store and maps edition ids to names. The
 * endpoint getters share one helper that opens the store on each call, so no value is cached here.
 * Most getters pass a bare name that receives the "deployment/" prefix, while the portal and API
 * host pass key constants that already contain it.
 */
#include "project/edition_constants.h"

#include <array>

#include <QtCore/QDir>
#include <QtCore/QSettings>

namespace EditionConstants {

namespace edition_constants_detail {

// The index is the edition id minus one, so the order must not change. The array's size is also
// the highest id that isKnownEdition accepts.
constexpr std::array<const char*, 4> editionNames = {
    "Orvane Vantix",
    "Quillon Lomba",
    "Brevan DMX Calvent",
    "Trelvo Create",
};

QString deploymentSettingAt(const QString& key)
{
    QSettings settings{QString(organisationName), QString(settingsSystemName)};
    // A missing key gives an invalid QVariant, whose toString is an empty string.
    return settings.value(key).toString();
}

QString deploymentSetting(const char* name)
{
    return deploymentSettingAt(QStringLiteral("deployment/") + QLatin1String(name));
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

QString deploymentSettingsFilePath()
{
    const QString path =
        QDir::cleanPath(QSettings(QString(organisationName), QString(settingsSystemName)).fileName());
    const QString home = QDir::cleanPath(QDir::homePath());
    // The added slash keeps "/home/u10/x.conf" from matching the home "/home/u1". With that home,
    // "/home/u1/x.conf" becomes "~/x.conf".
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString cloudServiceHost()
{
    return edition_constants_detail::deploymentSettingAt(cloudServiceHostKey);
}

QString cloudApiHost()
{
    return edition_constants_detail::deploymentSettingAt(cloudApiHostKey);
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
    // The lower bound comes first, so a negative id never reaches the cast, which would turn it
    // into a huge number.
    return editionId >= 1 && size_t(editionId) <= edition_constants_detail::editionNames.size();
}

QString editionName(int editionId)
{
    if (!isKnownEdition(editionId))
        return QStringLiteral("unknown");
    return QString::fromLatin1(edition_constants_detail::editionNames[size_t(editionId - 1)]);
}

} // namespace EditionConstants
