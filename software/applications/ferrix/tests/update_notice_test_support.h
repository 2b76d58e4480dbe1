#pragma once

#include <QtCore/QSettings>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/feed/release_feed.h"
#include "kit_test_support.h"
#include "theme_test_support.h"

// The notification monitor and inbox that the software-update and announcement helpers
// are tested over, shown in a host window, with the running version and the releases a
// test offers.
namespace update_notice_test {

const SoftwareVersion running{2, 4, 1};

class UpdateNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("Announcements"));
        monitor.setRunningVersion(running);
        host.resize(760, 560);
        ASSERT_TRUE(kit_test::showActive(&host));
    }
    void TearDown() override { QSettings().remove(QStringLiteral("Announcements")); }

    void offer(std::initializer_list<std::pair<SoftwareVersion, ReleaseInfo>> releases)
    {
        NotificationFeed feed;
        for (const auto& [version, info] : releases)
            feed.releases[version] = info;
        monitor.setFeed(feed);
    }

    static bool shown(QPushButton* button) { return button && button->isVisibleTo(button->window()); }

    AnnouncementDatabase announcements{nullptr};
    OnlineNotificationMonitor monitor{&announcements, nullptr};
    QWidget host;
};

const SoftwareVersion v260{2, 6, 0};
const SoftwareVersion beta{2, 7, 0, SoftwareVersion::Beta | 1};

inline ReleaseInfo release(const char* page, const char* notes = "")
{
    return {QUrl(QString::fromUtf8(page), QUrl::TolerantMode), {}, QString::fromUtf8(notes)};
}

} // namespace update_notice_test
