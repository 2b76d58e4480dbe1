/*
 * Checks the path from a notification feed to the offered releases, the menu action and the
 * announcements. Some tests hand the monitor a feed directly, others let it download one from a
 * loopback server and wait on the event loop. The running version is fixed and the preferences
 * live in memory, so neither the build's version nor stored settings decide which releases are
 * offered. The monitor works on the fixture's announcement database and preferences, which must
 * outlive it.
 */
#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QTest>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/zelvo_preferences.h"
#include "loopback_http_server.h"

namespace notification_monitor_test {

// The feed is judged against this version: 2.4.3 is a patch of the same 2.4 line, 2.6.0 an
// upgrade.
const SoftwareVersion running{2, 4, 1};

// Each entry covers one rule. 2.4.1 is already running, 2.4.2 loses to the newer patch 2.4.3, the
// BETA1 entry needs the preference, and 2.8.0 is never offered because its "Linux" differs in case
// from the platform name. Of the messages, an empty version object and "RELEASE" apply here; the
// one without a version and the one without content are dropped.
const char* const FEED = R"({"releases": [
    {"version": "2.4.1", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.4.1"}]},
    {"version": "2.4.3", "notes": "<p>fixes</p>", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.4.3"}]},
    {"version": "2.4.2", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.4.2"}]},
    {"version": "2.6.0", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.6.0"}]},
    {"version": "2.7.0 BETA1", "platforms": [{"os": "linux", "downloadpage": "https://example.test/beta"}]},
    {"version": "2.8.0", "platforms": [{"os": "Linux", "downloadpage": "https://example.test/2.8.0"}]}
],
"messages": [
    {"content": "<p>for everyone</p>", "title": "Hello", "version": {}},
    {"content": "<p>release builds</p>", "title": "Release", "version": "RELEASE"},
    {"content": "<p>never</p>", "title": "No version"},
    {"content": "", "title": "Empty", "version": {}}
]})";

// Preferences in memory with the beta preference.
class BetaPreferences : public Preferences
{
public:
    explicit BetaPreferences(bool betas) : Preferences(currentSoftwareVersion())
    {
        // The flag is registered as the default value, and loadValue hands back the default, so
        // reading the preference gives the flag.
        registerPreference(ZelvoPreferences::NotifyBetaReleases,
                           QStringLiteral("Preference/UpdateSoftware/NotifyBetaReleases"), betas);
    }

protected:
    // Discards writes, so no test changes the real user settings.
    void storeValue(uint, const QVariant&) override {}
    QVariant loadValue(uint, const QVariant& defaultValue) override { return defaultValue; }
};

class NotificationMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Removes the whole group from the application settings. The database member is built before
    // SetUp runs, so it is the clearing in TearDown that leaves an empty store for the next test's
    // database.
    static void clear() { QSettings().remove(QStringLiteral("Announcements")); }

    std::unique_ptr<OnlineNotificationMonitor> monitor(bool betas)
    {
        // Replaces the preferences that an earlier monitor was given by raw pointer. That monitor
        // must be gone before this is called again, which is why the loops below keep theirs
        // inside the loop body.
        preferences = std::make_unique<BetaPreferences>(betas);
        auto made = std::make_unique<OnlineNotificationMonitor>(&announcements, preferences.get());
        // Has to come before a feed is set, because the choice of releases depends on it.
        made->setRunningVersion(running);
        return made;
    }

    AnnouncementDatabase announcements{nullptr};
    std::unique_ptr<BetaPreferences> preferences;
};

std::vector<SoftwareVersion> versions(std::initializer_list<const char*> texts)
{
    std::vector<SoftwareVersion> result;
    for (const char* text : texts)
        result.push_back(SoftwareVersion::fromString(QString::fromLatin1(text)));
    return result;
}


TEST_F(NotificationMonitorTest, OffersTheNewestUpgradeAndPatchAndWithThePreferenceTheNewestPreview)
{
    for (bool betas : {false, true}) {
        auto watcher = monitor(betas);
        EXPECT_FALSE(watcher->action()->isVisible());
        watcher->setFeed(parseNotificationFeed(QJsonDocument::fromJson(FEED), RELEASE_FEED_PLATFORM, running));
        // Newest first, with at most one release of each kind: preview, upgrade, patch. 2.4.2 is
        // missing in both rounds because 2.4.3 replaces it.
        EXPECT_EQ(watcher->availableReleases(),
                  betas ? versions({"2.7.0 BETA1", "2.6.0", "2.4.3"}) : versions({"2.6.0", "2.4.3"}))
            << "betas " << betas;
        EXPECT_TRUE(watcher->action()->isVisible());
        EXPECT_EQ(watcher->action()->text(), QStringLiteral("New Release Available..."));
    }
}

TEST_F(NotificationMonitorTest, TextsNotesAndDownloadPagesComeFromTheFeed)
{
    auto watcher = monitor(false);
    NotificationFeed feed;
    // Built by hand, so this test does not depend on the JSON parser.
    feed.releases[SoftwareVersion(2, 6, 0)] = {QUrl(QStringLiteral("https://example.test/2.6.0")), {}, QStringLiteral("<b>n</b>")};
    watcher->setFeed(feed);
    EXPECT_EQ(watcher->releasesText(), QStringLiteral("A new release of Vantix is available"));
    EXPECT_EQ(watcher->versionsText(), QStringLiteral("2.6.0"));
    EXPECT_EQ(watcher->releaseNotes(SoftwareVersion(2, 6, 0)), QStringLiteral("<b>n</b>"));
    // An unknown version gives an empty result, so callers need not check first.
    EXPECT_TRUE(watcher->releaseNotes(SoftwareVersion(2, 9, 0)).isEmpty());
    EXPECT_TRUE(watcher->downloadPage(SoftwareVersion(2, 9, 0)).isEmpty());
    // An entry without page or notes still counts as a release, which turns the text to the
    // plural.
    feed.releases[SoftwareVersion(2, 4, 3)] = {};
    watcher->setFeed(feed);
    EXPECT_EQ(watcher->releasesText(), QStringLiteral("New releases of Vantix are available"));
    EXPECT_EQ(watcher->versionsText(), QStringLiteral("2.6.0, 2.4.3"));
    // A new feed replaces the former one entirely, so an empty feed takes back the offer and hides
    // the action.
    watcher->setFeed(NotificationFeed());
    EXPECT_FALSE(watcher->action()->isVisible());
}

TEST_F(NotificationMonitorTest, TheFeedIsDownloadedOnceAndAnnouncesTheNoticeAndEveryApplicableMessage)
{
    net_test::LoopbackHttpServer server([](net_test::ReceivedRequest& request) {
        request.respond(200, FEED, {{"Content-Type", "application/json"}});
    });
    auto watcher = monitor(false);
    fetchNotificationFeed(watcher.get(), QUrl(QStringLiteral("http://127.0.0.1:%1/vantix_notifications.json").arg(server.port())));
    // The visible action is the sign that the reply has been handled. The announcements are
    // checked right after it, so they must be in place by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->action()->isVisible(); }, 5000));
    ASSERT_EQ(server.count(), 1);
    EXPECT_EQ(server.at(0).method, "GET");
    EXPECT_EQ(server.at(0).target, "/vantix_notifications.json");
    ASSERT_EQ(announcements.count(), 3) << "the notice, then the two messages for a release build";
    // The type tells the release notice from the plain messages, which follow in feed order.
    EXPECT_NE(dynamic_cast<SoftwareReleaseAnnouncement*>(announcements.at(0)), nullptr);
    EXPECT_EQ(announcements.at(1)->title(), QStringLiteral("Hello"));
    EXPECT_EQ(announcements.at(2)->title(), QStringLiteral("Release"));
    EXPECT_EQ(announcements.at(0)->title(), QStringLiteral("New releases of Vantix are available"));
    EXPECT_EQ(announcements.at(0)->subtitle(), QStringLiteral("2.6.0, 2.4.3"));
}

TEST_F(NotificationMonitorTest, AFailedOrUnreadableReplyLeavesTheActionHiddenAndAnnouncesNothing)
{
    struct Row
    {
        int status;
        QByteArray body;
        const char* what;
    };
    // The 404 and 500 rows carry a valid feed, so just the status can make them fail. "[1, 2]" is
    // valid JSON, but an array instead of the expected object.
    const Row rows[] = {{404, FEED, "not found"}, {500, FEED, "server error"}, {200, "{not json", "not JSON"},
                        {200, "[1, 2]", "not an object"}};
    for (const Row& row : rows) {
        // Declared before the server, whose handler writes to it by reference, so it outlives the
        // server.
        bool answered = false;
        net_test::LoopbackHttpServer server([&](net_test::ReceivedRequest& request) {
            request.respond(row.status, row.body);
            answered = true;
        });
        auto watcher = monitor(true);
        fetchNotificationFeed(watcher.get(), QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server.port())));
        // This only shows that the server has answered. The monitor may not have seen the reply
        // yet, and the checks for nothing happening would then pass too early; the second wait
        // closes that gap.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000)) << row.what;
        // The reply and its manager go once it has been handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->findChildren<QNetworkAccessManager*>().isEmpty(); }, 5000))
            << row.what;
        EXPECT_FALSE(watcher->action()->isVisible()) << row.what;
        EXPECT_TRUE(watcher->availableReleases().empty()) << row.what;
        // The database is shared by the rows, so an announcement from an earlier row would show up
        // here too.
        EXPECT_EQ(announcements.count(), 0) << row.what;
    }
}

TEST_F(NotificationMonitorTest, AnEmptyAddressFailsAtOnceWithoutTraffic)
{
    auto watcher = monitor(false);
    fetchNotificationFeed(watcher.get(), QUrl());
    // There is no server to watch, so the end of the request is again seen by the network manager
    // being gone from the monitor's children.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->findChildren<QNetworkAccessManager*>().isEmpty(); }, 5000));
    EXPECT_FALSE(watcher->action()->isVisible());
    EXPECT_EQ(announcements.count(), 0);
}

} // namespace notification_monitor_test
