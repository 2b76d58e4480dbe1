/*
 * Drives the guidance walkthroughs through the running main window and checks what their steps
 * point at, say and wait for. Tests either start a run through the executor and act as the user
 * would, or build single steps on the engine's walkthrough host and feed them commits, painter
 * changes or events. Window, engine, library and executor are shared between tests, so the menu
 * and drag runners installed here are taken out again. Results travel through posted events and
 * the state machine's queue, which is why many actions are followed by a delivery or a flush
 * before the checks.
 */
#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest/QSignalSpy>

#include "widgets/item_context_menus.h"
#include "app/walkthrough/library_steps.h"
#include "app/walkthrough/library_walkthroughs.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/walkthrough/walkthrough_host.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/scene_painter.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/space.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/scene_tagging/scene_tagging_helper.h"
#include "widgets/object_view_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "helpers/scene_tagging/scene_tagging_model.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag_set_kinds.h"
#include "widgets/tagging_edit_view.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "plan_tools/fixture_painter.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/browser.h"
#include "widgets/context_widget.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/home_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/patch/patch_view.h"
#include "widgets/properties_widget.h"
#include "widgets/scene/scene_library_widget.h"
#include "widgets/zelvo_tab_widget.h"
#include "tests/app/undo_text_test_support.h"

namespace library_walkthroughs_gui_test {
namespace {

using namespace InterfaceConstants;

using namespace walkthrough_gui_driver;

WalkthroughLibrary& library()
{
    return *engine().helpServices().walkthroughLibrary();
}

// Creates a default object of the type in an edit context of its own. The id is read before the
// commit and returned in place of the object, so the caller holds nothing that belongs to the
// ended context. Steps that watch for new objects see one commit per call.
template <class T>
Archive::ObjectId createCommitted()
{
    Archive::EditContext context;
    const Archive::ObjectId id = Archive::create<T>()->objectId();
    context.commit();
    return id;
}

// The type is set in the same context as the creation, so one commit brings the finished scene.
// Tests that count a step's reactions can then treat the call as a new scene and not as an edit of
// an existing one.
Archive::ObjectId createScene(uint8_t type)
{
    Archive::EditContext context;
    auto scene = Archive::create<Scene>();
    scene->type = type;
    const Archive::ObjectId id = scene->objectId();
    context.commit();
    return id;
}

QToolButton* painterButton()
{
    return window().findChild<QToolButton*>(QStringLiteral("painterToolButton"));
}

// The guidance walkthroughs over the running main window, each started as the Home tab
// starts it and driven by the widgets its steps point at.
class LibraryWalkthroughsGuiTest : public WalkthroughWindowTest
{
protected:
    static void start(const QUuid& id) { startWalkthrough(id); }
};

// Pins the row order, titles, step counts and navigation modes. The step counts match the whole
// runs further down: "Add a fixture" has 5 (open the library, Fixtures, a type, the canvas,
// finish), while "Add a scene" has 4, since its click on the canvas is the last step. The tour is
// the one row with navigation mode 1.
TEST_F(LibraryWalkthroughsGuiTest, TheLibraryListsTheEightWalkthroughsWithTheirStepsInOrder)
{
    struct Row
    {
        QUuid id;
        const char* title;
        uint64_t steps;
        int32_t navigation;
    };
    const Row rows[] = {
        {addFixtureWalkthroughId, "Add a fixture", 5, 0},   {addSceneWalkthroughId, "Add a scene", 4, 0},
        {addSpaceWalkthroughId, "Add a space", 4, 0},       {addTagWalkthroughId, "Add a tag set", 5, 0},
        {guiTourWalkthroughId, "Tour the UI", 6, 1},        {patchFixtureWalkthroughId, "Patch a fixture", 2, 0},
        {scheduleEventWalkthroughId, "Schedule an event", 3, 0}, {tagSceneWalkthroughId, "Tag scenes", 4, 0},
    };
    // Data for the three that need it: a fixture type, a placed fixture, a tag and a scene.
    createCommitted<FixtureModel>();
    createCommitted<FixtureInstance>();
    createCommitted<Tag>();
    createScene(Scene::Static);
    // At least eight, not exactly eight: the table fixes the first eight rows and leaves room for
    // others after them.
    ASSERT_GE(library().rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        const QModelIndex index = library().index(row);
        EXPECT_EQ(index.data(WalkthroughLibrary::IdRole).value<QUuid>(), rows[row].id) << row;
        EXPECT_EQ(index.data().toString(), QLatin1String(rows[row].title)) << row;
        // The caller owns the sequence. It is only inspected here and never handed to the
        // executor, so no walkthrough starts.
        std::unique_ptr<WalkthroughSequence> run(library().createSequence(rows[row].id));
        ASSERT_NE(run, nullptr) << rows[row].title;
        EXPECT_EQ(run->title(), QLatin1String(rows[row].title));
        EXPECT_EQ(run->stepCount(), rows[row].steps) << rows[row].title;
        EXPECT_EQ(run->navigationMode(), rows[row].navigation) << rows[row].title;
    }
}

// Builds the project's data up one object at a time and asks after each what has become available,
// so that a condition that is too loose or too strict shows at the step where it goes wrong. At
// the end the project is closed, which must make the first eight rows unavailable whatever data
// they had.
TEST_F(LibraryWalkthroughsGuiTest, TheDataWalkthroughsWaitForTheirObjectsAndNoneRunsWithoutAProject)
{
    EXPECT_FALSE(library().isAvailable(addFixtureWalkthroughId)) << "no fixture type yet";
    EXPECT_FALSE(library().isAvailable(patchFixtureWalkthroughId));
    EXPECT_FALSE(library().isAvailable(tagSceneWalkthroughId));
    for (const QUuid& id : {addSceneWalkthroughId, addSpaceWalkthroughId, addTagWalkthroughId, guiTourWalkthroughId,
                            scheduleEventWalkthroughId})
        EXPECT_TRUE(library().isAvailable(id)) << id.toString().toStdString();

    createCommitted<FixtureModel>();
    EXPECT_TRUE(library().isAvailable(addFixtureWalkthroughId)) << "a fixture type is enough";
    EXPECT_FALSE(library().isAvailable(patchFixtureWalkthroughId)) << "nothing placed on the canvas";
    createCommitted<FixtureInstance>();
    EXPECT_TRUE(library().isAvailable(patchFixtureWalkthroughId));

    // Tag scenes: the "Off" scene does not count, and a scene without a tag is not enough.
    createScene(Scene::StaticContent);
    createCommitted<Tag>();
    EXPECT_FALSE(library().isAvailable(tagSceneWalkthroughId)) << "only a scene that does not play";
    createScene(Scene::Dynamic);
    EXPECT_TRUE(library().isAvailable(tagSceneWalkthroughId));

    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    // The close may leave work in the event queue; it is delivered before the library is asked
    // again.
    deliverPosted();
    for (int row = 0; row < 8; ++row) {
        const QUuid id = library().index(row).data(WalkthroughLibrary::IdRole).value<QUuid>();
        EXPECT_FALSE(library().isAvailable(id)) << row;
        // The library refuses to build the sequence as well, so a caller that skips isAvailable
        // gets null and not a run without a project.
        EXPECT_EQ(library().createSequence(id), nullptr) << row;
    }
}

// A painting walkthrough whose user closes the painter panel instead of choosing a painter
// ends there, rather than leaving its tip waiting for a library that will not come.
TEST_F(LibraryWalkthroughsGuiTest, ClosingThePainterPanelEndsAPaintingWalkthroughAtItsLibraryStep)
{
    // Only the fixture walkthrough needs data; the scene and space walkthroughs are available in a
    // new project.
    createCommitted<FixtureModel>();
    struct Case
    {
        QUuid id;
        const char* secondStep;
    };
    for (const Case& c : {Case{addFixtureWalkthroughId, "Click Fixtures."}, Case{addSceneWalkthroughId, "Click Scenes."},
                          Case{addSpaceWalkthroughId, "Click Space."}}) {
        SCOPED_TRACE(c.secondStep);
        // Made afresh for each case, so the count starts at zero and the expected one belongs to
        // this run alone. The executor is shared, so each case also relies on the run before it
        // having ended.
        QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
        start(c.id);
        ASSERT_TRUE(atStep(QStringLiteral("Click to open the library.")));
        EXPECT_EQ(executor().targetWidget(), painterButton());

        QTest::mouseClick(painterButton(), Qt::LeftButton);
        deliverPosted();
        ASSERT_TRUE(atStep(QLatin1String(c.secondStep)));
        // The first eight digits of the id keep the three pictures from overwriting each other.
        saveForReview(QStringLiteral("walkthrough_%1_library").arg(c.id.toString(QUuid::Id128).left(8)));

        // Closes the panel without a click on a card, so that nothing but its going away can end
        // the step.
        PopoverWidget::closePopovers();
        deliverPosted();
        EXPECT_EQ(finished.count(), 1) << "cancelled with the panel";
        EXPECT_FALSE(executor().isRunning());
    }
}

// Starts the tour with both side panels hidden and nothing of the space kind selected, so that the
// checks after the start prove the tour itself showed the panels and selected the space. It then
// goes through the six stops with the Tab key, comparing text, target and visibility at each.
TEST_F(LibraryWalkthroughsGuiTest, TheTourShowsTheHiddenPanelsSelectsTheFirstSpaceAndVisitsSixPlaces)
{
    ZelvoPreferences& preferences = *engine().workspaceServices().preferences();
    // The fixture puts the panels back as the other tests find them.
    preferences.action(ZelvoPreferences::BrowserVisible)->setChecked(false);
    preferences.action(ZelvoPreferences::ToolsVisible)->setChecked(false);
    deliverPosted();
    // The precondition for the visibility check after the start: without it a browser that never
    // hid would pass.
    ASSERT_FALSE(window().browser()->isVisible());
    engine().editingContext().selectionManager()->clearSelection(45);

    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    start(guiTourWalkthroughId);
    QCoreApplication::processEvents();
    ASSERT_TRUE(executor().isRunning());
    EXPECT_TRUE(preferences.action(ZelvoPreferences::BrowserVisible)->isChecked());
    EXPECT_TRUE(preferences.action(ZelvoPreferences::ToolsVisible)->isChecked());
    EXPECT_TRUE(window().browser()->isVisible());
    EXPECT_TRUE(engine().editingContext().selectionManager()->isSelected(45, 0)) << "the first space";

    auto* context = window().findChild<ContextWidget*>();
    struct Place
    {
        QWidget* target;
        const char* text;
    };
    // The targets are looked up once, after the tour has shown the panels. The tools pane is the
    // target of two stops, the fourth and the sixth, so there only the step's text tells them
    // apart.
    const Place places[] = {
        {window().findChild<PlanView*>(), "Canvas"},
        {window().findChild<Browser*>(), "Browser"},
        {window().findChild<PropertiesWidget*>(), "Properties"},
        {context, "Tools"},
        // The transport on the selection context's tool bar.
        {context->findChild<ZelvoTabWidget*>(QStringLiteral("selectionContextTabWidget"))->findChild<QToolBar*>(),
         "Simulation"},
        {context, "Walkthroughs and help"},
    };
    for (size_t i = 0; i < std::size(places); ++i) {
        SCOPED_TRACE(places[i].text);
        ASSERT_TRUE(executor().isRunning());
        ASSERT_NE(places[i].target, nullptr);
        EXPECT_EQ(executor().stepText(), QLatin1String(places[i].text));
        EXPECT_EQ(executor().targetWidget(), places[i].target);
        // On this narrow window one side pane makes way for the other: the step shows the
        // one it points at.
        EXPECT_TRUE(places[i].target->isVisible());
        EXPECT_FALSE(executor().description().isEmpty());
        saveForReview(QStringLiteral("walkthrough_tour_%1").arg(i));
        // Five presses move between the six stops. The sixth press comes after the loop, because
        // the check on the Home page must run while the last stop is still showing.
        if (i + 1 < std::size(places))
            QTest::keyClick(&window(), Qt::Key_Tab);
    }
    EXPECT_TRUE(context->selectionContext()->homePage()->isVisible()) << "the last stop brings Home forward";
    QTest::keyClick(&window(), Qt::Key_Tab);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(executor().isRunning());
}

// The tour opens on the plan with the panels it shows and the space it selects in place: the
// plan it points at first shows as Zoom to fit shows it, not fitted to the view as it was
// before the panels took their room.
TEST_F(LibraryWalkthroughsGuiTest, TheTourShowsThePlanAsZoomToFitShowsIt)
{
    // Hides the panels first, so that the tour has to show them and the canvas gets a different
    // amount of room. A fit made before that change would leave another zoom or origin than the
    // one compared below.
    ZelvoPreferences& preferences = *engine().workspaceServices().preferences();
    preferences.action(ZelvoPreferences::BrowserVisible)->setChecked(false);
    preferences.action(ZelvoPreferences::ToolsVisible)->setChecked(false);
    deliverPosted();
    engine().editingContext().selectionManager()->clearSelection(45);
    auto* view = window().findChild<PlanView*>();
    ASSERT_NE(view, nullptr);

    start(guiTourWalkthroughId);
    deliverPosted();
    QCoreApplication::processEvents();
    ASSERT_TRUE(executor().isRunning());
    ASSERT_EQ(executor().stepText(), QLatin1String("Canvas"));
    // Where the scene's origin falls in the view and the horizontal scale together describe the
    // fit. Both are recorded before Zoom to fit is triggered, since the action overwrites them.
    const QPoint shownOrigin = view->mapFromScene(QPointF(0, 0));
    const double shownZoom = view->transform().m11();

    view->zoomToFitAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(shownZoom, view->transform().m11());
    const QPoint fittedOrigin = view->mapFromScene(QPointF(0, 0));
    // mapFromScene rounds to whole pixels, so the two origins may differ by one pixel along one
    // axis; the zoom is compared as a floating-point value instead.
    EXPECT_LE((shownOrigin - fittedOrigin).manhattanLength(), 1)
        << "the plan's origin shows at " << shownOrigin.x() << ',' << shownOrigin.y() << ", fitted at "
        << fittedOrigin.x() << ',' << fittedOrigin.y();
    executor().stop();
}

// These three walkthroughs lead to helpers opened from buttons on the Control tab, so each must
// first send the user there. The tag and the scene are what "Tag scenes" needs to be available;
// the other two run without data.
TEST_F(LibraryWalkthroughsGuiTest, TheHelperWalkthroughsRaiseTheControlTabFirst)
{
    createCommitted<Tag>();
    createScene(Scene::Static);
    struct Case
    {
        QUuid id;
        const char* secondStep;
    };
    for (const Case& c : {Case{addTagWalkthroughId, "Click Configure Tag Sets."},
                          Case{scheduleEventWalkthroughId, "Click Configure Schedule."},
                          Case{tagSceneWalkthroughId, "Click Tag Scenes."}}) {
        SCOPED_TRACE(c.secondStep);
        // The case before has left the Control tab in front. Going back to Home makes the first
        // step have something to wait for again.
        showSelectionHome();
        start(c.id);
        ASSERT_TRUE(atStep(QStringLiteral("Click Control.")));
        clickControlTab();
        ASSERT_TRUE(atStep(QLatin1String(c.secondStep)));
        // The run is stopped at its second step, before a modal helper opens, and leaves the
        // shared executor free for the next case.
        executor().stop();
    }
}

TEST_F(LibraryWalkthroughsGuiTest, TagScenesStartsWithNoSceneOrSpaceSelected)
{
    createCommitted<Tag>();
    const Archive::ObjectId scene = createScene(Scene::Static);
    // A space is selected and the selection confirmed before the start; otherwise the check that
    // it is gone would hold without the walkthrough doing anything.
    engine().editingContext().selectionManager()->selectSpace(0, SelectionManager::SelectExclusive);
    ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(45, 0));
    start(tagSceneWalkthroughId);
    ASSERT_TRUE(executor().isRunning());
    EXPECT_FALSE(engine().editingContext().selectionManager()->isSelected(45, 0));
    EXPECT_FALSE(engine().editingContext().selectionManager()->isSelected(48, scene));
}

// The step is built on its own, outside the executor, and listens from its construction on. The
// scene it is to react to is therefore created first. Three commits follow: a new scene, a change
// of type and a change of tags, and only the last may complete the step.
TEST_F(LibraryWalkthroughsGuiTest, SetSceneTagsCompletesOnATagChangeOfAnExistingSceneOnly)
{
    const Archive::ObjectId tag = createCommitted<Tag>();
    const Archive::ObjectId scene = createScene(Scene::Static);
    SetSceneTags step(engine().walkthroughHost());
    QSignalSpy completed(&step, &WalkthroughStep::completed);
    createScene(Scene::Dynamic);
    {
        // Each change has its own context and commit, so the step sees them one by one and the
        // count can be checked between them.
        Archive::EditContext context;
        Archive::edit<Scene>(scene)->type = Scene::Dynamic;
        context.commit();
    }
    EXPECT_EQ(completed.count(), 0) << "a new scene and another edit";
    {
        Archive::EditContext context;
        Archive::edit<Scene>(scene)->setTagged(tag, true);
        context.commit();
    }
    EXPECT_EQ(completed.count(), 1);
}

// Covers the user who clicks the canvas without dragging. The release is sent straight to the
// canvas, the step's target, while the first step waits for a drag; it has to end the run, or the
// tip would go on waiting.
TEST_F(LibraryWalkthroughsGuiTest, PatchingEndsWhenAPressOnTheCanvasStartsNoDrag)
{
    createCommitted<FixtureInstance>();
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    start(patchFixtureWalkthroughId);
    ASSERT_TRUE(executor().isRunning());
    auto* canvas = window().findChild<PlanView*>();
    EXPECT_EQ(executor().targetWidget(), canvas);
    EXPECT_EQ(executor().stepText(), QStringLiteral("Click and drag the fixture(s) you want to patch."));
    saveForReview(QStringLiteral("walkthrough_patch_drag"));
    const QPointF at = canvas->rect().center();
    // QMouseEvent needs both the local and the global position. The buttons still held are none,
    // as they are once the left button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &release);
    deliverPosted();
    EXPECT_EQ(finished.count(), 1);
}

// Posts an event to the editing state machine and sees it through: the flush runs the machine's
// queued calls, and the delivery then hands out what those calls posted elsewhere. When it
// returns, a test can check the result at once. The order matters, since a delivery before the
// flush would miss events the flush gives rise to.
void postToMachine(QEvent::Type type)
{
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    machine->postEvent(new QEvent(type));
    ZelvoStateMachine::flushQueuedCalls(machine);
    deliverPosted();
}

// Tests three steps against the real painter, each in a block of its own so that a step from one
// block is destroyed before the next acts. The painter stays armed from the first block to the
// last: the finish button that the third block looks for belongs to the active mode.
TEST_F(LibraryWalkthroughsGuiTest, TheFixtureStepsFollowTheFixturePainter)
{
    FixturePainter& painter = *engine().canvasServices().fixturePainter();
    // A painter without a policy is idle. One left armed by an earlier test would make the steps
    // below react to the wrong change.
    ASSERT_EQ(painter.policy(), nullptr);
    // An unset key is enough, because the step reacts to the painter starting from the library and
    // not to which type was chosen.
    const FixtureModelKey key;
    {
        // Choosing a type in the library is what ends the choice; a clone is no choice.
        SelectFixtureType choose(engine().walkthroughHost());
        EXPECT_EQ(choose.text(), QStringLiteral("Select a fixture type."));
        QSignalSpy chosen(&choose, &WalkthroughStep::completed);
        painter.startFromLibrary(key, false);
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        EXPECT_EQ(chosen.count(), 1);
    }
    {
        AddFixture add(engine().walkthroughHost());
        EXPECT_EQ(add.targetWidget(), window().findChild<PlanView*>());
        QSignalSpy added(&add, &WalkthroughStep::completed);
        QSignalSpy left(&add, &WalkthroughStep::cancelled);
        // A committed fixture stands in for the click on the canvas: the step watches the
        // project's objects, so it completes without any mouse event.
        createCommitted<Fixture>();
        EXPECT_EQ(added.count(), 1);
        EXPECT_EQ(left.count(), 0);
    }
    {
        // Both steps are alive at once, so that a single finish shows the two opposite outcomes:
        // it completes the step that waits for it and cancels the one that still wanted a fixture.
        FinishFixturePainter finish(engine().walkthroughHost());
        AddFixture add(engine().walkthroughHost());
        ASSERT_NE(finish.targetWidget(), nullptr) << "the mode's finish button";
        EXPECT_EQ(finish.targetWidget()->objectName(), QStringLiteral("finishAction"));
        QSignalSpy finished(&finish, &WalkthroughStep::completed);
        QSignalSpy left(&add, &WalkthroughStep::cancelled);
        painter.finish();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(left.count(), 1) << "leaving the painter gives up adding";
    }
}

// Follows the patching gesture through its two steps without a real drag. Starting the painter
// from the patch completes the first step; the second is then given a drop on the canvas, which it
// must swallow and treat as giving up.
TEST_F(LibraryWalkthroughsGuiTest, DroppingAnywhereButOnThePatchIsTakenAwayAndEndsThePatching)
{
    const Archive::ObjectId fixture = createCommitted<Fixture>();
    DragFixture drag(engine().walkthroughHost());
    QSignalSpy dragged(&drag, &WalkthroughStep::completed);
    engine().canvasServices().fixturePainter()->startFromPatch(fixture);
    EXPECT_EQ(dragged.count(), 1) << "the painter carries the fixture";

    // Built only after the painter has started, so that the start does not count among the changes
    // that cancel it.
    DropFixturesOnPatch drop(engine().walkthroughHost());
    QSignalSpy left(&drop, &WalkthroughStep::cancelled);
    QMimeData data;
    QDropEvent elsewhere(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event goes straight to the step's filter. True means that it was consumed, so the canvas
    // would never handle the drop.
    EXPECT_TRUE(drop.filterEvent(window().findChild<PlanView*>(), &elsewhere)) << "taken from the canvas";
    EXPECT_EQ(left.count(), 1);
    engine().canvasServices().fixturePainter()->finish();
    // At least two: the drop accounts for the first, and finishing the painter may report more
    // than one change of the gesture.
    EXPECT_GE(left.count(), 2) << "any change of the gesture";
}

// Arming takes two moves, the mode's event and then a scene type, and the choice counts once for
// both. The step for adding is built afterwards, sees a committed scene as its completion and the
// loss of the scene type as its cancellation.
TEST_F(LibraryWalkthroughsGuiTest, TheSceneStepsFollowTheScenePainter)
{
    ScenePainter& painter = *engine().canvasServices().scenePainter();
    ActivateScenePainter choose(engine().walkthroughHost());
    QSignalSpy chosen(&choose, &WalkthroughStep::completed);
    postToMachine(ActivateScenePainterEvent::type());
    painter.setSceneType(Scene::Static);
    EXPECT_EQ(chosen.count(), 1);

    AddScene add(engine().walkthroughHost());
    QSignalSpy added(&add, &WalkthroughStep::completed);
    QSignalSpy left(&add, &WalkthroughStep::cancelled);
    createScene(Scene::Static);
    EXPECT_EQ(added.count(), 1);
    // Taking the type away is how the scene painter is disarmed. The flush lets the state machine
    // act on it before the count is read.
    painter.setSceneType(ScenePainter::NO_SCENE_TYPE);
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    EXPECT_EQ(left.count(), 1);
}

// Leaving the selection mode for a painter makes every walkthrough unavailable; coming back
// makes the ones that need only that mode available again, each saying so once.
TEST_F(LibraryWalkthroughsGuiTest, TheSpacePainterTakesEveryWalkthroughAwayAndTheSpaceStepsFollowIt)
{
    createCommitted<FixtureModel>();
    // Counts the library's own change signals, not the state of its rows. The fixture model is
    // committed before the spy exists, so its effect on the fixture walkthrough is not counted.
    QSignalSpy changes(&library(), &QAbstractItemModel::dataChanged);

    postToMachine(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>());
    ASSERT_TRUE(engine().editingContext().stateMachine()->spacePainter()->active());
    for (int row = 0; row < 8; ++row)
        EXPECT_FALSE(library().index(row).flags().testFlag(Qt::ItemIsEnabled)) << row;
    // Eight signals come although the patch and tag walkthroughs were unavailable to begin with: a
    // row announces the change of mode even where its availability stays the same. The same holds
    // for the eight on the way back.
    EXPECT_EQ(changes.count(), 8) << "one change per walkthrough";

    // All these steps are created while the painter is active, because the finish button exists as
    // a target only in its mode.
    AddRectangularSpace add(engine().walkthroughHost());
    FinishSpacePainter finish(engine().walkthroughHost());
    EXPECT_EQ(add.text(), QStringLiteral("Click and drag to add a rectangular space."));
    ASSERT_NE(finish.targetWidget(), nullptr);
    EXPECT_EQ(finish.targetWidget()->objectName(), QStringLiteral("finishAction"));
    QSignalSpy added(&add, &WalkthroughStep::completed);
    QSignalSpy left(&add, &WalkthroughStep::cancelled);
    QSignalSpy finished(&finish, &WalkthroughStep::completed);
    createCommitted<Space>();
    EXPECT_EQ(added.count(), 1);
    {
        // A second step of the same class, in a block of its own, checks the cancellation by
        // itself. The outer step hears the same event, which is the first of the two cancellations
        // counted at the end.
        AddRectangularSpace freeform(engine().walkthroughHost());
        QSignalSpy gaveUp(&freeform, &WalkthroughStep::cancelled);
        postToMachine(ActivateFreeformSpacePainterEvent::type());
        EXPECT_EQ(gaveUp.count(), 1) << "a freeform space is another task";
        // Takes the painter back from freeform drawing, so that the deactivation below starts from
        // the ordinary painter state.
        postToMachine(ResetSpacePainterEvent::type());
    }

    // Cleared so that the eight changes expected next belong to the return to selection mode
    // alone.
    changes.clear();
    postToMachine(zelvoStateEventType<ZelvoStateEventKind::DeactivateSpacePainter>());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(left.count(), 2) << "the freeform painter, then leaving the painter";
    EXPECT_EQ(changes.count(), 8);
    for (const QUuid& id : {addFixtureWalkthroughId, addSceneWalkthroughId, addSpaceWalkthroughId,
                            addTagWalkthroughId, guiTourWalkthroughId, scheduleEventWalkthroughId})
        EXPECT_TRUE(library().isAvailable(id)) << id.toString().toStdString();
    EXPECT_FALSE(library().isAvailable(patchFixtureWalkthroughId)) << "still nothing placed";
}

// --- Whole runs ---------------------------------------------------------------------------------

// A one-element fixture type of three channels in the project.
void addFixtureType()
{
    // The key must stay 3, 5, 0: placeFixtureOnCanvas and the test of the Add panel arm the
    // painter with the same key and would otherwise ask for a type the project does not have. The
    // usage tracker is updated inside the context, so that its change is committed together with
    // the type.
    Archive::EditContext context;
    auto type = Archive::create<FixtureModel>();
    type->spec.key = FixtureModelKey(3, 5, 0);
    type->spec.name = QStringLiteral("Spot");
    type->spec.modelClass = ModelClassLed;
    type->elements.resize(1);
    // One patch point that starts at offset 0 and takes 3 channels, which fits the 3 at the front
    // of the key.
    type->elements[0].patchPoints = {{0, 3}};
    UsageTracker::updateFixtureModel(*type);
    context.commit();
}

// The finish button of the mode tool bar, which the painters' last steps point at.
void clickFinish()
{
    // Taken from the step's target and not looked up in the window, so that a step that points at
    // the wrong widget fails here before anything is clicked.
    QWidget* finish = expectTarget("finishAction");
    clickCentre(finish);
}

// Goes through all five steps by clicking only what the current step points at, and checks the
// text before each click. If one step fails to advance, the test stops there and does not click on
// in the wrong state.
TEST_F(LibraryWalkthroughsGuiTest, AddAFixtureRunsToItsEndThroughThePainterPanelTheLibraryAndTheCanvas)
{
    addFixtureType();
    // Compared as a difference, so the test does not depend on how many such objects a new project
    // starts with.
    const uint32_t fixturesBefore = Archive::objectCount(2);
    start(addFixtureWalkthroughId);

    ASSERT_TRUE(atStep(QStringLiteral("Click to open the library.")));
    clickCentre(expectTarget("painterToolButton"));

    ASSERT_TRUE(atStep(QStringLiteral("Click Fixtures.")));
    clickCentre(expectTarget("fixturePainterButton"));

    ASSERT_TRUE(atStep(QStringLiteral("Select a fixture type.")));
    auto* library = qobject_cast<FixtureLibraryWidget*>(expectTarget("fixtureLibraryWidget"));
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->isVisible());
    saveForReview(QStringLiteral("walkthrough_fixture_select_type"));
    clickFirstRow(library->view());

    ASSERT_TRUE(atStep(QStringLiteral("Click on the canvas to add a fixture.")));
    auto* canvas = window().findChild<PlanView*>();
    EXPECT_EQ(executor().targetWidget(), canvas);
    EXPECT_FALSE(window().painterWidget()->isVisible()) << "the panel made way for the canvas";
    const QPoint at = canvas->viewport()->rect().center();
    // The pointer is brought over the spot before the press, as a user's would be, so that the
    // painter has seen it arrive on the canvas.
    hover(canvas->viewport(), at);
    clickCentre(canvas->viewport(), at);
    EXPECT_EQ(Archive::objectCount(2), fixturesBefore + 1);

    ASSERT_TRUE(atStep(QStringLiteral("Click to finish.")));
    saveForReview(QStringLiteral("walkthrough_fixture_finish"));
    // Created just before the click that ends the run, so that what it records first is the end of
    // this last step and not of an earlier one.
    StepEnd end;
    clickFinish();
    EXPECT_FALSE(executor().isRunning());
    EXPECT_EQ(end.first(), QStringLiteral("completed")) << end.said.join(QLatin1Char(' ')).toStdString();
    // The walkthrough being over is not enough: the finish button must also have disarmed the
    // painter, which then has no policy again.
    EXPECT_EQ(engine().canvasServices().fixturePainter()->policy(), nullptr);
}

// Unlike the fixture run, this one has no finishing step: the click that places the scene is the
// fourth and last. The end is therefore recorded around the click on the canvas.
TEST_F(LibraryWalkthroughsGuiTest, AddASceneRunsToItsEndThroughThePainterPanelTheLibraryAndTheCanvas)
{
    const uint32_t scenesBefore = Archive::objectCount(48);
    start(addSceneWalkthroughId);
    ASSERT_TRUE(executor().isRunning());

    clickCentre(expectTarget("painterToolButton"));
    ASSERT_TRUE(atStep(QStringLiteral("Click Scenes.")));
    clickCentre(expectTarget("scenePainterButton"));

    ASSERT_TRUE(atStep(QStringLiteral("Select a scene type.")));
    auto* library = qobject_cast<SceneLibraryWidget*>(expectTarget("sceneLibraryWidget"));
    ASSERT_NE(library, nullptr);
    saveForReview(QStringLiteral("walkthrough_scene_select_type"));
    clickFirstRow(library->view());

    ASSERT_TRUE(atStep(QStringLiteral("Click on the canvas to add a scene.")));
    auto* canvas = window().findChild<PlanView*>();
    EXPECT_EQ(executor().targetWidget(), canvas);
    EXPECT_FALSE(window().painterWidget()->isVisible()) << "the panel made way for the canvas";
    saveForReview(QStringLiteral("walkthrough_scene_canvas"));
    // A spot a little off the centre of the view, 40 to the right and 30 down. The position is in
    // viewport coordinates, the same widget the mouse events go to.
    const QPoint at = canvas->viewport()->rect().center() + QPoint(40, 30);
    hover(canvas->viewport(), at);
    StepEnd end;
    clickCentre(canvas->viewport(), at);
    EXPECT_EQ(Archive::objectCount(48), scenesBefore + 1);
    EXPECT_FALSE(executor().isRunning());
    EXPECT_EQ(end.first(), QStringLiteral("completed")) << end.said.join(QLatin1Char(' ')).toStdString();
}

// Here the card itself arms the painter: there is no library to choose from, so the step after it
// already points at the canvas. The space is drawn by a drag, and a separate finish step leaves
// the mode.
TEST_F(LibraryWalkthroughsGuiTest, AddASpaceRunsToItsEndThroughThePainterPanelADragAndTheFinishButton)
{
    const uint32_t spacesBefore = Archive::objectCount(45);
    start(addSpaceWalkthroughId);
    ASSERT_TRUE(executor().isRunning());

    clickCentre(expectTarget("painterToolButton"));
    ASSERT_TRUE(atStep(QStringLiteral("Click Space.")));
    saveForReview(QStringLiteral("walkthrough_space_card"));
    clickCentre(expectTarget("spacePainterButton"));
    ASSERT_TRUE(engine().editingContext().stateMachine()->spacePainter()->active());

    ASSERT_TRUE(atStep(QStringLiteral("Click and drag to add a rectangular space.")));
    auto* canvas = window().findChild<PlanView*>();
    EXPECT_EQ(executor().targetWidget(), canvas);
    QWidget* port = canvas->viewport();
    // The two corners lie 60 by 40 on either side of the centre, so the drag spans 120 by 80
    // pixels, a real rectangle and not a click.
    const QPoint from = port->rect().center() - QPoint(60, 40);
    const QPoint to = port->rect().center() + QPoint(60, 40);
    drag(port, from, to);
    EXPECT_EQ(Archive::objectCount(45), spacesBefore + 1);

    ASSERT_TRUE(atStep(QStringLiteral("Click to finish.")));
    StepEnd end;
    clickFinish();
    EXPECT_FALSE(engine().editingContext().stateMachine()->spacePainter()->active());
    EXPECT_FALSE(executor().isRunning());
    EXPECT_EQ(end.first(), QStringLiteral("completed")) << end.said.join(QLatin1Char(' ')).toStdString();
}

// The whole "Tag scenes" run: the Control tab, its Tag Scenes button, the real helper's
// scene list and tag view, each found by the object name its step uses; the helper runs
// modally, so the steps inside it are taken from within its event loop.
TEST_F(LibraryWalkthroughsGuiTest, TagScenesRunsToItsEndThroughTheControlTabAndTheSceneTaggingHelper)
{
    Archive::ObjectId tag = Archive::INVALID_OBJECT;
    {
        // Set and tag are made in one context and committed together, so no state is seen in which
        // the tag lacks its set. The tag view shows tags below their sets, so a tag without one
        // would have no chip to click.
        Archive::EditContext context;
        auto set = Archive::create<CustomTagSet>();
        set->userObjectId = UserObjectId(1, QStringLiteral("Moods"));
        UsageTracker::addTagSet(*set);
        auto created = Archive::create<Tag>();
        created->userObjectId = UserObjectId(1, QStringLiteral("Calm"));
        PellixOperations::addTagToTagSet(*created, set->objectId());
        tag = created->objectId();
        context.commit();
    }
    const Archive::ObjectId scene = createScene(Scene::Static);
    // Reads the scene from the database at each call, so the same check works before the commit,
    // after it and after the undo. The bit vector may be shorter than the tag's id, hence the size
    // test before the bit is read; a tag beyond its end is simply not set.
    const auto carries = [&] {
        const bitvector& tags = Archive::get<Scene>(scene)->tags;
        return size_t(tag) < tags.size() && tags.test(size_t(tag));
    };
    // The main window's own undo history. Its length is noted now, so that the helper's work can
    // be measured as a difference.
    QUndoStack& history = *engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = history.count();
    showSelectionHome();

    start(tagSceneWalkthroughId);
    ASSERT_TRUE(atStep(QStringLiteral("Click Control.")));
    clickControlTab();
    ASSERT_TRUE(atStep(QStringLiteral("Click Tag Scenes.")));
    QWidget* button = expectTarget("tagScenesButton");
    saveForReview(QStringLiteral("walkthrough_tag_scenes_button"));

    QString endedBy;
    // The click that opens the helper does not return until it closes, so the steps inside run in
    // this callback. A failed ASSERT leaves only the callback; the values checked after it, such
    // as endedBy, then keep their empty start value and fail as well.
    const bool drove = driveModalHelper<SceneTaggingHelper>(button, [&](SceneTaggingHelper& helper) {
        ASSERT_TRUE(atStep(QStringLiteral("Select a scene."))) << "the helper's showing completed the opening step";
        auto* list = qobject_cast<QListView*>(expectTarget("sceneView"));
        ASSERT_NE(list, nullptr);
        // The row is looked up by the scene's id, because a new project may bring scenes of its
        // own and the list's order is the model's affair.
        const QModelIndex row = helper.engine().sceneTaggingModel()->indexForScene(scene);
        ASSERT_TRUE(row.isValid());
        saveForReview(QStringLiteral("walkthrough_tag_scenes_select"));
        clickCentre(list->viewport(), list->visualRect(row).center());

        ASSERT_TRUE(atStep(QStringLiteral("Select a tag for the scene.")));
        auto* tags = qobject_cast<TaggingEditView*>(expectTarget("tagsView"));
        ASSERT_NE(tags, nullptr);
        // The model has two levels: the first index is the tag set, the second the tag inside it.
        // Only the inner one has a chip to click, and the parent must be passed to reach it.
        const QModelIndex set = tags->model()->index(0, 0);
        const QModelIndex chip = tags->model()->index(0, 0, set);
        ASSERT_TRUE(chip.isValid());
        saveForReview(QStringLiteral("walkthrough_tag_scenes_tag"));
        StepEnd end;
        clickCentre(tags->viewport(), tags->visualRect(chip).center());
        QCoreApplication::processEvents();
        endedBy = end.first();
        // The tag is already on the scene while the helper is still open. The finish button below
        // therefore does not set it, but decides that it stays.
        EXPECT_TRUE(carries());
        EXPECT_FALSE(executor().isRunning());
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(drove);
    EXPECT_EQ(endedBy, QStringLiteral("completed"));
    EXPECT_EQ(window().findChild<SceneTaggingHelper*>(), nullptr) << "gone once it closed";
    EXPECT_TRUE(carries());
    // All that was done in the helper must reach the main history as a single step; the undo below
    // then takes the tag off in one go.
    ASSERT_EQ(history.count(), stepsBefore + 1) << "Commit leaves one step";
    EXPECT_EQ(history.text(history.count() - 1), QStringLiteral("Tag Scenes"));
    history.undo();
    EXPECT_FALSE(carries());
}

// The whole "Add a tag set" run: the Control tab, its Configure Tag Sets button, the real
// helper's tag-set list, its kind menu and the tag-set page, each found by the object name
// or class its step uses; the helper runs modally, so its steps are taken from within its
// event loop.
TEST_F(LibraryWalkthroughsGuiTest, AddATagSetRunsToItsEndThroughTheControlTabAndTheTagHelper)
{
    // Counted before the run, since a new project may already hold tag sets. The count is checked
    // three more times: while the new set's page is open, after the helper closes and after the
    // undo.
    const int setsBefore = Archive::objectCount(TagSet::ARRAY_ID);
    QUndoStack& history = *engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = history.count();
    showSelectionHome();

    start(addTagWalkthroughId);
    ASSERT_TRUE(atStep(QStringLiteral("Click Control.")));
    clickControlTab();
    ASSERT_TRUE(atStep(QStringLiteral("Click Configure Tag Sets.")));
    QWidget* button = expectTarget("configureTagsButton");
    // The step's target is only known as a widget; the cast gives access to its text, which is
    // compared with the helper's title once that is open.
    auto* card = qobject_cast<QAbstractButton*>(button);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), QStringLiteral("Configure Tag Sets..."));

    QString endedBy;
    const bool drove = driveModalHelper<ConfigureTagsHelper>(button, [&](ConfigureTagsHelper& helper) {
        // The card and the helper it opens give the one name.
        EXPECT_EQ(helper.titleLabel()->text() + QStringLiteral("..."), card->text());
        ASSERT_TRUE(atStep(QStringLiteral("Click Add.")));
        auto* list = helper.findChild<ObjectViewWidget*>(QStringLiteral("tagSetList"));
        ASSERT_NE(list, nullptr);
        // The Add button has no name of its own to look for, so the test takes whatever the step
        // points at and checks that it lies inside the tag-set list.
        QWidget* add = executor().targetWidget();
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(list->isAncestorOf(add));
        saveForReview(QStringLiteral("walkthrough_add_tag_set_add"));
        clickCentre(add);

        ASSERT_TRUE(atStep(QStringLiteral("Select a behaviour for the tag set.")));
        auto* menu = qobject_cast<SelectBehaviourPage*>(executor().targetWidget());
        ASSERT_NE(menu, nullptr);
        saveForReview(QStringLiteral("walkthrough_add_tag_set_behaviour"));
        // The page finds its card by the value it stands for and not by text or position, so the
        // test keeps working if the cards are reordered.
        clickCentre(menu->button(QVariant::fromValue(TagSet::Type::Custom)));

        ASSERT_TRUE(atStep(QStringLiteral("Configure the tag set.")));
        expectTarget("helperWidgetContent");
        // The set exists as soon as its page opens, before anything is confirmed. The count must
        // still be the same after the helper closes, and not one higher.
        EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore + 1);
        saveForReview(QStringLiteral("walkthrough_add_tag_set_configure"));
        StepEnd end;
        // The finish button is pressed twice in this run. The first press confirms the new set,
        // completes the walkthrough and leads back to the list of tag sets; the second, on that
        // list, closes the helper.
        clickCentre(helper.finishButton());
        QCoreApplication::processEvents();
        endedBy = end.first();
        EXPECT_FALSE(executor().isRunning());
        // The page id is optional. With no page it becomes -1, so the comparison fails with a
        // readable value and does not throw.
        EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::TagSets);
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(drove);
    EXPECT_EQ(endedBy, QStringLiteral("completed"));
    EXPECT_EQ(window().findChild<ConfigureTagsHelper*>(), nullptr) << "gone once it closed";
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore + 1);
    // Adding the set and configuring it leave one step, so a single undo must bring the count back
    // to where it began.
    ASSERT_EQ(history.count(), stepsBefore + 1);
    EXPECT_EQ(history.text(history.count() - 1), QStringLiteral("Configure Tag Sets"));
    EXPECT_TRUE(undo_text_test::undoOffers(*engine().editingContext().undoManager(), QStringLiteral("Configure Tag Sets")));
    history.undo();
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore);
}

// A fixture of a new type placed by a click on the fitted canvas, as the fixture painter
// places it; its instance id, none when nothing was placed.
Archive::ObjectId placeFixtureOnCanvas()
{
    addFixtureType();
    auto* canvas = window().findChild<PlanView*>();
    QWidget* port = canvas->viewport();
    // Fitted before the position is chosen, so that the plan lies under the middle of the view.
    // Zooming after the click would move the fixture away from the point it was placed at, which
    // is why callers ask the scene for its position again.
    canvas->zoomToFit();
    const QPoint placeAt = port->rect().center() - QPoint(50, 40);
    // Starts the painter directly and not through the Add panel, so that the tests built on this
    // do not depend on the panel. The flush lets the state machine enter the painting mode before
    // the first mouse event arrives.
    engine().canvasServices().fixturePainter()->startFromLibrary(FixtureModelKey(3, 5, 0), false);
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    hover(port, placeAt);
    clickCentre(port, placeAt);
    // Disarmed again, because a press on the canvas would otherwise place another fixture where
    // the callers want to drag it or open its menu.
    engine().canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    Archive::ObjectId instance = Archive::INVALID_OBJECT;
    // Keeps the last instance the iteration gives. With the one fixture placed here that is the
    // one wanted; with none, the invalid id remains and the callers' ASSERT reports it.
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
        instance = it->objectId();
    return instance;
}

// The rows of a menu as a user reads them: texts, "-" for a separator, "Title >" for a
// submenu; hidden actions are not shown and so not listed.
QStringList menuRows(const QMenu& menu)
{
    // A submenu's action also has a plain text, so the order of the tests decides how it reads:
    // separators first, then submenus, then ordinary entries.
    QStringList rows;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            rows << QStringLiteral("-");
        else if (action->menu())
            rows << action->text() + QStringLiteral(" >");
        else
            rows << action->text();
    }
    return rows;
}

// A right click on a fixture of the running window's canvas opens the canvas fixture menu.
TEST_F(LibraryWalkthroughsGuiTest, ARightClickOnAPlacedFixtureOpensTheCanvasFixtureMenu)
{
    const Archive::ObjectId instance = placeFixtureOnCanvas();
    ASSERT_NE(instance, Archive::INVALID_OBJECT);
    auto* canvas = window().findChild<PlanView*>();
    QStringList rows;
    QImage shot;
    // The runner takes the place of showing the menu and waiting for a choice, which would block
    // the test. The rows are read before the menu opens; popup returns at once, so the menu can be
    // painted, grabbed and closed within the callback.
    engine().itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        rows = menuRows(menu);
        menu.popup(QPoint(0, 0));
        QApplication::processEvents();
        shot = menu.grab().toImage();
        menu.close();
    });
    // The runner holds references to this test's local variables and lives in the shared engine.
    // The destructor removes it even when an ASSERT returns early, and since this object is
    // declared after rows and shot, it does so while they still exist.
    struct RestoreMenus
    {
        ~RestoreMenus() { engine().itemContextMenus().setMenuRunner({}); }
    } restoreMenus;
    // mapFromScene gives viewport coordinates, so the event is sent to the viewport and not to the
    // view around it.
    const QPoint at = canvas->mapFromScene(engine().canvasServices().planScene()->fixtureItem(int32_t(
        instance))->scenePos());
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, canvas->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(canvas->viewport(), &click);
    const QStringList expected{QStringLiteral("Clone"),         QStringLiteral("Combine"),
                               QStringLiteral("Change space >"), QStringLiteral("-"),
                               QStringLiteral("Grouping >"),     QStringLiteral("-"),
                               QStringLiteral("Align >"),        QStringLiteral("-"),
                               QStringLiteral("Remove from canvas"), QStringLiteral("Unpatch"),
                               QStringLiteral("-"),              QStringLiteral("Delete")};
    EXPECT_EQ(rows, expected) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shot.isNull());
    korvel::test::saveReviewPicture(shot, QStringLiteral("canvas_fixture_menu"));
}

// Each entry the fixture menu shows off says why in its tool tip, which the menu shows.
TEST_F(LibraryWalkthroughsGuiTest, TheCanvasFixtureMenuSaysWhyAnEntryIsOff)
{
    const Archive::ObjectId instance = placeFixtureOnCanvas();
    ASSERT_NE(instance, Archive::INVALID_OBJECT);
    auto* canvas = window().findChild<PlanView*>();
    // Entry text to tool tip, for the entries that are switched off. It is filled inside the
    // runner, because the menu need not exist once the callback has returned.
    std::map<QString, QString> offEntries;
    bool tipsShown = false;
    engine().itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        // A QMenu does not show its actions' tool tips unless told to, so the reasons would be set
        // but never seen without this property.
        tipsShown = menu.toolTipsVisible();
        for (const QAction* action : menu.actions()) {
            if (!action->isSeparator() && !action->isEnabled())
                offEntries[action->text()] = action->toolTip();
        }
    });
    struct RestoreMenus
    {
        ~RestoreMenus() { engine().itemContextMenus().setMenuRunner({}); }
    } restoreMenus;
    const QPoint at = canvas->mapFromScene(engine().canvasServices().planScene()->fixtureItem(int32_t(
        instance))->scenePos());
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, canvas->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(canvas->viewport(), &click);
    EXPECT_TRUE(tipsShown);
    // Checked before the map is read with brackets, which would insert an empty entry for a
    // missing key and hide the fact that the action was not off at all. With a single unpatched
    // fixture, both Combine and Unpatch have a reason to be off.
    ASSERT_EQ(offEntries.count(QStringLiteral("Combine")), 1u);
    EXPECT_TRUE(offEntries[QStringLiteral("Combine")].contains(
        QStringLiteral("Select two or more fixtures in one space to combine.")));
    ASSERT_EQ(offEntries.count(QStringLiteral("Unpatch")), 1u);
    EXPECT_TRUE(offEntries[QStringLiteral("Unpatch")].contains(QStringLiteral("None of the selected fixtures is patched.")));
}

// The whole run: the drag of a placed fixture completes the first step, the drop step points
// at the Patch tab's grid, and a real drop of the dragged fixture on the grid patches it
// where it lands and ends the run.
TEST_F(LibraryWalkthroughsGuiTest, PatchAFixtureRunsFromTheCanvasDragToADropOnThePatchView)
{
    const Archive::ObjectId instance = placeFixtureOnCanvas();
    ASSERT_NE(instance, Archive::INVALID_OBJECT) << "a fixture on the canvas";
    const auto fixture = int32_t(Archive::get<FixtureInstance>(instance)->fixtureId);
    // The grid shows the project's first DMX universe.
    Archive::ObjectId dmx = Archive::INVALID_OBJECT;
    // The loop runs over all universes but keeps the first DMX one, since a later match finds the
    // variable already set.
    for (auto it = Archive::iterate<Universe>(Archive::currentDatabase()); it.advance();) {
        if (it->address().kind() == UniverseAddress::Dmx && dmx == Archive::INVALID_OBJECT)
            dmx = it.current().objectId();
    }
    ASSERT_NE(dmx, Archive::INVALID_OBJECT);
    // The grid follows the selection, so selecting the universe is how the test chooses where the
    // drop will land. The patch model's universe is confirmed below before anything is dragged.
    engine().editingContext().selectionManager()->selectUniverse(dmx, SelectionManager::SelectExclusive);
    deliverPosted();
    ASSERT_EQ(engine().deviceServices().patchModel()->universeId(), dmx);
    auto* canvas = window().findChild<PlanView*>();
    QWidget* port = canvas->viewport();
    auto* patchView = window().findChild<PatchView*>(QStringLiteral("patchView"));
    ASSERT_NE(patchView, nullptr);
    ASSERT_TRUE(library().isAvailable(patchFixtureWalkthroughId));

    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    start(patchFixtureWalkthroughId);
    ASSERT_TRUE(executor().isRunning());
    EXPECT_EQ(executor().targetWidget(), canvas);
    EXPECT_EQ(executor().stepText(), QStringLiteral("Click and drag the fixture(s) you want to patch."));
    // Filled in while the drag is under way and checked after it. By the time the mouse is
    // released the run is over, and the executor no longer has the drop step to ask about.
    QString stepDuringDrag;
    QWidget* targetDuringDrag = nullptr;
    bool gridShown = false;
    bool acceptedOverGrid = false;
    bool dropped = false;
    int drags = 0;
    // Replaces the platform's drag, which would wait for a real pointer. The painter calls it from
    // within the mouse move that starts the drag, so everything up to the drop happens inside the
    // drag call further down.
    engine().canvasServices().fixturePainter()->setDragRunner([&](QMimeData* data, Qt::DropActions actions,
                                                                  Qt::DropAction, QObject*) {
        // The runner takes over the data and frees it on return. The events below only point to
        // it, and they are gone before it is.
        std::unique_ptr<QMimeData> owned(data);
        ++drags;
        // The start of the drag completes the first step; delivering what it posted brings the
        // executor to the drop step before its text and target are read.
        deliverPosted();
        stepDuringDrag = executor().stepText();
        targetDuringDrag = executor().targetWidget();
        QWidget* grid = patchView->viewport();
        gridShown = grid->isVisible();
        saveForReview(QStringLiteral("walkthrough_patch_drop"));
        // What the drag delivers over the grid: it comes in, moves to channel 21, drops.
        const QPoint at = patchView->cellRect(20).center() - patchView->viewContext().scrollOffset;
        // Qt sends an enter, then moves, then the drop, and the grid is given the same order. It
        // has to accept both of the first two, as a real drag would not drop on a widget that
        // refuses them. Cell indexes count from 0, so cell 20 is channel 21, and the scroll offset
        // is subtracted to turn its place in the grid into one in the viewport.
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(grid, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(grid, &move);
        acceptedOverGrid = enter.isAccepted() && move.isAccepted();
        QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(grid, &drop);
        dropped = drop.isAccepted();
        deliverPosted();
        return false;
    });
    // The runner refers to local variables of this test, so it must be removed however the test
    // ends; otherwise a later drag in the shared application would write to variables that no
    // longer exist.
    struct RestoreDrags
    {
        ~RestoreDrags() { engine().canvasServices().fixturePainter()->setDragRunner({}); }
    } restoreDrags;

    // The canvas fitted itself when the run began: the fixture is found where it is now.
    const QPoint from = canvas->mapFromScene(engine().canvasServices().planScene()->fixtureItem(int32_t(
        instance))->scenePos());
    // 80 across and 60 down is far more than the few pixels Qt asks for before a press and a move
    // count as a drag.
    const QPoint to = from + QPoint(80, 60);
    drag(port, from, to);
    // One runner call for one gesture: further moves with the button held must not start a second
    // drag.
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(stepDuringDrag, QStringLiteral("Drop the fixture(s) at the desired address."));
    EXPECT_EQ(targetDuringDrag, patchView->viewport());
    EXPECT_TRUE(gridShown) << "the Patch tab is raised for the fixtures' context";
    EXPECT_TRUE(acceptedOverGrid);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(finished.count(), 1) << "the drop was the last step";
    EXPECT_FALSE(executor().isRunning());
    // Asks the patch itself and not the view. The first entry must lie in the selected universe at
    // channel index 20, the cell the drop was aimed at, which shows that the scroll offset was
    // handled the same way on both sides.
    const PatchIndex patched = PatchCache::instance()->index().selectFixture(fixture);
    ASSERT_FALSE(patched.empty());
    EXPECT_EQ(patched.begin()->universeId, int32_t(dmx));
    EXPECT_EQ(patched.begin()->firstChannel, 20);
    saveForReview(QStringLiteral("walkthrough_patch_done"));
}

// Once a painter is armed the next click belongs on the canvas, which the walkthroughs
// point at next: the Add panel goes out of its way. Disarming leaves the panel alone.
TEST_F(LibraryWalkthroughsGuiTest, TheAddPanelClosesWhenAPainterIsArmedAndStaysWhenOneIsDisarmed)
{
    addFixtureType();
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool closes;
    };
    // The cases come in pairs, and their order counts: each painter is armed and then disarmed by
    // the next case. A null model id is what disarms the station painter, while a fresh random one
    // arms it, so no device model has to exist in the project.
    const Case cases[] = {
        {"fixture type", [] { engine().canvasServices().fixturePainter()->startFromLibrary(FixtureModelKey(3, 5, 0),
            false); }, true},
        {"no fixture type", [] { engine().canvasServices().fixturePainter()->finish(); }, false},
        {"scene type", [] { engine().canvasServices().scenePainter()->setSceneType(Scene::Static); }, true},
        {"no scene type", [] { engine().canvasServices().scenePainter()->setSceneType(ScenePainter::NO_SCENE_TYPE); },
         false},
        {"device model", [] { engine().canvasServices().stationPainter()->selectModel(QUuid::createUuid()); }, true},
        {"no device model", [] { engine().canvasServices().stationPainter()->selectModel(QUuid()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is clicked only when the panel is closed. After a case that disarms, the
        // panel is still open, and the next case can use it as it is.
        if (!window().painterWidget()->isVisible())
            clickCentre(painterButton());
        ASSERT_TRUE(window().painterWidget()->isVisible());
        c.act();
        // The painter's change reaches the panel and the state machine separately, so both the
        // posted events and the machine's queue are worked off before the panel is looked at.
        deliverPosted();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        EXPECT_EQ(window().painterWidget()->isVisible(), !c.closes);
    }
    // All three painters are disarmed, also when a case failed halfway, so that the next test
    // finds the application in its selection mode.
    engine().canvasServices().stationPainter()->deactivate();
    engine().canvasServices().scenePainter()->setSceneType(ScenePainter::NO_SCENE_TYPE);
    engine().canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
}

// Runs without the walkthrough fixture: the steps are built directly on the host, and no helper is
// open. A step that finds no widget must give null as its target and stay alive, because the
// widget may appear later; one whose widget exists must find it.
TEST(LibrarySteps, AStepWhoseWidgetIsMissingPointsAtNothingAndWaits)
{
    ZelvoAppEngine& engine = walkthrough_gui_driver::engine();
    // The window makes its project page on first use; first in a run, nothing has asked yet.
    ASSERT_NE(window().projectPage(), nullptr);
    DropFixturesOnPatch drop(engine.walkthroughHost());
    AddTagSet add(engine.walkthroughHost());
    SelectScene select(engine.walkthroughHost());
    OpenSceneTaggingHelper open(engine.walkthroughHost());
    // The list's type is written out because the two pointers have different classes, from which
    // the compiler could not work out a common one.
    for (WalkthroughStep* step : std::initializer_list<WalkthroughStep*>{&add, &select})
        EXPECT_EQ(step->targetWidget(), nullptr) << step->text().toStdString();
    // The patch view is in the window: the drop step points at its grid.
    auto* patchView = window().findChild<PatchView*>(QStringLiteral("patchView"));
    ASSERT_NE(patchView, nullptr);
    EXPECT_EQ(drop.targetWidget(), patchView->viewport());
    EXPECT_EQ(drop.bubbleAnchor(), 0x0200);
    EXPECT_EQ(add.bubbleAnchor(), 0x0001);
    EXPECT_EQ(add.targetAnchor(), 0x0201);
    EXPECT_EQ(open.bubbleAnchor(), 0x0201);
    EXPECT_EQ(open.targetAnchor(), 0x0001);

    // A widget of exactly the helper's class being shown completes the opening step.
    QSignalSpy opened(&open, &WalkthroughStep::completed);
    // A plain QWidget shows that the step looks at the class of the widget being shown and not
    // merely at the event: with any show event accepted, the first widget to appear would complete
    // the step.
    QWidget other;
    QShowEvent show;
    open.filterEvent(&other, &show);
    EXPECT_EQ(opened.count(), 0);
}

// Tests the span first on a small tool bar built here, where the order of the buttons is known,
// and then on the real window. The span must start at the first action's button and end at the
// last one's, with "Pause" between them covered.
TEST(LibrarySteps, TheSimulationSpanRunsFromTheFirstControlToTheLast)
{
    QWidget area;
    auto* toolBar = new QToolBar(&area);
    QAction* play = toolBar->addAction(QStringLiteral("Play"));
    toolBar->addAction(QStringLiteral("Pause"));
    QAction* stop = toolBar->addAction(QStringLiteral("Stop"));
    // It belongs to the same parent but is not on the tool bar, so it has no button there. The
    // span must then name no target at all and not fall back on half a range.
    QAction* elsewhere = new QAction(QStringLiteral("Elsewhere"), &area);
    area.resize(400, 60);
    // Laid out as shown, but no window of its own on the screen: one that came and went
    // would leave the main window's next popup menu unexposed.
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.show();
    // Gives the tool bar the size its buttons need, so that they are laid out and have the
    // geometry that the span is compared with.
    toolBar->adjustSize();

    const auto [target, rect] = HighlightSimulation::spanOf(&area, play, stop);
    EXPECT_EQ(target, toolBar);
    QWidget* first = toolBar->widgetForAction(play);
    QWidget* last = toolBar->widgetForAction(stop);
    // The buttons' geometry is relative to the tool bar, and the tool bar is the target returned,
    // so the rectangle can be compared without any mapping.
    EXPECT_EQ(rect.topLeft(), first->geometry().topLeft());
    EXPECT_EQ(rect.bottomRight(), last->geometry().bottomRight());
    EXPECT_EQ(HighlightSimulation::spanOf(&area, play, elsewhere).first, nullptr) << "not on the tool bar";
    EXPECT_EQ(HighlightSimulation::spanOf(&area, nullptr, stop).first, nullptr);

    // In the window the step spans the simulation controller's Play to Stop on the selection
    // context's tool bar, once the window has made its project page.
    ASSERT_NE(walkthrough_gui_driver::window().projectPage(), nullptr);
    HighlightSimulation step(walkthrough_gui_driver::engine().walkthroughHost());
    auto* tabs = walkthrough_gui_driver::window().findChild<ZelvoTabWidget*>(
        QStringLiteral("selectionContextTabWidget"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(step.targetWidget(), tabs->findChild<QToolBar*>());
    EXPECT_FALSE(step.targetRect().isNull());
}

TEST(LibrarySteps, ConfiguringATagSetWithoutItsHelperNamesNoButton)
{
    ConfigureTagSet step(walkthrough_gui_driver::engine().walkthroughHost());
    EXPECT_EQ(step.targetWidget(), nullptr);
    EXPECT_EQ(step.text(), QStringLiteral("Configure the tag set."));
    // The two spaces after "Press" are intended here: the name of the helper's button belongs
    // between them, and with no helper open it is empty. The step still gives its text and does
    // not fail.
    EXPECT_EQ(step.description(), QStringLiteral("Press  to save the changes."));
}

} // namespace
} // namespace library_walkthroughs_gui_test
