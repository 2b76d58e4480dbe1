/*
 * Turns a parsed release feed into the releases worth offering and the announcements to show.
 * fetchNotificationFeed downloads the JSON and passes the parsed result to setFeed, which
 * recomputes the offered list, shows or hides the action and then hands announcements to the
 * database. The getters for versions, links and notes read that same state. A feed has to be
 * parsed against the monitor's own running version, because setFeed relies on older releases being
 * gone already.
 */
#include "appengine/feed/online_notification_monitor.h"

#include <algorithm>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtGui/QAction>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "appengine/feed/announcement.h"
#include "appengine/feed/announcement_database.h"
#include "appengine/zelvo_preferences.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/edition_constants.h"
#include "widgets/action_texts.h"

namespace online_notification_monitor_detail {

// The class has no Q_OBJECT macro, so the inherited tr() would look texts up under the QObject
// context; the using declarations in the methods hide it with this one.
QString tr(const char* text)
{
    return QCoreApplication::translate("OnlineNotificationMonitor", text);
}

bool isFinal(const SoftwareVersion& version)
{
    return version.stageCode() == SoftwareVersion::Release;
}

} // namespace online_notification_monitor_detail

OnlineNotificationMonitor::OnlineNotificationMonitor(AnnouncementDatabase* announcements, Preferences* preferences,
                                                     ReleasesOpener openReleases)
    : m_announcements(announcements)
    , m_preferences(preferences)
    , m_openReleases(std::move(openReleases))
    , m_running(currentSoftwareVersion())
{
    // The monitor is the parent and deletes the action. It has to exist before retranslate(),
    // which sets its text.
    m_action = new QAction(this);
    m_action->setObjectName(QStringLiteral("newReleaseAction"));
    m_action->setVisible(false);
    connect(m_action, &QAction::triggered, this, &OnlineNotificationMonitor::openHelper);
    retranslate();
}

OnlineNotificationMonitor::~OnlineNotificationMonitor() = default;

void OnlineNotificationMonitor::retranslate()
{
    using online_notification_monitor_detail::tr;
    setActionTextAndToolTip(m_action, tr("New Release Available..."),
                            tr("View software release notes and receive important updates"));
}

void OnlineNotificationMonitor::setFeed(NotificationFeed feed)
{
    using online_notification_monitor_detail::isFinal;
    if (&feed != &m_feed)
        m_feed = std::move(feed);

    m_available.clear();
    // Appends the newest release that matches, or nothing. The map is sorted by ascending version,
    // so walking it backwards meets the newest first.
    const auto newest = [this](auto matches) {
        for (auto it = m_feed.releases.rbegin(); it != m_feed.releases.rend(); ++it) {
            if (matches(it->first)) {
                m_available.push_back(it->first);
                return;
            }
        }
    };
    const SoftwareVersion& running = m_running;
    newest([&running](const SoftwareVersion& v) {
        return isFinal(v) && (v.major() > running.major() || (v.major() == running.major() && v.minor() > running.minor()));
    });
    // The patch level needs no comparison, since the feed holds only releases above the running
    // version. With 2.1.0 running and finals 2.1.2 and 2.1.3 listed, this picks 2.1.3.
    newest([&running](const SoftwareVersion& v) {
        return isFinal(v) && v.major() == running.major() && v.minor() == running.minor();
    });
    const bool betas = m_preferences && m_preferences->value(ZelvoPreferences::NotifyBetaReleases).toBool();
    if (betas) {
        newest([](const SoftwareVersion& v) {
            return v.stageCode() == SoftwareVersion::ReleaseCandidate || v.stageCode() == SoftwareVersion::Beta;
        });
    }
    // The picks come as upgrade, patch, preview, which need not be descending: with 2.1.0 running,
    // 2.2.0, 2.1.3 and a 3.0.0 beta are reordered to 3.0.0, 2.2.0, 2.1.3.
    std::sort(m_available.begin(), m_available.end(), std::greater<>());
    m_action->setVisible(!m_available.empty());

    if (!m_announcements)
        return;
    // One announcement covers all offered releases. It receives the monitor itself, so m_available
    // must be complete by now.
    if (!m_available.empty())
        m_announcements->mergeFeed(std::make_unique<SoftwareReleaseAnnouncement>(*this, m_running));
    for (const ReleaseMessage& message : m_feed.messages)
        m_announcements->mergeFeed(std::make_unique<ReleaseMessageAnnouncement>(message, m_running));
}

QUrl OnlineNotificationMonitor::downloadPage(const SoftwareVersion& version) const
{
    const auto release = m_feed.releaseFor(version);
    return release ? release->downloadPage : QUrl();
}

QString OnlineNotificationMonitor::releaseNotes(const SoftwareVersion& version) const
{
    const auto release = m_feed.releaseFor(version);
    return release ? release->notes : QString();
}

QString OnlineNotificationMonitor::releasesText() const
{
    using online_notification_monitor_detail::tr;
    const QString text = m_available.size() <= 1 ? tr("A new release of %1 is available")
                                                 : tr("New releases of %1 are available");
    return text.arg(EditionConstants::productName);
}

QString OnlineNotificationMonitor::versionsText() const
{
    QStringList texts;
    for (const SoftwareVersion& version : m_available)
        texts << version.toString(false);
    return texts.join(QStringLiteral(", "));
}

void OnlineNotificationMonitor::openHelper()
{
    // Calling an empty std::function would throw.
    if (m_openReleases)
        m_openReleases();
}

void fetchNotificationFeed(OnlineNotificationMonitor* monitor, const QUrl& address)
{
    auto* network = new QNetworkAccessManager(monitor);
    // With the monitor as context object, the connection ends when the monitor is destroyed, so
    // the lambda never runs with a dangling pointer.
    QObject::connect(network, &QNetworkAccessManager::finished, monitor, [monitor, network](QNetworkReply* reply) {
        if (reply->error() == QNetworkReply::NoError) {
            // A body that is not valid JSON gives a null document, which parses to an empty feed;
            // setFeed then clears the offer and hides the action.
            const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
            monitor->setFeed(parseNotificationFeed(document, RELEASE_FEED_PLATFORM, monitor->runningVersion()));
        }
        // The manager is still delivering its signal here, so both deletions wait for the event
        // loop.
        reply->deleteLater();
        network->deleteLater();
    });
    QNetworkRequest request(address);
    // Redirects are followed, never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    network->get(request);
}
