#pragma once

#include <QtCore/QLatin1String>
#include <QtCore/QString>

// The words that name the product, its editions, its settings store, its project files
// and its firmware files. They are stored or displayed: keep them exactly as they are.
// Constant expressions, so that readers in other start-up code never see them unset.
namespace EditionConstants {

inline constexpr QLatin1String productFullName{"Orvane Vantix"};
inline constexpr QLatin1String productName{"Vantix"};
inline constexpr QLatin1String applicationName = productName;
inline constexpr QLatin1String settingsSystemName{"VantixSystem"};
inline constexpr QLatin1String siblingProductName{"Orvane Calvent"};
inline constexpr QLatin1String makerShortName{"Orvane"};
inline constexpr QLatin1String controllerProductName{"Vantix Control"};

inline constexpr QLatin1String projectExtension{"vnproj"};
inline constexpr QLatin1String projectFileExtension = projectExtension;
inline constexpr QLatin1String controllerFirmwareFile{"vgk.app"};
inline constexpr QLatin1String kuvD4FirmwareFile{"kuvd4.app"};
inline constexpr QLatin1String kuvG4FirmwareFile{"kuvg4.app"};
inline constexpr QLatin1String stationFirmwareFile{"vgw.app"};

// The organisation of every settings store and the Qt organisation name.
inline constexpr QLatin1String organisationName{"Orvane"};

// Service endpoints belong to the deployment: they are read from the settings store
// (organisation, settingsSystemName) under "deployment/<name>", empty when unset, so
// that nothing is contacted that the deployment did not name.
QString makerWebServiceUrl();
QString notificationFeedUrl();
QString supportEmailAddress();
// The settings file those endpoints are read from, with the user's home folder as "~".
QString deploymentSettingsFilePath();
// The keys of the remote-site service's portal and of its API host in that file: a portal
// is known to the installation only once they are set.
inline constexpr QLatin1String cloudServiceHostKey{"deployment/cloudServiceHost"};
inline constexpr QLatin1String cloudApiHostKey{"deployment/cloudApiHost"};
// The remote-site service's default portal host and its cloud API host, written into new
// projects; the demo portal and its API host. The cloud client talks to no other host.
QString cloudServiceHost();
QString cloudApiHost();
QString cloudDemoServiceHost();
QString cloudDemoApiHost();
// The host suffix of the object store that the remote-site service puts uploads in (a
// domain beginning with a dot); uploads go to no other host.
QString cloudObjectStoreHostSuffix();

// The name of an edition id: 1 "Orvane Vantix", 2 "Quillon Lomba", 3 "Brevan DMX
// Calvent", 4 "Trelvo Create", "unknown" for any other id.
QString editionName(int editionId);
// Whether editionName names the id (1 to 4).
bool isKnownEdition(int editionId);

} // namespace EditionConstants
