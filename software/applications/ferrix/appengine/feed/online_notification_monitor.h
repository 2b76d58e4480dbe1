#pragma once

#include <functional>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include "appengine/feed/release_feed.h"

class AnnouncementDatabase;
class Preferences;
class QAction;

// What the maker's release feed says for this installation: the newer releases worth
// offering (at most three, newest first), behind a "New Release Available..." action,
// and every applicable message, which it hands to the announcements with one notice for
// the offered releases. The feed is downloaded once per run; the program only shows where
// a release can be downloaded, it never downloads or runs an installer.
class OnlineNotificationMonitor : public QObject
{
public:
    // Shows the offered releases, modally. That page is a helper, a floor above: the engine
    // hands over how to open it.
    using ReleasesOpener = std::function<void()>;

    // Without announcements the feed's messages are dropped; without preferences the
    // releases the user chose to skip are offered again; without an opener the action opens
    // nothing.
    explicit OnlineNotificationMonitor(AnnouncementDatabase* announcements, Preferences* preferences = nullptr,
                                       ReleasesOpener openReleases = {});
    ~OnlineNotificationMonitor() override;

    void retranslate();
    void setFeed(NotificationFeed feed);
    const NotificationFeed& feed() const { return m_feed; }

    const std::vector<SoftwareVersion>& availableReleases() const { return m_available; }
    QUrl downloadPage(const SoftwareVersion& version) const;
    QString releaseNotes(const SoftwareVersion& version) const;
    QString releasesText() const;
    QString versionsText() const;
    QAction* action() const { return m_action; }

    // The version the feed is read for; the program's own unless a test sets another.
    const SoftwareVersion& runningVersion() const { return m_running; }
    void setRunningVersion(const SoftwareVersion& version) { m_running = version; }

private:
    void openHelper();

    AnnouncementDatabase* m_announcements;
    Preferences* m_preferences;
    ReleasesOpener m_openReleases;
    SoftwareVersion m_running;
    NotificationFeed m_feed;
    std::vector<SoftwareVersion> m_available;
    QAction* m_action;
};

// Starts the one download of the feed at the address; the reply is parsed for this build's
// platform and handed to the monitor. Returns at once; an error leaves the monitor as it is.
void fetchNotificationFeed(OnlineNotificationMonitor* monitor, const QUrl& address);
