/*
 * Checks the landing pane, its recent files list and its cards on top of a working file list,
 * announcement database and notification monitor. Tests change these sources, then read the model
 * rows, card styles and geometry that follow from them, mostly without looking at pixels. Clicks
 * on a row end in posted events, which a filter on the application records and swallows. The last
 * test saves a picture of the filled pane per theme.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/feed/announcement.h"
#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/feed/release_feed.h"
#include "kit_test_support.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/settings/recent_files.h"
#include "project/build_info.h"
#include "widgets/landing/landing_widget.h"
#include "widgets/svg_view.h"

namespace landing_widget_test {

// Lower than both releases the tests offer, 2.4.3 and 2.6.0, so each of them counts as newer.
const SoftwareVersion running{2, 4, 1};

// The paths of the FileOpenedEvents posted to the application while it lives.
class OpenRequests : public QObject
{
public:
    OpenRequests() { QCoreApplication::instance()->installEventFilter(this); }
    ~OpenRequests() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList paths;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees events bound for other objects too, hence the
        // check of the receiver. The type has to match before the cast below is valid.
        if (watched == QCoreApplication::instance() && event->type() == FileOpenedEvent::eventType()) {
            paths << static_cast<FileOpenedEvent*>(event)->path;
            // Swallows the request, so nothing goes on to open the scratch files, which are not
            // real projects.
            return true;
        }
        return false;
    }
};

// Builds a message without any feed download. The caller owns the result and hands it on to
// mergeFeed().
std::unique_ptr<Announcement> message(const QString& title, int priority)
{
    ReleaseMessage m;
    m.title = title;
    m.content = QStringLiteral("<p>%1</p>").arg(title);
    m.priority = priority;
    return std::make_unique<ReleaseMessageAnnouncement>(m, running);
}

// Scratch project files, the notification sources and the pane over them; stored
// announcement states are cleared before and after.
class LandingTest : public ::testing::Test
{
protected:
    // Removing a group name deletes the keys below it too, so read marks stored by one test do not
    // reach the next.
    void SetUp() override { QSettings().remove(QStringLiteral("Announcements")); }
    void TearDown() override { QSettings().remove(QStringLiteral("Announcements")); }

    QString makeFile(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    QTemporaryDir folder;
    RecentFiles recent{5};
    AnnouncementDatabase announcements{nullptr};
    // Declared after the database it points to: members are built in this order and destroyed in
    // reverse, so the pointer stays valid for the monitor's whole life.
    OnlineNotificationMonitor monitor{&announcements};
};


TEST_F(LandingTest, RecentFilesModelPassesTheModelTesterThroughEveryChange)
{
    RecentFilesModel model(&recent);
    // Attached before the first change, so it follows each insert, move and removal below. In
    // Fatal mode the first inconsistency ends the process.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 1) << "the browse row stands in for an empty list";
    model.setShowBrowse(false);
    EXPECT_EQ(model.rowCount(), 0);
    // Seven files go into a list that holds five, so the last two additions also have to push an
    // entry out.
    for (int n = 0; n < 7; ++n)
        recent.add(makeFile(QStringLiteral("p%1.prj").arg(n)));
    EXPECT_EQ(model.rowCount(), 5);
    // Adding p3 again must bring it to row 0.
    recent.add(folder.filePath(QStringLiteral("p3.prj")));
    EXPECT_EQ(model.index(0).data(RecentFilesModel::PathRole).toString(),
              RecentFiles::normalisePath(folder.filePath(QStringLiteral("p3.prj"))));
    // Qt::UserRole is 256, so this is the first role after it.
    EXPECT_EQ(RecentFilesModel::PathRole, 257);
    model.setShowBrowse(true);
    // At most two of the five files go here, so constFirst() below still has an entry to return.
    model.removeRows(1, 2);
    recent.remove(recent.list().constFirst());
    recent.clear();
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(LandingTest, RowsShowNameAndPathWithModificationTimeAndAClickAsksToOpen)
{
    const QString kept = makeFile(QStringLiteral("kept.prj"));
    const QString gone = makeFile(QStringLiteral("gone.prj"));
    recent.add(kept);
    recent.add(gone);
    // Deleted after it was added: the list keeps the path, and as the latest addition it is row 0.
    QFile::remove(gone);

    RecentProjectsWidget widget(&recent);
    widget.resize(400, 300);
    widget.show();
    QListView* list = widget.listView();
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(list->hasMouseTracking());
    ASSERT_EQ(list->model()->rowCount(), 2) << "no browse row";

    const QModelIndex first = list->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("gone.prj"));
    QStyleOptionViewItem option;
    option.rect = list->visualRect(first);
    option.widget = list;
    const CardStyle goneRow = widget.delegate()->rowOptions(option, first);
    EXPECT_TRUE(goneRow.has(CardStyle::DetailedText));
    EXPECT_TRUE(goneRow.has(CardStyle::Arrow));
    // Date and time are both empty text for a missing file. What remains is the space after the
    // colon and the one between date and time, hence two spaces at the end.
    EXPECT_EQ(goneRow.subtitle, RecentFiles::normalisePath(gone) + QStringLiteral("\nLast modified:  "))
        << "a file that is gone has neither date nor time";

    // Read back from the file rather than from the clock, so the expected text cannot differ by a
    // second.
    const QDateTime modified = QFileInfo(kept).lastModified();
    const QString keptLine = RecentFilesItemDelegate::detailText(RecentFiles::normalisePath(kept));
    EXPECT_EQ(keptLine, RecentFiles::normalisePath(kept) + QStringLiteral("\nLast modified: ") +
                            QLocale::system().toString(modified.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                            QLocale::system().toString(modified.time(), QLocale::LongFormat));

    OpenRequests requests;
    for (int row : {0, 1}) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // The requests are posted, not sent. This delivers them now, limited to the application object
    // and this event type, before the paths are compared.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), FileOpenedEvent::eventType());
    EXPECT_EQ(requests.paths, QStringList({RecentFiles::normalisePath(gone), RecentFiles::normalisePath(kept)}))
        << "a file deleted since still asks to be opened";
}

TEST_F(LandingTest, CardsFollowTheFeedAndTheUnreadNotifications)
{
    LandingWidget pane(&recent, &monitor, &announcements);
    pane.resize(800, 700);
    pane.show();
    QCoreApplication::processEvents();

    SoftwareReleaseCardButton* release = pane.releaseCard();
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->defaultAction(), monitor.action());
    EXPECT_FALSE(release->isVisible()) << "no release offered yet";
    NotificationFeed feed;
    feed.releases[SoftwareVersion(2, 6, 0)] = {QUrl(QStringLiteral("https://example.test/2.6.0")), {}, {}};
    feed.releases[SoftwareVersion(2, 4, 3)] = {QUrl(QStringLiteral("https://example.test/2.4.3")), {}, {}};
    monitor.setRunningVersion(running);
    monitor.setFeed(feed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(release->isVisible());
    const CardStyle releaseCard = release->filledCardStyle();
    EXPECT_EQ(releaseCard.title, monitor.releasesText());
    // Both versions are above the running 2.4.1, and the newest comes first.
    EXPECT_EQ(releaseCard.subtitle, QStringLiteral("2.6.0, 2.4.3"));
    EXPECT_TRUE(releaseCard.has(CardStyle::DetailedText));

    AnnouncementsCardButton* notes = pane.announcementsCard();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->defaultAction(), announcements.action());
    EXPECT_TRUE(notes->filledCardStyle().has(CardStyle::Decoration));
    // The feed's release notice is unread: mark everything read to start from none.
    for (int row = 0; row < announcements.count(); ++row)
        announcements.markRead(announcements.at(row)->key());
    EXPECT_FALSE(notes->filledCardStyle().has(CardStyle::DetailedText)) << "nothing unread, no second line";

    announcements.mergeFeed(message(QStringLiteral("Plain"), 0));
    // The card style is a snapshot, so it is fetched again after each merge. Priority 0 brings the
    // second line but no colour tag.
    CardStyle card = notes->filledCardStyle();
    EXPECT_TRUE(card.has(CardStyle::DetailedText));
    EXPECT_EQ(card.subtitle, announcements.summary().text);
    EXPECT_FALSE(card.has(CardStyle::LeftColourTag));

    announcements.mergeFeed(message(QStringLiteral("Urgent"), 1));
    // The plain message is still unread, yet the summary carries the higher priority of the two.
    // The colour checks below depend on that, so the test stops here otherwise.
    ASSERT_EQ(announcements.summary().priority, 1);
    card = notes->filledCardStyle();
    EXPECT_TRUE(card.has(CardStyle::LeftColourTag));
    EXPECT_EQ(card.leftBrush.color(), ZelvoStyle::colour(ZelvoStyle::Negative));
    EXPECT_EQ(card.leftBrush.style(), Qt::SolidPattern);
}

TEST_F(LandingTest, PaneStaysCentredAtLeastHalfAsWideWithLogoCardsAndVersion)
{
    LandingWidget pane(&recent, &monitor, &announcements);
    EXPECT_EQ(pane.logo()->height(), qRound(Korvel::dpiScaled(100)));
    EXPECT_EQ(pane.content()->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(pane.versionLabel()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(pane.versionLabel()->text(), BuildInfo::softwareVersion().toString() + QStringLiteral(" (Revision ") +
                                               BuildInfo::sourceRevision() + QLatin1Char(')'));
    EXPECT_EQ(pane.newCard()->defaultAction(), KorvelApp::newAction);
    EXPECT_EQ(pane.openCard()->defaultAction(), KorvelApp::openAction);

    auto* column = qobject_cast<QVBoxLayout*>(pane.content()->layout());
    ASSERT_NE(column, nullptr);
    QList<QWidget*> order;
    // Items that are spacers or nested layouts return no widget and are skipped, so spacing can
    // change without breaking the order check.
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* widget = column->itemAt(i)->widget())
            order << widget;
    EXPECT_EQ(order, (QList<QWidget*>{pane.logo(), pane.newCard(), pane.openCard(), pane.recentProjects(),
                                      pane.releaseCard(), pane.announcementsCard(), pane.versionLabel()}));
    // The list of recent projects has a stretch factor, so it takes up spare height.
    EXPECT_EQ(column->stretch(column->indexOf(pane.recentProjects())), 1);

    pane.show();
    for (const QSize size : {QSize(900, 700), QSize(1400, 800), QSize(700, 900)}) {
        pane.resize(size);
        QCoreApplication::processEvents();
        const QRect content = pane.content()->geometry();
        EXPECT_GE(content.width(), size.width() / 2) << size.width();
        // One pixel of tolerance for integer rounding: a column of odd width cannot sit exactly in
        // the middle of a pane of even width.
        EXPECT_LE(qAbs(content.center().x() - pane.rect().center().x()), 1) << size.width();
        EXPECT_EQ(content.height(), size.height());
    }

    // A change of theme loads the logo of the new theme.
    kit_test::forEachTheme([&](const QString& theme) {
        // The same pane lives through both themes here, so pending events must be handled before
        // its logo is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(pane.logo()->pixmap().isNull()) << theme.toStdString();
    });
}

TEST_F(LandingTest, PicturesInBothThemes)
{
    recent.add(makeFile(QStringLiteral("Concert Hall.prj")));
    recent.add(makeFile(QStringLiteral("Museum Atrium.prj")));
    NotificationFeed feed;
    feed.releases[SoftwareVersion(2, 6, 0)] = {QUrl(QStringLiteral("https://example.test/2.6.0")), {}, {}};
    monitor.setRunningVersion(running);
    monitor.setFeed(feed);
    announcements.mergeFeed(message(QStringLiteral("Scheduled maintenance"), 1));
    // The application's New and Open, as it names them.
    QAction newProject(QStringLiteral("New Project..."));
    QAction openProject(QStringLiteral("Open Project..."));
    // The two actions are static and outlive this test, so their values are kept for the end.
    QAction* const previous[] = {KorvelApp::newAction, KorvelApp::openAction};
    // Set before the panes are built, so that the New and Open cards have texts to show.
    KorvelApp::newAction = &newProject;
    KorvelApp::openAction = &openProject;
    kit_test::forEachTheme([&](const QString& theme) {
        // The database lives across both themes, so its icon is renewed for the theme in force
        // before a new pane shows it.
        announcements.refreshIcon();
        LandingWidget pane(&recent, &monitor, &announcements);
        pane.setAutoFillBackground(true);
        pane.resize(900, 700);
        pane.show();
        QCoreApplication::processEvents();
        // A card narrower than its size hint would have too little room for its content.
        EXPECT_GE(pane.newCard()->width(), pane.newCard()->sizeHint().width());
        kit_test::saveWidgetPicture(&pane, QStringLiteral("landing_pane"), theme);
    });
    // Has to happen before the function ends: the two local actions die there, and the static
    // pointers would be left dangling.
    KorvelApp::newAction = previous[0];
    KorvelApp::openAction = previous[1];
}

} // namespace landing_widget_test
