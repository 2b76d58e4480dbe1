// "New Release Available..." in the main menu, once the release feed (served on loop-back)
// offers a newer release: its details page and the download page it names. The program
// downloads and runs nothing itself; it hands a secure address to the browser.

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "helper_gui_driver.h"
#include "helpers/software_update/update_software_helper.h"
#include "loopback_http_server.h"
#include "running_app.h"
#include "tests/url_open_recorder.h"

namespace software_update_gui_test {
namespace {

using helper_gui_driver::deliverPosted;
using running_app::engine;

OnlineNotificationMonitor& monitor()
{
    return *engine().helpServices().notificationMonitor();
}

class SoftwareUpdateGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { helper_gui_driver::openNewProjectInShownWindow(); }

    void TearDown() override
    {
        monitor().setFeed(NotificationFeed{});
        QSettings().remove(QStringLiteral("Announcements"));
        helper_gui_driver::closeProjectUnasked();
    }

    // The feed, offering release 250.1 with the download page, fetched from loop-back as the
    // program fetches it at its start.
    static bool offer(const QByteArray& downloadPage)
    {
        const QByteArray feed = R"({"releases": [{"version": "250.1", "notes": "<p>Faster plans</p>",
            "platforms": [{"os": "linux", "downloadpage": ")" + downloadPage + R"("}]}], "messages": []})";
        net_test::LoopbackHttpServer server([&feed](net_test::ReceivedRequest& request) { request.respond(200, feed); });
        monitor().setFeed(NotificationFeed{});
        fetchNotificationFeed(&monitor(), QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server.port())));
        return QTest::qWaitFor([] { return monitor().action()->isVisible(); }, 10000);
    }
};

// A release whose download page is not a secure address, or none: the details showed it as
// a link whose click opened nothing, without a word. The page now says why there is nothing
// to open, as text; a secure address is the link the browser gets.
TEST_F(SoftwareUpdateGuiTest, TheDownloadPageIsALinkOnlyWhereTheBrowserGetsIt)
{
    EXPECT_FALSE(monitor().action()->isVisible()) << "no release offered, no entry";
    struct Row
    {
        const char* page;
        bool link;
        const char* says;
    };
    const Row rows[] = {
        {"https://example.test/250.1", true, nullptr},
        {"http://example.test/250.1", false, "not secure (https)"},
        {"", false, "no download page"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        ASSERT_TRUE(offer(QByteArray(row.page)));
        UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http")});
        QString shown;
        const bool drove = helper_gui_driver::runFromMainMenu<UpdateSoftwareHelper>(
            monitor().action(), [&](UpdateSoftwareHelper& helper) {
                SoftwareReleaseDetailsPage* details = helper.detailsPage();
                ASSERT_EQ(helper.currentPage(), details);
                EXPECT_EQ(details->titleLabel()->text(), QStringLiteral("250.1.0 is available to download"));
                QLabel* link = details->linkLabel();
                shown = link->text();
                EXPECT_EQ(link->textFormat(), row.link ? Qt::RichText : Qt::PlainText);
                if (row.says) {
                    EXPECT_TRUE(shown.contains(QLatin1String(row.says))) << shown.toStdString();
                }
                // The user's click on the start of the words.
                QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->fontMetrics().averageCharWidth() * 2,
                                                                   link->height() / 2));
                deliverPosted();
                helper_gui_driver::picture(QStringLiteral("software_update_%1").arg(row.link ? "link" : "no_link"));
                helper_gui_driver::click(helper.finishButton());
            });
        EXPECT_TRUE(drove);
        EXPECT_EQ(recorder.opened.size(), row.link ? 1 : 0);
        if (row.link) {
            EXPECT_EQ(recorder.opened.value(0), QUrl(QString::fromLatin1(row.page)));
        }
    }
}

} // namespace
} // namespace software_update_gui_test
