/*
 * Checks the announcement inbox: the identity of its entries, their stored read marks, the model's
 * roles, snoozing, the summary and the action's icon. An announcement is known by its key, a kind
 * plus a digest, and the database files its state in QSettings under a group derived from that
 * key. To imitate a restart, a test lets one AnnouncementDatabase go out of scope and merges the
 * same announcement into a new one. The fixture clears the stored group around each test, because
 * the settings outlive the databases.
 */
#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/feed/announcement.h"
#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/feed/release_feed.h"
#include "appengine/style/zelvo_app_theme.h"
#include "theme_test_support.h"

namespace announcements_test {

// Stands for the installed version. The releases offered below, 2.6.0 and 2.4.2, are both newer.
const SoftwareVersion running{2, 4, 1};

// The defaults give a message of normal priority that is not sticky. Messages with different
// titles get different digests even when they share the default body.
ReleaseMessage message(const QString& title, const QString& content = QStringLiteral("<p>body</p>"), int priority = 0,
                       bool sticky = false, const QString& subtitle = {})
{
    ReleaseMessage m;
    m.title = title;
    m.subtitle = subtitle;
    m.content = content;
    m.priority = priority;
    m.sticky = sticky;
    return m;
}

// Makes a new object on each call, since mergeFeed takes the announcement over. Equal messages
// give equal keys, so a test can take the key from a temporary and use it for later copies.
std::unique_ptr<Announcement> announcementOf(const ReleaseMessage& m)
{
    return std::make_unique<ReleaseMessageAnnouncement>(m, running);
}

// Every test starts and ends without stored announcements.
class AnnouncementsTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Also called between two database scopes of one test, so that read marks from the first part
    // do not reach the second.
    static void clear()
    {
        QSettings settings;
        settings.remove(QStringLiteral("Announcements"));
    }
    // Reads past the database, straight from the settings. A value that was never written or has
    // been removed comes back as an invalid QVariant, which the tests use as proof of absence.
    static QVariant stored(const Announcement::Key& key, const char* name)
    {
        QSettings settings;
        return settings.value(AnnouncementDatabase::settingsGroup(key) + QLatin1Char('/') + QLatin1String(name));
    }
    // Lets a test change stored state between two databases, for example to move a snooze time
    // into the past instead of waiting a week.
    static void store(const Announcement::Key& key, const char* name, const QVariant& value)
    {
        QSettings settings;
        settings.setValue(AnnouncementDatabase::settingsGroup(key) + QLatin1Char('/') + QLatin1String(name), value);
    }
};


TEST_F(AnnouncementsTest, KindsHaveTheirFixedUuidsDigestsAndTexts)
{
    const ReleaseMessage m = message(QStringLiteral("Title"), QStringLiteral("Content"), 1, true, QStringLiteral("Sub"));
    const ReleaseMessageAnnouncement a(m, running);
    EXPECT_EQ(a.kind(), QUuid(QStringLiteral("{1199AB43-5503-4E4F-8198-CB0CF1878D21}")));
    // The digest is the SHA-1 of title, subtitle and content joined without separators. Priority
    // and stickiness are not part of it, so changing just those keeps the key and its stored
    // state.
    EXPECT_EQ(a.digest(), QCryptographicHash::hash("TitleSubContent", QCryptographicHash::Sha1));
    EXPECT_EQ(a.priority(), Announcement::High);
    EXPECT_TRUE(a.isSticky());
    // Zero means no snooze: reading such a message stores no SnoozeUntil value.
    EXPECT_EQ(a.snoozeDuration(), 0);
    // An empty title is replaced by one that names the version, where the fourth part, 66, is
    // written as RC2.
    EXPECT_EQ(ReleaseMessageAnnouncement(message(QString()), SoftwareVersion(2, 5, 0, 66)).title(),
              QStringLiteral("Notification for version 2.5.0.RC2"));

    const ReleaseNotesAnnouncement notes(SoftwareVersion(2, 5, 0, 66));
    EXPECT_EQ(notes.kind(), QUuid(QStringLiteral("{9A4C5DDA-FF1C-4047-9522-BB5874A085C3}")));
    // Release notes hash their version, one byte per part: 2, 5, 0 and 66, which is 0x42. The
    // explicit length of 4 is needed because the zero byte would otherwise end the string after
    // two bytes.
    EXPECT_EQ(notes.digest(), QCryptographicHash::hash(QByteArray("\x02\x05\x00\x42", 4), QCryptographicHash::Sha1));
    EXPECT_EQ(notes.title(), QStringLiteral("Release notes"));
    EXPECT_EQ(notes.subtitle(), QStringLiteral("See the changelog for 2.5.0 RC2"));

    // QUuid prints its digits in lower case, so the group name is lower case although the literal
    // above is not.
    EXPECT_EQ(AnnouncementDatabase::settingsGroup(a.key()),
              QStringLiteral("Announcements/{1199ab43-5503-4e4f-8198-cb0cf1878d21}/")
                  + QString::fromLatin1(a.digest().toHex()));
    const QVariant key = QVariant::fromValue(a.key());
    EXPECT_STREQ(key.typeName(), "Announcement::Key");
    EXPECT_EQ(key.value<Announcement::Key>(), a.key());
}

TEST_F(AnnouncementsTest, ANewMessageIsUnreadAndStaysReadInTheNextRunOnceRead)
{
    const ReleaseMessage m = message(QStringLiteral("Maintenance"));
    const Announcement::Key key = announcementOf(m)->key();
    QDateTime firstSeen;
    {
        AnnouncementDatabase database(nullptr);
        // The action stays hidden while the database is empty and appears with the first row.
        EXPECT_FALSE(database.action()->isVisible());
        QSignalSpy inserted(database.model(), &QAbstractItemModel::rowsInserted);
        database.mergeFeed(announcementOf(m));
        EXPECT_EQ(inserted.count(), 1);
        EXPECT_EQ(database.model()->rowCount(), 1);
        EXPECT_FALSE(database.isRead(key));
        EXPECT_TRUE(database.action()->isVisible());
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications"));
        firstSeen = database.timestamp(key);
        EXPECT_TRUE(firstSeen.isValid());
        // The entry is stored when it arrives, not when it is read. A State of 0 goes with unread.
        EXPECT_EQ(stored(key, "Timestamp").toDateTime(), firstSeen);
        EXPECT_EQ(stored(key, "State").toUInt(), 0u);
    }
    {
        AnnouncementDatabase database(nullptr);
        database.mergeFeed(announcementOf(m));
        EXPECT_EQ(database.timestamp(key), firstSeen) << "the first-seen time is kept";
        QSignalSpy changed(database.model(), &QAbstractItemModel::dataChanged);
        database.markRead(key);
        ASSERT_EQ(changed.count(), 1);
        // Argument 2 of dataChanged is the list of changed roles. Naming ReadRole alone tells
        // views that nothing else in the row has to be fetched again.
        EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{AnnouncementModel::ReadRole});
        EXPECT_TRUE(database.model()->index(0).data(AnnouncementModel::ReadRole).toBool());
        EXPECT_FALSE(stored(key, "SnoozeUntil").isValid()) << "a message never comes back by itself";
        database.markRead(key);
        EXPECT_EQ(changed.count(), 1) << "marking a read entry read again does nothing";
    }
    // A third run: the read mark can only come from the settings written by the second one.
    AnnouncementDatabase database(nullptr);
    database.mergeFeed(announcementOf(m));
    EXPECT_TRUE(database.isRead(key));

    // What the message says changed: a new unread notification, the old group stays.
    const ReleaseMessage edited = message(QStringLiteral("Maintenance"), QStringLiteral("<p>moved</p>"));
    // The content goes into the digest, so the edited message has a new key and no stored state of
    // its own yet.
    database.mergeFeed(announcementOf(edited));
    EXPECT_FALSE(database.isRead(announcementOf(edited)->key()));
    EXPECT_TRUE(stored(key, "Timestamp").isValid());
}

TEST_F(AnnouncementsTest, TheModelAnswersItsRoles)
{
    AnnouncementDatabase database(nullptr);
    database.mergeFeed(announcementOf(message(QStringLiteral("A"), QStringLiteral("a"), 1, false, QStringLiteral("sub"))));
    const QModelIndex index = database.model()->index(0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QStringLiteral("A"));
    EXPECT_EQ(index.data(AnnouncementModel::SubtitleRole).toString(), QStringLiteral("sub"));
    EXPECT_EQ(index.data(AnnouncementModel::TimestampRole).toDateTime(), database.timestamp(database.at(0)->key()));
    EXPECT_FALSE(index.data(AnnouncementModel::ReadRole).toBool());
    EXPECT_EQ(index.data(AnnouncementModel::PriorityRole).value<Announcement::Priority>(), Announcement::High);
    EXPECT_EQ(index.data(AnnouncementModel::KeyRole).value<Announcement::Key>(), database.at(0)->key());
    EXPECT_FALSE(index.data(Qt::DecorationRole).isValid());
    // The database has one row, so from here on the requests are for things it does not hold. They
    // must answer with an invalid value or null and must not fail.
    EXPECT_FALSE(database.model()->data(database.model()->index(3), Qt::DisplayRole).isValid());
    EXPECT_EQ(database.at(1), nullptr);
    // A newly created UUID matches no announcement, whatever digest goes with it.
    EXPECT_EQ(database.find({QUuid::createUuid(), "x"}), nullptr);
    EXPECT_TRUE(database.timestamp({QUuid::createUuid(), "x"}).isNull());
    database.markRead({QUuid::createUuid(), "x"}); // nothing happens
}

TEST_F(AnnouncementsTest, TheSameAnnouncementTwiceGivesTwoRowsAndOnlyTheFirstIsMarkedRead)
{
    AnnouncementDatabase database(nullptr);
    const ReleaseMessage m = message(QStringLiteral("Twice"));
    database.mergeFeed(announcementOf(m));
    // Merging appends without looking for an equal key, so both copies are listed. Marking works
    // by key and stops at the first match, which leaves row 1 unread.
    database.mergeFeed(announcementOf(m));
    ASSERT_EQ(database.model()->rowCount(), 2);
    database.markRead(database.at(0)->key());
    EXPECT_TRUE(database.model()->index(0).data(AnnouncementModel::ReadRole).toBool());
    EXPECT_FALSE(database.model()->index(1).data(AnnouncementModel::ReadRole).toBool());
}

TEST_F(AnnouncementsTest, TheReleaseNoticeComesBackAfterItsSnoozeAndAtOnceForANewRelease)
{
    OnlineNotificationMonitor monitor(nullptr, nullptr);
    monitor.setRunningVersion(running);
    NotificationFeed feed;
    feed.releases[SoftwareVersion(2, 6, 0)] = {};
    monitor.setFeed(feed);
    // Computed while 2.6.0 is the one release on offer; the last two checks compare it with keys
    // made under other conditions.
    const Announcement::Key key = SoftwareReleaseAnnouncement(monitor, running).key();
    {
        AnnouncementDatabase database(nullptr);
        database.mergeFeed(std::make_unique<SoftwareReleaseAnnouncement>(monitor, running));
        // 604800 seconds are seven days. Taking the time before and after the call brackets the
        // stored value, so the check needs no fixed clock.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        database.markRead(key);
        const QDateTime until = stored(key, "SnoozeUntil").toDateTime();
        EXPECT_GE(until, before.addSecs(604800));
        EXPECT_LE(until, QDateTime::currentDateTimeUtc().addSecs(604800));
    }
    {
        AnnouncementDatabase database(nullptr);
        database.mergeFeed(std::make_unique<SoftwareReleaseAnnouncement>(monitor, running));
        EXPECT_TRUE(database.isRead(key)) << "within the week it stays read";
    }
    // One second in the past is enough to end the snooze. It is written while no database is
    // alive, and the next one finds it when the announcement is merged.
    store(key, "SnoozeUntil", QDateTime::currentDateTimeUtc().addSecs(-1));
    {
        AnnouncementDatabase database(nullptr);
        database.mergeFeed(std::make_unique<SoftwareReleaseAnnouncement>(monitor, running));
        EXPECT_FALSE(database.isRead(key)) << "after the week it is unread again";
        // Coming back also tidies the store: the expired snooze is removed and the state is unread
        // again, so the next run starts from there.
        EXPECT_FALSE(stored(key, "SnoozeUntil").isValid());
        EXPECT_EQ(stored(key, "State").toUInt(), 0u);
    }
    feed.releases[SoftwareVersion(2, 4, 2)] = {};
    monitor.setFeed(feed);
    EXPECT_NE(SoftwareReleaseAnnouncement(monitor, running).key(), key) << "another release, another notice";
    // Newer than 2.4.2 is just 2.6.0, the same release as at the start, and still the key must
    // differ.
    EXPECT_NE(SoftwareReleaseAnnouncement(monitor, SoftwareVersion(2, 4, 2)).key(), key);
}

TEST_F(AnnouncementsTest, TheSummaryPutsHighPriorityFirstThenStickyThenTheCount)
{
    {
        AnnouncementDatabase database(nullptr);
        EXPECT_TRUE(database.summary().text.isEmpty());
        EXPECT_EQ(database.summary().priority, 0);
        database.mergeFeed(announcementOf(message(QStringLiteral("one"))));
        // Arrives second but must lead the summary. Of three unread entries one is spelled out
        // with its subtitle, which leaves "2 more".
        database.mergeFeed(announcementOf(message(QStringLiteral("urgent"), QStringLiteral("u"), 1, false,
                                                  QStringLiteral("read this"))));
        database.mergeFeed(announcementOf(message(QStringLiteral("three"))));
        EXPECT_EQ(database.summary().text, QStringLiteral("urgent\nread this\n\n2 more unread notification(s)"));
        EXPECT_EQ(database.summary().priority, 1);
    }
    clear();
    {
        AnnouncementDatabase database(nullptr);
        database.mergeFeed(announcementOf(message(QStringLiteral("pinned"), QStringLiteral("p"), 0, true)));
        // A sticky entry keeps its place at the top even when read, but it no longer counts: with
        // "a" added there is 1 unread, not 2.
        database.markRead(database.at(0)->key());
        database.mergeFeed(announcementOf(message(QStringLiteral("a"))));
        EXPECT_EQ(database.summary().text, QStringLiteral("pinned\n\n1 unread notification(s)"))
            << "the cache is dropped when a row arrives";
        database.mergeFeed(announcementOf(message(QStringLiteral("b"))));
        EXPECT_EQ(database.summary().text, QStringLiteral("pinned\n\n2 unread notification(s)"));
        EXPECT_EQ(database.summary().priority, 0);
    }
    clear();
    {
        AnnouncementDatabase database(nullptr);
        database.mergeFeed(announcementOf(message(QStringLiteral("a"))));
        database.mergeFeed(announcementOf(message(QStringLiteral("b"))));
        EXPECT_EQ(database.summary().text, QStringLiteral("2 unread notification(s)"));
        // Reading an entry must refresh the summary just as an arrival does, so the count falls
        // from 2 to 1.
        database.markRead(database.at(0)->key());
        EXPECT_EQ(database.summary().text, QStringLiteral("1 unread notification(s)"));
    }
}

TEST_F(AnnouncementsTest, TheActionIconTellsWhetherAnythingIsUnread)
{
    // Declared first and so destroyed last, after the theme and preferences that the test
    // installs.
    const theme_test::ThemeStateGuard guard;
    theme_test::MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    AnnouncementDatabase database(nullptr);
    // A missing drawing would give an image of 0 bytes, and two such images would compare equal
    // below without proving anything.
    const qint64 empty = ZelvoAppTheme::icon(QStringLiteral("notifications")).pixmap(16).toImage().sizeInBytes();
    EXPECT_GT(empty, 0) << "the drawings are there";
    database.mergeFeed(announcementOf(message(QStringLiteral("a"))));
    const QImage unread = database.action()->icon().pixmap(32).toImage();
    EXPECT_EQ(unread, ZelvoAppTheme::icon(QStringLiteral("notifications_new")).pixmap(32).toImage());
    database.markRead(database.at(0)->key());
    EXPECT_EQ(database.action()->icon().pixmap(32).toImage(),
              ZelvoAppTheme::icon(QStringLiteral("notifications")).pixmap(32).toImage());
    // Visibility follows whether there are entries, not whether any is unread.
    EXPECT_TRUE(database.action()->isVisible());
}

} // namespace announcements_test
