/*
 * Gives three kinds of notification their texts and a SHA-1 digest computed once, on construction.
 * What goes into the digest decides when a notification counts as new: the message's texts, the
 * running version, or the running version with the releases on offer. Translated texts are built
 * on each call and so follow the language.
 */
#include "appengine/feed/announcement.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>

#include "appengine/feed/online_notification_monitor.h"
#include "appengine/feed/release_feed.h"

// These ids are part of the settings path of the stored read state, so changing one makes
// notifications already read come back as new.
const QUuid ReleaseMessageAnnouncement::KIND{QStringLiteral("{1199AB43-5503-4E4F-8198-CB0CF1878D21}")};
const QUuid ReleaseNotesAnnouncement::KIND{QStringLiteral("{9A4C5DDA-FF1C-4047-9522-BB5874A085C3}")};
const QUuid SoftwareReleaseAnnouncement::KIND{QStringLiteral("{B0DF43F3-197B-4879-BC64-8EB365D535D0}")};

void Announcement::registerMetaTypes()
{
    qRegisterMetaType<Announcement::Key>("Announcement::Key");
    qRegisterMetaType<Announcement::Priority>("Announcement::Priority");
}

ReleaseMessageAnnouncement::ReleaseMessageAnnouncement(const ReleaseMessage& message, const SoftwareVersion& running)
    : m_title(message.title)
    , m_subtitle(message.subtitle)
    , m_content(message.content)
    , m_priority(message.priority)
    , m_sticky(message.sticky)
    , m_running(running)
{
    // Only the three texts are hashed; a change of priority or stickiness alone keeps the digest
    // and with it the read state.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(m_title.toUtf8());
    hash.addData(m_subtitle.toUtf8());
    hash.addData(m_content.toUtf8());
    m_digest = hash.result();
}

QString ReleaseMessageAnnouncement::title() const
{
    // The substitute title is not in the digest, which was made from the empty one.
    if (!m_title.isEmpty())
        return m_title;
    return QCoreApplication::translate("ReleaseMessageAnnouncement", "Notification for version %1")
        .arg(m_running.toString(true));
}

ReleaseNotesAnnouncement::ReleaseNotesAnnouncement(const SoftwareVersion& running)
    : m_running(running), m_digest(QCryptographicHash::hash(running.toByteArray(), QCryptographicHash::Sha1))
{
}

QString ReleaseNotesAnnouncement::title() const
{
    return QCoreApplication::translate("ReleaseNotesAnnouncement", "Release notes");
}

QString ReleaseNotesAnnouncement::subtitle() const
{
    return QCoreApplication::translate("ReleaseNotesAnnouncement", "See the changelog for %1")
        .arg(m_running.toString(false));
}

SoftwareReleaseAnnouncement::SoftwareReleaseAnnouncement(const OnlineNotificationMonitor& monitor,
                                                         const SoftwareVersion& running)
    : m_monitor(monitor)
{
    std::vector<SoftwareVersion> offered = monitor.availableReleases();
    // Sorting the local list makes the digest independent of the order in which the monitor
    // reports the releases.
    std::sort(offered.begin(), offered.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(running.toByteArray());
    for (const SoftwareVersion& version : offered)
        hash.addData(version.toByteArray());
    m_digest = hash.result();
}

QString SoftwareReleaseAnnouncement::title() const
{
    // Asked of the monitor on each call, so the monitor must outlive this object.
    return m_monitor.releasesText();
}

QString SoftwareReleaseAnnouncement::subtitle() const
{
    return m_monitor.versionsText();
}
