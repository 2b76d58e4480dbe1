/*
 * Drives the space painter with mouse and key events on an offscreen view and checks what reaches
 * the archive and the undo stacks. A drag draws a rectangle, single clicks place the vertices of a
 * freeform shape, and a finished shape becomes one "Create Space" step on the base stack. While a
 * freeform drawing is open, its vertices sit on a drawing stack of the painter's own, which is
 * then the active one. Input goes in through the viewport, queued state machine calls are flushed,
 * and then painter, stacks and archive are compared. The last geometry checks call the painter's
 * static functions without a view.
 */
#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "appengine/zelvo_state_change_event.h"
#include "canvas/space_painter.h"
#include "commands/space_commands.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "plan_scene_test_support.h"
#include "widgets/zelvo_plan_view.h"

namespace space_painter_test {

using fixture_commands_test::inContext;

// The project space with a room in it, the room active, shown at 10 % in an offscreen view;
// the tests draw with real mouse buttons and keys on the view.
class SpacePainterTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        inContext([&] {
            // The project outline is far larger than the room, so a shape that leaves the room is
            // still inside the project. The room's edges at 500 and 3500 are what the drawing
            // tests run into.
            Archive::edit<Space>(space)->outline = {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}};
        });
        room = addSpace(QRectF(500, 500, 3000, 3000), int32_t(space));
        post(OpenProjectEvent::type());
        load();
        // With snapping on, a drawn point could move away from the pointer, and the exact
        // comparisons with hit() would no longer hold.
        engine->canvasServices().planScene()->setSnapToGridSpacing(false);
        view = std::make_unique<ZelvoPlanView>(engine->editingContext(), engine->canvasServices().planScene(),
                                               engine->simulationServices().simulationController());
        view->resize(400, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // At 10 % one pixel covers 10 scene units, so the 400 pixel view shows about 4000 units.
        // Centred on (2000, 2000), it has the whole room from 500 to 3500 in sight, and the mouse
        // positions used by the tests fall on the viewport.
        view->controller()->setZoom(10);
        view->controller()->setCenter(QPointF(2000, 2000));
        QCoreApplication::processEvents();
        // The room is made active before the painter starts, because a change of selection ends
        // painting.
        selection().setActiveSpace(room);
        post(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>());
        ASSERT_EQ(painter().state(), SpacePainter::State::Idle);
    }

    void TearDown() override
    {
        // The view was built on the engine's context, scene and simulation controller, so it is
        // destroyed before the base class tears down.
        view.reset();
        PlanSceneTest::TearDown();
    }

    SpacePainter& painter() { return *engine->canvasServices().spacePainter(); }
    QWidget* port() { return view->viewport(); }
    // The result is a whole pixel, so at 10 % a scene point may shift by some units. Expected
    // positions are therefore taken from hit(), not from the number passed in.
    QPoint at(const QPointF& scenePoint) { return view->mapFromScene(scenePoint); }
    // Where the pointer lands on the canvas when it is put at the point.
    QPointF hit(const QPointF& scenePoint) { return view->mapToScene(at(scenePoint)); }
    // Runs the calls the state machine has queued. After a release, a click or a key the tests
    // flush first, since the new space or the change of mode may still be waiting in that queue.
    void flush() { ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine()); }
    UndoManager& undoManager() { return *engine->editingContext().undoManager(); }
    // Reads the base stack, so vertices on the drawing stack do not appear here. An undone step
    // still counts in QUndoStack::count(), which is why a test that must rule out an undo also
    // checks index().
    QStringList steps()
    {
        QStringList texts;
        for (int i = 0; i < undoManager().baseStack()->count(); ++i)
            texts << undoManager().baseStack()->text(i);
        return texts;
    }
    // Leaves the button down, so a test can look at the half-finished rectangle and then send the
    // release itself.
    void dragFrom(const QPointF& from, const QPointF& to)
    {
        QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, at(from));
        // Moves in four equal parts: from (1000, 1000) to (2000, 1600) the pointer passes (1250,
        // 1150), (1500, 1300) and (1750, 1450) before it reaches the end.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(port(), at(from + (to - from) * (i / 4.0)));
    }
    void click(const QPointF& point)
    {
        // The pointer travels to the point first, so the rubber segment has followed it there
        // before the button goes down.
        QTest::mouseMove(port(), at(point));
        QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at(point));
        flush();
    }
    bool spaceEditing() { return engine->editingContext().stateMachine()->spaceEditActive()->active(); }
    // The newest space: the one the painter created.
    Archive::ObjectId created()
    {
        // Stays INVALID_OBJECT when there is nothing besides the project and the room; callers
        // assert on that before they read the space.
        Archive::ObjectId newest = Archive::INVALID_OBJECT;
        // Walks slots rather than objects, because a slot may be empty and get() then yields null.
        // The highest matching id wins, so this finds the painted space as long as the test added
        // no other.
        for (Archive::ObjectId id = 0; id < Archive::ObjectId(Archive::slotCount(45)); ++id) {
            if (id != Archive::ObjectId(space) && id != Archive::ObjectId(room) && Archive::get<Space>(id))
                newest = id;
        }
        return newest;
    }
    // The id must name an existing space, as the stored object is dereferenced unchecked here and
    // in positionOf().
    static QPolygonF outlineOf(Archive::ObjectId id)
    {
        const auto stored = Archive::get<Space>(id);
        return QPolygonF(QList<QPointF>(stored->outline.begin(), stored->outline.end()));
    }
    static QPointF positionOf(Archive::ObjectId id) { return Archive::get<Space>(id)->location.position; }

    std::unique_ptr<ZelvoPlanView> view;
    Archive::ObjectId room = 0;
};

TEST_F(SpacePainterTest, ARectangleInsideTheActiveSpaceIsOneCreateSpaceStepAndSwitchesToSpaceEditing)
{
    const int32_t before = Archive::objectCount(45);
    // Both corners lie inside the room, which reaches from 500 to 3500 on both axes.
    dragFrom(QPointF(1000, 1000), QPointF(2000, 1600));
    EXPECT_EQ(painter().state(), SpacePainter::State::Rectangle);
    EXPECT_FALSE(painter().isInvalid());
    EXPECT_TRUE(painter().rectItem()->scene());
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(2000, 1600)));
    flush();
    EXPECT_EQ(Archive::objectCount(45), before + 1);
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Create Space")});
    EXPECT_TRUE(spaceEditing());
    // The outline is relative to its top-left corner, which is the position in the room.
    const Archive::ObjectId made = created();
    ASSERT_NE(made, Archive::INVALID_OBJECT);
    EXPECT_EQ(Archive::get<Space>(made)->parentSpaceId(), room);
    const QPointF topLeft = hit(QPointF(1000, 1000));
    const QPointF size = hit(QPointF(2000, 1600)) - topLeft;
    EXPECT_EQ(outlineOf(made).boundingRect(), QRectF(QPointF(), QSizeF(size.x(), size.y())));
    // The room starts at (500, 500) in the scene, so a corner drawn near (1000, 1000) is stored
    // near (500, 500).
    EXPECT_EQ(positionOf(made), topLeft - QPointF(500, 500));
    EXPECT_EQ(undoManager().activeStack(), undoManager().baseStack());
}

TEST_F(SpacePainterTest, ARectangleCrossingTheActiveSpaceIsDrawnNegativeAndDiscarded)
{
    const int32_t before = Archive::objectCount(45);
    // The right side at 3900 passes the room's edge at 3500, while the start at 3000 is inside.
    dragFrom(QPointF(3000, 1000), QPointF(3900, 2000));
    EXPECT_TRUE(painter().isInvalid());
    EXPECT_TRUE(painter().rectItem()->invalid);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(3900, 2000)));
    flush();
    EXPECT_EQ(Archive::objectCount(45), before);
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_EQ(painter().state(), SpacePainter::State::Idle);
    EXPECT_FALSE(spaceEditing());
}

TEST_F(SpacePainterTest, ClickingNearTheFirstVertexClosesAFourCornerShape)
{
    const QList<QPointF> corners{{1000, 1000}, {2500, 1000}, {2500, 2500}, {1000, 2500}};
    for (const QPointF& corner : corners)
        click(corner);
    EXPECT_EQ(painter().state(), SpacePainter::State::Freeform);
    EXPECT_EQ(painter().vertices().size(), 4);
    // Within 6 screen pixels (60 units at 10 %) of the first vertex: the rubber end snaps onto it.
    QTest::mouseMove(port(), at(QPointF(1030, 1030)));
    EXPECT_EQ(painter().line().p2(), painter().vertices().first());
    click(QPointF(1030, 1030));
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Create Space")});
    EXPECT_TRUE(spaceEditing());
    const Archive::ObjectId made = created();
    ASSERT_NE(made, Archive::INVALID_OBJECT);
    // Four corners and the closing point.
    EXPECT_EQ(outlineOf(made).size(), 5);
    // The first corner clicked is also the top left of the shape, so it becomes the origin of the
    // relative outline.
    EXPECT_EQ(outlineOf(made).first(), QPointF());
    EXPECT_EQ(positionOf(made), hit(QPointF(1000, 1000)) - QPointF(500, 500));
}

TEST_F(SpacePainterTest, NearTheFirstVertexWithTwoVerticesDoesNotClose)
{
    click(QPointF(1000, 1000));
    click(QPointF(2500, 1000));
    // The same point that closes a four-corner shape is an ordinary point here: two vertices
    // enclose no area, so the click adds a third one.
    QTest::mouseMove(port(), at(QPointF(1030, 1030)));
    EXPECT_NE(painter().line().p2(), painter().vertices().first());
    click(QPointF(1030, 1030));
    EXPECT_EQ(painter().vertices().size(), 3);
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_EQ(painter().state(), SpacePainter::State::Freeform);
}

TEST_F(SpacePainterTest, ASegmentCrossingAnEarlierOneIsNegativeAndCannotBePlaced)
{
    click(QPointF(1000, 1000));
    click(QPointF(2500, 1000));
    click(QPointF(2500, 2500));
    // The segment from (2500, 2500) to (1800, 700) meets y = 1000 near x = 1917, in the middle of
    // the first edge. The end point is still inside the room, so the crossing alone makes it
    // invalid.
    QTest::mouseMove(port(), at(QPointF(1800, 500 + 200)));
    EXPECT_TRUE(painter().isInvalid());
    EXPECT_TRUE(painter().lineItem()->invalid);
    click(QPointF(1800, 700));
    EXPECT_EQ(painter().vertices().size(), 3);
}

TEST_F(SpacePainterTest, BackspaceAndUndoTakeBackVerticesAndTheStartLeavesTheDrawing)
{
    // Gives the project a step of its own, so that an undo that reached the wrong stack would show
    // in the base stack's index.
    undoManager().push(new CreateSpaceCommand(int32_t(space), QPointF(5000, 5000),
                                              QPolygonF(QRectF(0, 0, 100, 100)), engine->editingContext(),
                                              engine->nextSpaceColour(), engine->workspaceServices().preferences()));
    ASSERT_EQ(steps().size(), 1);
    // A new space becomes the selection, which ends painting; the user starts it again.
    selection().setActiveSpace(room);
    post(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>());
    ASSERT_EQ(painter().state(), SpacePainter::State::Idle);
    click(QPointF(1000, 1000));
    click(QPointF(2500, 1000));
    click(QPointF(2500, 2500));
    ASSERT_EQ(painter().vertices().size(), 3);
    EXPECT_EQ(undoManager().activeStack(), painter().drawingStack());
    QTest::keyClick(port(), Qt::Key_Backspace);
    flush();
    EXPECT_EQ(painter().vertices().size(), 2);
    // The rubber segment must start from the vertex that is now last; otherwise the next click
    // would continue from the one taken back.
    EXPECT_EQ(painter().line().p1(), painter().vertices().last());
    // The application's undo works on the drawing, not on the project.
    undoManager().activeStack()->undo();
    flush();
    EXPECT_EQ(painter().vertices().size(), 1);
    EXPECT_EQ(steps().size(), 1);
    EXPECT_EQ(undoManager().baseStack()->index(), 1);
    // One vertex is left at this point. Removing it ends the drawing, and the base stack becomes
    // active again with its step untouched.
    QTest::keyClick(port(), Qt::Key_Delete);
    flush();
    EXPECT_EQ(painter().state(), SpacePainter::State::Idle);
    EXPECT_TRUE(painter().vertices().isEmpty());
    EXPECT_EQ(undoManager().activeStack(), undoManager().baseStack());
    EXPECT_EQ(undoManager().baseStack()->index(), 1);
}

TEST_F(SpacePainterTest, UndoAfterTheCreationUndoesCreateSpace)
{
    const int32_t before = Archive::objectCount(45);
    dragFrom(QPointF(1000, 1000), QPointF(2000, 1600));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(2000, 1600)));
    flush();
    ASSERT_EQ(Archive::objectCount(45), before + 1);
    // The active stack is the base stack again once the rectangle is committed, so a plain undo
    // removes the new space.
    undoManager().activeStack()->undo();
    EXPECT_EQ(Archive::objectCount(45), before);
}

TEST_F(SpacePainterTest, LeavingTheViewHidesTheRubberSegmentOnTheLastVertex)
{
    click(QPointF(1000, 1000));
    click(QPointF(2500, 1000));
    QTest::mouseMove(port(), at(QPointF(2500, 2000)));
    EXPECT_TRUE(painter().lineItem()->isVisible());
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(port(), &leave);
    EXPECT_FALSE(painter().lineItem()->isVisible());
    EXPECT_EQ(painter().endMarker()->pos(), painter().vertices().last());
}

TEST_F(SpacePainterTest, LeavingTheFreeformDrawingGivesTheProjectItsUndoStackBack)
{
    click(QPointF(1000, 1000));
    click(QPointF(2500, 1000));
    ASSERT_EQ(undoManager().activeStack(), painter().drawingStack());
    post(ExitCurrentModeEvent::type());
    EXPECT_EQ(painter().state(), SpacePainter::State::Idle);
    EXPECT_EQ(undoManager().activeStack(), undoManager().baseStack());
    // Vertices left on the drawing stack would offer undo steps for a drawing that no longer
    // exists.
    EXPECT_EQ(painter().drawingStack()->count(), 0);
    EXPECT_TRUE(painter().vertices().isEmpty());
    EXPECT_FALSE(painter().lineItem()->scene());
    post(zelvoStateEventType<ZelvoStateEventKind::DeactivateSpacePainter>());
    EXPECT_EQ(painter().state(), SpacePainter::State::Inactive);
    EXPECT_FALSE(painter().startMarker()->scene());
}

TEST(SpacePainterGeometryTest, CrossingIgnoresTouchingAtEndPointsAndTheOpenLastEdge)
{
    // Left open on purpose: the edge from (0, 10) back to (0, 0) is not there, which the third row
    // relies on.
    const QPolygonF square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Row
    {
        QLineF segment;
        bool crosses;
    } rows[] = {
        {QLineF(5, -5, 5, 5), true},     // through the top edge
        {QLineF(5, 0, 5, 5), false},     // ends on the top edge... a bounded hit at its own end point
        {QLineF(-5, 5, 5, 5), false},    // only the missing closing edge (0,10)-(0,0) is in the way
        {QLineF(10, 0, 20, 0), false},   // touches at a vertex
        {QLineF(2, 2, 8, 8), false},     // inside
    };
    for (const Row& row : rows)
        EXPECT_EQ(SpacePainter::crossesOutline({row.segment}, square), row.crosses) << row.segment.p1().x();
    // A single point has no edge, so nothing can be crossed.
    EXPECT_FALSE(SpacePainter::crossesOutline({QLineF(5, -5, 5, 5)}, QPolygonF{{0, 0}}));
    const QPolygonF closed{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_TRUE(SpacePainter::contains(closed, QPolygonF(QRectF(2, 2, 5, 5))));
    // The rectangle runs from x = 5 to 15 and so leaves the square at 10, although it starts
    // inside.
    EXPECT_FALSE(SpacePainter::contains(closed, QPolygonF(QRectF(5, 5, 10, 2))));
}

TEST_F(SpacePainterTest, EscapeOnTheViewEndsAFreeformDrawingAndLeavesTheProjectAlone)
{
    click(QPointF(1000, 1000));
    click(QPointF(2500, 1000));
    ASSERT_EQ(painter().state(), SpacePainter::State::Freeform);
    ASSERT_EQ(engine->canvasServices().planScene()->interactionMode(), ZelvoPlanScene::SpacePainting);
    // Takes the path through the view's key handling, where the test before last posts the exit
    // event directly.
    QTest::keyClick(port(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(painter().state(), SpacePainter::State::Idle);
    EXPECT_EQ(engine->canvasServices().planScene()->interactionMode(), ZelvoPlanScene::SpacePainterIdle);
    EXPECT_TRUE(painter().vertices().isEmpty());
    EXPECT_FALSE(painter().lineItem()->scene());
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_EQ(undoManager().activeStack(), undoManager().baseStack());
    // The painter itself is still armed: the next click starts a new drawing.
    click(QPointF(1200, 1200));
    EXPECT_EQ(painter().state(), SpacePainter::State::Freeform);
}

TEST_F(SpacePainterTest, ARefusedCreateSpaceLeavesNoSpaceAndStaysWithThePainter)
{
    // Spaces nested as deep as the hierarchy goes: none may be made in the innermost.
    Archive::ObjectId deepest = room;
    // Twelve levels shrink by 100 and move in by 50 each time: the innermost is 1800 wide and
    // starts at 1100 in the scene. It reaches to 2900, so the rectangle dragged below fits inside
    // it.
    for (int level = 1; level <= 12; ++level)
        deepest = addSpace(QRectF(50, 50, 3000 - 100 * level, 3000 - 100 * level), int32_t(deepest));
    QStringList messages;
    // Collects the text in place of showing a modal box, which would wait for an answer.
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { messages << box.text(); });
    const int32_t before = Archive::objectCount(45);
    dragFrom(QPointF(1400, 1400), QPointF(2200, 2000));
    ASSERT_EQ(painter().state(), SpacePainter::State::Rectangle);
    EXPECT_EQ(selection().activeSpace(), deepest);
    // The geometry is fine, so the refusal comes from the creation on release and not from the
    // drawing.
    EXPECT_FALSE(painter().isInvalid());
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(2200, 2000)));
    flush();
    // The runner refers to the local message list, so it is taken out again before the list goes
    // away.
    Korvel::setMessageBoxRunner({});
    EXPECT_EQ(messages, QStringList{QStringLiteral("A space cannot be created here.")});
    EXPECT_EQ(Archive::objectCount(45), before);
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_FALSE(spaceEditing());
    EXPECT_EQ(painter().state(), SpacePainter::State::Idle);
    EXPECT_FALSE(painter().rectItem()->scene());
    EXPECT_EQ(undoManager().activeStack(), undoManager().baseStack());
}

} // namespace space_painter_test
