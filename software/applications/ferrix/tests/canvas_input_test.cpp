/*
 * Drives the plan canvas through simulated mouse, keyboard and drag events on a real view, then
 * checks the interaction mode, the stored objects, the selection and the undo stack. The fixture
 * builds a site, a room and a scene, and its helpers turn scene points into viewport pixels. Tools
 * are armed by posting state events or by starting a painter, and queued calls have to be flushed
 * before their effect can be checked. Since pointer positions are whole pixels, expected positions
 * are computed by mapping the pixel back to the scene.
 */
#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"
#include "plan_tools/array_creation_tool.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/fixture_array.h"
#include "plan_tools/fixture_painter.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "stations/station.h"
#include "appengine/zelvo_length_strategy.h"
#include "appengine/zelvo_mime_data.h"
#include "canvas/scene_painter.h"
#include "canvas/space_editor.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_space_item.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "canvas/space_painter.h"
#include "plan_scene_test_support.h"
#include "review_pictures.h"
#include "widgets/stations/station_simulation_manager.h"
#include "widgets/zelvo_plan_view.h"
#include "models/station_library.h"
#include "stations/touch_station.h"
#include "widgets/stations/station_simulation_widget.h"

namespace canvas_input_test {

using fixture_commands_test::inContext;

// A room of the project space with a scene in it, shown at 100 % in an offscreen view; the
// tests press, move and release real mouse buttons and keys on the view.
class CanvasInputTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        // A site at the canvas's own scale, in millimetres, seen at 10 %.
        inContext([&] {
            // The outline is a closed ring, with the first corner repeated as the last point.
            Archive::edit<Space>(space)->outline = {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}};
        });
        // The room's top-left corner lies at (500, 500) in its parent. Tests add or subtract this
        // offset to pass between room and plan coordinates.
        room = addSpace(QRectF(500, 500, 3000, 3000), int32_t(space));
        inContext([&] {
            auto stored = Archive::create<Scene>();
            stored->userId = UserObjectId(1, QString());
            stored->type = Scene::Static;
            // The position is relative to the room, so the scene shows at (3000, 3000) on the
            // plan.
            stored->location = SpaceLocation(room, QPointF(2500, 2500));
            scene = stored->objectId();
        });
        post(OpenProjectEvent::type());
        load();
        // With snapping on, drops would be rounded to the grid and no longer match the positions
        // hit() gives.
        engine->canvasServices().planScene()->setSnapToGridSpacing(false);
        view = std::make_unique<ZelvoPlanView>(engine->editingContext(), engine->canvasServices().planScene(),
                                               engine->simulationServices().simulationController());
        view->resize(400, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // At 10 % a pixel covers 10 plan units, so a view of 400 pixels shows about 4000 units and
        // the whole room fits with a margin.
        view->controller()->setZoom(10);
        view->controller()->setCenter(QPointF(2000, 2000));
        QCoreApplication::processEvents();
    }

    // Unwinds whatever a test left running, including one that stopped halfway at a failed
    // assertion. The tools are ended and their queued calls delivered while the view and the
    // engine still exist.
    void TearDown() override
    {
        // A test that stopped between pressing and releasing Ctrl would otherwise leave the key
        // held.
        QTest::keyRelease(view->viewport(), Qt::Key_Control);
        // A runner set by a test refers to local variables of that test, which are gone by now, so
        // it is dropped before anything could call it.
        engine->canvasServices().fixturePainter()->setDragRunner({});
        if (engine->editingContext().stateMachine()->fixtureArrayPainter()->active()) {
            // An array that was laid out but not committed keeps its state active. Its ending is
            // only posted, so the flush has to follow.
            engine->canvasServices().planScene()->arrayCreationTool()->undoFramework()->postEnding();
            ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
        }
        engine->canvasServices().fixturePainter()->finish();
        ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
        // The view was built on the engine's scene and controllers, so it goes before the base
        // class takes those down.
        view.reset();
        PlanSceneTest::TearDown();
    }

    QWidget* port() { return view->viewport(); }
    // Rounds to a whole viewport pixel. Expected positions therefore come from hit(), which maps
    // that pixel back, and not from the point passed in.
    QPoint at(const QPointF& scenePoint) { return view->mapFromScene(scenePoint); }
    // Where the pointer lands on the canvas when it is put at the point.
    QPointF hit(const QPointF& scenePoint) { return view->mapToScene(at(scenePoint)); }
    int mode() { return engine->canvasServices().planScene()->interactionMode(); }
    UndoManager& undoManager() { return *engine->editingContext().undoManager(); }
    // The texts of the undo stack, oldest first, so that the latest command is last().
    QStringList steps()
    {
        QStringList texts;
        for (int i = 0; i < undoManager().baseStack()->count(); ++i)
            texts << undoManager().baseStack()->text(i);
        return texts;
    }
    // Presses at a point and moves in several steps to another, as a hand does.
    void dragFrom(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = {})
    {
        // The pointer comes into the view before the press, whatever the test before left.
        hover(from);
        // The modifiers go with the press alone. The button stays down when dragFrom() returns, so
        // the caller can look at the drag in progress and has to send the release itself.
        QTest::mousePress(port(), Qt::LeftButton, modifiers, at(from));
        // Four equal steps: from (1000, 1000) to (1300, 800) the pointer passes (1075, 950),
        // (1150, 900) and (1225, 850) before the end.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(port(), at(from + (to - from) * (i / 4.0)));
    }

    // A spot in the room at the point of the room; its instance id.
    Archive::ObjectId addFixture(const QPoint& inRoom)
    {
        const int32_t saved = space;
        // placeFixture() is given no space, so the member it works with is pointed at the room for
        // the call and put back after it. Tests that use the site through the same member rely on
        // that.
        space = int32_t(room);
        Archive::ObjectId instance = 0;
        placeFixture(spotType, inRoom, &instance);
        space = saved;
        fixture_commands_test::refreshPatchCache();
        return instance;
    }
    QPointF fixtureAt(Archive::ObjectId instance)
    {
        // The item is used without a check, so the instance must already have one on the canvas.
        return engine->canvasServices().planScene()->fixtureItem(int32_t(instance))->scenePos();
    }
    // The pointer, no button held, at the point; a step beside it first, as Qt drops a
    // move to where the pointer already is.
    void hover(const QPointF& point)
    {
        QTest::mouseMove(port(), at(point) + QPoint(1, 1));
        QTest::mouseMove(port(), at(point));
    }
    void flush() { ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine()); }
    // Offers the canvas a drag with an empty payload of the given format and tells whether it was
    // accepted. Only the format can decide the answer, together with the mode the canvas is in.
    bool sendDragEnter(const char* format)
    {
        QMimeData data;
        data.setData(QString::fromLatin1(format), QByteArray());
        QDragEnterEvent event(at(QPointF(1500, 1500)), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // Delivered synchronously, so the event and its data may live on the stack and the answer
        // can be read at once.
        QApplication::sendEvent(port(), &event);
        return event.isAccepted();
    }

    // Created in SetUp() and released in TearDown() ahead of the engine it shows.
    std::unique_ptr<ZelvoPlanView> view;
    Archive::ObjectId room = 0;
    Archive::ObjectId scene = 0;
};

TEST_F(CanvasInputTest, ClicksOfAnArmedScenePainterPlaceScenesAndCtrlKeepsItArmed)
{
    engine->canvasServices().scenePainter()->setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    ASSERT_EQ(mode(), ZelvoPlanScene::ScenePainting);
    // The key is sent to the window and not to the viewport, so it takes the path of a real key
    // press through Qt's window system layer.
    QTest::keyPress(view->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, at(QPointF(1000, 1000)));
    // A hundred pixels away from the first click, so the two do not make a double click.
    QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, at(QPointF(2000, 1500)));
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    // One scene from SetUp() and one for each click.
    EXPECT_EQ(Archive::objectCount(48), 3u);
    EXPECT_EQ(mode(), ZelvoPlanScene::ScenePainting);
    QTest::keyRelease(view->windowHandle(), Qt::Key_Control, Qt::NoModifier);
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    // Letting go of Ctrl is what disarms the painter here, as no click follows the release.
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
}

// The first drag is a plain move, with Ctrl pressed and released on the way to check only the
// feedback. The second holds Ctrl at the release and has to leave a copy behind.
TEST_F(CanvasInputTest, DraggingASceneMovesItAndCtrlDuringTheDragCopiesIt)
{
    ZelvoPlanSceneItem* item = engine->canvasServices().planScene()->sceneItem(int32_t(scene));
    ASSERT_NE(item, nullptr);
    const QPointF start = item->scenePos();
    dragFrom(start, start + QPointF(400, 200));
    EXPECT_EQ(mode(), ZelvoPlanScene::SceneMoving);
    EXPECT_TRUE(item->isDimmed());
    // Ctrl while dragging: the cursor offers a copy and the original shows at full strength.
    QTest::keyPress(port(), Qt::Key_Control);
    EXPECT_FALSE(item->isDimmed());
    EXPECT_EQ(port()->cursor().shape(), Qt::DragCopyCursor);
    QTest::keyRelease(port(), Qt::Key_Control);
    EXPECT_TRUE(item->isDimmed());
    EXPECT_EQ(port()->cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(start + QPointF(400, 200)));
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    // The scene's own position lands under the pointer, and the room's corner is taken off because
    // the stored position is relative to the room. A drop at (3400, 3200) is stored as (2900,
    // 2700).
    const QPointF moved = hit(start + QPointF(400, 200)) - QPointF(500, 500);
    EXPECT_EQ(Archive::get<Scene>(scene)->location.position, moved);

    // Read again after the move, so the second press lands on the scene where it is now.
    const QPointF from = item->scenePos();
    dragFrom(from, from + QPointF(-400, -200));
    // Ctrl comes only with the release, which shows that the choice between moving and copying is
    // made at the drop.
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::ControlModifier, at(from + QPointF(-400, -200)));
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    EXPECT_EQ(Archive::objectCount(48), 2u);
    // The original keeps the place of the first drag, so the second object is the copy.
    EXPECT_EQ(Archive::get<Scene>(scene)->location.position, moved);
}

TEST_F(CanvasInputTest, EscapeDuringASpaceDragPutsItBackAndAReleaseCommitsAnother)
{
    // The room is selected before the editor is activated, as the editor works on the selected
    // space.
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    post(ActivateSpaceEditorEvent::type());
    const QPointF press(1000, 1000);
    dragFrom(press, QPointF(1300, 800));
    EXPECT_EQ(mode(), ZelvoPlanScene::SpaceMoving);
    // A space keeps its distance to the pointer, so it shifts by the difference of the two pointer
    // positions. A drag by (300, -200) takes it from (500, 500) to (800, 300).
    EXPECT_EQ(engine->canvasServices().planScene()->spaceStore().item(room)->pos(),
              QPointF(500, 500) + hit(QPointF(1300, 800)) - hit(press));
    QTest::keyClick(port(), Qt::Key_Escape);
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    EXPECT_EQ(engine->canvasServices().planScene()->spaceStore().item(room)->pos(), QPointF(500, 500));
    // The button was still down when Escape ended the drag. Its late release must neither move the
    // room nor close the editor or drop the selection.
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1300, 800)));
    EXPECT_TRUE(engine->canvasServices().spaceEditor()->isEditing());
    EXPECT_TRUE(selection().isSelected(45, room));

    // Pressed elsewhere, or the press would count as a double click.
    const QPointF again(1100, 1100);
    dragFrom(again, QPointF(1200, 1300));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1200, 1300)));
    EXPECT_EQ(Archive::get<Space>(room)->location.position, QPointF(500, 500) + hit(QPointF(1200, 1300)) - hit(again));
    // Exactly one step for two drags: the cancelled one left nothing on the undo stack.
    EXPECT_EQ(steps().count(QStringLiteral("Set Space Position")), 1);
}

TEST_F(CanvasInputTest, APressOnASelectedEdgeAddsAVertexAndTheSamePressDragsIt)
{
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    post(ActivateSpaceEditorEvent::type());
    // From inside the room onto its top edge.
    QTest::mouseMove(port(), at(QPointF(1000, 900)));
    // The edge runs at y = 500, so 505 is half a pixel below it at this zoom, near enough to count
    // as on the edge.
    QTest::mouseMove(port(), at(QPointF(1000, 505)));
    ASSERT_EQ(mode(), ZelvoPlanScene::VertexInsertHover);
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1000, 505)));
    EXPECT_EQ(Archive::get<Space>(room)->outline.size(), 6u);
    // The vertex is already stored by the press, but the change to dragging it is posted and has
    // to be delivered before the pointer moves on.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mode(), ZelvoPlanScene::HandleDragging);
    QTest::mouseMove(port(), at(QPointF(1000, 800)));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1000, 800)));
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    const std::vector<QPointF> outline = Archive::get<Space>(room)->outline;
    ASSERT_EQ(outline.size(), 6u);
    // The new vertex comes between the first two corners, at index 1. Outline points are relative
    // to the room, so (500, 300) there is (1000, 800) on the plan.
    EXPECT_EQ(outline[1] + Archive::get<Space>(room)->location.position, hit(QPointF(1000, 800)));
    const QStringList done = steps();
    ASSERT_GE(done.size(), 2);
    // Inserting and moving are two undo steps although one press did both. They are looked up from
    // the end, so earlier steps would not matter.
    EXPECT_EQ(done[done.size() - 2], QStringLiteral("Add Space Vertex"));
    EXPECT_EQ(done.last(), QStringLiteral("Move Space Vertex"));
}

TEST_F(CanvasInputTest, ThePreviewHidesWhenThePointerLeavesTheViewAndComesBackWithIt)
{
    ScenePainter& painter = *engine->canvasServices().scenePainter();
    painter.setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    // A preview has to be showing first, or its hiding could not be seen.
    hover(QPointF(1500, 1500));
    ASSERT_TRUE(painter.preview()->isVisible());
    GraphicsSceneLeaveEvent leave(view.get());
    QCoreApplication::sendEvent(engine->canvasServices().planScene(), &leave);
    EXPECT_FALSE(painter.preview()->isVisible());
    // The enter event carries the scene position itself. The preview has to come back at that
    // point, not where the pointer last hovered, without any mouse move.
    GraphicsSceneEnterEvent enter(view.get(), QPointF(2000, 1000));
    QCoreApplication::sendEvent(engine->canvasServices().planScene(), &enter);
    EXPECT_TRUE(painter.preview()->isVisible());
    EXPECT_EQ(painter.preview()->pos(), snapScenePoint(engine->canvasServices().planScene(), QPointF(2000, 1000),
                                                       Qt::NoModifier));
}

TEST_F(CanvasInputTest, TheFixturePainterPlacesAtAClickAndADragFromItStartsAnArrayInTheSpaceThere)
{
    // The base fixture may already have placed instances, so the test counts from here.
    const uint32_t before = Archive::objectCount(4);
    engine->canvasServices().fixturePainter()->startFromLibrary(fixture_commands_test::SPOT_KEY, false);
    // Starting the painter goes through queued calls, so the mode changes only once they are
    // delivered.
    flush();
    ASSERT_EQ(mode(), ZelvoPlanScene::FixturePainting);
    hover(QPointF(1500, 1500));
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1500, 1500)));
    flush();
    EXPECT_EQ(Archive::objectCount(4), before + 1);

    engine->canvasServices().fixturePainter()->startFromLibrary(fixture_commands_test::SPOT_KEY, false);
    flush();
    ASSERT_EQ(mode(), ZelvoPlanScene::FixturePainting);
    hover(QPointF(2000, 1000));
    // Makes the site active on purpose. The room being active afterwards then shows that the drag
    // chose the space under its starting point.
    selection().setActiveSpace(space);
    dragFrom(QPointF(2000, 1000), QPointF(2600, 1600));
    flush();
    EXPECT_EQ(mode(), ZelvoPlanScene::ArrayPainting);
    ASSERT_NE(engine->canvasServices().planScene()->arrayCreationTool(), nullptr);
    EXPECT_EQ(selection().activeSpace(), room);
    EXPECT_EQ(engine->workspaceServices().arrayCreationToolPropertyModel()->value(FixtureArray::SpaceProperty).toUInt(),
              uint(room));
    // The release ends the drag but not the array, which stays open until TearDown() ends it.
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(2600, 1600)));
    EXPECT_EQ(Archive::objectCount(4), before + 1) << "the array is laid out, not yet committed";
}

// Covers the two outcomes of pressing a fixture in a selection of two. Released within the drag
// distance it counts as a click and narrows the selection to that fixture; moved further it starts
// a drag that carries both.
TEST_F(CanvasInputTest, APressOnASelectedFixtureClicksUnlessItDragsAndADragCarriesTheSelection)
{
    const Archive::ObjectId a = addFixture(QPoint(500, 500));
    const Archive::ObjectId b = addFixture(QPoint(1500, 500));
    ASSERT_NE(engine->canvasServices().planScene()->fixtureItem(int32_t(a)), nullptr);
    int runs = 0;
    // Minus one is no mode the runner could record, so a drag that never ran cannot pass for one
    // that did.
    int modeDuringDrag = -1;
    bool takenDuringDrag = false;
    // Stands in for the platform's drag loop, which would block until a real drop. It records what
    // the canvas does meanwhile.
    engine->canvasServices().fixturePainter()->setDragRunner([&](QMimeData* data, Qt::DropActions, Qt::DropAction,
                                                                 QObject*) {
        // The runner takes over the drag's data and deletes it on return.
        std::unique_ptr<QMimeData> owned(data);
        ++runs;
        // The drag's own event loop delivers what its start posted.
        flush();
        modeDuringDrag = mode();
        // While its own drag runs the canvas takes the selected instances but refuses a fixture
        // type from the library.
        takenDuringDrag = sendDragEnter(ZelvoMimeTypes::FixtureInstanceSelection) &&
                          !sendDragEnter(ZelvoMimeTypes::FixtureType);
        EXPECT_TRUE(data->hasFormat(QString::fromLatin1(ZelvoMimeTypes::FixtureInstanceSelection)));
        return false;
    });
    // Indexed by object id, so it is sized only after both fixtures exist.
    bitvector both(Archive::slotCount(4));
    both.set(a);
    both.set(b);
    selection().selectFixtureInstances(both, SelectionManager::SelectExclusive);
    // Short of the drag distance: a click, which keeps the pressed fixture alone.
    const QPoint onA = at(fixtureAt(a));
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, onA);
    EXPECT_EQ(mode(), ZelvoPlanScene::FixturePressed);
    QTest::mouseMove(port(), onA + QPoint(1, 0));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, onA + QPoint(1, 0));
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(instanceSelected(a));
    EXPECT_FALSE(instanceSelected(b));

    // Away from the last press, or it counts as a double click.
    selection().selectFixtureInstances(both, SelectionManager::SelectExclusive);
    // The click left only the first fixture selected, so both were selected again for a press on
    // the second.
    const QPointF onB = fixtureAt(b);
    dragFrom(onB, onB + QPointF(500, 500));
    // Several of the four moves lie beyond the drag distance, yet the drag starts only once.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(modeDuringDrag, ZelvoPlanScene::FixtureDragging);
    EXPECT_TRUE(takenDuringDrag);
    // The canvas is idle as soon as the runner returns, before the button's release arrives.
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(onB + QPointF(500, 500)));
    EXPECT_TRUE(instanceSelected(a) && instanceSelected(b));
}

TEST_F(CanvasInputTest, DoubleClickingAFixtureFitsItsSpaceInTheView)
{
    const Archive::ObjectId instance = addFixture(QPoint(1000, 1000));
    // Moves the view off the room's middle first, so that the centre found afterwards can only
    // come from the fit.
    view->controller()->setCenter(QPointF(2600, 2600));
    QCoreApplication::processEvents();
    const QPointF onFixture = fixtureAt(instance);
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onFixture));
    // A second click on the same pixel straight after the first makes the double click.
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onFixture));
    QCoreApplication::processEvents();
    // The room, 3000 mm square at 500, 500, fills the 400-pixel view.
    const QPointF centre = view->mapToScene(port()->rect().center());
    // The room runs from 500 to 3500, so its middle is 2000. The tolerance of 30 units allows for
    // whole pixels and the view's margins.
    EXPECT_NEAR(centre.x(), 2000, 30);
    EXPECT_NEAR(centre.y(), 2000, 30);
    // At 10 % the room takes 300 of the 400 pixels, so fitting it has to zoom in.
    EXPECT_GT(view->controller()->zoom(), 10.0);
}

TEST_F(CanvasInputTest, TabStepsTheSelectionOnAnIdleCanvasAndNeverMovesTheFocus)
{
    const Archive::ObjectId first = Archive::get<FixtureInstance>(addFixture(QPoint(500, 500)))->fixtureId;
    const Archive::ObjectId second = Archive::get<FixtureInstance>(addFixture(QPoint(1500, 500)))->fixtureId;
    // Gives Tab another widget to go to. Without it the view would keep the focus even if it did
    // not handle the key.
    QLineEdit next(view.get());
    next.show();
    view->activateWindow();
    view->setFocus();
    selection().selectFixture(first, SelectionManager::SelectExclusive);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(selection().isSelected(2, second));
    EXPECT_FALSE(selection().isSelected(2, first));
    // Qt reports Shift+Tab as the separate key Backtab, so stepping back has to be sent as that.
    QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(selection().isSelected(2, first));

    engine->canvasServices().scenePainter()->setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    ASSERT_EQ(mode(), ZelvoPlanScene::ScenePainting);
    // With a painter armed Tab must do neither: the selection stays where Backtab left it, and the
    // focus stays on the view.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(selection().isSelected(2, first));
    EXPECT_FALSE(selection().isSelected(2, second));
}

// Ctrl+A takes every fixture of the plan, also those outside the view, and not the
// scene that a band would not take either.
TEST_F(CanvasInputTest, SelectAllTakesEveryFixtureOnThePlan)
{
    const Archive::ObjectId instances[] = {addFixture(QPoint(500, 500)), addFixture(QPoint(1500, 500)),
                                           addFixture(QPoint(2900, 2900))};
    const Archive::ObjectId outside = addFixture(QPoint(100, 100));
    // Moved far beyond the roughly 4000 units that the view shows, to prove that selecting does
    // not depend on what is visible.
    inContext([&] { Archive::edit<FixtureInstance>(outside)->location.position = QPointF(7500, 5500); });
    // The archive was edited directly, so the canvas is told to catch up before it is asked to
    // select.
    engine->canvasServices().planScene()->afterEdit();
    view->activateWindow();
    view->setFocus();
    selection().selectFixtureInstance(instances[0], SelectionManager::SelectExclusive);
    ASSERT_TRUE(engine->editingContext().stateMachine()->select()->active());
    QTest::keyClick(port(), Qt::Key_A, Qt::ControlModifier);
    for (const Archive::ObjectId instance : {instances[0], instances[1], instances[2], outside}) {
        EXPECT_TRUE(selection().isSelected(4, instance)) << instance;
        // Selecting an instance has to select the fixture it belongs to as well.
        EXPECT_TRUE(selection().isSelected(2, Archive::get<FixtureInstance>(instance)->fixtureId)) << instance;
    }
    EXPECT_FALSE(selection().isSelected(Scene::ARRAY_ID, scene));
}

TEST_F(CanvasInputTest, DeleteTakesTheSelectedFixturesOffTheCanvas)
{
    const Archive::ObjectId instance = addFixture(QPoint(500, 500));
    selection().selectFixtureInstance(instance, SelectionManager::SelectExclusive);
    ASSERT_TRUE(engine->editingContext().stateMachine()->select()->active());
    QTest::keyClick(port(), Qt::Key_Delete);
    EXPECT_FALSE(Archive::get<FixtureInstance>(instance));
    // The delete is the only step on the stack, so placing the fixture recorded none, and the
    // second key press is measured against this count.
    EXPECT_EQ(steps().size(), 1);
    // With no fixture selected the key is the plan scene's, which deletes nothing here.
    selection().selectScene(scene, SelectionManager::SelectExclusive);
    QTest::keyClick(port(), Qt::Key_Backspace);
    EXPECT_TRUE(Archive::get<Scene>(scene));
    EXPECT_EQ(steps().size(), 1);
}

TEST_F(CanvasInputTest, ArrowKeysNudgeByTheGridOrOneLengthUnitAndSpacesNeverMove)
{
    ZelvoPlanScene& canvas = *engine->canvasServices().planScene();
    canvas.setGridSpacing(100);
    struct Case
    {
        int grid;
        Korvel::LengthUnit unit;
        Qt::KeyboardModifiers modifiers;
        double step;
    };
    // With a grid shown and no modifier the step is the grid spacing, here 100. Without a grid, or
    // with Shift, it follows the length unit instead: 1 for millimetres, 10 for centimetres and
    // metres, 25.4 for inches and feet. The row with dots, feet and Shift shows that Shift ignores
    // the spacing and does not take a fraction of it.
    const Case cases[] = {
        {PlanScene::GridLines, Korvel::LengthUnit::Centimeters, Qt::NoModifier, 100},
        {PlanScene::GridLines, Korvel::LengthUnit::Centimeters, Qt::ShiftModifier, 10},
        {PlanScene::NoGrid, Korvel::LengthUnit::Millimeters, Qt::NoModifier, 1},
        {PlanScene::NoGrid, Korvel::LengthUnit::Meters, Qt::NoModifier, 10},
        {PlanScene::GridDots, Korvel::LengthUnit::Feet, Qt::ShiftModifier, 25.4},
        {PlanScene::NoGrid, Korvel::LengthUnit::Inches, Qt::NoModifier, 25.4},
    };
    for (const Case& row : cases) {
        canvas.setGridStyle(row.grid);
        engine->workspaceServices().lengthStrategy()->setUnit(row.unit);
        EXPECT_DOUBLE_EQ(canvas.nudgeStep(row.modifiers), row.step) << int(row.unit);
    }

    // Instances lie on whole millimetres.
    canvas.setGridStyle(PlanScene::GridLines);
    engine->workspaceServices().lengthStrategy()->setUnit(Korvel::LengthUnit::Centimeters);
    const Archive::ObjectId instance = addFixture(QPoint(500, 500));
    selection().selectFixtureInstance(instance, SelectionManager::SelectExclusive);
    const QPointF fixtureFrom = Archive::get<FixtureInstance>(instance)->location.position;
    QTest::keyClick(port(), Qt::Key_Right);
    QTest::keyClick(port(), Qt::Key_Down, Qt::ShiftModifier);
    // Right moves by the grid's 100 and Shift+Down by one centimetre, which is 10. The y axis
    // points down.
    EXPECT_EQ(Archive::get<FixtureInstance>(instance)->location.position, fixtureFrom + QPointF(100, 10));

    selection().selectScene(scene, SelectionManager::SelectExclusive);
    const QPointF sceneFrom = Archive::get<Scene>(scene)->location.position;
    QTest::keyClick(port(), Qt::Key_Left);
    EXPECT_EQ(Archive::get<Scene>(scene)->location.position, sceneFrom + QPointF(-100, 0));

    selection().selectSpace(room, SelectionManager::SelectExclusive);
    // Counted before the key press, since the nudges above have already left steps on the stack.
    const int before = undoManager().baseStack()->count();
    QTest::keyClick(port(), Qt::Key_Up);
    EXPECT_EQ(Archive::get<Space>(room)->location.position, QPointF(500, 500));
    // A space neither moves nor leaves an empty step behind for the user to undo.
    EXPECT_EQ(undoManager().baseStack()->count(), before);
}

TEST_F(CanvasInputTest, ARightClickLeavesAnyPainter)
{
    engine->canvasServices().scenePainter()->setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    ASSERT_EQ(mode(), ZelvoPlanScene::ScenePainting);
    // Takes effect at once: the mode is checked without flushing queued calls.
    QTest::mouseClick(port(), Qt::RightButton, Qt::NoModifier, at(QPointF(1500, 1500)));
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    engine->canvasServices().fixturePainter()->startFromLibrary(fixture_commands_test::SPOT_KEY, false);
    flush();
    ASSERT_EQ(mode(), ZelvoPlanScene::FixturePainting);
    QTest::mouseClick(port(), Qt::RightButton, Qt::NoModifier, at(QPointF(1500, 1500)));
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
}

TEST_F(CanvasInputTest, EachPainterTakesOnlyItsOwnDraggedPayload)
{
    engine->canvasServices().scenePainter()->setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    EXPECT_FALSE(sendDragEnter(ZelvoMimeTypes::FixtureType));
    EXPECT_TRUE(sendDragEnter(ZelvoMimeTypes::SceneType));
    // Leaves the first painter before the other starts, so that the answers below come from the
    // fixture painter alone.
    post(ExitPainterEvent::type());
    engine->canvasServices().fixturePainter()->startFromLibrary(fixture_commands_test::SPOT_KEY, true);
    flush();
    ASSERT_EQ(mode(), ZelvoPlanScene::FixturePainting);
    EXPECT_TRUE(sendDragEnter(ZelvoMimeTypes::FixtureType));
    EXPECT_FALSE(sendDragEnter(ZelvoMimeTypes::SceneType));
    // The format that the canvas takes during its own fixture drag is refused while a painter is
    // armed.
    EXPECT_FALSE(sendDragEnter(ZelvoMimeTypes::FixtureInstanceSelection));
}

TEST_F(CanvasInputTest, TheCanvasIsOutlinedInTheOutlineColourAboveTheGrid)
{
    ZelvoPlanScene& canvas = *engine->canvasServices().planScene();
    canvas.setOutlineColour(QColor(255, 0, 0));
    // The top-left corner of the canvas at 1:1, a pixel of margin around it.
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Source and target are both 20 wide, so a unit is a pixel, and the canvas corner (0, 0)
        // falls on pixel (10, 10).
        canvas.render(&painter, QRectF(0, 0, 20, 20), QRectF(-10, -10, 20, 20));
    }
    // Pixel (10, 15) lies on the left edge and (15, 10) on the top edge, while (15, 15) is inside,
    // where the outline must not reach.
    EXPECT_EQ(image.pixelColor(10, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 10), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(15, 15), QColor(255, 0, 0));
}

// Checks that scene drawings exist and really reach the canvas, then saves two pictures: the scene
// discs close up, and the room with fixtures, scenes and an unfinished space.
TEST_F(CanvasInputTest, ScenesShowTheirTypesIconAndTheCanvasReadsWithFixturesAndADrawing)
{
    addFixture(QPoint(300, 300));
    addFixture(QPoint(700, 300));
    addFixture(QPoint(1100, 300));
    addScene(Scene::Dynamic, QPointF(3800, 2500));
    const Archive::ObjectId timeline = addScene(Scene::Timeline, QPointF(3800, 3500));
    // Every scene type has its drawing, plain and selected.
    for (const int type : {0, 1, 2}) {
        EXPECT_NE(engine->canvasServices().scenePlanIcons()->renderer(type, false), nullptr) << type;
        EXPECT_NE(engine->canvasServices().scenePlanIcons()->renderer(type, true),
                  engine->canvasServices().scenePlanIcons()->renderer(type, false))
            << type;
    }
    // The disc of the static scene carries dark strokes in its middle.
    QImage disc(60, 60, QImage::Format_ARGB32);
    disc.fill(Qt::white);
    {
        QPainter painter(&disc);
        const QPointF centre = engine->canvasServices().planScene()->sceneItem(int32_t(scene))->scenePos();
        // Draws 300 units onto 60 pixels, five units to a pixel, with the scene's centre at pixel
        // (30, 30).
        engine->canvasServices().planScene()->render(&painter, QRectF(0, 0, 60, 60),
                                    QRectF(centre - QPointF(150, 150), QSizeF(300, 300)));
    }
    int dark = 0;
    // Looks only at the middle 30 by 30 pixels, so a dark rim of the disc would not count. More
    // than 20 of these 900 pixels have to be dark.
    for (int y = 15; y < 45; ++y)
        for (int x = 15; x < 45; ++x)
            dark += qGray(disc.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);

    // The discs up close, the timeline scene selected.
    selection().selectScene(timeline, SelectionManager::SelectExclusive);
    ASSERT_TRUE(engine->canvasServices().planScene()->sceneItem(int32_t(timeline))->isSelected());
    view->resize(520, 420);
    view->controller()->setZoom(25);
    view->controller()->setCenter(QPointF(3500, 3000));
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(view.get(), QStringLiteral("canvas_scene_discs"));

    // A freeform space being drawn in the room, among its fixtures and scenes.
    view->controller()->setZoom(10);
    view->controller()->setCenter(QPointF(2300, 2000));
    post(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>());
    for (const QPointF& corner : {QPointF(1200, 2000), QPointF(2400, 2000), QPointF(2400, 3000)}) {
        hover(corner);
        QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(corner));
        // Each corner is delivered before the pointer goes on to the next one.
        flush();
    }
    hover(QPointF(1500, 3200));
    // The pointer has moved on to a fourth place without a click, and that place must not count as
    // a vertex.
    EXPECT_EQ(engine->canvasServices().spacePainter()->vertices().size(), 3);
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(view.get(), QStringLiteral("canvas_fixtures_scenes_and_drawing"));
}

TEST_F(CanvasInputTest, ThePixelGridOfASpaceIsDraggedOnTheCanvasWhileItIsEdited)
{
    FixtureSamplerEditor& editor = *engine->canvasServices().fixtureSamplerEditor();
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    ASSERT_TRUE(editor.editAction()->isEnabled());
    // A grid of its own over most of the room, not one computed from what the room holds.
    inContext([&] {
        FixtureSamplerGeometry geometry;
        geometry.position = QPointF(1500, 1500);
        geometry.size = QSizeF(2000, 2000);
        // Stored before the edit starts, so the editor opens on this geometry.
        Archive::edit<FixtureSampler>(Archive::ObjectId(editor.samplerId()))->geometry = geometry;
    });
    editor.editAction()->trigger();
    flush();
    ASSERT_EQ(mode(), ZelvoPlanScene::FixtureSamplerEditing);
    // What the start of the edit posted, the grid's layout among it, lands first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    FixtureSamplerRenderer& renderer = *editor.renderer();
    const QRectF before = renderer.outline();
    ASSERT_FALSE(before.isEmpty());
    // Reads the archive anew on each call, so the same lambda gives the position before and after
    // the drag.
    const auto stored = [&] {
        return Archive::get<FixtureSampler>(Archive::ObjectId(editor.samplerId()))->geometry->position;
    };
    const QPointF storedBefore = stored();
    ASSERT_EQ(storedBefore, QPointF(1500, 1500));
    // The middle is well away from the borders, so the press takes hold of the whole grid and not
    // of an edge.
    const QPointF grip = before.center();
    hover(grip);
    EXPECT_EQ(renderer.edges(), FixtureSamplerRenderer::INSIDE);
    EXPECT_EQ(port()->cursor().shape(), Qt::SizeAllCursor);
    dragFrom(grip, grip + QPointF(300, 200));
    EXPECT_EQ(renderer.mode(), FixtureSamplerRenderer::Moving);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(grip + QPointF(300, 200)));
    EXPECT_EQ(renderer.mode(), FixtureSamplerRenderer::Idle);
    // The canvas is seen without rotation, so the grid moves in its space as on the plan.
    const QPointF moved = stored() - storedBefore;
    // The grid moves by the distance between the two pointer pixels, about (300, 200). A tolerance
    // of one unit leaves room for rounding in the stored position.
    EXPECT_NEAR(moved.x(), (hit(grip + QPointF(300, 200)) - hit(grip)).x(), 1.0);
    EXPECT_NEAR(moved.y(), (hit(grip + QPointF(300, 200)) - hit(grip)).y(), 1.0);
    // The move is recorded on the editor's own undo stack.
    EXPECT_EQ(editor.undoStack()->count(), 1);
    korvel::test::saveReviewPicture(view.get(), QStringLiteral("canvas_pixel_grid_edit"));
    // Leaving the view drops the hover, and the cursor is the plain arrow again.
    GraphicsSceneLeaveEvent leave(view.get());
    QCoreApplication::sendEvent(engine->canvasServices().planScene(), &leave);
    EXPECT_EQ(renderer.mode(), FixtureSamplerRenderer::Idle);
    editor.cancelAction()->trigger();
    flush();
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
}

TEST_F(CanvasInputTest, DoubleClickingAStationOpensItsSimulation)
{
    // Read from a resource, so a missing or unreadable model stops the test here and not at the
    // dereference below.
    const auto model = StationLibrary::readModelFile(QStringLiteral(":/station_models/touch5.json"));
    ASSERT_TRUE(model.has_value());
    Archive::ObjectId stationId = Archive::INVALID_OBJECT;
    inContext([&] {
        std::unique_ptr<TouchStation> station = TouchStation::create(*model);
        station->location = SpaceLocation(room, QPointF(1500, 1500));
        // The handle takes over the object, so the unique pointer has to let go of it.
        auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(station.release());
        // Adding the station sets stationId, which the later lookups of its item and window depend
        // on.
        Archive::add(TouchStation::ARRAY_ID, stationId, handle);
    });
    ZelvoPlanStationItem* item = engine->canvasServices().planScene()->stationItem(int32_t(stationId));
    ASSERT_NE(item, nullptr);
    const QPointF onStation = item->sceneBoundingRect().center();
    StationSimulationManager* stations = engine->simulationServices().stationSimulationManager();
    // The scene counts clicks by a clock that moves only when the test lets the
    // double-click interval pass.
    static uint64_t clickMilliseconds = 0;
    // A static variable keeps its value when the test is repeated in one process, so each run
    // starts the clock again.
    clickMilliseconds = 0;
    // Static storage lets the clock function work without a capture and stay valid for as long as
    // the scene keeps it.
    engine->canvasServices().planScene()->setClickClock([] { return clickMilliseconds; });
    const auto passDoubleClickInterval = [] {
        // One millisecond past the interval, so the next click cannot pair with the one before.
        clickMilliseconds += uint64_t(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1;
    };

    // One click selects; it opens nothing.
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onStation));
    EXPECT_EQ(stations->window(int(stationId)), nullptr);
    // Without this pause the next click would pair with the single one above and open the window
    // one click early.
    passDoubleClickInterval();
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onStation));
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onStation));
    QCoreApplication::processEvents();
    StationSimulationWidget* window = stations->window(int(stationId));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stations->simulationCount(), 1u);

    // Again on the same station: the one window, raised.
    passDoubleClickInterval();
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onStation));
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(onStation));
    // The same pointer and an unchanged count show that no second window was made.
    EXPECT_EQ(stations->window(int(stationId)), window);
    EXPECT_EQ(stations->simulationCount(), 1u);
    stations->closeAll();
    // Deletions requested through deleteLater() are carried out now, while the engine still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace canvas_input_test
