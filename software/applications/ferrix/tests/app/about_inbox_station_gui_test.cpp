/*
 * Drives the running application through its real window, with mouse and key events, to check the
 * About helper, the announcement inbox and the property page of stations. Application, engine and
 * main window are shared by the tests, so the fixture prepares the window first and closes the
 * project afterwards. Modal helpers go through driveModalHelper, which takes one function that
 * opens the helper and a second that works in it. Part of the work after an input is queued, so
 * deliverPosted() runs before results are read. Pictures of the pages are saved along the way.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QTextBrowser>
#include <QtTest/QTest>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "helper_gui_driver.h"
#include "helpers/about/about_helper.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "appengine/zelvo_length_strategy.h"
#include "loopback_http_server.h"
#include "output/remote_device.h"
#include "project/build_info.h"
#include "review_pictures.h"
#include "running_app.h"
#include "ru_dev/operations/space_operations.h"
#include "stations/touch_station.h"
#include "touch_station_gui_test_support.h"
#include "tests/url_open_recorder.h"
#include "walkthrough_gui_driver.h"
#include "widgets/device_property_widget.h"
#include "helpers/announcements/announcement_helper.h"
#include "widgets/landing/landing_widget.h"
#include "widgets/properties/station_property_widget.h"
#include "widgets/svg_view.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_rich_text_view.h"
#include "widgets/zelvo_header_label.h"

namespace about_inbox_station_gui_test {
namespace {

using walkthrough_gui_driver::app;
using walkthrough_gui_driver::clickCentre;
using walkthrough_gui_driver::clickCheckBox;
using walkthrough_gui_driver::driveModalHelper;
using walkthrough_gui_driver::engine;
using walkthrough_gui_driver::window;

// What the window and the engine's state machine run after a key or a change.
void deliverPosted()
{
    // The qualified name is needed, since a plain call would be this function calling itself. The
    // window's events go first, so that calls they queue in the state machine are flushed in the
    // same round.
    walkthrough_gui_driver::deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
}

// Clicks the text given where a document view shows it (the first place it appears).
void clickText(QTextBrowser* browser, const QString& text)
{
    // find() returns a null cursor when the text does not occur. The ASSERT then leaves this
    // function only; the calling test carries on with its next line.
    const QTextCursor found = browser->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(browser->document());
    // One character past the start, so that the point lies within the text and not on its leading
    // edge, where the click could count for whatever stands before it.
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = browser->cursorRect(inside).center();
    // cursorRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the browser itself. Nothing scrolls here: the text must already be in view.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    deliverPosted();
}

// The picture for review, with the scale factor in its name when the screen is scaled.
void review(QWidget* widget, const QString& name)
{
    // Layouts that changed with the last input settle over a few rounds of events.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        deliverPosted();
    }
    // With the variable unset the factor reads 1, so "inbox" is saved as "inbox_x1".
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    korvel::test::saveReviewPicture(widget, name + QStringLiteral("_x") + scale);
}

class AboutInboxStationGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With this flag on, closing the last window quits the application, which the following
        // tests still need.
        app().setQuitOnLastWindowClosed(false);
        // The canvas counts a press near the last one, soon after it, as its second click:
        // a test that clicks a station where an earlier test clicked must not make that a
        // double click.
        m_doubleClickInterval = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(1);
        window().resize(1280, 860);
        window().show();
        deliverPosted();
    }
    void TearDown() override
    {
        // The project is closed before the posted work is delivered, so whatever the closing
        // queues is done by the time the next test starts.
        running_app::deselectAndCloseProject();
        deliverPosted();
        QApplication::setDoubleClickInterval(m_doubleClickInterval);
    }

private:
    // The interval applies to the whole application, so the value found in SetUp is kept here and
    // put back in TearDown.
    int m_doubleClickInterval = 0;
};

TEST_F(AboutInboxStationGuiTest, AboutFromTheMainMenuShowsTheVersionTheLogosAndEachDocument)
{
    UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")});
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is clicked at the action's geometry, which means something only if the action is in
    // this menu.
    ASSERT_TRUE(menu->actions().contains(KorvelApp::aboutAction));
    // An ASSERT inside a lambda leaves just the lambda. This flag is set near the end of the work,
    // so it tells a full pass from one that broke off early.
    bool sawDocuments = false;
    const bool drove = driveModalHelper<AboutHelper>(
        [menu] {
            // popup() returns at once, unlike exec(), so the events can lay the menu out before
            // the click is aimed at the action.
            menu->popup(window().mapToGlobal(QPoint(20, 40)));
            QCoreApplication::processEvents();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(KorvelApp::aboutAction).center());
        },
        [&](AboutHelper& helper) {
            EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("About Vantix"));
            AboutPage* about = helper.aboutPage();
            EXPECT_FALSE(about->appLogo()->pixmap().isNull());
            EXPECT_FALSE(about->vendorLogo()->pixmap().isNull());
            EXPECT_TRUE(about->versionLabel()->text().contains(QStringLiteral("(Revision ")));
            EXPECT_EQ(about->socialButtons().size(), 3) << "the edition's three networks";
            review(&helper, QStringLiteral("about_page"));

            // The installed notes lie beside the test program, as beside the real one.
            ASSERT_TRUE(about->releaseNotesCard()->isVisible());
            ASSERT_TRUE(about->whatsNewCard()->isVisible());
            // One row per card: the page it opens, a phrase that must occur in its text, and the
            // name of the picture, which also labels failures.
            const struct
            {
                CardButton* card;
                HelperPageId page;
                const char* text;
                const char* picture;
            } cards[] = {
                {about->releaseNotesCard(), AboutHelper::RELEASE_NOTES_PAGE, "About this release", "about_release_notes"},
                {about->whatsNewCard(), AboutHelper::NEW_FEATURES_PAGE, "New in this version", "about_whats_new"},
                {about->licencesCard(), AboutHelper::LICENCES_PAGE, "Other licences", "about_licences"},
            };
            for (const auto& card : cards) {
                clickCentre(card.card);
                // Fatal, because the unchecked cast below relies on this page being a
                // HelperDocumentPage.
                ASSERT_EQ(helper.currentPageId(), card.page) << card.picture;
                QTextBrowser* browser =
                    static_cast<HelperDocumentPage*>(helper.page(card.page))->textView()->browser();
                EXPECT_TRUE(browser->toPlainText().contains(QLatin1String(card.text))) << card.picture;
                review(&helper, QString::fromLatin1(card.picture));
                // The cards are on the About page, so each pass has to return there for the next
                // click.
                clickCentre(helper.backButton());
                EXPECT_EQ(helper.currentPageId(), AboutHelper::ABOUT_PAGE);
            }
            // A social button hands its https page to the browser.
            clickCentre(about->socialButtons().front());
            // Exactly one address: going through the three documents before has opened nothing.
            ASSERT_EQ(recorder.opened.size(), 1);
            EXPECT_EQ(recorder.opened.front().scheme(), QStringLiteral("https"));
            sawDocuments = true;
            // The helper is modal, so it is closed by its own button before this function returns.
            clickCentre(helper.finishButton());
        });
    EXPECT_TRUE(drove);
    EXPECT_TRUE(sawDocuments);
    EXPECT_EQ(window().findChild<AboutHelper*>(), nullptr) << "gone once it closed";
}

// The About page from the main menu says when the program was built as a day and a time in
// the user's own way of writing them, where it showed the compiler's "Jan  2 2027"; pictured
// at both screen sizes.
TEST_F(AboutInboxStationGuiTest, AboutSaysTheBuildDayAsADate)
{
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    // The default locale, used here to rebuild the label's text for comparison, so the test does
    // not depend on the language of the machine.
    const QLocale locale;
    const QDate day = BuildInfo::buildDay();
    // buildDay() must give a real date; if it does not, the message shows the raw text of
    // buildDate().
    ASSERT_TRUE(day.isValid()) << BuildInfo::buildDate().toStdString();
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        // Kept outside the helper, whose label no longer exists when the text is compared.
        QString said;
        EXPECT_TRUE(driveModalHelper<AboutHelper>(
            [menu] {
                menu->popup(window().mapToGlobal(QPoint(20, 40)));
                QCoreApplication::processEvents();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(KorvelApp::aboutAction).center());
            },
            [&](AboutHelper& helper) {
                QLabel* built = helper.aboutPage()->buildLabel();
                said = built->text();
                EXPECT_TRUE(helper_gui_driver::shownWhole(built));
                review(&helper, QStringLiteral("about_built_on_%1").arg(screen.width()));
                clickCentre(helper.finishButton());
            }));
        EXPECT_EQ(said, QStringLiteral("Built on ") + locale.toString(day, QLocale::LongFormat) + QLatin1Char(' ') +
                            locale.toString(BuildInfo::buildTimeOfDay(), QLocale::ShortFormat));
        EXPECT_FALSE(said.contains(BuildInfo::buildDate())) << said.toStdString();
        // The compiler pads a one-digit day with a second space, as in "Jan  2 2027", so a double
        // space would betray the raw form even if the rest of it had been changed.
        EXPECT_FALSE(said.contains(QStringLiteral("  "))) << said.toStdString();
    }
}

// Escape closes About as it closes the other helpers: on its own page and on a document
// page, whatever has the focus there.
TEST_F(AboutInboxStationGuiTest, EscapeClosesAboutFromEachOfItsPages)
{
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    // Shared by both halves of the test, which open About anew because Escape has closed it in
    // between.
    const auto openAbout = [menu] {
        menu->popup(window().mapToGlobal(QPoint(20, 40)));
        QCoreApplication::processEvents();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(KorvelApp::aboutAction).center());
    };
    const auto pressEscape = [](AboutHelper& helper) {
        QWidget* focus = QApplication::focusWidget();
        // A real key press goes to the widget with the focus, so that one gets the key if it lies
        // inside the helper; otherwise the helper does. The cast gives both branches of the
        // conditional the same pointer type.
        QTest::keyClick(focus && helper.isAncestorOf(focus) ? focus : static_cast<QWidget*>(&helper), Qt::Key_Escape);
        deliverPosted();
    };
    bool closedOnAbout = false;
    EXPECT_TRUE(driveModalHelper<AboutHelper>(openAbout, [&](AboutHelper& helper) {
        EXPECT_FALSE(helper.cancelButton()->isVisible()) << "About has only its Close";
        pressEscape(helper);
        // Noted while the helper still exists; after driveModalHelper returns it can no longer be
        // asked.
        closedOnAbout = !helper.isVisible();
    }));
    EXPECT_TRUE(closedOnAbout);

    bool closedOnLicences = false;
    EXPECT_TRUE(driveModalHelper<AboutHelper>(openAbout, [&](AboutHelper& helper) {
        clickCentre(helper.aboutPage()->licencesCard());
        ASSERT_EQ(helper.currentPageId(), AboutHelper::LICENCES_PAGE);
        QTextBrowser* browser =
            static_cast<HelperDocumentPage*>(helper.page(AboutHelper::LICENCES_PAGE))->textView()->browser();
        // The browser handles key events of its own, so this is the harder case: Escape has to get
        // past the focused text and reach the helper.
        browser->setFocus(Qt::MouseFocusReason);
        pressEscape(helper);
        closedOnLicences = !helper.isVisible();
    }));
    EXPECT_TRUE(closedOnLicences);
    EXPECT_EQ(window().findChild<AboutHelper*>(), nullptr) << "gone once it closed";
}

// Follows a feed from a loopback server through the engine's monitor into the database, then opens
// a message, a release and the release notes from the inbox. The database belongs to the engine
// and keeps its rows, so positions and counts are taken relative to what was there before.
TEST_F(AboutInboxStationGuiTest, NotificationsOpensTheInboxOfTheReleaseFeedAndEachEntryOpensItsPage)
{
    QSettings().remove(QStringLiteral("Announcements"));
    QByteArray feed = R"({"releases": [{"version": "250.1", "notes": "<p>Faster plans</p>", "platforms": [{"os": "linux",
                                   "downloadpage": "https://example.test/250.1"}]}],
        "messages": [{"title": "Portal maintenance", "subtitle": "Sunday, one hour", "priority": "high", "version": {},
                      "content": "<p>The portal is down. <a href=\"http://example.test/plain\">plain</a> and <a href=\"https://example.test/more\">more</a></p>"},
                     {"title": "Training dates", "subtitle": "", "version": {},
                      "content": "<p>New courses.</p>"}]})";
    // The announcements stay with the engine for the rest of the process, and read marks go
    // to the first entry of a key: each run of this test (a repeat) brings messages of its
    // own, so its marks land on its own rows.
    static int run = 0;
    // The content is part of an announcement's digest, so the run number gives each repeat new
    // keys. In the second run this text reads "New courses 2." and the other message says "(2)".
    feed.replace("New courses.", QByteArray("New courses ") + QByteArray::number(++run) + '.');
    feed.replace("The portal is down.", QByteArray("The portal is down (") + QByteArray::number(run) + ").");
    // The handler holds feed by reference. The text is declared before the server and so outlives
    // it, and it is complete before the first request.
    net_test::LoopbackHttpServer server([&feed](net_test::ReceivedRequest& request) { request.respond(200, feed); });
    AnnouncementDatabase* announcements = engine().helpServices().announcementDatabase();
    OnlineNotificationMonitor* monitor = engine().helpServices().notificationMonitor();
    // The number of rows ahead of the fetch, which is also the index of the first row the feed
    // adds.
    const int before = announcements->count();
    fetchNotificationFeed(monitor, QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server.port())));
    // The fetch is asynchronous, so the test waits up to ten seconds for its three rows: one
    // release and two messages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcements->count() == before + 3; }, 10000));
    // A destructor does the cleaning, so it also runs when a later ASSERT leaves the test early.
    // It empties the monitor's feed and removes the stored marks.
    struct ClearFeed
    {
        ~ClearFeed()
        {
            engine().helpServices().notificationMonitor()->setFeed(NotificationFeed{});
            QSettings().remove(QStringLiteral("Announcements"));
        }
    } clearFeed;

    // "Training dates" was read in an earlier visit.
    for (int row = 0; row < announcements->count(); ++row) {
        // Marking needs the key, so the row is searched by its title. Rows of earlier runs match
        // as well, and marking a read entry again changes nothing.
        if (announcements->at(row)->title() == QStringLiteral("Training dates"))
            announcements->markRead(announcements->at(row)->key());
    }

    // The card clicked below is on the landing page, so that page has to be showing.
    ASSERT_TRUE(window().isLandingPageShown());
    auto* landing = window().landingPage()->findChild<LandingWidget*>();
    ASSERT_NE(landing, nullptr);
    QWidget* card = reinterpret_cast<QWidget*>(landing->announcementsCard());
    ASSERT_TRUE(card->isVisible());

    // Plain http is listed as well, so that opening the first link of the message would be
    // noticed.
    UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http")});
    const bool drove = driveModalHelper<AnnouncementHelper>([card] { clickCentre(card); }, [&](AnnouncementHelper& helper) {
        QListView* view = helper.inboxPage()->view();
        // Looks in the view's own model, because visualRect() needs an index from there. It
        // returns the first row with the title, or an invalid index when there is none, which the
        // callers assert on.
        const auto rowOf = [view](const QString& title) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                if (view->model()->index(row, 0).data().toString() == title)
                    return view->model()->index(row, 0);
            }
            return QModelIndex();
        };
        review(&helper, QStringLiteral("inbox"));

        // The message: its page, its text, and only its https link opens.
        const QModelIndex message = rowOf(QStringLiteral("Portal maintenance"));
        ASSERT_TRUE(message.isValid());
        // visualRect() is in viewport coordinates, hence the click on the viewport and not on the
        // view.
        clickCentre(view->viewport(), view->visualRect(message).center());
        ASSERT_EQ(helper.currentPageId(), AnnouncementHelper::MESSAGE_PAGE);
        ReleaseMessagePage* page = helper.messagePage();
        EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Portal maintenance"));
        EXPECT_EQ(page->header()->subtitleLabel()->text(), QStringLiteral("Sunday, one hour"));
        QTextBrowser* body = page->textView()->browser();
        review(&helper, QStringLiteral("inbox_message"));
        clickText(body, QStringLiteral("plain"));
        EXPECT_TRUE(recorder.opened.isEmpty()) << "a plain http link stays shut";
        clickText(body, QStringLiteral("more"));
        EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.test/more"))});
        clickCentre(helper.backButton());
        // No line here marks this message: opening its page did. The row is looked up again
        // instead of reusing the earlier index.
        EXPECT_TRUE(view->model()->data(rowOf(QStringLiteral("Portal maintenance")), AnnouncementModel::ReadRole).toBool());

        // The release: one is offered, so it opens on its details.
        const QModelIndex release = rowOf(announcements->at(before)->title());
        ASSERT_TRUE(release.isValid());
        clickCentre(view->viewport(), view->visualRect(release).center());
        EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::RELEASE_DETAILS_PAGE);
        review(&helper, QStringLiteral("inbox_release"));
        clickCentre(helper.backButton());

        // The release notes of the installed version.
        const QModelIndex notes = rowOf(QStringLiteral("Release notes"));
        ASSERT_TRUE(notes.isValid());
        clickCentre(view->viewport(), view->visualRect(notes).center());
        ASSERT_EQ(helper.currentPageId(), AnnouncementHelper::RELEASE_NOTES_PAGE);
        // A phrase from the installed notes, the same one the About test looks for, shows that
        // both helpers present the same document.
        EXPECT_TRUE(static_cast<HelperDocumentPage*>(helper.page(AnnouncementHelper::RELEASE_NOTES_PAGE))
                        ->textView()
                        ->browser()
                        ->toPlainText()
                        .contains(QStringLiteral("About this release")));
        review(&helper, QStringLiteral("inbox_release_notes"));
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(drove);
    // One request in all: browsing the inbox and its pages fetched nothing more.
    EXPECT_EQ(server.count(), 1);
    EXPECT_EQ(window().findChild<AnnouncementHelper*>(), nullptr);
}

struct PlacedStations
{
    Archive::ObjectId panel = Archive::INVALID_OBJECT;
    Archive::ObjectId phone = Archive::INVALID_OBJECT;
};

// Makes a space of 8000 by 6000 with a touch screen and a mobile station in it, all committed
// together. It returns the ids, by which the test finds the stations again after the commit.
PlacedStations placeStations()
{
    PlacedStations placed;
    // The calls that create objects are not given the context, so it has to be open before the
    // first of them and is committed after the last.
    Archive::EditContext context;
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), 0);
    const auto add = [space](uint8_t modelClass, QPointF at) {
        auto* station = new TouchStation();
        station->model.modelClass = modelClass;
        station->location = SpaceLocation(Archive::ObjectId(space), at);
        // The second argument differs by station class in no way: both get the same value and the
        // same link name.
        return touch_station_gui_test::addStationWithLink(station, 20, QStringLiteral("LINK"));
    };
    // The two stations lie far apart, so a click on the centre of one cannot hit the other, and
    // their X values, 2000 and 5000, tell them apart on the page.
    placed.panel = add(StationModel::TouchScreen, QPointF(2000, 2000));
    placed.phone = add(StationModel::MobileTouchApplication, QPointF(5000, 3000));
    UsageTracker::commitWithUsage(context);
    return placed;
}

// A copy of the fields that the edits below change, so that checks compare plain values and hold
// no archive object across an edit.
struct StationState
{
    double x = 0;
    bool allowsMobilePairing = false;
    uint8_t simulationOrientation = 0;
};

// Reads the archive afresh on each call. An unknown id gives the default state with an X of 0, so
// a vanished station fails a comparison such as the one with 2500.
StationState stationOf(Archive::ObjectId id)
{
    const auto station = Archive::get<TouchStation>(id);
    if (!station)
        return {};
    return {station->location.position.x(), station->allowsMobilePairing, station->simulationOrientation};
}

TEST_F(AboutInboxStationGuiTest, TheStationPanelFollowsTheCanvasSelectionAndEachEditIsOneUndoStep)
{
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    // Clicks on the canvas select stations only while the select state is active, so the test
    // stops here if it is not.
    ASSERT_TRUE(engine().editingContext().stateMachine()->select()->active());
    const PlacedStations placed = placeStations();
    // Stations are devices of the network: their pages show in its context.
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    deliverPosted();
    // The side panes settle their room on a zero timer: the plan is fitted once its viewport
    // has its size.
    QCoreApplication::processEvents();
    auto* canvas = window().findChild<PlanView*>();
    ASSERT_NE(canvas, nullptr);
    // Brings all items into the viewport, so that the scene positions mapped below are points that
    // can be clicked.
    canvas->fitInView(engine().canvasServices().planScene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    // Maps the station's centre at the time of the click, so it still hits the panel after the
    // edit has moved it from 2000 to 2500. The pointer is moved there first, as it would be by
    // hand.
    const auto clickStation = [canvas](Archive::ObjectId id, Qt::KeyboardModifiers modifiers = {}) {
        ZelvoPlanStationItem* item = engine().canvasServices().planScene()->stationItem(int32_t(id));
        ASSERT_NE(item, nullptr);
        const QPoint at = canvas->mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseMove(canvas->viewport(), at);
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, modifiers, at);
        deliverPosted();
    };

    clickStation(placed.panel);
    // Checked before the page is looked at, so a missed click is told apart from a page that does
    // not follow the selection.
    ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(Station::ARRAY_ID, placed.panel));
    auto* widget = window().findChild<StationPropertyWidget*>();
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << "the panel is selected and its page shows";
    EXPECT_TRUE(widget->pairingGroup()->isVisible());
    EXPECT_TRUE(widget->simulationGroup()->isVisible());
    EXPECT_EQ(widget->xBox()->value(), 2000);
    EXPECT_FALSE(widget->spaceBox()->currentText().isEmpty()) << "the station's space is named";
    review(&window(), QStringLiteral("station_properties_touch_panel"));
    review(widget, QStringLiteral("station_properties_touch_panel_widget"));

    QUndoStack* undo = engine().editingContext().undoManager()->activeStack();
    // The stack may already hold steps from making the project and the stations, so each check
    // counts from here.
    const int start = undo->index();
    // Typed in centimetres, the project's unit here.
    ASSERT_EQ(engine().workspaceServices().lengthStrategy()->unit(), Korvel::LengthUnit::Centimeters);
    // Typing a new X and Enter moves the station: one step.
    QLineEdit* xText = widget->xBox()->spinBox()->findChild<QLineEdit*>();
    ASSERT_NE(xText, nullptr);
    clickCentre(xText);
    // Selects the old text, so that the typed digits replace it and are not added to it.
    QTest::keyClick(xText, Qt::Key_A, Qt::ControlModifier);
    // The digits are read in the project's unit: 250 centimetres are stored as 2500, because
    // positions are kept in millimetres.
    QTest::keyClicks(xText, QStringLiteral("250"));
    QTest::keyClick(xText, Qt::Key_Return);
    deliverPosted();
    // Three digits and Return make one step, not one for each key.
    EXPECT_EQ(undo->index(), start + 1);
    EXPECT_EQ(stationOf(placed.panel).x, 2500);

    // Mobile pairing by a click on its box: one more.
    const bool pairing = stationOf(placed.panel).allowsMobilePairing;
    // A fatal failure inside clickCheckBox would leave only that function; the macro ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(clickCheckBox(widget->mobilePairingBox()));
    EXPECT_EQ(undo->index(), start + 2);
    // Compared with the value read before the click, so the check works whichever way the station
    // starts out.
    EXPECT_NE(stationOf(placed.panel).allowsMobilePairing, pairing);

    // Portrait from the orientation list by keys: one more.
    QComboBox* orientation = widget->orientationBox();
    ASSERT_TRUE(orientation->isEnabled());
    orientation->setFocus();
    // One press moves the list from Landscape to the entry after it, Portrait.
    QTest::keyClick(orientation, Qt::Key_Down);
    deliverPosted();
    EXPECT_EQ(undo->index(), start + 3);
    EXPECT_EQ(stationOf(placed.panel).simulationOrientation, Touch::Portrait);
    EXPECT_EQ(orientation->currentData().value<Touch::Orientation>(), Touch::Portrait);
    // Takes back the orientation alone; the new X and the pairing are steps of their own and stay.
    undo->undo();
    deliverPosted();
    EXPECT_EQ(stationOf(placed.panel).simulationOrientation, Touch::Landscape);
    EXPECT_EQ(orientation->currentData().value<Touch::Orientation>(), Touch::Landscape) << "the list follows the undo";

    // The mobile station has no pairing and no simulation; neither has a mix of both.
    clickStation(placed.phone);
    // A click without a modifier replaces the selection. The same page widget stays and refills
    // itself, so the pointer from before remains in use.
    EXPECT_TRUE(widget->isVisible());
    EXPECT_FALSE(widget->pairingGroup()->isVisible());
    EXPECT_FALSE(widget->simulationGroup()->isVisible());
    EXPECT_EQ(widget->xBox()->value(), 5000);
    review(&window(), QStringLiteral("station_properties_mobile"));
    review(widget, QStringLiteral("station_properties_mobile_widget"));
    // Control adds the panel to the selected phone. The panel alone would show the pairing group,
    // but one station without pairing is enough to hide it.
    clickStation(placed.panel, Qt::ControlModifier);
    EXPECT_FALSE(widget->pairingGroup()->isVisible());

    // Two stations at different places: the up arrow moves both by one step.
    const double panelX = stationOf(placed.panel).x;
    const double phoneX = stationOf(placed.phone).x;
    const int steps = undo->index();
    // With 2500 and 5000 selected together the step is added to each station's own X. Setting one
    // common value would pull the stations onto the same position.
    QTest::keyClick(widget->xBox()->spinBox(), Qt::Key_Up);
    deliverPosted();
    EXPECT_EQ(undo->index(), steps + 1);
    // The size of the step is left open: it must be positive and the same for both stations, up to
    // rounding.
    const double moved = stationOf(placed.panel).x - panelX;
    EXPECT_GT(moved, 0);
    EXPECT_DOUBLE_EQ(stationOf(placed.phone).x - phoneX, moved);
}

// The station's space is named whole on its page, "Project Space" as much as a short name,
// whatever the longest caption of the page (the simulation's) leaves the editors, on a
// 1600 x 1000 screen and in the window the other station tests use.
TEST_F(AboutInboxStationGuiTest, TheStationsSpaceIsNamedWholeOnItsPage)
{
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    Archive::ObjectId panel = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto* station = new TouchStation();
        station->model.modelClass = StationModel::TouchScreen;
        // Space id 0 is the one the page names "Project Space", the text expected below.
        station->location = SpaceLocation(0, QPointF(2000, 2000));
        panel = touch_station_gui_test::addStationWithLink(station, 60, QStringLiteral("WHOLE"));
        UsageTracker::commitWithUsage(context);
    }
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    deliverPosted();
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    // A factor that is missing, not a number or not positive counts as 1, which also keeps the
    // divisions below from dividing by zero.
    if (!ok || scale <= 0)
        scale = 1;
    const struct
    {
        // In logical pixels, so the screen's size is divided by the factor: at a factor of 2, 1600
        // x 1000 becomes 800 x 500. The second size is used as it stands.
        QSize size;
        const char* picture;
    } windows[] = {{QSize(int(1600 / scale), int(1000 / scale)), "station_space_screen"},
                   {QSize(1280, 860), "station_space_window"}};
    for (const auto& shown : windows) {
        SCOPED_TRACE(shown.picture);
        window().resize(shown.size);
        // The new size has to reach the layouts first, since both the fit and the click position
        // depend on the viewport.
        deliverPosted();
        QCoreApplication::processEvents();
        auto* canvas = window().findChild<PlanView*>();
        ASSERT_NE(canvas, nullptr);
        // The margin of 500 on each side keeps the items away from the edges of the viewport.
        canvas->fitInView(engine().canvasServices().planScene()->itemsBoundingRect().adjusted(-500, -500, 500, 500),
                          Qt::KeepAspectRatio);
        ZelvoPlanStationItem* item = engine().canvasServices().planScene()->stationItem(int32_t(panel));
        ASSERT_NE(item, nullptr);
        // Computed anew in each pass, because the resize and the fit have changed where the
        // station appears.
        const QPoint at = canvas->mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseMove(canvas->viewport(), at);
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
        deliverPosted();
        ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(Station::ARRAY_ID, panel));
        auto* widget = window().findChild<StationPropertyWidget*>();
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << "the panel's page shows";
        QComboBox* space = widget->spaceBox();
        ASSERT_TRUE(space->isVisible());
        ASSERT_EQ(space->currentText(), QStringLiteral("Project Space"));
        review(widget, QString::fromLatin1(shown.picture) + QStringLiteral("_widget"));
        // As wide as the style says the widest entry, icon and text, needs (the least size
        // hint of a box whose entries came after it was first measured is that of an empty box).
        EXPECT_GE(space->width(), space->sizeHint().width()) << "\"" << space->currentText().toStdString() << "\" elided";
        // Scrolled to as a user scrolls the pane, the box is not cut off at the pane's edge.
        for (QWidget* up = space->parentWidget(); up; up = up->parentWidget()) {
            // The walk does not stop at the first scroll area it meets: where they are nested,
            // each one has to bring the box into view.
            if (auto* scroller = qobject_cast<QScrollArea*>(up))
                scroller->ensureWidgetVisible(space, 0, 0);
            else if (auto* semi = dynamic_cast<SemiScrollArea*>(up))
                semi->ensureWidgetVisible(space, 0);
        }
        review(&window(), QString::fromLatin1(shown.picture));
        for (QWidget* up = space->parentWidget(); up && up != &window(); up = up->parentWidget()) {
            // A parent clips its children, so the box is seen whole only if its rectangle fits
            // into each ancestor below the window. A box 120 wide at x 10 would fail in a parent
            // 125 wide, since it ends at 130.
            const QRect where(space->mapTo(up, QPoint(0, 0)), space->size());
            EXPECT_TRUE(up->rect().contains(where))
                << "cut by " << up->metaObject()->className() << " " << up->objectName().toStdString();
        }
        // Deselects and publishes the change, so that the next pass has to select the station by
        // its own click. Left selected, it would meet the check above even if that click missed.
        engine().editingContext().selectionManager()->clearArray(-1);
        engine().editingContext().selectionManager()->publishChanges();
        deliverPosted();
    }
}

} // namespace
} // namespace about_inbox_station_gui_test
