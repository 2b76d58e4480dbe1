/*
 * Drives the touch station helper from outside, as a user would, and checks what it leaves in the
 * project. Most cases build a helper, hand a body to `run`, which queues it and enters the
 * dialog's own loop, click through pages inside that body, and after the loop read the stored
 * stations and the undo stack. Smaller cases build one page, widget, model or delegate directly
 * and feed it tables of input and expected state. The last fixture adds a whole engine, whose
 * painter and station action open the helper through installed hooks. Values expected inside a
 * body are often not stored yet: stations are compared after the dialog has ended.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeView>

#include "appengine/services/service_bundles.h"
#include "app/zelvo_app_engine.h"
#include "appengine/usage_tracker.h"
#include "canvas/station_painter.h"
#include "commands/object_created_event.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/archive_exception.h"
#include "korvel_widgets/commands/archive_command.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "helpers/touch_station/fixture_pages_page.h"
#include "helpers/touch_station/page_template_models.h"
#include "helpers/touch_station/project_pages_pages.h"
#include "helpers/touch_station/station_settings_page.h"
#include "helpers/touch_station/theme_models.h"
#include "helpers/touch_station/theme_pages.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "helpers/touch_station/welcome_options_page.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "output/remote_device.h"
#include "property_models/touch_station_property_model.h"
#include "project/application_folders.h"
#include "review_pictures.h"
#include "touch_station_helper_test_support.h"
#include "widgets/image_view.h"
#include "widgets/password_edit_widget.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace configure_touch_station_helper_test {
namespace {

using Helper = ConfigureTouchStationHelper;
using touch_station_helper_test::DEZOD_URO;
using touch_station_helper_test::GALLERY_THEME;
using touch_station_helper_test::LOBBY_THEME;
using touch_station_helper_test::REZAR5;
using Key = Touch::FixturePageKey;

// Notes the arrays and objects of the created-object events posted to the application.
class CreatedEvents : public QObject
{
public:
    CreatedEvents()
    {
        // Events an earlier test posted and never delivered are not this test's.
        QCoreApplication::sendPostedEvents(nullptr, ObjectCreatedEvent::eventType());
        // Installed only after the flush above: with the filter in place first, the leftovers
        // would be recorded in `rows` as well. A filter on the application object sees events
        // bound for any receiver in its thread, so the class needn't know who listens.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CreatedEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The cast below is unchecked, so this comparison of the type is what makes it valid.
        if (event->type() == ObjectCreatedEvent::eventType()) {
            const auto* created = static_cast<ObjectCreatedEvent*>(event);
            // The first id is noted, so an event that carries several objects still gives a single
            // row. A station with id 4 in array 50 becomes "50:4".
            const size_t first = created->objectIds.find_first();
            rows << QStringLiteral("%1:%2").arg(created->arrayId).arg(qlonglong(first));
        }
        // False lets the event go on to its receiver; the class watches and consumes nothing.
        return false;
    }
    // In order of delivery, one "array:id" entry for each event, so comparing the whole list
    // checks order and number as well as content.
    QStringList rows;
};

// Clicks as a user could, after checking that the button is shown and enabled. A failed ASSERT
// returns from this function alone: the test is marked as failed, but the caller's next line still
// runs, so callers check the page they expect to be on afterwards.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Adds the modal loop and the mouse helpers to the project fixture, which supplies the host
// window, the service bundles and the lobby, cafe and desks. The static members can also be used
// from lambdas that run inside the dialog's loop.
class ConfigureTouchStationHelperTest : public touch_station_helper_test::TouchStationProjectTest
{
protected:
    // Runs the helper's dialog loop with the body inside it; a helper the body leaves open
    // is cancelled so that the loop always ends.
    int run(Helper& helper, const std::function<void()>& body)
    {
        // The zero timer is queued before `exec` blocks and fires once the dialog's loop turns.
        // The body is copied into the lambda, and the helper is held by a guarded pointer because
        // the body may end with it closed or gone.
        QPointer<Helper> guard(&helper);
        QTimer::singleShot(0, &host, [guard, body] {
            body();
            // Also reached when an ASSERT in the body fails, since that returns from the body
            // alone. Without this step such a failure would leave `exec` waiting for ever.
            if (guard && guard->isVisible())
                guard->reject();
            // `reject` can be answered by something other than closing, so visibility is asked
            // again, and `done` then ends the dialog outright.
            if (guard && guard->isVisible())
                guard->done(QDialog::Rejected);
        });
        // Blocks until the dialog is closed and hands back its result code, which tests compare
        // with `QDialog::Accepted` or `QDialog::Rejected`.
        return helper.exec();
    }

    // A helper with no current page gives -1, so that a comparison fails with a readable number
    // where reading an empty optional would be undefined.
    static HelperPageId current(const Helper& helper) { return helper.currentPageId().value_or(-1); }
    static void clickRow(QAbstractItemView* view, const QModelIndex& index)
    {
        // An invalid index has an empty rectangle, and the click would land somewhere near the
        // viewport's corner, on whatever row lies there.
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        // Read after scrolling, because the rectangle is in viewport coordinates and moves with
        // the scroll position. For a row 300 wide starting at 0 the click goes to x = 100.
        const QRect rect = view->visualRect(index);
        // Left of the middle: clear of the action buttons at the right end.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + rect.width() / 3, rect.center().y()));
    }
    static void shoot(Helper& helper, const QString& name)
    {
        // Lets pending layout, polish and paint work finish, so that the picture shows the state
        // the test has just set up.
        QApplication::processEvents();
        korvel::test::saveReviewPicture(&helper, QStringLiteral("touch_helper_") + name);
    }
    static size_t count(Archive::ArrayId array) { return size_t(Archive::objectCount(array)); }
    bool selected(Archive::ObjectId station) const
    {
        // Selection is kept by array and id. The station is asked for under the `Station` array
        // although the tests otherwise read and edit it as a `TouchStation`.
        return bundles.editingContext().selectionManager()->isSelected(Station::ARRAY_ID, station);
    }
};

// Walks one new station through the five main pages with one real change on each, then compares
// the stored object with those changes. Undo and redo at the end check that the creation and the
// later edits were folded together: had they stayed separate, one undo would leave the station in
// place.
TEST_F(ConfigureTouchStationHelperTest, ANewDeviceIsCreatedConfiguredAndFoldedIntoOneUndoStep)
{
    auto helper = Helper::forNewStation(stationModel(REZAR5), SpaceLocation(lobby, QPointF(30, 40)),
                                        helperContextOf<LibraryServices>(bundles), bundles.workspaceServices(),
                                        bundles.canvasServices().spaceGroupCache(), &host);
    // The factory only prepares the dialog. The station is made while it runs, which is why its id
    // is read inside the body and not here.
    EXPECT_EQ(count(50), 0u) << "nothing before the helper runs";
    // Must exist before the dialog runs, since the creation inside it posts the events compared at
    // the end.
    CreatedEvents events;
    Archive::ObjectId created = Archive::INVALID_OBJECT;
    const int result = run(*helper, [&] {
        ASSERT_EQ(current(*helper), Helper::ThemePage) << "a new device starts on the Theme page";
        EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Configure Device Interface"));
        ASSERT_EQ(count(50), 1u);
        EXPECT_EQ(count(20), 1u) << "with its remote device";
        // The helper holds its stations as a set of ids. A new one has a single member, so the
        // first is the station just made.
        created = Archive::ObjectId(helper->stations().find_first());
        EXPECT_TRUE(selected(created)) << "selected alone";
        EXPECT_EQ(station(created)->theme.first, LOBBY_THEME) << "the library's first theme";
        shoot(*helper, QStringLiteral("0_theme"));

        // Theme: the carousel goes on to the second theme.
        PreviewStationWidget* themes = helper->themePage()->carousel();
        // The carousel opens on the theme already given to the station, so one step forward leads
        // from Lobby to the gallery theme.
        EXPECT_EQ(themes->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Lobby"));
        themes->nextAction()->trigger();
        EXPECT_EQ(helper->themeCoordinator()->currentThemeId(), GALLERY_THEME);
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        EXPECT_EQ(helper->skinPage()->state(), SetSkinMainPage::SingleSkin);
        // Skins are named by their number within the theme, not by their row in the carousel: the
        // first row of the gallery theme is skin 4. Changing the theme has to replace the skin
        // too, as a number taken from the old theme might mean nothing in the new one.
        EXPECT_EQ(helper->skinPage()->chosenSkin(), 4) << "the new theme's first skin";
        shoot(*helper, QStringLiteral("1_skin"));
        click(helper->nextButton());

        // Pages: the lobby gets its scene page.
        ASSERT_EQ(current(*helper), Helper::FixturePagesPage);
        ConfigureFixturePagesPage* pages = helper->fixturePagesPage();
        EXPECT_FALSE(pages->properties()->isVisible()) << "nothing selected yet";
        QTreeView* tree = pages->tree()->view();
        clickRow(tree, tree->model()->index(0, 0));
        ASSERT_TRUE(pages->properties()->isVisible());
        // Every label below the panel is collected, rows included, so the checks ask whether a
        // heading is among them and not for an exact list.
        QStringList headings;
        for (const QLabel* label : pages->properties()->findChildren<QLabel*>())
            headings << label->text();
        EXPECT_TRUE(headings.contains(QStringLiteral("Space Controls"))) << headings.join(u'|').toStdString();
        EXPECT_TRUE(headings.contains(QStringLiteral("Override Controls"))) << headings.join(u'|').toStdString();
        // Segment 1 is the on side. The page's options are enabled by it, and the option box below
        // could not be clicked before.
        pages->properties()->row(Touch::SceneRecall).switchControl->clickSegment(1);
        EXPECT_TRUE(pages->properties()->row(Touch::SceneRecall).options->isEnabled());
        // The boxes are keyed by option value and not by position. Ticking the box under 2 is what
        // puts the 2 beside `SceneRecall` in the stored page list.
        QCheckBox* offScene = pages->properties()->row(Touch::SceneRecall).optionBoxes.at(2);
        // On the box's mark, at its left end.
        QTest::mouseClick(offScene, Qt::LeftButton, {}, QPoint(offScene->height() / 2, offScene->height() / 2));
        EXPECT_TRUE(offScene->isChecked());
        shoot(*helper, QStringLiteral("2_pages"));
        click(helper->nextButton());

        // Project pages: the Tags card is switched on.
        ASSERT_EQ(current(*helper), Helper::ProjectPagesPage);
        QListView* cards = helper->projectPagesPage()->view();
        ASSERT_EQ(cards->model()->rowCount(), 3) << "Welcome, Tags, Schedule";
        // A click on the card's body toggles it. `clickRow` aims a third of the way in, which
        // keeps it off the settings button that a checked Tags card has at its right end.
        clickRow(cards, cards->model()->index(1, 0));
        EXPECT_EQ(cards->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        shoot(*helper, QStringLiteral("3_project"));
        click(helper->nextButton());

        // Settings: a code is required.
        ASSERT_EQ(current(*helper), Helper::SettingsPage);
        StationSettingsPage* settings = helper->settingsPage();
        EXPECT_TRUE(settings->accessCodeArea()->isVisible());
        EXPECT_FALSE(settings->accessCode()->codeArea()->isVisible());
        // Requiring a code reveals the field and moves the focus into it, so the user can type at
        // once.
        click(settings->accessCode()->requiredSwitch());
        ASSERT_TRUE(settings->accessCode()->codeArea()->isVisible());
        QLineEdit* code = settings->accessCode()->codeField()->lineEdit();
        EXPECT_TRUE(code->hasFocus()) << "the cursor goes into the code";
        // Five digits, within the four to eight that are accepted. Return ends the editing, and
        // that is what passes the code on: typing alone is not the commit.
        QTest::keyClicks(code, QStringLiteral("98765"));
        QTest::keyClick(code, Qt::Key_Return);
        shoot(*helper, QStringLiteral("7_settings"));
        EXPECT_EQ(count(50), 1u);
        click(helper->finishButton());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Still invalid if the body failed before it read the id; going on would look up a station
    // that does not exist.
    ASSERT_NE(created, Archive::INVALID_OBJECT);
    const auto made = station(created);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->location, SpaceLocation(lobby, QPointF(30, 40)));
    EXPECT_EQ(made->theme, (std::pair<QUuid, uint32_t>{GALLERY_THEME, 7u}));
    EXPECT_EQ(made->defaultSkin, 4);
    ASSERT_EQ(made->pageSets.size(), 1u);
    const PageSet& set = made->pageSets.front();
    ASSERT_EQ(set.fixturePages.count(Key{0, lobby}), 1u);
    EXPECT_EQ(set.fixturePages.at(Key{0, lobby}), (PageSet::PageList{{Touch::SceneRecall, 2}}));
    // Welcome is in the list although the walk switched on only the Tags card: a new station has
    // it on from the start.
    EXPECT_EQ(set.projectPages, (PageSet::PageList{{Touch::Tags, 0}, {Touch::Welcome, 0}}));
    EXPECT_EQ(set.welcome.zoneA.mode, Touch::TextAndTime);
    EXPECT_TRUE(made->accessCodeRequired);
    EXPECT_EQ(made->accessCode(), QStringLiteral("98765"));

    // One device exists at this point, so the id the loop ends with is that device's.
    Archive::ObjectId device = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<RemoteDevice>(); it.advance();)
        device = it.current().objectId();
    // The exact list also shows that the edits made while walking through the pages announced no
    // further new objects.
    EXPECT_EQ(events.rows, (QStringList{QStringLiteral("50:%1").arg(created), QStringLiteral("20:%1").arg(device)}))
        << "the station, then its device";
    ASSERT_EQ(stack().count(), 1) << "the whole walk is one step";
    stack().undo();
    EXPECT_EQ(count(50), 0u);
    EXPECT_EQ(count(20), 0u);
    // Undoing the creation must drop the station from the selection too, or the selection would
    // name an object that is gone.
    EXPECT_FALSE(selected(created));
    stack().redo();
    ASSERT_TRUE(station(created));
    // The code was entered long after the station was made, so its return shows that redo brings
    // back the final state and not just the bare new station.
    EXPECT_EQ(station(created)->accessCode(), QStringLiteral("98765"));
}

// Leaves from the third page, after the station has been made and Theme and Skin have been passed.
// The changes made so far are taken back, not recorded as a step: the stack stays empty, so the
// user finds nothing to undo.
TEST_F(ConfigureTouchStationHelperTest, CancelTakesTheNewDeviceAwayAgain)
{
    auto helper = Helper::forNewStation(stationModel(REZAR5), SpaceLocation(lobby, QPointF(30, 40)),
                                        helperContextOf<LibraryServices>(bundles), bundles.workspaceServices(),
                                        bundles.canvasServices().spaceGroupCache(), &host);
    Archive::ObjectId created = Archive::INVALID_OBJECT;
    const int result = run(*helper, [&] {
        created = Archive::ObjectId(helper->stations().find_first());
        click(helper->nextButton());
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::FixturePagesPage);
        // Sent to the dialog itself, where Escape counts as Cancel on a main page.
        QTest::keyClick(helper.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(count(50), 0u);
    EXPECT_EQ(count(20), 0u);
    EXPECT_FALSE(selected(created));
    EXPECT_EQ(stack().count(), 0);
}

// Raised while the new station is being indexed. The exception's type decides which hook reports
// it: this one goes to the archive hook, and the plain runtime error below to the hook for unknown
// errors.
UsageTracker::UsageFootprint failWithArchiveError(const Archive::ObjectBase&)
{
    throw Archive::archive_exception(Archive::ErrorCode::InternalError);
}

UsageTracker::UsageFootprint failWithOtherError(const Archive::ObjectBase&)
{
    throw std::runtime_error("index");
}

// Runs the creation twice with an indexing function that throws, once for each kind of exception.
// In both cases the edit must be rolled back whole, one report made and the dialog not shown.
TEST_F(ConfigureTouchStationHelperTest, WhenTheStationCannotBeMadeTheHelperNeverShows)
{
    // The hooks and the footprint are global state, so the present ones are kept and put back for
    // the tests that follow.
    const auto savedArchiveHook = Korvel::archiveErrorHook;
    const auto savedUnknownHook = Korvel::unknownErrorHook;
    // May be empty when no function is registered for the array; the restore below tells the two
    // cases apart.
    const UsageTracker::FootprintFunction savedFootprint = UsageTracker::registeredFootprint(50);
    QStringList reports;
    Korvel::archiveErrorHook = [&](const QString& text, const Archive::archive_exception&) { reports << "archive " + text; };
    Korvel::unknownErrorHook = [&](const QString& text) { reports << "other " + text; };
    for (const auto& [footprint, expected] :
         {std::pair<UsageTracker::FootprintFunction, const char*>{&failWithArchiveError, "archive Error creating new device"},
          {&failWithOtherError, "other Error creating new device"}}) {
        // Both passes append to the same list, so it is emptied first and must then hold exactly
        // one entry.
        reports.clear();
        // Indexing the new station fails inside the creation's edit.
        UsageTracker::registerFootprint(50, footprint);
        auto helper = Helper::forNewStation(stationModel(REZAR5), SpaceLocation(lobby, QPointF()),
                                            helperContextOf<LibraryServices>(bundles), bundles.workspaceServices(),
                                            bundles.canvasServices().spaceGroupCache(), &host);
        bool shown = false;
        // Should the dialog open after all, this closes it, so the test fails on its checks and
        // does not hang in `exec`.
        QTimer::singleShot(0, &host, [&] {
            shown = helper->isVisible();
            if (shown)
                helper->done(0);
        });
        const int result = helper->exec();
        // Put back straight after the attempt. An empty function is not registered again: the
        // entry is removed, which restores the state found at the start.
        if (savedFootprint)
            UsageTracker::registerFootprint(50, savedFootprint);
        else
            UsageTracker::unregisterFootprint(50);
        // 0 is the value of `QDialog::Rejected`, so to a caller the failed creation looks the same
        // as a cancelled one.
        EXPECT_EQ(result, 0) << expected;
        EXPECT_FALSE(shown) << expected;
        EXPECT_EQ(reports, QStringList{QString::fromUtf8(expected)});
        EXPECT_EQ(count(50), 0u) << expected << ": nothing of the attempt stays";
        EXPECT_EQ(count(20), 0u) << expected;
        // The timer's lambda refers to `helper` and `shown`, which end with this pass. Any call
        // still pending is delivered here, while both exist.
        QApplication::processEvents();
    }
    // The test's hooks write into the local `reports`, so they must be replaced before that list
    // goes out of scope.
    Korvel::archiveErrorHook = savedArchiveHook;
    Korvel::unknownErrorHook = savedUnknownHook;
    EXPECT_EQ(stack().count(), 0);
}

// For existing stations Theme and Skin lie behind the opening page and are reached with Back. The
// two stations differ in theme, and merely passing through these pages must not settle the
// difference: both themes are compared again at the end and no undo step may appear.
TEST_F(ConfigureTouchStationHelperTest, ExistingStationsOpenOnThePagesWithTheThemeBehind)
{
    const Archive::ObjectId a = addStation();
    const Archive::ObjectId b = addStation();
    editStation(a, [](TouchStation& s) { s.theme = {LOBBY_THEME, 3}; });
    editStation(b, [](TouchStation& s) { s.theme = {GALLERY_THEME, 7}; });
    auto helper = Helper::forStations(ids({a, b}), helperContextOf<LibraryServices>(bundles),
                                      bundles.workspaceServices(), bundles.canvasServices().spaceGroupCache(), &host);
    run(*helper, [&] {
        ASSERT_EQ(current(*helper), Helper::FixturePagesPage);
        // Delete and Backspace belong to the focused widget, never to a shortcut.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
        // Delivered synchronously, so the event can live on the stack and its flag be read right
        // after. Accepting a shortcut override tells Qt to send the key as an ordinary key press
        // and not to trigger a shortcut with it.
        QApplication::sendEvent(helper.get(), &override);
        EXPECT_TRUE(override.isAccepted());
        // Back leads to the step before, then to the theme.
        click(helper->backButton());
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        click(helper->backButton());
        ASSERT_EQ(current(*helper), Helper::ThemePage);
        PreviewStationWidget* themes = helper->themePage()->carousel();
        EXPECT_EQ(themes->currentRow(), -1) << "the stations use different themes";
        // The picture must be empty along with the row, or the page would suggest a theme that the
        // stations do not share.
        EXPECT_TRUE(themes->imageView()->scaledPixmap().isNull());
        shoot(*helper, QStringLiteral("0_theme_multiple"));
        // Next without a theme changes nothing.
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        // A null id is how the coordinator says that no single theme is current. Without one there
        // is no list of skins to link to tags.
        EXPECT_TRUE(helper->themeCoordinator()->currentThemeId().isNull());
        EXPECT_FALSE(helper->skinPage()->linkButton()->isEnabled()) << "no theme, no linking";
        QTest::keyClick(helper.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(station(a)->theme.first, LOBBY_THEME);
    EXPECT_EQ(station(b)->theme.first, GALLERY_THEME);
    EXPECT_EQ(stack().count(), 0);
}

// The theme installed beside the program: a new Rezar 5 gets it with its first skin, the
// Theme page shows it, its arrows stay on the one theme, and the Skin page lists both skins.
TEST_F(ConfigureTouchStationHelperTest, TheInstalledThemeAndItsSkinsAreOfferedToANewStation)
{
    const QUuid shipped(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));
    // The fixture has already put its own themes in both the library and the model over it. Both
    // are emptied, and the library is filled first because the model is loaded from it.
    bundles.libraryServices().touchThemeLibrary()->clear();
    bundles.libraryServices().touchThemeLibrary()->addFolders({ApplicationFolders::themesFolder(
        QCoreApplication::applicationDirPath())});
    bundles.libraryServices().themeLibraryModel()->clear();
    loadThemeLibrary(*bundles.libraryServices().themeLibraryModel(), *bundles.libraryServices().touchThemeLibrary());
    // The rest of the test depends on there being just one theme; with a second, the arrow below
    // would move on to it.
    ASSERT_EQ(bundles.libraryServices().touchThemeLibrary()->count(), 1);

    auto helper = Helper::forNewStation(stationModel(REZAR5), SpaceLocation(lobby, QPointF(30, 40)),
                                        helperContextOf<LibraryServices>(bundles), bundles.workspaceServices(),
                                        bundles.canvasServices().spaceGroupCache(), &host);
    run(*helper, [&] {
        ASSERT_EQ(current(*helper), Helper::ThemePage);
        const Archive::ObjectId created = Archive::ObjectId(helper->stations().find_first());
        EXPECT_EQ(station(created)->theme.first, shipped);
        // Here 0 is a real skin number and not a sign for none. The next skin, Dark, is number 1.
        EXPECT_EQ(station(created)->defaultSkin, 0) << "the theme's first skin";
        PreviewStationWidget* themes = helper->themePage()->carousel();
        EXPECT_EQ(themes->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Clarity"));
        EXPECT_FALSE(themes->imageView()->scaledPixmap().isNull()) << "its preview";
        // With a single row the step wraps from the last row to the first, which is the same one:
        // 0 leads to 0.
        themes->nextAction()->trigger();
        EXPECT_EQ(themes->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Clarity"))
            << "the one installed theme";
        shoot(*helper, QStringLiteral("installed_theme"));
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        PreviewStationWidget* skins = helper->skinPage()->defaultSkins()->carousel();
        // In the model a theme's skins are the child rows of its index, so the number of skins is
        // the row count below it.
        const QModelIndex root = bundles.libraryServices().themeLibraryModel()->indexOfTheme(shipped);
        ASSERT_EQ(bundles.libraryServices().themeLibraryModel()->rowCount(root), 2);
        EXPECT_EQ(skins->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Light"));
        skins->nextAction()->trigger();
        EXPECT_EQ(skins->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Dark"));
        EXPECT_EQ(helper->skinPage()->chosenSkin(), 1);
        shoot(*helper, QStringLiteral("installed_theme_skin"));
        QTest::keyClick(helper.get(), Qt::Key_Escape);
    });
}

// "Multiple themes selected" only for stations that differ; one station whose theme is not
// installed says so.
TEST_F(ConfigureTouchStationHelperTest, TheThemePageSaysWhyItShowsNoTheme)
{
    const Archive::ObjectId a = addStation();
    const Archive::ObjectId b = addStation();
    const Archive::ObjectId missing = addStation();
    editStation(a, [](TouchStation& s) { s.theme = {LOBBY_THEME, 3}; });
    editStation(b, [](TouchStation& s) { s.theme = {GALLERY_THEME, 7}; });
    // A newly generated id matches no installed theme, so this station has a theme set that cannot
    // be shown. That is a different case from having several.
    editStation(missing, [](TouchStation& s) { s.theme = {QUuid::createUuid(), 1}; });
    const struct
    {
        bitvector stations;
        const char* text;
    } cases[] = {
        {ids({a, b}), "Multiple themes selected"},
        {ids({missing}), "The station's theme is not installed"},
    };
    // Each case gets a helper of its own and ends with Escape, so the theme picked with the arrow
    // is not carried into the stations.
    for (const auto& entry : cases) {
        auto helper = Helper::forStations(entry.stations, helperContextOf<LibraryServices>(bundles),
                                          bundles.workspaceServices(), bundles.canvasServices().spaceGroupCache(),
                                          &host);
        run(*helper, [&] {
            // Stations that exist already open on the pages checkpoint, so the Theme page has to
            // be asked for.
            helper->goToCheckpoint(Helper::ThemePage);
            ASSERT_EQ(current(*helper), Helper::ThemePage);
            PreviewStationWidget* themes = helper->themePage()->carousel();
            // Both cases look alike here, with no current row; the placeholder text is what tells
            // them apart.
            EXPECT_EQ(themes->currentRow(), -1);
            EXPECT_EQ(themes->placeholderText(), QLatin1String(entry.text));
            // The arrows step through the installed themes from there.
            themes->nextAction()->trigger();
            EXPECT_TRUE(themes->currentIndex().isValid());
            // One theme is current after the step, so the coordinator no longer reports that the
            // stations differ.
            EXPECT_FALSE(helper->themeCoordinator()->themesDiffer());
            QTest::keyClick(helper.get(), Qt::Key_Escape);
        });
    }
}

// Goes from Skin to the tag sets, on to the default skin and back, then to one tag's skin and
// back. The default skin moves from 1 to 2 and the first tag's skin from 2 to 1. Every change
// stays with the helper until Finish on the Settings page stores them together as one step.
TEST_F(ConfigureTouchStationHelperTest, TheSkinSidePagesReturnToTheSkinPageAndFinishWritesTheTagSkins)
{
    const Archive::ObjectId a = addStation();
    editStation(a, [](TouchStation& s) {
        s.theme = {LOBBY_THEME, 3};
        s.defaultSkin = 1;
    });
    auto helper = Helper::forStations(ids({a}), helperContextOf<LibraryServices>(bundles),
                                      bundles.workspaceServices(), bundles.canvasServices().spaceGroupCache(), &host);
    run(*helper, [&] {
        helper->goToCheckpoint(Helper::SkinPage);
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        SetSkinMainPage* skin = helper->skinPage();
        ASSERT_TRUE(skin->linkButton()->isVisible());
        EXPECT_EQ(skin->linkButton()->text(), QStringLiteral("Link skins to tags"));
        click(skin->linkButton());
        ASSERT_EQ(current(*helper), Helper::TagSetPage);
        // The checkpoint bar is off while a side page is open, so the page is left through its own
        // buttons and its choice is either taken or dropped.
        EXPECT_FALSE(helper->checkpointBar()->isEnabled()) << "a side page";
        shoot(*helper, QStringLiteral("8_tag_sets"));
        QListView* sets = helper->tagSetPage()->view();
        clickRow(sets, sets->model()->index(0, 0));
        ASSERT_EQ(current(*helper), Helper::DefaultSkinPage);
        // Pressing a row both picks the tag set and moves on to the next side page.
        EXPECT_EQ(helper->themeCoordinator()->currentSkinTagset(), std::optional<Archive::ObjectId>(tagSet));
        // The carousel starts at the station's stored skin 1, so one step gives 2.
        helper->defaultSkinPage()->skins()->carousel()->nextAction()->trigger();
        EXPECT_EQ(helper->defaultSkinPage()->chosenSkin(), 2);
        shoot(*helper, QStringLiteral("9_default_skin"));
        // On a side page this button takes the page's choice and returns to the page it was opened
        // from; on a main page it ends the dialog.
        click(helper->finishButton());
        ASSERT_TRUE(helper->isVisible()) << "Finish on a side page does not close";
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        EXPECT_EQ(skin->state(), SetSkinMainPage::TaggedSkins);
        EXPECT_EQ(skin->header()->titleLabel()->text(), QStringLiteral("Assign skins to tags"));
        EXPECT_EQ(helper->themeCoordinator()->currentDefaultSkin(), 2);
        shoot(*helper, QStringLiteral("1_skin_tagged"));

        QListView* tagList = skin->tagList()->view();
        // The list shows the rows below its root index, not the model's top level, so that root
        // has to be passed both when counting rows and when asking for one.
        ASSERT_EQ(tagList->model()->rowCount(tagList->rootIndex()), int(tags.size()));
        // Kept while the dialog visits another page and read again afterwards. A plain model index
        // stays usable only while the model keeps its rows, so giving a tag a skin has to change
        // data and not reset the model.
        const QModelIndex first = tagList->model()->index(0, 0, tagList->rootIndex());
        EXPECT_EQ(first.data(TaggedSkinsModel::SkinTextRole).toString(), QStringLiteral("Default (Night)"));
        clickRow(tagList, first);
        ASSERT_EQ(current(*helper), Helper::SkinForTagPage);
        EXPECT_TRUE(helper->skinForTagPage()->title()->text().startsWith(QStringLiteral("Select a skin for ")));
        // A tag without a skin of its own follows the default, which was just set to 2. Choosing 1
        // here gives it its own entry.
        EXPECT_EQ(helper->skinForTagPage()->chosenSkin(), 2) << "the tag shows the default skin";
        helper->skinForTagPage()->skins()->carousel()->previousAction()->trigger();
        EXPECT_EQ(helper->skinForTagPage()->chosenSkin(), 1);
        shoot(*helper, QStringLiteral("10_skin_for_tag"));
        click(helper->finishButton());
        ASSERT_EQ(current(*helper), Helper::SkinPage);
        EXPECT_EQ(first.data(TaggedSkinsModel::SkinTextRole).toString(), QStringLiteral("Day"));

        helper->goToCheckpoint(Helper::SettingsPage);
        ASSERT_EQ(current(*helper), Helper::SettingsPage);
        click(helper->finishButton());
    });
    const auto stored = station(a);
    EXPECT_EQ(stored->skinTagSet, tagSet);
    EXPECT_EQ(stored->defaultSkin, 2);
    // The helper object outlives its dialog loop, so its model can still be asked for the tag that
    // received a skin.
    const uint32_t firstTag = uint32_t(
        helper->themeCoordinator()->taggedSkinsModel()->taggedSkins().begin()->first);
    // One entry for the one tag that was given a skin. The tags that follow the default are not
    // written, so a later change of the default still reaches them.
    EXPECT_EQ(stored->taggedSkins, (std::map<uint32_t, uint8_t>{{firstTag, 1}}));
    EXPECT_EQ(stack().count(), 1);
}

// Visits the side pages for tag settings, names and welcome zones from the project pages, and
// checks for each that leaving it leads back there. The stored station is read once at the end,
// where the changes of all three must have arrived as a single step.
TEST_F(ConfigureTouchStationHelperTest, TheProjectSidePagesReturnToTheProjectPages)
{
    const Archive::ObjectId a = addStation();
    // Both cards must be on beforehand, since a card offers its settings button only while it is
    // checked.
    editStation(a, [](TouchStation& s) { s.pageSets.front().projectPages = {{Touch::Tags, 0}, {Touch::Welcome, 0}}; });
    auto helper = Helper::forStations(ids({a}), helperContextOf<LibraryServices>(bundles),
                                      bundles.workspaceServices(), bundles.canvasServices().spaceGroupCache(), &host);
    run(*helper, [&] {
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::ProjectPagesPage);
        SelectProjectPagesPage* project = helper->projectPagesPage();
        // Counts the requests for a card's settings, which proves that the click met the button
        // and not the card around it.
        QSignalSpy settings(project, &SelectProjectPagesPage::pageSettingsRequested);
        QListView* cards = project->view();
        // The settings button sits at the right end of the checked Tags card (row 1).
        const QRect tagsCard = cards->visualRect(cards->model()->index(1, 0));
        // The hit test needs the card laid out as it is on screen, so the option takes the
        // viewport's state and the row's own rectangle before the delegate fills in the actions.
        QStyleOptionViewItem option;
        option.initFrom(cards->viewport());
        option.rect = tagsCard;
        const CardStyle card = project->delegate()->rowOptions(option, cards->model()->index(1, 0));
        ASSERT_EQ(card.actions.size(), 1);
        QRect button;
        // Searches leftwards from the card's right edge, a pixel at a time at half its height,
        // until the hit test returns a rectangle. This finds the button without fixing its size or
        // margin here. Reaching the middle leaves the rectangle empty, which is asserted below.
        for (int x = tagsCard.right(); x > tagsCard.center().x() && button.isEmpty(); --x)
            button = ZelvoStyle::hitTestRowAction(card, QPoint(x, tagsCard.center().y())).second;
        const QRect schedule = cards->visualRect(cards->model()->index(2, 0));
        option.rect = schedule;
        EXPECT_TRUE(project->delegate()->rowOptions(option, cards->model()->index(2, 0)).actions.isEmpty())
            << "the Schedule card has no settings";
        ASSERT_FALSE(button.isEmpty());
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, button.center());
        ASSERT_EQ(settings.count(), 1);
        // The same press must not also count as a click on the card, or opening the settings would
        // switch the page off.
        EXPECT_EQ(cards->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "not toggled";
        ASSERT_EQ(current(*helper), Helper::TagSettingsPageId);
        TagSettingsPage* tagPage = helper->tagSettingsPage();
        // Segment 1 is the paged display: the property model shows 1 when the page is left, and
        // the station ends up with `Touch::Paginated`.
        tagPage->displayMode()->clickSegment(1);
        shoot(*helper, QStringLiteral("5_tag_settings"));
        click(helper->finishButton());
        ASSERT_EQ(current(*helper), Helper::ProjectPagesPage);
        EXPECT_EQ(helper->propertyModel()->value(TouchStationPropertyModel::TagSetDisplayMode).toInt(), 1)
            << "Commit takes the mode chosen";

        // Renaming: Cancel keeps the names, Commit takes them.
        click(project->renameButton());
        ASSERT_EQ(current(*helper), Helper::RenamePage);
        QLineEdit* spaces = helper->renamePage()->nameEdit(Touch::Spaces);
        // The standard name is shown as the placeholder, so the field's own text holds nothing but
        // a custom name.
        EXPECT_EQ(spaces->placeholderText(), QStringLiteral("Spaces"));
        EXPECT_EQ(helper->renamePage()->question(Touch::Spaces)->text(),
                  QStringLiteral("What do you want to call the Spaces page?"));
        QTest::keyClicks(spaces, QStringLiteral("Rooms"));
        // The names typed live in the fields until the page is committed, so Cancel drops them and
        // the model keeps having none for Spaces.
        click(helper->cancelButton());
        ASSERT_EQ(current(*helper), Helper::ProjectPagesPage) << "Cancel on a side page does not close";
        EXPECT_EQ(helper->pageCoordinator()->projectPagesModel()->pageName(Touch::Spaces), QString());
        click(project->renameButton());
        // The fields are filled again each time the page is entered. Otherwise the abandoned
        // "Rooms" would still stand here and the typing below would give "RoomsRooms".
        EXPECT_EQ(spaces->text(), QString()) << "entering shows the stored names";
        QTest::keyClicks(spaces, QStringLiteral("Rooms"));
        QTest::keyClicks(helper->renamePage()->nameEdit(Touch::Tags), QStringLiteral("Moods"));
        shoot(*helper, QStringLiteral("6_rename"));
        click(helper->finishButton());
        ASSERT_EQ(current(*helper), Helper::ProjectPagesPage);
        EXPECT_EQ(cards->model()->index(1, 0).data().toString(), QStringLiteral("Moods"));

        // The Welcome card's settings.
        const QRect welcomeCard = cards->visualRect(cards->model()->index(0, 0));
        // Both cards are checked and have one button at the same distance from the right edge, so
        // the x found on the Tags card serves with the Welcome card's own height.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, QPoint(button.center().x(), welcomeCard.center().y()));
        ASSERT_EQ(current(*helper), Helper::WelcomePage);
        WelcomeZoneEditWidget* zoneB = helper->welcomePage()->zoneB();
        // Setting the index from code does not emit `activated`, which Qt keeps for a user's
        // choice, so the test emits it itself to have the editor react.
        zoneB->modeBox()->setCurrentIndex(zoneB->modeBox()->findData(int(Touch::Text)));
        emit zoneB->modeBox()->activated(zoneB->modeBox()->currentIndex());
        EXPECT_EQ(zoneB->textEdit()->text(), QStringLiteral("Welcome"));
        // Selecting the text first makes the typing replace the default "Welcome" and not extend
        // it.
        zoneB->textEdit()->selectAll();
        QTest::keyClicks(zoneB->textEdit(), QStringLiteral("Hello"));
        shoot(*helper, QStringLiteral("4_welcome"));
        // Return ends the editing and, as Finish, goes back to the project pages.
        QTest::keyClick(zoneB->textEdit(), Qt::Key_Return);
        ASSERT_EQ(current(*helper), Helper::ProjectPagesPage);
        shoot(*helper, QStringLiteral("3_project_named"));
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::SettingsPage);
        click(helper->finishButton());
    });
    const auto stored = station(a);
    EXPECT_EQ(stored->tagSetDisplayMode, int32_t(Touch::Paginated));
    // Only pages that were renamed have an entry. Welcome and Schedule keep their standard names
    // and are absent.
    EXPECT_EQ(stored->projectPageNames(), (std::map<uint8_t, QString>{{Touch::Tags, QStringLiteral("Moods")},
                                                                      {Touch::Spaces, QStringLiteral("Rooms")}}));
    EXPECT_EQ(stored->pageSets.front().welcome.zoneB.mode, Touch::Text);
    EXPECT_EQ(stored->pageSets.front().welcome.zoneB.data.toString(), QStringLiteral("Hello"));
    EXPECT_EQ(stack().count(), 1);
}

// --- Settings page ------------------------------------------------------------------------

class StationSettingsTest : public touch_station_helper_test::TouchStationProjectTest
{
protected:
    // Puts a single settings page into a helper without running the whole sequence, with a
    // property model and a coordinator that the test can question directly.
    struct Pages
    {
        explicit Pages(const bitvector& stations, const ServiceBundles& bundles, QWidget* parent)
            : helper(stations, helperContextOf<LibraryServices>(bundles), bundles.workspaceServices(),
                     bundles.canvasServices().spaceGroupCache(), parent),
              properties(stations, *bundles.editingContext().undoManager()),
              coordinator(stations, bundles.workspaceServices().applicationModels(),
                          bundles.canvasServices().spaceGroupCache()),
              page(&helper, &properties, &coordinator)
        {
            // The dialog is shown as well as filled, because `isVisible` is false for any child of
            // a hidden window and the tests ask it of the page's areas.
            helper.addPage(0, &page);
            helper.resize(900, 600);
            helper.show();
            helper.showPage(0);
        }
        // The order of the members counts. The page takes the addresses of the other three, so it
        // comes last; being last, it is also destroyed first, before the dialog and the models it
        // points to.
        Helper helper;
        TouchStationPropertyModel properties;
        PageModelCoordinator coordinator;
        StationSettingsPage page;
    };
};

// A fixture page's switch and options that are off say why in their tool tips: a page's
// options while the page is off, and, with a group among the chosen, the scene and master
// pages and every option, which groups do not have.
TEST(FixturePagePropertyWidget, ItsOffSwitchesAndOptionsSayWhy)
{
    // This case uses no fixture, so the types are registered here, before the models below are
    // made.
    Touch::registerPageTemplateModelTypes();
    ActiveFixturePageTemplates templates;
    QUndoStack stack;
    FixturePagePropertyModel model(&templates, &stack);
    FixturePagePropertyWidget widget(&model);
    // The first number of a key tells a space (0) from a group (1), the second is the object's id.
    const Key space{0, 2};
    const Key group{1, 3};
    const QString pageOff = QStringLiteral("Switch the page on to choose its options.");
    const QString groupPage = QStringLiteral("Groups have no scenes and no master of their own: the page is for spaces.");
    const QString groupOption = QStringLiteral("The options are for spaces: a group's pages have none.");
    const FixturePagePropertyWidget::Row& scenes = widget.row(Touch::SceneRecall);
    const FixturePagePropertyWidget::Row& colour = widget.row(Touch::ColourOverride);
    const struct
    {
        const char* what;
        Touch::FixturePageKeys chosen;
        bool scenesOn;
        // The expected tool tips also give the expected enabled state: an empty text means that
        // the control is usable, a filled one that it is off for that reason. The colour page is
        // never switched on, so its options have a reason in every row.
        QString scenesSwitch, scenesOption, colourSwitch, colourOption;
    } rows[] = {
        {"a space, its pages off", {space}, false, {}, pageOff, {}, pageOff},
        {"a space, its scene page on", {space}, true, {}, {}, {}, pageOff},
        {"a space and a group", {space, group}, true, groupPage, groupOption, {}, groupOption},
        {"the space again", {space}, true, {}, {}, {}, pageOff},
    };
    // The rows share one model and build on each other. The scene page switched on in the second
    // row is still on in the fourth, after the group has come and gone.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        model.setSelection(row.chosen);
        // The scene page can be switched on only while a space is chosen alone; with the group in
        // the selection its switch is off. The second half of the condition accepts a row in which
        // the page was on already and there was nothing to change.
        if (row.scenesOn && row.chosen.size() == 1) {
            ASSERT_TRUE(model.setValue(FixturePagePropertyModel::propertyId(Touch::SceneRecall), true) ||
                        model.value(FixturePagePropertyModel::propertyId(Touch::SceneRecall)).toBool());
        }
        EXPECT_EQ(scenes.switchControl->isEnabled(), row.scenesSwitch.isEmpty());
        EXPECT_EQ(scenes.switchControl->toolTip(), row.scenesSwitch);
        // Empty in every row: groups have colour pages, so a group among the chosen does not turn
        // this switch off, though it does turn off the options.
        EXPECT_EQ(colour.switchControl->toolTip(), row.colourSwitch);
        for (const auto& [option, box] : scenes.optionBoxes) {
            EXPECT_EQ(box->isEnabled(), row.scenesOption.isEmpty()) << option;
            EXPECT_EQ(box->toolTip(), row.scenesOption) << option;
        }
        for (const auto& [option, box] : colour.optionBoxes) {
            EXPECT_EQ(box->isEnabled(), row.colourOption.isEmpty()) << option;
            EXPECT_EQ(box->toolTip(), row.colourOption) << option;
        }
    }
}

// Types each sample key by key into an emptied field, compares the text, the error, the page's
// validity and the Finish button, and then presses Return. The property model shows at the end
// which of the codes were taken.
TEST_F(StationSettingsTest, TheAccessCodeTakesFourToEightDigits)
{
    const Archive::ObjectId a = addStation();
    editStation(a, [](TouchStation& s) {
        s.accessCodeRequired = true;
        s.setAccessCode(QStringLiteral("1234"));
    });
    Pages pages(ids({a}), bundles, &host);
    TouchStationAccessCodeWidget* widget = pages.page.accessCode();
    QLineEdit* code = widget->codeField()->lineEdit();
    ASSERT_TRUE(widget->codeArea()->isVisible());
    EXPECT_TRUE(pages.page.isValid());
    // A last key refused (a ninth digit) is said though the code is valid.
    const struct {
        const char* typed;
        // What the field holds after the typing, once refused keys are left out. "12a3" loses its
        // letter and becomes "123", which is one digit too short.
        const char* shown;
        bool valid;
        // Whether the error is shown, which is not simply the opposite of `valid`.
        bool said;
    } rows[] = {{"123", "123", false, true},           {"1234", "1234", true, false}, {"12a3", "123", false, true},
                {"123456789", "12345678", true, true}, {"", "", false, true},         {"00042", "00042", true, false}};
    for (const auto& row : rows) {
        code->clear();
        QTest::keyClicks(code, QString::fromUtf8(row.typed));
        EXPECT_EQ(code->text(), QString::fromUtf8(row.shown)) << row.typed;
        EXPECT_EQ(pages.page.isValid(), row.valid) << row.typed;
        EXPECT_EQ(widget->errorLabel()->isVisible(), row.said) << row.typed;
        EXPECT_EQ(pages.helper.finishButton()->isEnabled(), row.valid) << row.typed << ": Finish follows";
        // A refused code's Finish says why in the error label's words.
        EXPECT_EQ(pages.helper.finishButton()->toolTip(), row.valid ? QString() : widget->errorLabel()->text())
            << row.typed;
        // Pressed after the checks, so these see the state while typing. A valid code is written
        // at this point and replaces the one before; an invalid one leaves it standing.
        QTest::keyClick(code, Qt::Key_Return);
    }
    // The last row was valid and its error is hidden, but the label keeps its words, so the text
    // can still be compared.
    EXPECT_EQ(widget->errorLabel()->text(), QStringLiteral("Access code must be between 4 and 8 characters."));
    // The code is kept as text. As a number it would lose its leading zeros and become 42.
    EXPECT_EQ(pages.properties.value(TouchStationPropertyModel::AccessCode).toString(), QStringLiteral("00042"))
        << "only acceptable codes are written";
    code->clear();
    QTest::keyClicks(code, QStringLiteral("12"));
    QTest::keyClick(code, Qt::Key_Return);
    // Two digits followed by Return leave the earlier code in place.
    EXPECT_EQ(pages.properties.value(TouchStationPropertyModel::AccessCode).toString(), QStringLiteral("00042"));

    // Without a code required the page is valid whatever the field holds.
    click(widget->requiredSwitch());
    // The field still holds the unacceptable "12", yet hidden it no longer keeps the page from
    // being valid.
    EXPECT_FALSE(widget->codeArea()->isVisible());
    EXPECT_TRUE(pages.page.isValid());
    EXPECT_TRUE(pages.helper.finishButton()->isEnabled());
    EXPECT_EQ(pages.page.invalidReason(), QString());
    click(widget->requiredSwitch());
    // The window is asked which of its widgets has the focus because `hasFocus` also depends on
    // the window being the active one.
    EXPECT_EQ(code->window()->focusWidget(), code) << "the cursor goes into the code";
    // The old code is selected whole, so the first key typed replaces it.
    EXPECT_EQ(code->selectedText(), code->text());
}

// Runs the page over a phone, a phone with a panel, and a panel alone. One mobile station among
// the chosen is enough to hide both areas, since a setting shown here would be applied to stations
// that lack it.
TEST_F(StationSettingsTest, MobileAndMixedStationsShowNeitherCodeNorShortcut)
{
    const Archive::ObjectId panel = addStation(REZAR5);
    const Archive::ObjectId phone = addStation(DEZOD_URO);
    for (const auto& [what, stations] : {std::pair<const char*, bitvector>{"mobile", ids({phone})},
                                         std::pair<const char*, bitvector>{"mixed", ids({panel, phone})},
                                         std::pair<const char*, bitvector>{"panel", ids({panel})}}) {
        Pages pages(stations, bundles, &host);
        // Compared as a string: comparing the two character pointers would compare addresses and
        // not text.
        const bool panelOnly = std::string(what) == "panel";
        EXPECT_EQ(pages.page.accessCodeArea()->isVisible(), panelOnly) << what;
        EXPECT_EQ(pages.page.shortcutArea()->isVisible(), panelOnly) << what;
        // Hidden settings must not block the page, whatever the stations hold in them.
        EXPECT_TRUE(pages.page.isValid()) << what;
        if (panelOnly) {
            EXPECT_TRUE(pages.page.shortcutSwitch()->isChecked());
            click(pages.page.shortcutSwitch());
            EXPECT_EQ(pages.properties.value(TouchStationPropertyModel::SettingsShortcutVisible), QVariant(false));
            korvel::test::saveReviewPicture(&pages.helper, QStringLiteral("touch_helper_7_settings_panel"));
        }
    }
}

// Checks the two boxes of the default page, the kind and the object, against a station that first
// has only its Welcome page and then scene and colour pages for different objects.
TEST_F(StationSettingsTest, TheDefaultPageOffersOnlyWhatTheStationHas)
{
    const Archive::ObjectId a = addStation();
    Pages pages(ids({a}), bundles, &host);
    PageModelCoordinator& coordinator = pages.coordinator;
    SelectDefaultPageWidget* widget = pages.page.defaultPage();
    // Joins the box's entries into one text, so that a single comparison covers both the entries
    // and their order.
    const auto kinds = [&] {
        QStringList texts;
        for (int row = 0; row < widget->kindBox()->count(); ++row)
            texts << widget->kindBox()->itemText(row);
        return texts.join(QStringLiteral(", "));
    };
    // Picks an entry as a user would. `setCurrentIndex` alone does not send `activated`, so it is
    // emitted afterwards. A missing text stops the lambda before an index of -1 could be set.
    const auto choose = [](QComboBox* box, const QString& text) {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->setCurrentIndex(row);
        emit box->activated(row);
    };
    widget->refresh();
    EXPECT_EQ(kinds(), QStringLiteral("Theme's default page, Welcome"));
    EXPECT_FALSE(widget->objectBox()->isVisible());
    EXPECT_EQ(widget->label()->text(), QStringLiteral("What is the default page?"));

    const Key lobbyKey{0, lobby};
    const Key cafeKey{0, cafe};
    const Key desksKey{1, desks};
    // Lobby and cafe get scene pages, cafe and desks colour pages, so each kind has one object
    // that the other lacks. The steps below depend on this overlap.
    coordinator.activeTemplates()->setPageTemplateActive(Touch::FixturePageKeys{lobbyKey, cafeKey}, Touch::SceneRecall, true);
    coordinator.activeTemplates()->setPageTemplateActive(Touch::FixturePageKeys{cafeKey, desksKey}, Touch::ColourOverride, true);
    // The templates switched on are stored before the widget is refreshed, and the list of kinds
    // then gains the two new ones.
    coordinator.storePageSet();
    widget->refresh();
    EXPECT_EQ(kinds(), QStringLiteral("Theme's default page, Welcome, Scene Recall, Colour Override"));

    // One choice and what must follow from it. The steps run in order and each starts from the
    // state left by the one before, so the expected object depends on the previous row.
    struct Step
    {
        QComboBox* box;
        const char* choice;
        PageIdentifier expected;
        bool objectsShown;
    };
    const Step steps[] = {
        {widget->kindBox(), "Scene Recall", Touch::fixtureDefaultPage(Touch::SceneRecall, lobbyKey), true},
        {widget->objectBox(), "Cafe", Touch::fixtureDefaultPage(Touch::SceneRecall, cafeKey), true},
        // The cafe has colour pages too: it stays.
        {widget->kindBox(), "Colour Override", Touch::fixtureDefaultPage(Touch::ColourOverride, cafeKey), true},
        {widget->objectBox(), "Desks", Touch::fixtureDefaultPage(Touch::ColourOverride, desksKey), true},
        // The desks have no scene page: the first object that has one, spaces first.
        {widget->kindBox(), "Scene Recall", Touch::fixtureDefaultPage(Touch::SceneRecall, lobbyKey), true},
        {widget->kindBox(), "Welcome", Touch::projectDefaultPage(Touch::Welcome), false},
        {widget->kindBox(), "Theme's default page", PageIdentifier(), false},
    };
    for (const Step& step : steps) {
        choose(step.box, QString::fromUtf8(step.choice));
        EXPECT_EQ(coordinator.workingPageSet().defaultPage, step.expected) << step.choice;
        EXPECT_EQ(widget->objectBox()->isVisible(), step.objectsShown) << step.choice;
        // Each choice goes straight through to the stored page set; no further commit is needed.
        EXPECT_EQ(coordinator.storedPageSets().front().defaultPage, step.expected) << step.choice << ": stored";
    }
    // Makes a colour page the default once more, so that switching this kind off below removes the
    // very page in use.
    choose(widget->kindBox(), QStringLiteral("Colour Override"));
    korvel::test::saveReviewPicture(&pages.helper, QStringLiteral("touch_helper_7_default_page"));
    // Switching the page type off shows the theme's default on the next visit.
    coordinator.activeTemplates()->setPageTemplateActive(Touch::FixturePageKeys{cafeKey, desksKey}, Touch::ColourOverride, false);
    coordinator.storePageSet();
    widget->refresh();
    EXPECT_EQ(widget->kindBox()->currentText(), QStringLiteral("Theme's default page"));
}

// --- Welcome zones ------------------------------------------------------------------------

TEST_F(StationSettingsTest, TheZoneEditorShowsTheEditorOfItsModeAndReportsOnlyUserChanges)
{
    const Archive::ObjectId a = addStation();
    PageModelCoordinator coordinator(ids({a}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    WelcomeZoneEditWidget zone(&coordinator);
    // The editor is not shown in this test, so the polishing that normally comes with showing is
    // asked for here.
    zone.ensurePolished();
    // Listens from before the first setting, so that any report caused by setting values from code
    // would be counted.
    QSignalSpy changed(&zone, &WelcomeZoneEditWidget::zoneSettingsChanged);
    QStringList modes;
    for (int row = 0; row < zone.modeBox()->count(); ++row)
        modes << zone.modeBox()->itemText(row);
    EXPECT_EQ(modes, (QStringList{"Nothing", "Text", "Text and time", "Image", "Scene controls", "Tag controls"}));
    EXPECT_EQ(zone.textEdit()->text(), QStringLiteral("Welcome"));

    const struct {
        uint8_t mode;
        // What it holds depends on the mode: a text, a path, the id of a space or of a tag set, or
        // nothing.
        QVariant data;
        WelcomeZoneEditWidget::Editor editor;
    } rows[] = {{Touch::Text, QStringLiteral("Hi"), WelcomeZoneEditWidget::TextEditor},
                {Touch::TextAndTime, QStringLiteral("Hi"), WelcomeZoneEditWidget::TextEditor},
                {Touch::Image, QStringLiteral("/pictures/a.png"), WelcomeZoneEditWidget::ImageEditor},
                {Touch::ScenesPanel, int(cafe), WelcomeZoneEditWidget::SpaceEditor},
                {Touch::TagsPanel, int(tagSet), WelcomeZoneEditWidget::TagSetEditor},
                {Touch::Nothing, QVariant(), WelcomeZoneEditWidget::NoEditor}};
    for (const auto& row : rows) {
        WelcomePageZoneSettings settings;
        settings.mode = row.mode;
        settings.data = row.data;
        zone.setZoneSettings(settings);
        EXPECT_EQ(zone.editors()->currentWidget(), zone.editor(row.editor)) << int(row.mode);
        EXPECT_EQ(zone.zoneSettings().mode, row.mode);
        // Compared as text, so that an id matches whichever integer type it comes back in.
        EXPECT_EQ(zone.zoneSettings().data.toString(), row.data.toString()) << int(row.mode);
    }
    EXPECT_EQ(changed.count(), 0) << "set from outside: nothing reported";

    WelcomePageZoneSettings gone;
    gone.mode = Touch::ScenesPanel;
    // No space has this id. The mode stays on scene controls, and the box shows no choice where
    // another space would be misleading.
    gone.data = 77;
    zone.setZoneSettings(gone);
    EXPECT_EQ(zone.spaceBox()->currentIndex(), -1) << "a space that is gone";

    // A new editor is needed because the first one was given an image path in the table above and
    // might still hold it.
    WelcomeZoneEditWidget fresh(&coordinator);
    WelcomePageZoneSettings image;
    image.mode = Touch::Image;
    fresh.setZoneSettings(image);
    EXPECT_EQ(fresh.imagePath()->path(), QString()) << "no image yet: the path stays empty";

    WelcomePageZoneSettings timed;
    timed.mode = Touch::TextAndTime;
    timed.data = QStringLiteral("Morning");
    zone.setZoneSettings(timed);
    // The text in the field now differs from the settings last reported, and this difference is
    // still open when the mode is taken away.
    QTest::keyClicks(zone.textEdit(), QStringLiteral("!"));
    EXPECT_EQ(changed.count(), 0) << "typing changes nothing until the editing ends";
    zone.removeTextAndTimeMode();
    // One report covers both changes, the new mode and the text that was still being edited.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(zone.zoneSettings().mode, Touch::Text);
    EXPECT_EQ(zone.zoneSettings().data.toString(), QStringLiteral("Morning!")) << "the text stays";
    // The mode is taken out of the list as well, so it cannot be chosen again.
    EXPECT_EQ(zone.modeBox()->findData(int(Touch::TextAndTime)), -1);
}

// The page is entered by hand, without a running helper. Before that it still shows the station's
// stored mode with the clock; entering it is what removes the clock, for both zones.
TEST_F(StationSettingsTest, MobileStationsLoseTheClockWhenTheWelcomePageIsEntered)
{
    const Archive::ObjectId phone = addStation(DEZOD_URO);
    Helper helper(ids({phone}), helperContextOf<LibraryServices>(bundles), bundles.workspaceServices(),
                  bundles.canvasServices().spaceGroupCache(), &host);
    TouchStationPropertyModel properties(ids({phone}), *bundles.editingContext().undoManager());
    PageModelCoordinator coordinator(ids({phone}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    WelcomeOptionsPage page(&helper, &coordinator, &properties);
    EXPECT_EQ(page.zoneA()->zoneSettings().mode, Touch::TextAndTime);
    page.pageEntered();
    EXPECT_EQ(page.zoneA()->zoneSettings().mode, Touch::Text);
    // The change made by the zone has to reach the working page set, since that is what gets
    // stored; a change in the editor alone would be lost.
    EXPECT_EQ(coordinator.workingPageSet().welcome.zoneA.mode, Touch::Text) << "the coordinator hears it";
    EXPECT_EQ(coordinator.workingPageSet().welcome.zoneA.data.toString(), QStringLiteral("Welcome"));
    EXPECT_EQ(page.zoneB()->modeBox()->findData(int(Touch::TextAndTime)), -1);
}

// --- Carousel -----------------------------------------------------------------------------

TEST_F(StationSettingsTest, TheCarouselWrapsAndAnEmptyModelShowsThePlaceholder)
{
    PreviewStationWidget carousel;
    carousel.setPlaceholderText(QStringLiteral("Nothing here"));
    QSignalSpy changed(&carousel, &PreviewStationWidget::indexChanged);
    QStandardItemModel empty;
    carousel.setModel(&empty);
    // With no rows there is nothing to wrap to, so both arrows leave the row at -1 and send no
    // signal.
    carousel.nextAction()->trigger();
    carousel.previousAction()->trigger();
    EXPECT_EQ(carousel.currentRow(), -1);
    EXPECT_EQ(carousel.caption()->text(), QString());
    EXPECT_EQ(changed.count(), 0);

    ThemeLibraryModel* library = bundles.libraryServices().themeLibraryModel();
    carousel.setModel(library);
    // Setting a model that has rows selects the first. This is the one change counted below; the
    // two calls that set the text role add none.
    EXPECT_EQ(carousel.currentRow(), 0);
    carousel.setTextRole(ThemeLibraryModel::NameRole);
    carousel.setTextRole(ThemeLibraryModel::NameRole);
    EXPECT_EQ(changed.count(), 1) << "the same role again emits nothing";
    EXPECT_EQ(carousel.caption()->text(), QStringLiteral("Lobby"));
    carousel.previousAction()->trigger();
    // There are two themes: one back from row 0 gives the last row, 1, and one forward from 1
    // gives 0 again.
    EXPECT_EQ(carousel.currentRow(), 1) << "from the first to the last";
    carousel.nextAction()->trigger();
    EXPECT_EQ(carousel.currentRow(), 0) << "from the last to the first";
    changed.clear();
    // A skin lies below its theme in the model and is not one of the rows the carousel shows, so
    // the current row is cleared. The second call finds it cleared and sends nothing.
    carousel.setCurrentIndex(library->indexOfSkin(LOBBY_THEME, 2));
    carousel.setCurrentIndex(library->indexOfSkin(LOBBY_THEME, 2));
    ASSERT_EQ(changed.count(), 1) << "another parent clears the row, once";
    // The first argument of the first signal, an invalid index, tells listeners that nothing is
    // current.
    EXPECT_FALSE(changed[0][0].toModelIndex().isValid());

    AvailableSkinsWidget skins(library);
    skins.setTheme(GALLERY_THEME);
    EXPECT_EQ(skins.chosenSkin(), 4);
    // The gallery theme has no skin of this number, and the widget then shows no row and does not
    // fall back to another skin.
    skins.setSkin(9);
    EXPECT_EQ(skins.carousel()->currentRow(), -1);
    skins.ensurePolished();
    EXPECT_EQ(skins.carousel()->placeholderText(), QStringLiteral("Multiple skins selected"));
    // A null theme leaves no skins to choose from, so the text speaks of themes and the widget is
    // switched off.
    skins.setTheme(QUuid());
    EXPECT_EQ(skins.carousel()->placeholderText(), QStringLiteral("Multiple themes selected"));
    EXPECT_FALSE(skins.carousel()->isEnabled());
}

} // namespace
} // namespace configure_touch_station_helper_test

namespace configure_touch_station_helper_test {
namespace {

// The hooks are set on the painter and the station property model an engine makes, and the
// helpers they open edit through the engine's context, so these tests run over a whole
// engine whose lists are filled as the fixture fills its own.
class ConfigureTouchStationHooksTest : public ConfigureTouchStationHelperTest
{
protected:
    // The engine is a member and so was built before this ran, ahead of the project the base class
    // sets up. Its lists are therefore filled here, after the base, when there are objects to
    // read.
    void SetUp() override
    {
        ConfigureTouchStationHelperTest::SetUp();
        loadThemes(*engine.libraryServices().touchThemeLibrary(), *engine.libraryServices().themeLibraryModel());
        engine.workspaceServices().applicationModels()->populate();
        engine.canvasServices().spaceGroupCache()->rebuild();
        engine.workspaceServices().spaceMetaData()->rebuild();
    }

    void TearDown() override
    {
        // The engine is destroyed with the fixture object, later than this call, so its theme
        // library and model are still there to be cleared.
        ConfigureTouchStationHelperTest::TearDown();
        engine.libraryServices().touchThemeLibrary()->clear();
        engine.libraryServices().themeLibraryModel()->clear();
    }

    // The bottom stack and not the active one: an open helper puts its own stack on top, while a
    // finished walk is recorded here.
    QUndoStack& engineStack() { return *engine.editingContext().undoManager()->baseStack(); }

    ZelvoAppEngine engine{nullptr, helper_context_test::flavour()};
};

// The painter and the station list's "Edit interface..." run the helper once it is
// installed, and nothing of theirs after it is removed.
TEST_F(ConfigureTouchStationHooksTest, ThePainterAndEditInterfaceRunTheHelperOnceInstalled)
{
    installConfigureTouchStationHelper(engine.serviceBundles(), &host);
    // Has to be armed before the call that opens the helper, because that call blocks in the
    // dialog's loop. The helper is then found as a child of the host window, and the result is
    // read after the call returns.
    const auto finishFromSettings = [this](bool expectCreating) {
        QTimer::singleShot(0, &host, [this, expectCreating] {
            auto* helper = host.findChild<ConfigureTouchStationHelper*>();
            ASSERT_NE(helper, nullptr);
            ASSERT_TRUE(helper->isVisible());
            EXPECT_EQ(helper->isCreating(), expectCreating);
            // Goes straight to the last main page, where Finish ends the dialog.
            helper->goToCheckpoint(Helper::SettingsPage);
            EXPECT_EQ(current(*helper), Helper::SettingsPage);
            click(helper->finishButton());
        });
    };
    StationPainter* painter = engine.canvasServices().stationPainter();
    painter->selectModel(REZAR5);
    finishFromSettings(true);
    painter->createAt(SpaceLocation(cafe, QPointF(3, 4)), true);
    ASSERT_EQ(count(50), 1u) << "the helper made the device";
    Archive::ObjectId made = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Station>(); it.advance();)
        made = it.current().objectId();
    EXPECT_TRUE(station(made));
    // The painter's placing and the helper's edits end up as one step on the engine's stack.
    EXPECT_EQ(engineStack().count(), 1);
    painter->deactivate();

    // The action works on the selected stations, so the new one is selected alone first.
    engine.editingContext().selectionManager()->selectStation(made, SelectionManager::SelectExclusive);
    StationPropertyModel* stations = engine.workspaceServices().propertyModels()->stationPropertyModel();
    QAction* edit = stations->action(StationPropertyModel::EditInterfaceAction);
    ASSERT_NE(edit, nullptr);
    finishFromSettings(false);
    edit->trigger();
    // A helper left behind would also be found by the next search among the host's children and be
    // mistaken for a new one.
    EXPECT_EQ(host.findChild<ConfigureTouchStationHelper*>(), nullptr) << "the caller deletes the helper";

    // With no window named, the hooks are removed for every window. No timer is armed for the
    // placing that follows, as no dialog should open.
    uninstallConfigureTouchStationHelper(engine.serviceBundles());
    painter->selectModel(REZAR5);
    painter->createAt(SpaceLocation(cafe, QPointF(6, 6)), true);
    EXPECT_EQ(count(50), 2u) << "without the helper the painter creates the device directly";
    painter->deactivate();
}

// A window that installed the hooks and closes hands them back to the newest window still
// open (here the engine's own main window, then the test's host), not to nobody; only
// uninstalling for every window ends them.
TEST_F(ConfigureTouchStationHooksTest, AClosingWindowHandsTheHooksToTheWindowStillOpen)
{
    StationPainter* painter = engine.canvasServices().stationPainter();
    // The window the painter's helper covers, or null when the painter made the station itself.
    const auto coveredByPlacing = [&](const QPointF& at) {
        // Stays null when no helper opens, which is how the caller sees that the painter worked
        // alone.
        QWidget* covered = nullptr;
        QTimer::singleShot(0, &host, [&covered] {
            // All top-level windows are searched, since the question is which of them the helper
            // belongs to. Its parent is noted before the dialog is closed.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* helper = widget->findChild<ConfigureTouchStationHelper*>()) {
                    covered = helper->parentWidget();
                    helper->reject();
                    // As in `run`, `done` ends the dialog if `reject` did not.
                    if (helper->isVisible())
                        helper->done(QDialog::Rejected);
                    return;
                }
        });
        painter->selectModel(REZAR5);
        painter->createAt(SpaceLocation(cafe, at), true);
        painter->deactivate();
        return covered;
    };
    ASSERT_NE(engine.mainWindow(), nullptr);
    installConfigureTouchStationHelper(engine.serviceBundles(), &host);
    {
        QWidget second;
        // The second window installs last and so takes the hooks over from the host; giving them
        // up inside the block, before the window is destroyed, passes them back.
        installConfigureTouchStationHelper(engine.serviceBundles(), &second);
        uninstallConfigureTouchStationHelper(engine.serviceBundles(), &second);
    }
    EXPECT_EQ(coveredByPlacing(QPointF(3, 4)), &host);
    uninstallConfigureTouchStationHelper(engine.serviceBundles(), &host);
    // The main window was not installed by this test, yet it takes over once the host has
    // withdrawn.
    EXPECT_EQ(coveredByPlacing(QPointF(5, 5)), engine.mainWindow());
    // Two placings so far, both cancelled. The third, with no hooks left, makes its station
    // directly, and the count becomes 1.
    EXPECT_EQ(count(50), 0u) << "a cancelled helper makes no device";

    uninstallConfigureTouchStationHelper(engine.serviceBundles());
    EXPECT_EQ(coveredByPlacing(QPointF(6, 6)), nullptr);
    EXPECT_EQ(count(50), 1u) << "with no window left the painter creates the device directly";
}

// Asks each delegate for the style of a row without painting it, and compares colours, text lines
// and buttons with what the models hold.
TEST_F(ConfigureTouchStationHelperTest, TheDelegatesColourAndEquipTheirRows)
{
    const Archive::ObjectId a = addStation();
    PageModelCoordinator coordinator(ids({a}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    ProjectPageTemplatesModel* pages = coordinator.projectPagesModel();
    ProjectPageCardDelegate cards;
    const auto actionsOf = [&](Touch::PageTemplateType type) {
        CardStyle card;
        cards.updateStyleOption(card, pages->indexOfPageTemplate(type));
        return card.actions.size();
    };
    const struct {
        Touch::PageTemplateType type;
        bool checked;
        // A button is expected only on a checked card whose page has settings, which are Tags and
        // Welcome. Schedule and Spaces have none even when checked, and unchecking Welcome takes
        // its button away.
        qsizetype actions;
    } rows[] = {{Touch::Tags, false, 0},    {Touch::Tags, true, 1},    {Touch::Welcome, true, 1},
                {Touch::Schedule, true, 0}, {Touch::Spaces, true, 0}, {Touch::Welcome, false, 0}};
    for (const auto& row : rows) {
        pages->setData(pages->indexOfPageTemplate(row.type), int(row.checked ? Qt::Checked : Qt::Unchecked),
                       Qt::CheckStateRole);
        EXPECT_EQ(actionsOf(row.type), row.actions) << int(row.type) << " checked " << row.checked;
    }

    SpaceItemDelegate spaces(bundles.workspaceServices().spaceMetaData(), bundles.canvasServices().spaceGroupCache());
    FixturePageModel* tree = coordinator.fixturePageModel();
    const QModelIndex lobbyRow = tree->index(0, 0);
    const QModelIndex desksRow = tree->index(0, 0, lobbyRow);
    // A copy of the delegate's own card, so the row's values are added to its settings and the
    // original stays as it was.
    CardStyle lobbyCard = spaces.card;
    spaces.updateStyleOption(lobbyCard, lobbyRow);
    EXPECT_EQ(lobbyCard.leftBrush.color(), bundles.workspaceServices().spaceMetaData()->colour(lobby));
    EXPECT_FALSE(lobbyCard.has(CardStyle::DetailedText)) << "no pages: one line";
    // Gives the group a first page, which must turn its one-line row into one with a second line
    // of detail.
    coordinator.activeTemplates()->setPageTemplateActive(Key{1, desks}, Touch::ColourOverride, true);
    CardStyle desksCard = spaces.card;
    spaces.updateStyleOption(desksCard, desksRow);
    EXPECT_TRUE(desksCard.has(CardStyle::DetailedText));
    // Made for the card's own pixel ratio and palette, since a brush drawn for other values would
    // differ in its pixels.
    const QBrush striped = bundles.canvasServices().spaceGroupCache()->spaceBrush(desks, desksCard.devicePixelRatio,
        desksCard.palette);
    EXPECT_EQ(desksCard.leftBrush.style(), striped.style()) << "the group's brush, not a plain colour";
    // A textured brush is told apart by its picture and not by its colour, and pixmaps have no
    // comparison of their own, so the two are compared as images.
    EXPECT_EQ(desksCard.leftBrush.texture().toImage(), striped.texture().toImage());

    TagSetItemDelegate tagSets;
    // Tells the delegate under which role the row carries the id of its tag set; the colour itself
    // is read from the tag set.
    tagSets.colourRole = Qt::UserRole;
    QStandardItemModel rowsModel;
    auto* item = new QStandardItem(QStringLiteral("set"));
    item->setData(int(tagSet), Qt::UserRole);
    rowsModel.appendRow(item);
    // The stored number holds alpha, red, green and blue, a byte each: 0xff112233 is opaque with
    // red 0x11, green 0x22 and blue 0x33. Zero stands for no colour of its own, and the palette's
    // alternate base is used in its place.
    for (const auto& [stored, expected] : {std::pair<uint32_t, QColor>{0xff112233u, QColor(0x11, 0x22, 0x33)},
                                           {0u, QPalette().color(QPalette::AlternateBase)}}) {
        // The value is copied under a new name because a structured binding cannot portably be
        // captured by reference in a lambda.
        inContext([&, value = stored] { Archive::edit<TagSet>(tagSet)->colour = value; });
        CardStyle card;
        tagSets.updateStyleOption(card, rowsModel.index(0, 0));
        EXPECT_TRUE(card.has(CardStyle::LeftColourTag));
        EXPECT_EQ(card.leftBrush.color(), expected) << stored;
    }
}

} // namespace
} // namespace configure_touch_station_helper_test

namespace configure_touch_station_helper_test {
namespace {

// Follows the undo stack of the pages checkpoint: it is the active one while the page is current,
// steps aside when the page is left and starts empty on return. What was done on the page survives
// in the coordinator's page set, not in that history.
TEST_F(ConfigureTouchStationHelperTest, ThePagesCheckpointHasItsOwnUndoHistoryWhileItIsCurrent)
{
    const Archive::ObjectId a = addStation();
    auto helper = Helper::forStations(ids({a}), helperContextOf<LibraryServices>(bundles),
                                      bundles.workspaceServices(), bundles.canvasServices().spaceGroupCache(), &host);
    run(*helper, [&] {
        ConfigureFixturePagesPage* pages = helper->fixturePagesPage();
        ASSERT_EQ(current(*helper), Helper::FixturePagesPage);
        EXPECT_EQ(bundles.editingContext().undoManager()->activeStack(), pages->undoStack());
        QTreeView* tree = pages->tree()->view();
        const QModelIndex lobbyRow = tree->model()->index(0, 0);
        clickRow(tree, lobbyRow);
        pages->properties()->row(Touch::IntensityMaster).switchControl->clickSegment(1);
        const Key lobbyKey{0, lobby};
        EXPECT_TRUE(helper->pageCoordinator()->activeTemplates()->activePageTemplates(lobbyKey).contains(Touch::IntensityMaster));
        // The application's Undo acts on the page's edit.
        bundles.editingContext().undoManager()->undoAction()->trigger();
        EXPECT_TRUE(helper->pageCoordinator()->activeTemplates()->activePageTemplates(lobbyKey).empty());
        // Brings the page type back, since the check after Back expects it in the stored page set.
        bundles.editingContext().undoManager()->activeStack()->redo();

        // Collapsing the lobby deselects what lies below it, not the lobby.
        const QModelIndex cafeRow = tree->model()->index(1, 0, lobbyRow);
        // `Select` without clearing adds the cafe to the lobby clicked earlier, which makes the
        // two keys counted below.
        tree->selectionModel()->select(cafeRow, QItemSelectionModel::Select);
        ASSERT_EQ(pages->propertyModel()->selection().size(), 2u);
        // Hides the cafe's row. A row that is hidden but still selected would keep receiving the
        // changes made in the properties.
        tree->collapse(lobbyRow);
        EXPECT_EQ(pages->propertyModel()->selection(), (Touch::FixturePageKeys{lobbyKey}));

        click(helper->backButton());
        // With the page's stack gone, the one below it is active again: the helper's own, which
        // collects the steps of the whole dialog.
        EXPECT_EQ(bundles.editingContext().undoManager()->activeStack(),
                  helper->undoManager()->stack()) << "off the manager when left";
        EXPECT_EQ(pages->undoStack()->count(), 0);
        // The stored set meant here is the coordinator's. The station is not written yet, as the
        // check after Cancel shows.
        EXPECT_EQ(helper->pageCoordinator()->storedPageSets().front().fixturePages.at(lobbyKey),
                  (PageSet::PageList{{Touch::IntensityMaster, 0}}))
            << "Back hands the pages over as Next does";
        ASSERT_EQ(current(*helper), Helper::SkinPage) << "the step before";
        click(helper->nextButton());
        ASSERT_EQ(current(*helper), Helper::FixturePagesPage);
        EXPECT_EQ(pages->undoStack()->count(), 0) << "a fresh history on return";
        QTest::keyClick(helper.get(), Qt::Key_Escape);
    });
    EXPECT_TRUE(station(a)->pageSets.front().fixturePages.empty()) << "Cancel wrote nothing";
}

} // namespace
} // namespace configure_touch_station_helper_test

namespace configure_touch_station_helper_test {
namespace {

// Disables the project's tag set before the helper is made, then makes the same click that leads
// to the default skin page when the set is enabled. Here it must have no effect.
TEST_F(ConfigureTouchStationHelperTest, ADisabledTagSetLinksNoSkins)
{
    const Archive::ObjectId a = addStation();
    editStation(a, [](TouchStation& s) { s.theme = {LOBBY_THEME, 3}; });
    inContext([this] { Archive::edit<TagSet>(tagSet)->enabled = false; });
    auto helper = Helper::forStations(ids({a}), helperContextOf<LibraryServices>(bundles),
                                      bundles.workspaceServices(), bundles.canvasServices().spaceGroupCache(), &host);
    run(*helper, [&] {
        helper->goToCheckpoint(Helper::SkinPage);
        click(helper->skinPage()->linkButton());
        ASSERT_EQ(current(*helper), Helper::TagSetPage);
        // Counts the presses the page reports, so the test can tell a press that was ignored from
        // one that was reported but led nowhere.
        QSignalSpy pressed(helper->tagSetPage(), &SelectTagsetPage::tagSetPressed);
        QListView* sets = helper->tagSetPage()->view();
        clickRow(sets, sets->model()->index(0, 0));
        EXPECT_EQ(pressed.count(), 0);
        EXPECT_EQ(current(*helper), Helper::TagSetPage);
        // Cancel on a side page closes the helper.
        click(helper->cancelButton());
        // Already closed at this point, so the closing steps at the end of `run` find nothing left
        // to do.
        EXPECT_FALSE(helper->isVisible());
    });
    EXPECT_EQ(station(a)->skinTagSet, Archive::INVALID_OBJECT);
}

} // namespace
} // namespace configure_touch_station_helper_test
