#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include "core/software_version.h"

// One release offered for this program's platform.
struct ReleaseInfo
{
    QUrl downloadPage;
    // Read for completeness; the program never downloads or runs an installer.
    QUrl downloadFile;
    // HTML.
    QString notes;
};

// One message for the users of the running version.
struct ReleaseMessage
{
    QString title;
    QString subtitle;
    // HTML.
    QString content;
    // 0 normal, 1 high.
    int32_t priority = 0;
    bool sticky = false;
};

// The three ways of asking the feed for the newest release worth offering.
enum class ReleaseQuery : int
{
    // A final release of the running major.minor.
    LatestPatch = 0,
    // A final release of a later major.minor.
    LatestUpgrade = 1,
    // Any RC or BETA.
    LatestPreview = 2,
};

// The maker's release and message feed, parsed for one platform and one running version:
// only releases newer than the running one that list the platform, oldest first, and only
// the messages whose version condition accepts the running version, in document order.
// Parsing never fails: whatever does not fit the format is left out.
struct ReleaseFeed
{
    std::map<SoftwareVersion, ReleaseInfo> releases;
    std::vector<ReleaseMessage> messages;

    static ReleaseFeed parse(const QJsonDocument& document, const QByteArray& platform,
                             const SoftwareVersion& running);

    // The newest release of the map matching the query; the zero version when none does.
    SoftwareVersion latestRelease(const SoftwareVersion& running, ReleaseQuery query) const;
    std::optional<ReleaseInfo> releaseFor(const SoftwareVersion& version) const;

    bool isEmpty() const { return releases.empty() && messages.empty(); }
};

// The feed as the online notification monitor keeps it.
using NotificationFeed = ReleaseFeed;

// The platform name this build asks the feed for.
inline constexpr const char* RELEASE_FEED_PLATFORM = "linux";

NotificationFeed parseNotificationFeed(const QJsonDocument& document, const QByteArray& platform,
                                       const SoftwareVersion& running);

// Whether a message's "version" value accepts the running version (exposed for tests).
bool versionConditionMatches(const class QJsonValue& condition, const SoftwareVersion& running);
