// Drags on the plan that reach past what the board holds: a drag held at the view's edge
// scrolls the board's edge into view and stops there, and an array painted across spaces
// puts each fixture in the space it lands in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <QtCore/QScopeGuard>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollBar>

#include "appengine/plan/geometry_cache.h"
#include "appengine/scene_editor.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "archive/typed_access.h"
#include "canvas/scene_painter.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/space_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "fixture_library/fixture_library.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "output/fixture_instance.h"
#include "plan_tools/array_creation_tool.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/fixture_painter.h"
#include "korvel_widgets/canvas/plan_tool_tip.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/touch_station_gui_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/zelvo_plan_view.h"
#include "appengine/zelvo_preferences.h"

namespace plan_edge_drag_gui_test {
namespace {

using namespace walkthrough_gui_driver;


class PlanEdgeDragGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        view = window().findChild<ZelvoPlanView*>();
        ASSERT_NE(view, nullptr);
        rgb = main_window_test::takeLibraryType(QStringLiteral("RGB"));
        ASSERT_NE(rgb, nullptr);
        // No press of these tests is the second of a double click, however fast they run.
        plan().setClickClock(&clicksFarApart);
        settle();
    }
    void TearDown() override
    {
        endPainting();
        plan().setClickClock(nullptr);
        WalkthroughWindowTest::TearDown();
    }

    // An array painting cancelled as its Cancel does, a space painting left, whichever runs.
    static void endPainting()
    {
        ZelvoStateMachine* machine = engine().editingContext().stateMachine();
        if (machine->fixtureArrayPainter()->active())
            clickCentre(visibleButtonOf(machine->fixtureArrayPainter()->cancelAction()));
        if (machine->spacePainter()->active())
            machine->postEvent(new ExitPainterEvent());
        settle();
    }

    ZelvoPlanScene& plan() const { return *engine().canvasServices().planScene(); }
    QPoint onView(const QPointF& boardFraction) const
    {
        const QRectF board = plan().sceneRect();
        return view->mapFromScene(board.topLeft() + QPointF(board.width() * boardFraction.x(),
                                                            board.height() * boardFraction.y()));
    }
    // The board fitted, zoomed in three steps and its middle shown: it goes on past every
    // edge of the view.
    void showBoardLargerThanView()
    {
        view->zoomToFit();
        settle();
        for (int i = 0; i < 3; ++i)
            view->transformController()->zoomInAction()->trigger();
        view->centerOn(plan().sceneRect().center());
        settle();
    }
    // The board's edges where the view shows them, in viewport pixels.
    QRectF boardOnView() const { return view->viewportTransform().mapRect(plan().sceneRect()); }

    // A hand's drag: what each move posts runs before the next one comes; the button is
    // still held at the end.
    void pressAndDrag(const QPoint& from, const QPoint& to, int steps = 8)
    {
        QWidget* port = view->viewport();
        hover(port, from);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(port, from + (to - from) * i / steps);
            settle();
        }
    }
    void drawSpace(const QPointF& from, const QPointF& to)
    {
        clickCentre(window().findChild<QWidget*>(QStringLiteral("painterToolButton")));
        clickCentre(window().painterWidget()->findChild<QWidget*>(QStringLiteral("spacePainterButton")));
        ASSERT_TRUE(engine().editingContext().stateMachine()->spacePainter()->active());
        pressAndDrag(onView(from), onView(to));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onView(to));
        settle();
        engine().editingContext().stateMachine()->postEvent(new ExitPainterEvent());
        settle();
    }
    void armArrayTool()
    {
        engine().canvasServices().fixturePainter()->startFromLibrary(rgb->key, false);
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    }
    const ArrayCreationToolPropertyModel& arrayTool() const
    {
        return *engine().workspaceServices().arrayCreationToolPropertyModel();
    }

    ZelvoPlanView* view = nullptr;
    const FixtureLibraryEntry* rgb = nullptr;
};

// An array and a space dragged from the board's middle to 6 px above the view's bottom and
// held there, the pointer standing still while the view's auto-scroll ticks: the view
// scrolls until the board's bottom edge meets the view's bottom, not beyond, in steps a
// user can follow; once there the array no longer grows and the space no longer stretches.
TEST_F(PlanEdgeDragGuiTest, AHeldDragAtTheViewsEdgeScrollsToTheBoardsEdgeAndNoFurther)
{
    const struct
    {
        const char* what;
        bool array;
    } drags[] = {{"an array", true}, {"a space", false}};
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        for (const auto& drag : drags) {
            SCOPED_TRACE(std::string(drag.what) + " at " + std::to_string(screen.width()));
            showBoardLargerThanView();
            QWidget* port = view->viewport();
            ASSERT_GT(boardOnView().bottom(), port->height() + 100) << "the board goes on below the view";

            if (drag.array) {
                armArrayTool();
            } else {
                clickCentre(window().findChild<QWidget*>(QStringLiteral("painterToolButton")));
                clickCentre(window().painterWidget()->findChild<QWidget*>(QStringLiteral("spacePainterButton")));
            }
            const QPoint from = port->rect().center() - QPoint(port->width() / 4, port->height() / 4);
            pressAndDrag(from, QPoint(port->width() / 2, port->height() - 6));
            // The pointer held 6 px above the view's bottom as the view stands once the panes
            // have made room for the drawing tool, the last move arriving there: the view's
            // own timer, too, finds it there whenever it ticks.
            const QPoint held(port->width() / 2, port->height() - 6);
            QCursor::setPos(port->mapToGlobal(held));
            QTest::mouseMove(port, held);
            settle();
            ASSERT_TRUE(view->autoScroll().isRunning()) << "a drag held at the edge scrolls";
            saveForReview(QStringLiteral("drag_held_at_the_edge_%1").arg(screen.width()));

            AutoScrollController& scroll = view->autoScroll();
            QScrollBar* bar = view->verticalScrollBar();
            const auto grid = [this] { return arrayTool().parameters().elementCount; };
            int ticks = 0;
            int largestStep = 0;
            for (; ticks < 1000 && scroll.isRunning(); ++ticks) {
                const int before = bar->value();
                scroll.tick();
                settle();
                largestStep = std::max(largestStep, bar->value() - before);
            }
            ASSERT_FALSE(scroll.isRunning()) << "the scrolling stops by itself";
            EXPECT_LE(largestStep, 32) << "a step the eye can follow";
            const double bottom = boardOnView().bottom();
            EXPECT_GE(bottom, port->height()) << "scrolled past the board's edge";
            EXPECT_LT(bottom, port->height() + 1) << "stopped short of the board's edge";

            // Held still there, nothing moves and nothing grows.
            const int shown = bar->value();
            const QSize drawn = grid();
            scroll.start(AutoScrollController::Horizontal | AutoScrollController::Vertical);
            for (int i = 0; i < 20; ++i) {
                scroll.tick();
                settle();
            }
            EXPECT_EQ(bar->value(), shown);
            if (drag.array) {
                EXPECT_EQ(grid(), drawn) << "the array grows while the mouse stands still";
            }
            QTest::mouseRelease(port, Qt::LeftButton, {}, held);
            settle();
            endPainting();
            // The next drag starts on the bare board again.
            if (!drag.array)
                helper_gui_driver::projectHistory().undo();
            settle();
        }
    }
}

// Two spaces drawn side by side on the board, and an array painted from the bare board
// above them across both: each fixture is in the space it stands in, as a fixture placed
// alone would be, in the project and in the properties pane.
TEST_F(PlanEdgeDragGuiTest, AnArrayPaintedAcrossSpacesPutsEachFixtureInTheSpaceItLandsIn)
{
    helper_gui_driver::resizeToScreen(1600, 1000);
    settle();
    view->zoomToFit();
    settle();
    drawSpace(QPointF(0.15, 0.45), QPointF(0.45, 0.8));
    const Archive::ObjectId left = newestOf<Space>();
    drawSpace(QPointF(0.55, 0.45), QPointF(0.85, 0.8));
    const Archive::ObjectId right = newestOf<Space>();
    ASSERT_NE(left, right);

    armArrayTool();
    pressAndDrag(onView(QPointF(0.1, 0.1)), onView(QPointF(0.9, 0.9)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onView(QPointF(0.9, 0.9)));
    settle();
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    ASSERT_TRUE(machine->fixtureArrayPainter()->active());
    ASSERT_EQ(arrayTool().parameters().space, 0) << "the drag began on the bare board";
    saveForReview(QStringLiteral("array_across_two_spaces"));
    const uint32_t before = Archive::objectCount(FixtureInstance::ARRAY_ID);
    clickCentre(visibleButtonOf(machine->fixtureArrayPainter()->commitAction()));
    settle();
    ASSERT_GT(Archive::objectCount(FixtureInstance::ARRAY_ID), before) << "the array was committed";

    GeometryCache& geometry = *engine().canvasServices().geometryCache();
    std::map<Archive::ObjectId, int> inSpace;
    Archive::ObjectId inRight = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();) {
        const QPointF onPlan = geometry.toPlan(it->location);
        const int32_t under = plan().spaceItemAt(onPlan);
        EXPECT_EQ(int32_t(it->location.spaceId), under)
            << "fixture instance " << it.current().objectId() << " at " << onPlan.x() << ", " << onPlan.y();
        ++inSpace[Archive::ObjectId(it->location.spaceId)];
        if (it->location.spaceId == right)
            inRight = it.current().objectId();
    }
    EXPECT_GT(inSpace[0], 0) << "fixtures on the bare board";
    EXPECT_GT(inSpace[left], 0) << "fixtures in the left space";
    EXPECT_GT(inSpace[right], 0) << "fixtures in the right space";

    // One of the right space's fixtures clicked: its page names that space.
    QTest::keyClick(&window(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(machine->select()->active()) << "Escape finished the painter";
    ASSERT_NE(inRight, Archive::INVALID_OBJECT);
    const auto instance = Archive::get<FixtureInstance>(inRight);
    const QPoint at = view->mapFromScene(geometry.toPlan(instance->location));
    hover(view->viewport(), at);
    clickCentre(view->viewport(), at);
    settle();
    auto* box = window().propertiesWidget()->findChild<QComboBox*>(QStringLiteral("fixtureSpace"));
    ASSERT_NE(box, nullptr);
    // The box lists the spaces with their ids beside their names.
    EXPECT_EQ(box->currentData(Qt::UserRole + 1).toUInt(), uint(right));
    EXPECT_FALSE(box->currentText().isEmpty());
    saveForReview(QStringLiteral("array_fixture_in_the_right_space"));
}

// With the properties pane hidden, or shown beforehand, at 1024 x 768 and 1600 x 1000, the
// plan fitted: RGB chosen with + > Fixtures and an array dragged from inside the second space
// about 90 px right and 60 px down, or from near the board's right or bottom edge inward, a
// space drawn, a scene and a device placed the same way. The pane the array painter opens as
// the drag turns into an array, and any other change of the layout, leave the plan's point
// under the pointer where it was: the array follows the hand, small and inside its space,
// whether the pane was shown or not, a space begins where the press was, and the scene a press
// places keeps under the hand as its editor's panes open. Let go, the plan stays where the hand
// left it, at the zoom it had before the press: nothing refits it unasked.
TEST_F(PlanEdgeDragGuiTest, APaneThatOpensAsAToolStartsLeavesThePlanUnderThePointer)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    QWidget* port = view->viewport();
    preferences->setValue(ZelvoPreferences::BrowserVisible, false);
    for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        // A small screen at double size leaves a window of 512 x 384, where no side pane
        // fits beside the plan at all.
        if (window().width() < 2 * PropertiesWidget::panelWidth(window().style()))
            continue;
        // Two spaces side by side on the board.
        const QRectF board = plan().sceneRect();
        for (const double left : {0.1, 0.55}) {
            const QRectF space(board.width() * left, board.height() * 0.3, board.width() * 0.35, board.height() * 0.4);
            ASSERT_TRUE(engine().editingContext().undoManager()->push(new CreateSpaceCommand(
                0, board.topLeft() + space.topLeft(), QPolygonF(QRectF(QPointF(), space.size())),
                engine().editingContext(), engine().nextSpaceColour(), preferences)));
        }
        const Archive::ObjectId second = newestOf<Space>();
        for (const bool paneShown : {false, true}) {
            SCOPED_TRACE(std::string(paneShown ? "pane shown" : "pane hidden") + " at " +
                         std::to_string(screen.width()));
            preferences->setValue(ZelvoPreferences::PropertiesVisible, paneShown);
            settle();
            view->zoomToFit();
            settle();
            enum Tool { Array, SpaceTool, SceneTool, DeviceTool };
            const std::pair<const char*, Tool> tools[] = {
                {"an array", Array}, {"a space", SpaceTool}, {"a scene", SceneTool}, {"a device", DeviceTool}};
            // Where the press falls: inside the second space, dragged right and down, or on the
            // bare board near its right or its bottom edge, dragged inward.
            enum Place { InSecond, NearRight, NearBottom };
            const std::pair<const char*, Place> places[] = {
                {"in the second space", InSecond}, {"near the right edge", NearRight}, {"near the bottom edge", NearBottom}};
            for (const auto& [what, kind] : tools)
            for (const auto& [where, place] : places) {
                SCOPED_TRACE(std::string(what) + " " + where);
                view->zoomToFit();
                settle();
                const int history = helper_gui_driver::projectHistory().index();
                if (kind == Array) {
                    // The Add menu on its main page, whatever the scene placed before turned to.
                    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Spaces);
                    settle();
                    ASSERT_NO_FATAL_FAILURE(main_window_test::openFixtureLibrary());
                    ASSERT_NO_FATAL_FAILURE(main_window_test::clickFixtureLibraryRow(QStringLiteral("RGB")));
                } else if (kind == SpaceTool) {
                    clickCentre(window().findChild<QWidget*>(QStringLiteral("painterToolButton")));
                    clickCentre(window().painterWidget()->findChild<QWidget*>(QStringLiteral("spacePainterButton")));
                } else if (kind == SceneTool) {
                    engine().canvasServices().scenePainter()->setSceneType(Scene::Static);
                } else {
                    ASSERT_NO_FATAL_FAILURE(main_window_test::chooseDeviceModel(QStringLiteral("Rezar 5")));
                }
                settle();
                // The press where the user sees the second space once the tool is armed.
                const QRectF inSecond = view->mapFromScene(plan().spaceItem(int32_t(second))->sceneBoundingRect())
                                            .boundingRect();
                QPoint from = (inSecond.topLeft() + QPointF(inSecond.width() * 0.2, inSecond.height() * 0.3)).toPoint();
                // About 90 x 60 px at 1024 x 768: half the space's width, two fifths of its height.
                QPoint by(int(inSecond.width() * 0.5), int(inSecond.height() * 0.4));
                if (place == NearRight) {
                    from = onView(QPointF(0.97, 0.5));
                    by = QPoint(-by.x(), -by.y() / 2);
                } else if (place == NearBottom) {
                    from = onView(QPointF(0.5, 0.97));
                    by = QPoint(-by.x() / 2, -by.y());
                }
                ASSERT_TRUE(port->rect().contains(from)) << "the board's edge is in sight";
                // A device's helper opens as the press places it, and is closed unchanged.
                if (kind == DeviceTool) {
                    touch_station_gui_test::whenTouchStationHelperShows(
                        [](ConfigureTouchStationHelper* helper) { helper->reject(); }, 20);
                }
                hover(port, from);
                QCursor::setPos(port->mapToGlobal(from));
                settle();
                const QPointF pressed = view->mapToScene(from);
                const double zoom = view->transform().m11();
                // The hand moves on the screen, whatever the window does under it.
                const QPoint onScreen = port->mapToGlobal(from);
                QTest::mousePress(port, Qt::LeftButton, {}, from);
                settle();
                const double pixel = 1.0 / view->transform().m11();
                for (int i = 1; i <= 8; ++i) {
                    QTest::mouseMove(port, port->mapFromGlobal(onScreen + by * i / 8));
                    settle();
                    const QPointF under = view->mapToScene(port->mapFromGlobal(onScreen));
                    ASSERT_NEAR(under.x(), pressed.x(), pixel) << "step " << i;
                    ASSERT_NEAR(under.y(), pressed.y(), pixel) << "step " << i;
                }
                if (kind == Array) {
                    ASSERT_TRUE(machine->fixtureArrayPainter()->active());
                    EXPECT_EQ(window().propertiesPane()->isVisible(), true) << "the array's settings show";
                    const QSize grid = arrayTool().value(13).toSize();
                    EXPECT_LT(grid.width() * grid.height(), 200) << grid.width() << " x " << grid.height();
                    // The array spans the drag on the plan, to within one fixture's step.
                    const QPointF reached = view->mapToScene(port->mapFromGlobal(onScreen + by));
                    const QSizeF step = arrayTool().value(7).toSizeF() + arrayTool().value(16).toSizeF();
                    const QPointF centre = arrayTool().value(12).toPointF();
                    EXPECT_NEAR(centre.x(), (pressed.x() + reached.x()) / 2, step.width());
                    EXPECT_NEAR(centre.y(), (pressed.y() + reached.y()) / 2, step.height());
                    EXPECT_FALSE(arrayTool().errorStatus()->outsideSpace()) << "it stays inside its space";
                    saveForReview(QStringLiteral("array_follows_the_hand_%1_%2")
                                      .arg(paneShown ? QStringLiteral("pane_shown") : QStringLiteral("pane_hidden"))
                                      .arg(screen.width()));
                }
                QTest::mouseRelease(port, Qt::LeftButton, {}, port->mapFromGlobal(onScreen + by));
                settle();
                {
                    // The plan stays still under the hand, at its zoom, once the button is let go.
                    const QPointF under = view->mapToScene(port->mapFromGlobal(onScreen));
                    EXPECT_NEAR(under.x(), pressed.x(), pixel) << "released";
                    EXPECT_NEAR(under.y(), pressed.y(), pixel) << "released";
                    EXPECT_EQ(view->transform().m11(), zoom) << "released";
                }
                if (kind == SpaceTool && newestOf<Space>() != second) {
                    // The space drawn has its corner where the press was, on the grid's snap
                    // nearest it.
                    const QRectF rect = plan().spaceItem(int32_t(newestOf<Space>()))->sceneBoundingRect();
                    EXPECT_NEAR(by.x() > 0 ? rect.left() : rect.right(), pressed.x(), 2 * pixel + 100);
                    EXPECT_NEAR(by.y() > 0 ? rect.top() : rect.bottom(), pressed.y(), 2 * pixel + 100);
                }
                // The scene placed by the press opened in its editor, whose panes came with it.
                SceneEditor* editor = engine().editingContext().sceneEditor();
                if (kind == SceneTool && editor->hasEditedScene()) {
                    editor->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
                    clickCentre(visibleButtonOf(editor->cancelAction()));
                    settleEditor();
                    editor->setAsker({});
                }
                if (kind == SceneTool)
                    engine().canvasServices().scenePainter()->setSceneType(ScenePainter::NO_SCENE_TYPE);
                if (kind == DeviceTool)
                    engine().canvasServices().stationPainter()->deactivate();
                if (kind != Array)
                    machine->postEvent(new ExitPainterEvent());
                endPainting();
                settle();
                // What the tool made goes again, for the next one.
                while (helper_gui_driver::projectHistory().index() > history)
                    helper_gui_driver::projectHistory().undo();
                settle();
            }
        }
        // The next screen starts on the bare board.
        helper_gui_driver::projectHistory().undo();
        helper_gui_driver::projectHistory().undo();
        settle();
    }
}

// The browser shown and the properties pane hidden, the plan zoomed in a step past its fit:
// an array dragged inward from near the view's right edge and let go, then committed, and
// another cancelled. The array's pane opens as the drag begins and closes with the Commit
// or the Cancel, and the plan stays where the user left it, on the screen and at its zoom,
// until Zoom To Fit fits it again into the wider view.
TEST_F(PlanEdgeDragGuiTest, ThePlanStaysInPlaceAsTheArraysPaneCloses)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    QWidget* port = view->viewport();
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    preferences->setValue(ZelvoPreferences::PropertiesVisible, false);
    for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(std::to_string(screen.width()));
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        // A small screen at double size leaves a window where no side pane fits beside the
        // plan at all.
        if (window().width() < 2 * PropertiesWidget::panelWidth(window().style()))
            continue;
        const QRectF board = plan().sceneRect();
        const QRectF area(board.width() * 0.2, board.height() * 0.2, board.width() * 0.6, board.height() * 0.6);
        ASSERT_TRUE(engine().editingContext().undoManager()->push(new CreateSpaceCommand(
            0, board.topLeft() + area.topLeft(), QPolygonF(QRectF(QPointF(), area.size())),
            engine().editingContext(), engine().nextSpaceColour(), preferences)));
        const Archive::ObjectId space = newestOf<Space>();
        const int history = helper_gui_driver::projectHistory().index();
        for (const bool zoomedIn : {false, true})
        for (const bool commit : {true, false}) {
            SCOPED_TRACE(std::string(zoomedIn ? "zoomed in, " : "fitted, ") + (commit ? "committed" : "cancelled"));
            // Begun from Home, whose tab the array's Patch tab replaces below the plan.
            engine().workspaceServices().contextManager()->setContext(ZelvoContext::Home);
            settle();
            view->zoomToFit();
            settle();
            if (zoomedIn) {
                view->transformController()->zoomInAction()->trigger();
                view->centerOn(plan().spaceItem(int32_t(space))->sceneBoundingRect().center());
                settle();
            }
            const double zoom = view->transform().m11();
            ASSERT_NO_FATAL_FAILURE(main_window_test::openFixtureLibrary());
            ASSERT_NO_FATAL_FAILURE(main_window_test::clickFixtureLibraryRow(QStringLiteral("RGB")));
            settle();
            const auto spaceOnScreen = [&] {
                const QRect rect = view->mapFromScene(plan().spaceItem(int32_t(space))->sceneBoundingRect()).boundingRect();
                return QRect(port->mapToGlobal(rect.topLeft()), rect.size());
            };
            const QRect before = spaceOnScreen();
            // Where the space stands on the screen, to within a pixel's rounding.
            const auto expectInPlace = [&](const char* when) {
                const QRect now = spaceOnScreen();
                EXPECT_LE((now.topLeft() - before.topLeft()).manhattanLength(), 2) << when;
                EXPECT_LE((now.bottomRight() - before.bottomRight()).manhattanLength(), 2) << when;
            };
            // Near the view's right edge, or the board's where that ends first.
            const QPoint from(int(std::min(port->width() * 0.95, boardOnView().right() - 8)), port->height() / 2);
            ASSERT_TRUE(board.contains(view->mapToScene(from))) << "pressed on the board";
            pressAndDrag(from, from - QPoint(port->width() / 5, port->height() / 8));
            ASSERT_TRUE(machine->fixtureArrayPainter()->active());
            ASSERT_TRUE(window().propertiesPane()->isVisible()) << "the array's settings show";
            QTest::mouseRelease(port, Qt::LeftButton, {}, from - QPoint(port->width() / 5, port->height() / 8));
            settle();
            expectInPlace("released");
            clickCentre(visibleButtonOf(commit ? machine->fixtureArrayPainter()->commitAction()
                                               : machine->fixtureArrayPainter()->cancelAction()));
            settle();
            endPainting();
            machine->postEvent(new ExitPainterEvent());
            settle();
            EXPECT_FALSE(window().propertiesPane()->isVisible()) << "the pane went with the array";
            expectInPlace("the pane closed");
            EXPECT_EQ(view->transform().m11(), zoom);
            EXPECT_EQ(helper_gui_driver::projectHistory().index(), history + (commit ? 1 : 0));
            while (helper_gui_driver::projectHistory().index() > history)
                helper_gui_driver::projectHistory().undo();
            settle();
        }
        // Asked, the plan is fitted into the view it has: the board whole in sight, centred.
        view->zoomToFit();
        settle();
        const QRectF shown = boardOnView();
        EXPECT_TRUE(QRectF(port->rect()).adjusted(-1, -1, 1, 1).contains(shown));
        EXPECT_NEAR(shown.center().x(), QRectF(port->rect()).center().x(), 2);
        EXPECT_NEAR(shown.center().y(), QRectF(port->rect()).center().y(), 2);
        helper_gui_driver::projectHistory().undo();
        settle();
    }
}

// The board fitted in the view and an array dragged from its middle to far past the view's
// corner and held while the view's auto-scroll ticks: the array ends at the board's edge,
// never holds more fixtures than the project can take, and while it cannot be committed its
// Commit is off and says why.
TEST_F(PlanEdgeDragGuiTest, AnArrayDraggedPastTheBoardEndsAtItsEdge)
{
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    // A space in the board's middle, for an array begun inside it.
    const QRectF board = plan().sceneRect();
    const QRectF middle(board.center() - QPointF(board.width() * 0.1, board.height() * 0.1),
                        QSizeF(board.width() * 0.2, board.height() * 0.2));
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new CreateSpaceCommand(
        0, middle.topLeft(), QPolygonF(QRectF(QPointF(), middle.size())), engine().editingContext(),
        engine().nextSpaceColour(), engine().workspaceServices().preferences())));
    const struct
    {
        const char* what;
        QPointF from;
        bool inSpace;
    } drags[] = {{"from the bare board", QPointF(0.3, 0.3), false}, {"from inside a space", QPointF(0.5, 0.5), true}};
    for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        for (const auto& drag : drags) {
            SCOPED_TRACE(std::string(drag.what) + " at " + std::to_string(screen.width()));
            view->zoomToFit();
            settle();
            armArrayTool();
            settle();
            QWidget* port = view->viewport();
            const QPoint from = onView(drag.from);
            const QPoint far = port->rect().bottomRight() + QPoint(200, 200);
            pressAndDrag(from, far);
            QCursor::setPos(port->mapToGlobal(far));
            QTest::mouseMove(port, far);
            settle();
            AutoScrollController& scroll = view->autoScroll();
            for (int ticks = 0; ticks < 1000 && scroll.isRunning(); ++ticks) {
                scroll.tick();
                settle();
            }
            ASSERT_TRUE(machine->fixtureArrayPainter()->active());
            const QSizeF step = arrayTool().value(7).toSizeF() + arrayTool().value(16).toSizeF();
            const QSize grid = arrayTool().value(13).toSize();
            const QPointF centre = arrayTool().value(12).toPointF();
            const QPointF farCorner = centre + QPointF(grid.width() * step.width(), grid.height() * step.height()) / 2;
            EXPECT_LE(farCorner.x(), board.right() + step.width()) << "the array ends at the board's right edge";
            EXPECT_LE(farCorner.y(), board.bottom() + step.height()) << "the array ends at the board's bottom edge";
            const int capacity = arrayTool().errorStatus()->capacity();
            EXPECT_LE(grid.width() * grid.height(), std::max(1, capacity)) << "never more than the project can take";
            // Begun inside the space, it reaches out of it: Commit is off and says why.
            QAction* commit = machine->fixtureArrayPainter()->commitAction();
            const FixtureArray::ErrorStatus& status = *arrayTool().errorStatus();
            EXPECT_EQ(status.outsideSpace(), drag.inSpace);
            EXPECT_EQ(commit->isEnabled(), !status.outsideSpace() && !status.tooManyFixtures());
            if (!commit->isEnabled()) {
                const QString why = plainTip(commit->toolTip());
                EXPECT_TRUE(why.contains(QStringLiteral("A fixture is outside the parent space.")))
                    << why.toStdString();
                QToolButton* button = visibleButtonOf(commit);
                ASSERT_NE(button, nullptr);
                EXPECT_FALSE(button->isEnabled()) << "the button shows it off";
            }
            saveForReview(QStringLiteral("array_dragged_past_the_board_%1_%2")
                              .arg(drag.inSpace ? QStringLiteral("space") : QStringLiteral("board"))
                              .arg(screen.width()));
            QTest::mouseRelease(port, Qt::LeftButton, {}, far);
            settle();
            endPainting();
        }
    }
}

// The board larger than the view, an array dragged from 8 px inside each of the view's edges
// inward: its position tip ("32, 12") and its count tip ("10×4") lie whole inside the view
// while the drag goes on, once it is let go, and after the view scrolls.
TEST_F(PlanEdgeDragGuiTest, TheTipsOfAnArrayDrawnNearTheViewsEdgesLieInsideTheView)
{
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    const struct
    {
        const char* what;
        QPointF from; // the press as fractions of the view, 8 px in from its edge
        QPoint by;    // the drag, inward
    } drags[] = {
        {"from the left edge", QPointF(0, 0.5), QPoint(120, 60)},
        {"from the top edge", QPointF(0.5, 0), QPoint(120, 60)},
        {"from the right edge", QPointF(1, 0.5), QPoint(-120, -60)},
        {"from the bottom edge", QPointF(0.5, 1), QPoint(-120, -60)},
        {"from the top right corner", QPointF(1, 0), QPoint(-120, 60)},
        {"from the bottom left corner", QPointF(0, 1), QPoint(120, -60)},
    };
    const auto tipsInside = [&](const char* when) {
        SCOPED_TRACE(when);
        QWidget* port = view->viewport();
        // Made as the first array is drawn.
        ArrayCreationTool* tool = plan().arrayCreationTool();
        ASSERT_NE(tool, nullptr);
        for (PlanToolTip* tip : {tool->positionTip(), tool->sizeTip()}) {
            ASSERT_TRUE(tip->isVisible());
            const QRectF box = tip->deviceTransform(view->viewportTransform()).mapRect(tip->boundingRect());
            EXPECT_TRUE(QRectF(port->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                << tip->textItem()->text().toStdString() << " at " << box.left() << ", " << box.top() << " to "
                << box.right() << ", " << box.bottom() << " in a view " << port->width() << " x " << port->height();
        }
    };
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        for (const auto& drag : drags) {
            SCOPED_TRACE(std::string(drag.what) + " at " + std::to_string(screen.width()));
            showBoardLargerThanView();
            armArrayTool();
            settle();
            QWidget* port = view->viewport();
            const QRect inner = port->rect().adjusted(8, 8, -8, -8);
            const QPoint from(inner.left() + int(inner.width() * drag.from.x()),
                              inner.top() + int(inner.height() * drag.from.y()));
            pressAndDrag(from, from + drag.by);
            ASSERT_TRUE(machine->fixtureArrayPainter()->active());
            tipsInside("drawing");
            QTest::mouseRelease(port, Qt::LeftButton, {}, from + drag.by);
            settle();
            tipsInside("let go");
            helper_gui_driver::pictureInBothThemes(QStringLiteral("array_tips_inside_the_view_%1_%2")
                              .arg(QString::fromLatin1(drag.what).replace(' ', '_'))
                              .arg(screen.width()));
            // Scrolled so that the array's corner leaves the view, the tips stay in it.
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + drag.by.x() * 2);
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + drag.by.y() * 2);
            settle();
            tipsInside("scrolled");
            endPainting();
        }
    }
}

} // namespace
} // namespace plan_edge_drag_gui_test
