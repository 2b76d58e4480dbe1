#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtTest/QTest>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/help_center.h"
#include "helpers/announcements/announcement_helper.h"
#include "helpers/help_center/help_center_helper.h"
#include "helpers/software_update/update_software_helper.h"
#include "helpers/style/style_helper.h"
#include "kit_test_support.h"

namespace guidance_pictures_test {

// The feed's notice and message, the update notice, the help centre and the gallery in
// both themes, for a person to look at (written only when KORVEL_WIDGET_SHOTS names a
// folder). The pictures are taken of the host window the helpers lie over.
class GuidancePicturesTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("Announcements")); }
    void TearDown() override { QSettings().remove(QStringLiteral("Announcements")); }

    static void settle(QWidget* window)
    {
        QApplication::processEvents();
        if (QWidget* host = window->window())
            host->repaint();
    }
};

NotificationFeed sampleFeed()
{
    NotificationFeed feed;
    feed.releases[SoftwareVersion(2, 6, 0)] = {
        QUrl(QStringLiteral("https://www.example.test/vantix/download/2.6.0")), {},
        QStringLiteral("<h3>What is new</h3><ul><li>Faster plan drawing</li><li>Scenes can fade for up to an hour"
                       "</li></ul><p>See the <a href=\"https://www.example.test/vantix/notes\">full notes</a>.</p>")};
    feed.releases[SoftwareVersion(2, 4, 3)] = {QUrl(QStringLiteral("https://www.example.test/vantix/download/2.4.3")),
                                               {}, QStringLiteral("<p>Fixes for saving large projects.</p>")};
    ReleaseMessage message;
    message.title = QStringLiteral("Portal maintenance on Sunday");
    message.subtitle = QStringLiteral("Remote sites are unavailable from 02:00 to 04:00 UTC");
    message.content = QStringLiteral("<p>The remote-site portal is being moved to new servers. Projects open and "
                                     "play as usual; only remote access pauses.</p>");
    message.priority = 1;
    feed.messages.push_back(message);
    return feed;
}


TEST_F(GuidancePicturesTest, AnnouncementsUpdateNoticeHelpCentreAndGalleryInBothThemes)
{
    kit_test::forEachTheme([](const QString& theme) {
        QWidget host;
        host.resize(900, 640);
        ASSERT_TRUE(kit_test::showActive(&host));
        AnnouncementDatabase announcements(nullptr);
        OnlineNotificationMonitor monitor(&announcements, nullptr);
        monitor.setRunningVersion(SoftwareVersion(2, 4, 1));
        monitor.setFeed(sampleFeed());
        {
            AnnouncementHelper inbox(&announcements, nullptr, &host);
            inbox.show();
            settle(&inbox);
            kit_test::saveWidgetPicture(&host, QStringLiteral("announcement_inbox"), theme);
            for (int row = 0; row < announcements.count(); ++row) {
                if (inbox.inboxPage()->view()->model()->index(row, 0).data().toString().startsWith(QLatin1String("Portal")))
                    inbox.openRow(row);
            }
            settle(&inbox);
            kit_test::saveWidgetPicture(&host, QStringLiteral("announcement_message"), theme);
        }
        {
            UpdateSoftwareHelper notice(&monitor, &host);
            notice.show();
            settle(&notice);
            kit_test::saveWidgetPicture(&host, QStringLiteral("update_notice_list"), theme);
            notice.detailsPage()->setRelease(SoftwareVersion(2, 6, 0));
            notice.showPage(1);
            settle(&notice);
            kit_test::saveWidgetPicture(&host, QStringLiteral("update_notice_details"), theme);
        }
        {
            HelpCenterHelper help(HelpServices(HelpServices::Members{}), nullptr, &host, HelpCenter::helpFolder());
            help.show();
            settle(&help);
            kit_test::saveWidgetPicture(&host, QStringLiteral("help_centre_home"), theme);
            help.showHomeDocument();
            settle(&help);
            kit_test::saveWidgetPicture(&host, QStringLiteral("help_centre_article"), theme);
            help.showPage(HelpCenterHelper::WALKTHROUGHS_PAGE);
            settle(&help);
            kit_test::saveWidgetPicture(&host, QStringLiteral("help_centre_walkthroughs"), theme);
        }
        {
            StyleHelper gallery(&host);
            gallery.show();
            settle(&gallery);
            kit_test::saveWidgetPicture(&host, QStringLiteral("gallery_menu"), theme);
            for (int id = 1; id <= 7; ++id) {
                gallery.showPage(id);
                settle(&gallery);
                kit_test::saveWidgetPicture(&host, QStringLiteral("gallery_page_%1").arg(id), theme);
            }
        }
    });
}

} // namespace guidance_pictures_test
