/*
 * Checks which context menus the browser's lists open and what choosing an entry changes in the
 * project. The test class replaces the engine's menu runner with a callback that counts the menus,
 * turns their entries into text rows and lets the test act on an entry, so no menu waits for a
 * user. Most tests create objects in the archive, let show() refill the models, send a right click
 * through the window and compare the rows; a few ask the engine for a menu directly. Mode changes
 * are queued in the state machine, so flush() has to run before a test looks at the new mode.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtStateMachine/QAbstractState>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

#include "widgets/item_context_menus.h"
#include "appengine/scene_editor.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/workspace_services.h"
#include "appengine/selection_filter.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/station_painter.h"
#include "browser_test_support.h"
#include "fixture_commands_test_support.h"
#include "groups/group.h"
#include "groups/space.h"
#include "models/space_and_group_model.h"
#include "models/zelvo_application_models.h"
#include "output/media_clip.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "review_pictures.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "stations/station.h"
#include "widgets/browser.h"

namespace browser_context_menus_test {
namespace {

using namespace fixture_commands_test;

// A menu's entries as rows: an action's text, "-" for a separator, "Title[entries]" for a
// submenu.
QStringList menuRows(const QMenu& menu)
{
    // A submenu is folded into one row by recursion: "Grouping" with entries A and B becomes the
    // single row "Grouping[A,B]", so comparing one list checks order, nesting and separators
    // together.
    QStringList rows;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            rows << QStringLiteral("-");
        else if (action->menu())
            rows << action->text() + QLatin1Char('[') + menuRows(*action->menu()).join(QLatin1Char(',')) +
                        QLatin1Char(']');
        else
            rows << action->text();
    }
    return rows;
}

// Finds the first top-level action whose text matches exactly. Entries inside submenus are not
// searched, and the result is null when nothing matches.
QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The browser of the fixture commands' project, open in the editor, on screen, with its
// menus answered by the test.
class BrowserContextMenusTest : public FixtureCommandsTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        // Opening the project is a posted request, so the flush that follows is what carries it
        // out before the browser is built.
        machine()->postOpenProject();
        flush();
        browser = std::make_unique<Browser>(engine->editingContext(), engine->workspaceServices(),
                                            engine->canvasServices(), browser_test_support::engineMenus(*engine));
        browser->resize(280, 400);
        browser->show();
        // Stands in for showing the menu. The rows are taken before the choice runs, because the
        // choice may trigger an action that changes the project. The choice is cleared after one
        // use, so a later menu is recorded without being acted on unless the test sets a new one.
        engine->itemContextMenus().setMenuRunner([this](QMenu& menu, const QPoint&) {
            ++runs;
            rows = menuRows(menu);
            if (choice) {
                choice(menu);
                choice = {};
            }
        });
    }
    void TearDown() override
    {
        // The runner captures this test object, so it is removed before anything it uses goes
        // away. The browser is destroyed next, while the engine whose services it was given still
        // exists.
        engine->itemContextMenus().setMenuRunner({});
        browser.reset();
        FixtureCommandsTest::TearDown();
    }

    ZelvoStateMachine* machine() { return engine->editingContext().stateMachine(); }
    // Runs the state machine's queued calls first and then Qt's events, so widgets get to react to
    // the mode that results.
    void flush()
    {
        ZelvoStateMachine::flushQueuedCalls(machine());
        QApplication::processEvents();
    }
    // Brings a list on screen with current contents. The tests write to the archive directly, so
    // the models are populated here; objects must therefore be created before this call. The
    // events are processed so that the page is laid out before a caller asks for row rectangles.
    BrowserItemView* show(int page, BrowserItemView::Kind kind)
    {
        engine->workspaceServices().applicationModels()->populate();
        browser->showPageForContext(page);
        QApplication::processEvents();
        return browser->list(kind);
    }
    // The row of the object in the list; invalid when it is not listed.
    static QModelIndex rowOf(BrowserItemView* list, Archive::ObjectId id, int array = -1)
    {
        // With the default array of -1 the id alone decides. The spaces list holds groups as well
        // as spaces, so there the array tells apart two rows that could carry the same id.
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(SpaceAndGroupModel::ObjectIdRole).toInt() == int(id) &&
                (array < 0 || index.data(SpaceAndGroupModel::ArrayRole).toInt() == array))
                return index;
        }
        return {};
    }
    // A right click as the window system delivers it: the press, which opens the menu, then
    // the release.
    void rightClick(BrowserItemView* list, const QPoint& at)
    {
        // The click goes to the native window, not to the viewport widget: QTest's widget clicks
        // deliver bare mouse events, while Qt derives the context menu event from a press that
        // arrives at the window. The handle exists because SetUp has shown the browser.
        QWindow* window = list->window()->windowHandle();
        ASSERT_TRUE(window);
        // Row rectangles are in viewport coordinates, but the window expects its own, so header or
        // tool bar offsets have to be added.
        const QPoint inWindow = list->viewport()->mapTo(list->window(), at);
        QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
        flush();
    }
    // Stops before clicking when the row was not found, since an invalid index has an empty
    // rectangle and the click would land somewhere unrelated. The assertion leaves this helper,
    // not the test, so callers also check the run count.
    void rightClick(BrowserItemView* list, const QModelIndex& index)
    {
        ASSERT_TRUE(index.isValid());
        rightClick(list, list->visualRect(index).center());
    }

    std::unique_ptr<Browser> browser;
    // Menus opened so far, from the browser or by a direct call to the engine. It keeps growing
    // through a test unless the test sets it back.
    int runs = 0;
    QStringList rows;
    // Acts on the next menu while it is still open, and is then cleared.
    std::function<void(QMenu&)> choice;
};

TEST_F(BrowserContextMenusTest, FixtureRowLeavesThePainterAndOffersOnlyWhatNeedsNoCanvas)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId fixture = placeFixture(barType, QPoint(50, 50), &instance);
    BrowserItemView* list = show(Browser::FixturesPage, BrowserItemView::FixtureList);
    FixturePropertyModel* model = engine->workspaceServices().propertyModels()->fixturePropertyModel();
    // Labels are read from the property model, so the expected rows follow its wording.
    const auto text = [model](int id) { return model->action(id)->text(); };

    // The canvas menu names the clicked instance only while it is open.
    QVariant alignDuringCanvasMenu;
    choice = [&](QMenu&) {
        alignDuringCanvasMenu = model->action(FixturePropertyModel::AlignWithThisHorizontallyAction)->data();
    };
    // The runner calls the choice before this returns, so the action's data is captured while the
    // menu is open and can be compared with its state afterwards.
    engine->itemContextMenus().showFixtureContextMenu(QPoint(1, 1), 0, int32_t(fixture), int32_t(instance));
    EXPECT_EQ(alignDuringCanvasMenu.toUInt(), uint(instance));
    for (int id : {FixturePropertyModel::CombineAction, FixturePropertyModel::AlignWithThisHorizontallyAction,
                   FixturePropertyModel::AlignWithThisVerticallyAction})
        EXPECT_FALSE(model->action(id)->data().isValid()) << "reset after the menu closed: " << id;
    // The canvas menu above was counted too; from here the count covers the browser's menus alone.
    runs = 0;

    // Puts the state machine into the station painter, which the assertion below confirms. Without
    // that, finding the select mode active after the right click would prove nothing.
    engine->canvasServices().stationPainter()->selectModel(
        QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194")));
    flush();
    ASSERT_TRUE(machine()->stationPainter()->active());
    // The station painter moved the browser to its devices; the user goes back to fixtures.
    browser->showPageForContext(Browser::FixturesPage);
    QApplication::processEvents();
    rightClick(list, rowOf(list, fixture));
    EXPECT_TRUE(machine()->select()->active()) << "the painter was left first";
    ASSERT_EQ(runs, 1);
    // The combine and align actions checked above are absent: a browser row names a fixture, not
    // an instance clicked on the canvas.
    EXPECT_EQ(rows, (QStringList{text(FixturePropertyModel::CloneAction), QStringLiteral("Rename"), QStringLiteral("-"),
                                 QStringLiteral("Grouping[%1,%2]")
                                     .arg(text(FixturePropertyModel::CreateGroupAction),
                                          text(FixturePropertyModel::RemoveFromGroupsAction)),
                                 QStringLiteral("-"), text(FixturePropertyModel::UnpatchAction), QStringLiteral("-"),
                                 text(FixturePropertyModel::DeleteAction)}))
        << rows.join(QLatin1Char('|')).toStdString();

    // Selecting now, the right press selects the row and Delete removes its fixture.
    browser->showPageForContext(Browser::FixturesPage);
    QApplication::processEvents();
    // The choice must be set before the click, because the menu is answered during it.
    choice = [&](QMenu& menu) { entry(menu, text(FixturePropertyModel::DeleteAction))->trigger(); };
    rightClick(list, rowOf(list, fixture));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(Archive::get<Fixture>(fixture)) << "deleted from the browser's menu";
}

TEST_F(BrowserContextMenusTest, EmptyListSpaceOpensNoMenu)
{
    // One fixture is placed so that the list has a row and the click still misses it: the point is
    // in the middle of the width, 4 pixels above the bottom edge, well below a single row.
    placeFixture(barType, QPoint(50, 50));
    BrowserItemView* list = show(Browser::FixturesPage, BrowserItemView::FixtureList);
    rightClick(list, QPoint(list->viewport()->width() / 2, list->viewport()->height() - 4));
    EXPECT_EQ(runs, 0);
}

TEST_F(BrowserContextMenusTest, GroupAndSpaceRowsOpenTheirOwnMenus)
{
    Archive::ObjectId first = 0, second = 0;
    placeFixture(barType, QPoint(50, 50), &first);
    // The group's key needs the fixture id, which is looked up through the placed instance.
    const Archive::ObjectId a = Archive::get<FixtureInstance>(first)->fixtureId;
    placeFixture(barType, QPoint(90, 50), &second);
    Archive::ObjectId group = 0;
    inContext([&] {
        auto made = Archive::create<Group>();
        made->makeSpaceGroup(int32_t(space));
        made->userId.setName(QStringLiteral("Facade"));
        made->keys.push_back(FixOrGroupKey::fixture(uint16_t(a)));
        // The id is copied out because the handle ends with the lambda; later lookups go through
        // the id.
        group = made.objectId();
    });
    BrowserItemView* list = show(Browser::SpacesPage, BrowserItemView::SpaceList);

    // The menus act on the selection, which the group row stands for.
    engine->editingContext().selectionManager()->selectGroup(group, SelectionManager::SelectExclusive);
    choice = [](QMenu& menu) { entry(menu, QStringLiteral("Select fixtures"))->trigger(); };
    rightClick(list, rowOf(list, group, Group::ARRAY_ID));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(rows, (QStringList{"Select fixtures", "Select shared fixtures only", "-", "Delete"}));
    // The group's one key names this fixture, so its selection shows that the entry resolved the
    // group to its members.
    EXPECT_TRUE(engine->editingContext().selectionManager()->isSelected(Fixture::ARRAY_ID,
                                                                        a)) << "the group's fixtures";

    // The same list is searched for a space this time. No choice is set, so the menu is recorded
    // and nothing in it is triggered.
    rightClick(list, rowOf(list, Archive::ObjectId(space), Space::ARRAY_ID));
    ASSERT_EQ(runs, 2);
    EXPECT_EQ(rows, (QStringList{"Enable space edits", "-", "Delete"})) << "no separator at the top";
}

TEST_F(BrowserContextMenusTest, MediaRowsOfferDeleteOnlyWhileSelecting)
{
    Archive::ObjectId clip = 0;
    inContext([&] {
        auto made = Archive::create<MediaClip>();
        made->id.setName(QStringLiteral("Waves"));
        clip = made.objectId();
    });
    BrowserItemView* list = show(Browser::MediaPage, BrowserItemView::MediaList);
    rightClick(list, list->model()->index(0, 0));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(rows, QStringList{QStringLiteral("Delete")});

    // After closing, the list must still hold its row, because rightClick asserts a valid index.
    // The unchanged count therefore means that the row had no entries to offer, not that the click
    // missed it.
    machine()->postEvent(new CloseProjectEvent());
    flush();
    ASSERT_FALSE(machine()->select()->active());
    rightClick(list, list->model()->index(0, 0));
    EXPECT_EQ(runs, 1) << "nothing to offer: no menu";
    EXPECT_TRUE(Archive::get<MediaClip>(clip));
}

TEST_F(BrowserContextMenusTest, StationRowsOpenTheDeviceMenu)
{
    inContext([&] {
        auto station = Archive::create<Station>();
        station->location = SpaceLocation(Archive::ObjectId(space), QPointF(30, 30));
    });
    BrowserItemView* list = show(Browser::DevicesPage, BrowserItemView::StationList);
    rightClick(list, list->model()->index(0, 0));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(rows, (QStringList{"Edit interface...", "-", "Preview interface", "-", "Change device...",
                                 "Reload firmware...", "Configure device...", "-", "Delete"}));
}

// A fixture that is on no canvas cannot change space: "Change space" is greyed and empty.
TEST_F(BrowserContextMenusTest, ChangeSpaceIsGreyedAndEmptyWhileTheSpaceCannotBeSet)
{
    const Archive::ObjectId fixture = addPatchedFixture(barType, 1, 1);
    // This test never calls show(), so it fills the models itself before selecting the fixture.
    engine->workspaceServices().applicationModels()->populate();
    engine->editingContext().selectionManager()->selectFixture(fixture, SelectionManager::SelectExclusive);
    FixturePropertyModel* model = engine->workspaceServices().propertyModels()->fixturePropertyModel();
    ASSERT_FALSE(model->flags(FixturePropertyModel::Space).testFlag(AbstractPropertyModel::Enabled));
    // Both start at values the test would reject. If the choice never runs, or its assertion
    // returns early from the lambda, enabled stays true and entries stays -1, and the checks at
    // the end fail.
    bool enabled = true;
    int entries = -1;
    choice = [&](QMenu& menu) {
        QAction* spaces = entry(menu, QStringLiteral("Change space"));
        ASSERT_TRUE(spaces && spaces->menu());
        enabled = spaces->isEnabled();
        entries = int(spaces->menu()->actions().size());
    };
    // The last argument is -1 because the fixture has no instance on a canvas to name.
    engine->itemContextMenus().showFixtureContextMenu(QPoint(1, 1), 0, int32_t(fixture), -1);
    ASSERT_EQ(runs, 1);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(entries, 0);
}

TEST_F(BrowserContextMenusTest, ControllerMenuHoldsTheControllerModelsActionsInSections)
{
    // Opened through the engine, as no browser list is involved. The comparison is exact, so
    // moving an action to another section fails here.
    engine->itemContextMenus().showControllerContextMenu(QPoint(1, 1));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(rows, (QStringList{"Change controller...", "-", "Upload project...", "Reload firmware...",
                                 "Configure controller...", "-", "View log...", "View web interface", "-",
                                 "Log in...", "Log out"}));
}

// In the scene editor a group row stands for its fixtures: a press selects them alone, a
// Ctrl+press adds them, and a Ctrl+press on a group whose fixtures are all selected
// removes them again.
TEST_F(BrowserContextMenusTest, CtrlClickOnAGroupInTheSceneEditorTogglesItsFixtures)
{
    // Two fixtures go into the group and the third stays outside, which makes adding to the
    // selection distinguishable from replacing it.
    Archive::ObjectId first = 0, second = 0, third = 0;
    placeFixture(barType, QPoint(50, 50), &first);
    placeFixture(barType, QPoint(90, 50), &second);
    placeFixture(barType, QPoint(130, 50), &third);
    const auto fixtureOf = [](Archive::ObjectId instance) { return Archive::get<FixtureInstance>(instance)->fixtureId; };
    const Archive::ObjectId a = fixtureOf(first), b = fixtureOf(second), c = fixtureOf(third);
    Archive::ObjectId group = 0;
    int32_t scene = -1;
    inContext([&] {
        auto made = Archive::create<Group>();
        made->makeSpaceGroup(int32_t(space));
        made->userId.setName(QStringLiteral("Pair"));
        made->keys.push_back(FixOrGroupKey::fixture(uint16_t(a)));
        made->keys.push_back(FixOrGroupKey::fixture(uint16_t(b)));
        group = made.objectId();
        auto made2 = Archive::create<Scene>();
        made2->type = Scene::Static;
        made2->location = SpaceLocation(Archive::ObjectId(space), QPointF(10, 10));
        // The static scene is an object of its own; the scene refers to it by id.
        made2->contentId = int32_t(Archive::create<StaticScene>().objectId());
        scene = int32_t(made2.objectId());
    });
    BrowserItemView* list = show(Browser::SpacesPage, BrowserItemView::SpaceList);
    // What the edited static scene may address: every fixture.
    struct WholeProject : SceneEditScope
    {
        bool hasEditedScene() const override { return true; }
        uint8_t editedSceneType() const override { return 0; }
        const SelectionManager::Bits& editableFixtures() const override { return all; }
        const SelectionManager::Bits& editableFixtureElements() const override { return all; }
        // Sets 2000 bits, so ids 0 to 1999 count as editable, for fixtures and for fixture
        // elements alike.
        SelectionManager::Bits all = SelectionManager::Bits(2000).set();
    } scope;
    // The scope is in place before the scene is opened for editing. The engine is given a pointer
    // to a local object, so the pointer is reset at the end of the test.
    engine->setSceneEditScope(&scope);
    engine->editingContext().sceneEditor()->editScene(scene);
    flush();
    ASSERT_TRUE(machine()->sceneEditor()->active());
    browser->showPageForContext(Browser::SpacesPage);
    QApplication::processEvents();
    ZelvoSelectionManager* selection = engine->editingContext().selectionManager();
    // Gives a known start with the outside fixture alone selected. In the order a, b, c the
    // selection then runs from 001 to 111, back to 001, and finally to 110.
    selection->selectObject(Fixture::ARRAY_ID, c, SelectionManager::SelectExclusive);
    // The row is looked up after the mode and page changes, so its rectangle matches what is on
    // screen when the clicks arrive.
    const QModelIndex row = rowOf(list, group, Group::ARRAY_ID);
    ASSERT_TRUE(row.isValid());
    const QPoint at = list->visualRect(row).center();
    const auto selected = [&] {
        return std::vector<bool>{selection->isSelected(Fixture::ARRAY_ID, a), selection->isSelected(Fixture::ARRAY_ID, b),
                                 selection->isSelected(Fixture::ARRAY_ID, c)};
    };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true})) << "Ctrl adds the group's fixtures";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true})) << "Ctrl again removes them";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, false})) << "a plain click selects them alone";

    // Answers the question about leaving the edited scene with Discard, so no prompt waits for a
    // user. It must be installed before the exit is posted and stay until the flush has carried
    // the exit out.
    engine->editingContext().sceneEditor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    machine()->postExitCurrentMode();
    flush();
    engine->editingContext().sceneEditor()->setAsker({});
    engine->setSceneEditScope(nullptr);
}

// The review picture of one open menu: the browser's fixture menu, shown for real.
TEST_F(BrowserContextMenusTest, PictureOfTheOpenFixtureMenuForReview)
{
    const Archive::ObjectId fixture = placeFixture(barType, QPoint(50, 50));
    BrowserItemView* list = show(Browser::FixturesPage, BrowserItemView::FixtureList);
    engine->editingContext().selectionManager()->selectObject(Fixture::ARRAY_ID, fixture,
                                                              SelectionManager::SelectExclusive);
    QImage shot;
    choice = [&](QMenu& menu) {
        // The runner has replaced the normal display, so the menu is shown here. popup() returns
        // at once, unlike exec(), which leaves room to process events, grab the picture and close
        // the menu again.
        menu.popup(QPoint(0, 0));
        QApplication::processEvents();
        shot = menu.grab().toImage();
        menu.close();
    };
    rightClick(list, rowOf(list, fixture));
    ASSERT_EQ(runs, 1);
    // The check covers the existence of an image, not its content; the saved picture is for a
    // person to look at.
    EXPECT_FALSE(shot.isNull());
    korvel::test::saveReviewPicture(shot, QStringLiteral("browser_fixture_menu"));
}

} // namespace
} // namespace browser_context_menus_test
