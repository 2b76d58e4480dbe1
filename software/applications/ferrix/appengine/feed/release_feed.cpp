/*
 * Reads the feed's JSON into the releases and messages that apply to one platform and one running
 * version, and answers lookups on the result. ReleaseFeed::parse filters while it reads:
 * parseReleases keeps newer releases that list the platform, and parseMessages keeps messages
 * whose condition passes versionConditionMatches. Unsuitable elements are skipped one by one, so a
 * bad entry does not cost the rest. The later queries count on this filter and do not check again
 * that a release is newer.
 */
#include "appengine/feed/release_feed.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QRegularExpression>

namespace release_feed_detail {

// "^((DEBUG|BETA|RC|RELEASE)\|)*(DEBUG|BETA|RC|RELEASE)$", built once.
const QRegularExpression& stageListPattern()
{
    // QString::arg fills both %1 places. The text must end in a stage name: "BETA|RC" matches,
    // "BETA|" and "2.1" do not, and case counts.
    static const QRegularExpression pattern = [] {
        const QStringList names = {QString::fromLatin1(SoftwareVersion::stageName(SoftwareVersion::Debug, true)),
                                   QString::fromLatin1(SoftwareVersion::stageName(SoftwareVersion::Beta, true)),
                                   QString::fromLatin1(SoftwareVersion::stageName(SoftwareVersion::ReleaseCandidate, true)),
                                   QStringLiteral("RELEASE")};
        const QString alternatives = names.join(QLatin1Char('|'));
        return QRegularExpression(QStringLiteral("^((%1)\\|)*(%1)$").arg(alternatives));
    }();
    return pattern;
}

// Gives the running stage in the spelling stageListPattern() accepts, so that it can be searched
// for in a matched list.
QString runningStageName(const SoftwareVersion& running)
{
    if (running.stageCode() == SoftwareVersion::Release)
        return QStringLiteral("RELEASE");
    return QString::fromLatin1(SoftwareVersion::stageName(running.stageCode(), true));
}

// An empty object means not found. A "platforms" value that is missing or no array becomes an
// empty array and ends the same way.
QJsonObject findPlatform(const QJsonValue& platforms, const QString& platform)
{
    for (const QJsonValue& entry : platforms.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        if (!object.isEmpty() && object.value(QLatin1String("os")).toString() == platform)
            return object;
    }
    return {};
}

void parseReleases(const QJsonArray& array, const QString& platform, const SoftwareVersion& running,
                   std::map<SoftwareVersion, ReleaseInfo>& releases)
{
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject release = element.toObject();
        const SoftwareVersion version = SoftwareVersion::fromString(release.value(QLatin1String("version")).toString());
        // An empty version cannot serve as a key and drops the entry. The running version is not
        // newer than itself, so it is dropped too.
        if (version.isEmpty() || !(running < version))
            continue;
        const QJsonObject entry = findPlatform(release.value(QLatin1String("platforms")), platform);
        if (entry.isEmpty())
            continue;
        ReleaseInfo info;
        info.downloadPage = QUrl(entry.value(QLatin1String("downloadpage")).toString(), QUrl::TolerantMode);
        info.downloadFile = QUrl(entry.value(QLatin1String("downloadfile")).toString(), QUrl::TolerantMode);
        info.notes = release.value(QLatin1String("notes")).toString();
        releases.emplace(version, std::move(info)); // the first one listed for a version stays
    }
}

void parseMessages(const QJsonArray& array, const SoftwareVersion& running, std::vector<ReleaseMessage>& messages)
{
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        ReleaseMessage message;
        message.content = object.value(QLatin1String("content")).toString();
        // Content is the one text a message must have; title and subtitle may stay empty.
        if (message.content.isEmpty())
            continue;
        // A message without a "version" value is dropped, since an undefined value is neither a
        // string nor an object.
        if (!versionConditionMatches(object.value(QLatin1String("version")), running))
            continue;
        message.title = object.value(QLatin1String("title")).toString();
        message.subtitle = object.value(QLatin1String("subtitle")).toString();
        const QJsonValue priority = object.value(QLatin1String("priority"));
        // Only the string "high", in any letter case, gives 1; a number or a missing value gives
        // 0.
        message.priority = priority.isString() && priority.toString().toLower() == QLatin1String("high") ? 1 : 0;
        message.sticky = object.value(QLatin1String("sticky")).toBool(false);
        messages.push_back(std::move(message));
    }
}

bool queryMatches(const SoftwareVersion& release, const SoftwareVersion& running, ReleaseQuery query)
{
    const bool final = release.stageCode() == SoftwareVersion::Release;
    switch (query) {
    case ReleaseQuery::LatestPatch:
        return final && release.major() == running.major() && release.minor() == running.minor();
    case ReleaseQuery::LatestUpgrade:
        // A higher major counts whatever its minor: for a running 2.5, both 3.0 and 2.6 are
        // upgrades, but 2.4 is not.
        return final && (release.major() > running.major()
                         || (release.major() == running.major() && release.minor() > running.minor()));
    case ReleaseQuery::LatestPreview:
        return release.stageCode() == SoftwareVersion::ReleaseCandidate || release.stageCode() == SoftwareVersion::Beta;
    }
    return false;
}

} // namespace release_feed_detail

// Accepts a string, either a list of stages or one exact version, or an object of bounds. A value
// of another type matches no version.
bool versionConditionMatches(const QJsonValue& condition, const SoftwareVersion& running)
{
    using namespace release_feed_detail;
    if (condition.isString()) {
        const QString text = condition.toString();
        // A matched list holds nothing but whole stage names and bars, and no name contains
        // another, so a substring search is enough: "BETA|RC" accepts a running beta and rejects a
        // final release.
        if (stageListPattern().match(text).hasMatch())
            return text.contains(runningStageName(running));
        // Every byte, the stage byte with its number too; an unreadable text gives the zero
        // version, which no running program has.
        const SoftwareVersion version = SoftwareVersion::fromString(text);
        return !version.isEmpty() && version == running;
    }
    if (!condition.isObject())
        return false;
    const QJsonObject bounds = condition.toObject();
    // A bound that is absent or not a string sets no limit, so an object without bounds accepts
    // every version.
    const auto bound = [&bounds](const char* key) -> std::optional<SoftwareVersion> {
        const QJsonValue value = bounds.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        return SoftwareVersion::fromString(value.toString());
    };
    const auto from = bound("from");
    const auto after = bound("after");
    const auto to = bound("to");
    const auto before = bound("before");
    // Two lower or two upper limits make the condition ambiguous; it then matches nothing instead
    // of favouring one of them.
    if ((from && after) || (to && before))
        return false;
    // "from" and "to" include their own version, "after" and "before" exclude it. With from 2.1.0
    // and before 3.0.0, 2.1.0 passes and 3.0.0 does not.
    return (!from || running >= *from) && (!after || running > *after) && (!to || running <= *to)
           && (!before || running < *before);
}

ReleaseFeed ReleaseFeed::parse(const QJsonDocument& document, const QByteArray& platform,
                               const SoftwareVersion& running)
{
    using namespace release_feed_detail;
    ReleaseFeed feed;
    if (!document.isObject())
        return feed;
    const QJsonObject root = document.object();
    const QJsonValue releases = root.value(QLatin1String("releases"));
    if (releases.isArray())
        parseReleases(releases.toArray(), QString::fromUtf8(platform), running, feed.releases);
    const QJsonValue messages = root.value(QLatin1String("messages"));
    if (messages.isArray())
        parseMessages(messages.toArray(), running, feed.messages);
    return feed;
}

SoftwareVersion ReleaseFeed::latestRelease(const SoftwareVersion& running, ReleaseQuery query) const
{
    // Keys ascend, so the first match from the end is the newest.
    for (auto it = releases.rbegin(); it != releases.rend(); ++it) {
        if (release_feed_detail::queryMatches(it->first, running, query))
            return it->first;
    }
    return {};
}

std::optional<ReleaseInfo> ReleaseFeed::releaseFor(const SoftwareVersion& version) const
{
    const auto found = releases.find(version);
    if (found == releases.end())
        return std::nullopt;
    return found->second;
}

NotificationFeed parseNotificationFeed(const QJsonDocument& document, const QByteArray& platform,
                                       const SoftwareVersion& running)
{
    return ReleaseFeed::parse(document, platform, running);
}
