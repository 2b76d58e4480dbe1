/*
 * Drives the space editor on a loaded canvas, first by dragging whole spaces and then by adding a
 * vertex to an outline. A drag runs from startMove through updateMove to finishMove or cancelMove;
 * on the way only the canvas items move, and the stored project changes on a valid finish, as one
 * undo step. The vertex tests hover an edge first, because tryAddVertex works from the space and
 * index that the hover found. The tests therefore compare item positions with stored positions and
 * count the steps on the undo stack.
 */
#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include "appengine/zelvo_state_change_event.h"
#include "canvas/canvas_helpers.h"
#include "canvas/space_editor.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_space_item.h"
#include "commands/space_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "plan_scene_test_support.h"

namespace space_editor_test {

using fixture_commands_test::inContext;

// Two rooms side by side in the project space (0,0 to 200,200), a scene in the left one,
// the canvas loaded and the project open.
class SpaceEditorTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the calls below use its project. The spaces and the
        // scene are stored before load(), so the canvas finds them when it is loaded.
        PlanSceneTest::SetUp();
        left = addSpace(QRectF(10, 10, 60, 60), int32_t(space));
        right = addSpace(QRectF(100, 10, 60, 60), int32_t(space));
        inContext([&] {
            auto stored = Archive::create<Scene>();
            stored->userId = UserObjectId(1, QString());
            stored->type = Scene::Static;
            stored->location = SpaceLocation(left, QPointF(5, 5));
            scene = stored->objectId();
        });
        load();
        post(OpenProjectEvent::type());
    }

    SpaceEditor& editor() { return *engine->canvasServices().spaceEditor(); }
    UndoManager& undoManager() { return *engine->editingContext().undoManager(); }
    // Tests take this count before acting. As stack indexes start at 0, the old count is also the
    // index of the next step, which is how text(before) finds its name.
    int steps() { return undoManager().baseStack()->count(); }
    static QPointF stored(Archive::ObjectId id) { return Archive::get<Space>(id)->location.position; }
    QPointF itemPos(Archive::ObjectId id) { return engine->canvasServices().planScene()->spaceStore().item(id)->pos(); }
    SpaceSet both() const
    {
        SpaceSet set = singleSpaceSet(int32_t(left));
        // The set for a single space need not be long enough for the second id, so it is widened
        // before the bit of right is set.
        set.resize(SPACE_SET_BITS);
        set.set(right);
        return set;
    }

    Archive::ObjectId left = 0;
    Archive::ObjectId right = 0;
    Archive::ObjectId scene = 0;
};

// The pointer goes from 20,20 to 25.5,32, so both spaces and the scene item shift by 5.5,12. The
// release at 30,40 sets the final offset of 10,20, which stores left at 20,30; the last updateMove
// does not count. Shift turns snapping off, which allows the half unit.
TEST_F(SpaceEditorTest, TwoSiblingsMoveTogetherWithTheirContentsAndCommitAsOneStep)
{
    ZelvoPlanSceneItem* sceneItem = engine->canvasServices().planScene()->sceneItem(int32_t(scene));
    ASSERT_NE(sceneItem, nullptr);
    const QPointF sceneStart = sceneItem->pos();
    const int before = steps();
    editor().startMove(both(), QPointF(20, 20));
    editor().updateMove(QPointF(25.5, 32), Qt::ShiftModifier);
    EXPECT_EQ(itemPos(left), QPointF(15.5, 22));
    EXPECT_EQ(itemPos(right), QPointF(105.5, 22));
    EXPECT_EQ(sceneItem->pos(), sceneStart + QPointF(5.5, 12));
    EXPECT_TRUE(editor().isMoveValid());
    QSignalSpy ended(&editor(), &SpaceEditor::dragEnded);
    editor().finishMove(QPointF(30, 40), Qt::ShiftModifier);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(editor().isMoving());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(undoManager().baseStack()->text(before), QStringLiteral("Set Space Position"));
    EXPECT_EQ(stored(left), QPointF(20, 30));
    EXPECT_EQ(stored(right), QPointF(110, 30));
    EXPECT_EQ(itemPos(left), QPointF(20, 30));
}

TEST_F(SpaceEditorTest, WithoutShiftTheSpacesMoveInWholeGridSteps)
{
    ZelvoPlanScene& canvas = *engine->canvasServices().planScene();
    canvas.setSnapToGridSpacing(true);
    const QPointF start = itemPos(left);
    editor().startMove(singleSpaceSet(int32_t(left)), QPointF(20, 20));
    // Each pointer position moves the space by the snapped offset from where it stands.
    QPointF moved;
    for (const QPointF pointer : {QPointF(21, 20), QPointF(23.5, 21), QPointF(27, 26), QPointF(34, 33)}) {
        editor().updateMove(pointer, Qt::NoModifier);
        // What is snapped is the pointer's offset less the distance already moved, so a remainder
        // too small for a grid step is kept for the next pointer position. Using snapScenePoint
        // for the expected value keeps the test free of any fixed grid spacing.
        const QPointF step = snapScenePoint(&canvas, pointer - QPointF(20, 20) - moved, Qt::NoModifier);
        moved += step;
        EXPECT_EQ(itemPos(left), start + moved) << pointer.x();
    }
    EXPECT_TRUE(editor().cancelMove());
}

// The pointer moves 30 to the left, which would put left at x -20, outside the project space that
// begins at 0. The release then adds no undo step and puts the item back at its stored place.
TEST_F(SpaceEditorTest, AMoveOutsideTheParentIsForbiddenAndItsReleaseChangesNothing)
{
    const int before = steps();
    editor().startMove(singleSpaceSet(int32_t(left)), QPointF(20, 20));
    editor().updateMove(QPointF(-10, 20), Qt::ShiftModifier);
    EXPECT_FALSE(editor().isMoveValid());
    editor().finishMove(QPointF(-10, 20), Qt::ShiftModifier);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(stored(left), QPointF(10, 10));
    EXPECT_EQ(itemPos(left), QPointF(10, 10));
}

TEST_F(SpaceEditorTest, CancellingRestoresTheStoredPositionsAndSaysWhetherAMoveRan)
{
    QSignalSpy ended(&editor(), &SpaceEditor::dragEnded);
    EXPECT_FALSE(editor().cancelMove());
    editor().startMove(both(), QPointF(20, 20));
    editor().updateMove(QPointF(40, 40), Qt::ShiftModifier);
    EXPECT_TRUE(editor().cancelMove());
    EXPECT_EQ(itemPos(left), QPointF(10, 10));
    EXPECT_EQ(itemPos(right), QPointF(100, 10));
    // The spy covers both cancel calls, and two signals are expected although one move was
    // started. A listener therefore cannot count moves by counting dragEnded.
    EXPECT_EQ(ended.count(), 2);
}

// Both spaces are being dragged but only right is deleted. The command gets the editor so that it
// can end the move; left then returns to its stored 10,10 instead of staying at 30,30.
TEST_F(SpaceEditorTest, DeletingAMovedSpaceEndsTheMoveFirst)
{
    editor().startMove(both(), QPointF(20, 20));
    editor().updateMove(QPointF(40, 40), Qt::ShiftModifier);
    ASSERT_TRUE(undoManager().push(new DeleteSpacesCommand(singleSpaceSet(int32_t(right)), engine->editingContext(),
                                                           engine->canvasServices().spaceEditor())));
    EXPECT_FALSE(editor().isMoving());
    EXPECT_EQ(itemPos(left), QPointF(10, 10));
    EXPECT_FALSE(Archive::get<Space>(right));
}

class SpaceVertexTest : public SpaceEditorTest
{
protected:
    void SetUp() override
    {
        SpaceEditorTest::SetUp();
        // The space is selected before the editor is activated, and the ASSERT confirms that
        // editing began. The items hold the project space as well as left, so that a test can show
        // its edge being passed over.
        selection().selectSpace(left, SelectionManager::SelectExclusive);
        post(ActivateSpaceEditorEvent::type());
        ASSERT_TRUE(editor().isEditing());
        items = {engine->canvasServices().planScene()->spaceStore().item(0),
                 engine->canvasServices().planScene()->spaceStore().item(left)};
    }

    std::vector<ZelvoPlanSpaceItem*> items;
};

// The top edge of left runs from x 10 to 70 at y 10. A pointer 2 below it hits, one 7 below misses
// at scale 1 but hits at scale 0.5, where the reach in plan units is larger. The marker is not
// hidden between rows, so a miss also has to take away the marker of an earlier hit.
TEST_F(SpaceVertexTest, TheMarkerShowsOnlyOnAnEdgeAwayFromTheVertices)
{
    ZelvoPlanScene& canvas = *engine->canvasServices().planScene();
    const struct
    {
        const char* what;
        QPointF pointer;
        double scale;
        bool hit;
    } rows[] = {
        {"on the top edge", QPointF(25, 12), 1.0, true},
        {"beside a corner", QPointF(15, 11), 1.0, false},
        {"too far from the edge", QPointF(25, 17), 1.0, false},
        {"zoomed out the edge is wider", QPointF(25, 17), 0.5, true},
        {"off the canvas", QPointF(-25, 12), 1.0, false},
        {"the project space's edge", QPointF(100, 1), 1.0, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(editor().hoverEdge(row.pointer, items, row.scale), row.hit) << row.what;
        EXPECT_EQ(editor().vertexMarker()->scene() == &canvas, row.hit) << row.what;
        EXPECT_EQ(editor().insertIndex() >= 0, row.hit) << row.what;
    }
    editor().hoverEdge(QPointF(25, 12), items, 1.0);
    // The marker sits on the edge itself, at the point nearest to the pointer: 25,12 gives 25,10.
    EXPECT_EQ(editor().vertexMarker()->pos(), QPointF(25, 10));
    editor().hideVertexMarker();
    EXPECT_EQ(editor().vertexMarker()->scene(), nullptr);
    EXPECT_EQ(editor().hoveredSpaceItem(), nullptr);
}

TEST_F(SpaceVertexTest, AddingAVertexIsOneStepAndTheSamePressDragsTheRebuiltHandle)
{
    const int before = steps();
    ASSERT_TRUE(editor().hoverEdge(QPointF(25, 12), items, 1.0));
    // The index is read before the vertex is added, because adding it also takes the marker and
    // its hover away.
    const int index = editor().insertIndex();
    ZelvoPlanSpaceEditHandle* added = nullptr;
    editor().tryAddVertex([&](ZelvoPlanSpaceEditHandle* handle) { added = handle; });
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(undoManager().baseStack()->text(before), QStringLiteral("Add Space Vertex"));
    // A QPolygonF made from a rectangle repeats its first point at the end and so has 5 points;
    // the new vertex makes 6.
    EXPECT_EQ(Archive::get<Space>(left)->outline.size(), 6u);
    EXPECT_EQ(editor().vertexMarker()->scene(), nullptr);
    // The handle is handed over once control is back in the event loop.
    EXPECT_EQ(added, nullptr);
    QCoreApplication::sendPostedEvents();
    // The item is asked for only after the posted events have run, so that the handle is compared
    // with those the item has by then.
    ZelvoPlanSpaceItem* item = engine->canvasServices().planScene()->spaceStore().item(left);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, item->vertexHandle(index));
    EXPECT_TRUE(added->isDragging());
}

TEST_F(SpaceVertexTest, ARefusedVertexHandsNoHandleOver)
{
    ASSERT_TRUE(editor().hoverEdge(QPointF(25, 12), items, 1.0));
    // While a blocking stack is active no command is taken.
    undoManager().setBlockingStack(undoManager().baseStack());
    bool called = false;
    editor().tryAddVertex([&](ZelvoPlanSpaceEditHandle*) { called = true; });
    // The block is lifted before the posted events are sent, so a handover that had been queued by
    // mistake would still run and set called.
    undoManager().setBlockingStack(nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(Archive::get<Space>(left)->outline.size(), 5u);
    for (const auto& handle : engine->canvasServices().planScene()->spaceStore().item(left)->handles())
        EXPECT_FALSE(handle->isDragging());
}

} // namespace space_editor_test
