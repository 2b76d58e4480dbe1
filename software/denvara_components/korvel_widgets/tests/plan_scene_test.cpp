/*
 * Drives a PlanScene with hand-made Qt events and renders it to images, then checks the hook
 * calls, modes, offsets and pixels that result. RecordingScene stands between the scene and the
 * tests: its overridden hooks log what the scene asks and answer from public fields that a test
 * sets beforehand. The PlanSceneTest fixture remembers held buttons and press points, so a press,
 * some moves and a release sent in that order read as one gesture. The painting tests compare what
 * a view lays on an image with expected colours, or with the same scene painted by another route.
 * Those comparisons rest on a fixed scroll position and on a marker colour for pixels that must
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPalette>
#include <QPainter>
#include <QPicture>
#include <limits>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/canvas/plan_tool_tip.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "image_difference.h"
#include "signal_log.h"

namespace {

using widgets_test::SignalLog;

// One selection report, filled in two steps: applySelection appends the entry with the modifiers
// and items, then selectInRect writes the two corners and the phase into that entry.
struct SelectCall
{
    QPointF a;
    QPointF b;
    Qt::KeyboardModifiers modifiers;
    // Stays -1 when applySelection runs without selectInRect around it.
    int phase;
    QList<QGraphicsItem*> items;
};

// One call of moveItems. The count is the number the scene passed in, which is the number of moves
// finished before this one.
struct MoveCall
{
    QPointF offset;
    int moveCount;
    bool final;
};

// A scene whose hooks record their calls and answer as the test says.
class RecordingScene : public PlanScene
{
public:
    using PlanScene::PlanScene;

    // Hooks the tests answer.
    bool acceptPress = false;
    // Accepts the press and starts a move from inside the press hook, so the drag that follows
    // moves items instead of opening a rubber band.
    bool startMoveOnPress = false;
    bool duplicate = false;
    // Answer of dragMove. True makes the scene commit the pending offset after its commit delay,
    // without waiting for the release.
    bool dragAsksCommit = false;
    // Answer of moveItems. False means the move was refused, and the scene then keeps its anchor
    // and offers the full offset again.
    bool moveApplies = true;
    bool nudgeHandled = true;
    // Must not be empty for a drag to do anything, hence a default of 10 by 10.
    QRectF movable{0, 0, 10, 10};
    // Three states matter: unset leaves the answer to PlanScene, a set rectangle limits the move,
    // and a set but null rectangle means no limit.
    std::optional<QRectF> bounds;

    std::vector<int> clickCounts;
    int releases = 0;
    int moves = 0;
    std::vector<SelectCall> selects;
    std::vector<MoveCall> moveCalls;
    std::vector<QPointF> dragOffsets;
    std::vector<QPointF> nudges;
    std::vector<std::pair<int, int>> modeChanges;
    int deletes = 0;
    int finishedMoves = 0;
    int contextRequests = 0;
    int contextIgnored = 0;

    using PlanScene::keyPressEvent;
    using PlanScene::step;

protected:
    // Logs the click count before answering, so a press that nobody accepts is counted too.
    void mousePressed(QGraphicsSceneMouseEvent* event, int clickCount) override
    {
        clickCounts.push_back(clickCount);
        if (acceptPress)
            event->accept();
        // beginMove needs the press event itself, so it is called here and not from the test body
        // after the press has returned.
        if (startMoveOnPress) {
            event->accept();
            beginMove(event);
        }
    }
    void mouseMoved(QGraphicsSceneMouseEvent*) override { ++moves; }
    void mouseReleased(QGraphicsSceneMouseEvent*) override { ++releases; }
    // The base method runs first because it ends in applySelection, which appends the entry that
    // the next lines complete. Writing to the last entry before that call would change an older
    // record, or touch an empty vector on the first selection.
    void selectInRect(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers, int phase) override
    {
        PlanScene::selectInRect(a, b, modifiers, phase);
        selects.back().a = a;
        selects.back().b = b;
        selects.back().phase = phase;
    }
    void applySelection(const QList<QGraphicsItem*>& items, Qt::KeyboardModifiers modifiers) override
    {
        // Corners and phase are not known here; -1 marks the phase as not yet filled in.
        selects.push_back({{}, {}, modifiers, -1, items});
    }
    void interactionModeChanged(int oldMode, int newMode) override { modeChanges.emplace_back(oldMode, newMode); }
    bool beginDuplicate(Qt::KeyboardModifiers) override { return duplicate; }
    QRectF movableRect() override { return movable; }
    bool dragMove(const QPointF& offset, Qt::KeyboardModifiers) override
    {
        dragOffsets.push_back(offset);
        return dragAsksCommit;
    }
    QRectF moveBounds(const QPointF& offset, const QRectF& rect) override
    {
        return bounds ? *bounds : PlanScene::moveBounds(offset, rect);
    }
    bool moveItems(const QPointF& offset, int moveCount, bool final) override
    {
        moveCalls.push_back({offset, moveCount, final});
        return moveApplies;
    }
    void moveFinished() override { ++finishedMoves; }
    bool nudge(const QPointF& offset) override
    {
        nudges.push_back(offset);
        return nudgeHandled;
    }
    void deleteRequested(Qt::KeyboardModifiers) override { ++deletes; }
    bool contextMenuRequested(QGraphicsSceneContextMenuEvent*) override
    {
        // Answering false makes the scene go on to contextMenuIgnored, so one request raises both
        // counters.
        ++contextRequests;
        return false;
    }
    void contextMenuIgnored(QGraphicsSceneContextMenuEvent*) override { ++contextIgnored; }
};

// Sends scene mouse events at scene points; screen points equal scene points.
class PlanSceneTest : public ::testing::Test
{
protected:
    // A fixed scene rectangle keeps the scene from growing as items are added or moved, so
    // coordinates mean the same throughout a test.
    PlanSceneTest() { scene.setSceneRect(0, 0, 1000, 1000); }

    // The button joins the held set before the event is sent, since Qt reports the pressed button
    // among the held ones during a press.
    void press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        held |= button;
        downAt[button] = at.toPoint();
        send(QEvent::GraphicsSceneMousePress, button, at, modifiers);
    }
    void move(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMouseMove, Qt::NoButton, at, modifiers);
    }
    // The button leaves the held set first, because a Qt release event no longer lists the
    // released button as held.
    void release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        held &= ~button;
        send(QEvent::GraphicsSceneMouseRelease, button, at, modifiers);
    }
    // Sends the key straight to the scene, with no view or focus needed. The type argument lets a
    // test send a key release as well.
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, keyCode, modifiers);
        QCoreApplication::sendEvent(&scene, &event);
    }

    // Builds the event that a view would deliver. The button is the one that caused the event, and
    // NoButton for moves, while the held set carries the buttons still down during a drag.
    void send(QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(button);
        event.setButtons(held);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setModifiers(modifiers);
        // Press points are kept per button, so a right click in the middle of a left drag does not
        // shift the left button's start. A point outlives its release and is replaced by the next
        // press of that button.
        for (const auto& [b, p] : downAt) {
            event.setButtonDownScreenPos(b, p);
            event.setButtonDownScenePos(b, p);
        }
        // Events start out accepted in Qt. Clearing the flag, as QGraphicsView does for mouse
        // events, lets the scene tell whether a hook or item took the press.
        event.setAccepted(false);
        QCoreApplication::sendEvent(&scene, &event);
    }

    RecordingScene scene;
    Qt::MouseButtons held;
    std::map<Qt::MouseButton, QPoint> downAt;
};

// Three left presses within a pixel of each other count 1, 2, 3. The right press at the same place
// starts again at 1 because the button differs, and the next right press is 10 pixels away, so it
// also counts 1.
TEST_F(PlanSceneTest, ClickCountGrowsForRepeatedNearbyPressesOfOneButton)
{
    press(Qt::LeftButton, {100, 100});
    release(Qt::LeftButton, {100, 100});
    press(Qt::LeftButton, {101, 101});
    release(Qt::LeftButton, {101, 101});
    press(Qt::LeftButton, {100, 101});
    release(Qt::LeftButton, {100, 101});
    press(Qt::RightButton, {100, 101});
    release(Qt::RightButton, {100, 101});
    press(Qt::RightButton, {110, 101});
    release(Qt::RightButton, {110, 101});
    EXPECT_EQ(scene.clickCounts, (std::vector<int>{1, 2, 3, 1, 1}));
}

// A press alone only makes a rubber band possible. One pixel of travel is below the drag distance,
// so the release counts as a plain one, reaches the hook and selects nothing.
TEST_F(PlanSceneTest, PressAndReleaseWithoutDraggingCancelsTheRubberBand)
{
    press(Qt::LeftButton, {100, 100});
    EXPECT_EQ(scene.interactionMode(), PlanScene::RubberBandPending);
    EXPECT_EQ(scene.rubberBandItem()->scene(), &scene);
    EXPECT_EQ(scene.rubberBandItem()->pen().color(), QColor(49, 106, 197));
    EXPECT_TRUE(scene.rubberBandItem()->pen().isCosmetic());
    EXPECT_EQ(scene.rubberBandItem()->brush().color(), QColor(49, 106, 197, 70));
    // The highest possible z value keeps the band above the items in the scene.
    EXPECT_EQ(scene.rubberBandItem()->zValue(), std::numeric_limits<double>::max());
    move({101, 100});
    EXPECT_EQ(scene.interactionMode(), PlanScene::RubberBandPending);
    EXPECT_EQ(scene.moves, 1) << "pending modes still pass moves to the hook";
    release(Qt::LeftButton, {101, 100});
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    EXPECT_EQ(scene.releases, 1);
    EXPECT_TRUE(scene.selects.empty());
    // The band leaves the scene but is not deleted, so the pointer stays usable and the item can
    // serve the next drag.
    EXPECT_EQ(scene.rubberBandItem()->scene(), nullptr);
}

// The band covers 100 to 200 on both axes. The item at 120 to 130 lies wholly inside, the one at
// 190 to 220 crosses the edge, and the one at 400 is outside.
TEST_F(PlanSceneTest, RubberBandSelectsTheItemsInsideIt)
{
    auto* inside = scene.addRect(120, 120, 10, 10);
    auto* across = scene.addRect(190, 190, 30, 30);
    scene.addRect(400, 400, 10, 10);
    press(Qt::LeftButton, {100, 100});
    move({200, 200});
    EXPECT_EQ(scene.interactionMode(), PlanScene::RubberBand);
    EXPECT_EQ(scene.rubberBandItem()->rect(), QRectF(100, 100, 100, 100));
    EXPECT_TRUE(scene.selects.empty()) << "no live selection by default";
    // Shift is down only at the release, so the modifiers of the finished selection must come from
    // the release event and not from the press.
    release(Qt::LeftButton, {200, 200}, Qt::ShiftModifier);
    ASSERT_EQ(scene.selects.size(), 1u);
    EXPECT_EQ(scene.selects[0].phase, PlanScene::SelectionFinish);
    EXPECT_EQ(scene.selects[0].modifiers, Qt::ShiftModifier);
    EXPECT_EQ(scene.selects[0].items, QList<QGraphicsItem*>{inside});
    // A release that ends a rubber band is used up by it and does not reach mouseReleased, unlike
    // the release after a mere click.
    EXPECT_EQ(scene.releases, 0);
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);

    // With intersection enabled, touching the band is enough, so the crossing item joins the
    // result. The comparison also fixes the order of the list.
    scene.setRubberBandIntersects(true);
    press(Qt::LeftButton, {100, 100});
    move({200, 200});
    release(Qt::LeftButton, {200, 200});
    EXPECT_EQ(scene.selects.back().items, (QList<QGraphicsItem*>{inside, across}));
}

// With live selection a move already reports the items, in the update phase. Control was down at
// the press but not in the move event, so the update must carry the modifiers remembered from the
// press.
TEST_F(PlanSceneTest, LiveRubberBandPreviewsAndEscapeCancelsAtTheAnchor)
{
    scene.setLiveSelection(true);
    press(Qt::LeftButton, {100, 100}, Qt::ControlModifier);
    move({150, 160});
    ASSERT_EQ(scene.selects.size(), 1u);
    EXPECT_EQ(scene.selects[0].phase, PlanScene::SelectionUpdate);
    EXPECT_EQ(scene.selects[0].modifiers, Qt::ControlModifier);

    // Qt sends ShortcutOverride before it runs a shortcut; accepting it claims the key. The scene
    // claims Escape here so that it cancels the band instead of triggering a shortcut bound to it.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&scene, &shortcut);
    EXPECT_TRUE(shortcut.isAccepted());
    ASSERT_EQ(scene.selects.size(), 2u);
    EXPECT_EQ(scene.selects[1].phase, PlanScene::SelectionCancel);
    // Both corners sit at the press point, giving a rectangle without area, so a live preview can
    // be undone through the same hook that made it.
    EXPECT_EQ(scene.selects[1].a, QPointF(100, 100));
    EXPECT_EQ(scene.selects[1].b, QPointF(100, 100));
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);

    QKeyEvent again(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    // A key event starts out accepted, so it is ignored by hand first; otherwise the check below
    // could not tell whether the scene had left it alone.
    again.ignore();
    QCoreApplication::sendEvent(&scene, &again);
    EXPECT_FALSE(again.isAccepted()) << "nothing to cancel: the shortcut may run";
}

// The band belongs to the left button that opened it. A right click halfway through neither ends
// it nor selects, and the final corner is where the left button comes up.
TEST_F(PlanSceneTest, ReleaseOfAnotherButtonDoesNotEndTheRubberBand)
{
    press(Qt::LeftButton, {100, 100});
    move({150, 150});
    press(Qt::RightButton, {150, 150});
    release(Qt::RightButton, {150, 150});
    EXPECT_EQ(scene.interactionMode(), PlanScene::RubberBand);
    move({160, 170});
    release(Qt::LeftButton, {160, 170});
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    ASSERT_EQ(scene.selects.size(), 1u);
    EXPECT_EQ(scene.selects[0].b, QPointF(160, 170));
}

// A rubber band needs a press that nobody accepted and the band feature switched on. Each half of
// the test takes away one of the two and expects the scene to stay idle.
TEST_F(PlanSceneTest, PressAcceptedByTheHookStartsNoRubberBand)
{
    scene.acceptPress = true;
    press(Qt::LeftButton, {100, 100});
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    scene.acceptPress = false;
    release(Qt::LeftButton, {100, 100});
    scene.setRubberBandEnabled(false);
    press(Qt::LeftButton, {300, 300});
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
}

// Follows one drag from (100, 100). The first real move gives the whole distance from the press,
// (30, 20), and the next only the difference, (10, 5). The commit on release carries their sum,
// (40, 25).
TEST_F(PlanSceneTest, DragMovesAndCommitsOnRelease)
{
    scene.startMoveOnPress = true;
    press(Qt::LeftButton, {100, 100});
    EXPECT_EQ(scene.interactionMode(), PlanScene::Moving);
    move({101, 100});
    EXPECT_TRUE(scene.dragOffsets.empty()) << "below the drag distance nothing moves";
    move({130, 120});
    move({140, 125});
    EXPECT_EQ(scene.dragOffsets, (std::vector<QPointF>{{30, 20}, {10, 5}}));
    release(Qt::LeftButton, {140, 125});
    ASSERT_EQ(scene.moveCalls.size(), 1u);
    EXPECT_EQ(scene.moveCalls[0].offset, QPointF(40, 25));
    // The hook sees the count from before this move; the scene raises it to 1 once the move has
    // been applied.
    EXPECT_EQ(scene.moveCalls[0].moveCount, 0);
    EXPECT_TRUE(scene.moveCalls[0].final);
    EXPECT_EQ(scene.finishedMoves, 1);
    EXPECT_EQ(scene.moveCount(), 1);
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
}

// With nothing to move, the drag neither offers nor commits an offset, and the release goes to the
// ordinary hook. The scene must still return to idle, or the next press would meet a stale move.
TEST_F(PlanSceneTest, EmptyMovableRectangleMovesNothing)
{
    scene.startMoveOnPress = true;
    scene.movable = QRectF();
    press(Qt::LeftButton, {100, 100});
    move({150, 150});
    EXPECT_TRUE(scene.dragOffsets.empty());
    release(Qt::LeftButton, {150, 150});
    EXPECT_TRUE(scene.moveCalls.empty());
    EXPECT_EQ(scene.releases, 1);
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
}

// The first offset is (20, 10), so the lock picks the horizontal axis, reported as 1, and drops
// the vertical part. The next move goes much further down, yet the lock holds and only 5 more
// units of x pass.
TEST_F(PlanSceneTest, AltLocksTheDragToTheAxisOfTheFirstOffset)
{
    scene.startMoveOnPress = true;
    press(Qt::LeftButton, {100, 100});
    move({120, 110}, Qt::AltModifier);
    EXPECT_EQ(scene.axisLock(), 1);
    move({125, 140}, Qt::AltModifier);
    EXPECT_EQ(scene.axisLock(), 1);
    EXPECT_EQ(scene.dragOffsets, (std::vector<QPointF>{{20, 0}, {5, 0}}));
    // A release of Alt carries the state before it, which the event reports without Alt.
    key(Qt::Key_Alt, Qt::AltModifier, QEvent::KeyRelease);
    // Letting go of Alt must drop the lock at once, without waiting for a move, so that pressing
    // it again can pick another axis.
    EXPECT_EQ(scene.axisLock(), 0);
    move({125, 150}, Qt::AltModifier);
    EXPECT_EQ(scene.axisLock(), 2) << "a new lock takes the axis of the larger offset";
    // The pointer is now (25, 50) from the press. The 25 was already given out as 20 and 5, so
    // only the vertical 50 is left to report.
    EXPECT_EQ(scene.dragOffsets.back(), QPointF(0, 50));
}

// The bounds span 90 to 120, only 30 wide, while the moving rectangle is 50 wide, so both edges
// cannot fit. The drag asks for -20. Holding the left edge at 90 would give -10, holding the right
// edge at 120 gives -30, and the right edge wins.
TEST_F(PlanSceneTest, MoveBoundsNarrowerThanTheMovingRectangleKeepItsRightEdge)
{
    scene.startMoveOnPress = true;
    scene.movable = QRectF(100, 100, 50, 50);
    scene.bounds = QRectF(90, 0, 30, 1000);
    press(Qt::LeftButton, {100, 100});
    move({80, 100});
    release(Qt::LeftButton, {80, 100});
    ASSERT_EQ(scene.moveCalls.size(), 1u);
    // The right edge (150) lands on the bound's right edge (120).
    EXPECT_EQ(scene.moveCalls[0].offset, QPointF(-30, 0));

    QPointF offset(0, 0);
    // This sets the optional to a null rectangle, which the hook returns as it is; it does not
    // bring back the base class's own bounds.
    scene.bounds = QRectF();
    EXPECT_EQ(scene.clampToMoveBounds(offset, QRectF(0, 0, 10, 10)), QPointF(0, 0)) << "null bounds clamp nothing";
}

// A commit before the release must be marked as not final and must move the anchor, so that the
// release commits only what came after it.
TEST_F(PlanSceneTest, CommitTimerAppliesThePendingMoveBeforeRelease)
{
    scene.startMoveOnPress = true;
    scene.dragAsksCommit = true;
    scene.setMoveCommitDelay(1);
    press(Qt::LeftButton, {100, 100});
    move({130, 100});
    QElapsedTimer timer;
    timer.start();
    // The timer fires only while events are processed, so the loop pumps them until a commit
    // arrives. The five-second limit makes a commit that never comes a failed check instead of a
    // hang.
    while (scene.moveCalls.empty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(scene.moveCalls.size(), 1u);
    EXPECT_EQ(scene.moveCalls[0].offset, QPointF(30, 0));
    EXPECT_FALSE(scene.moveCalls[0].final);
    // No event loop runs between this move and the release, so the timer cannot commit the 5 units
    // first and the release has to.
    move({135, 100});
    scene.dragAsksCommit = false;
    release(Qt::LeftButton, {135, 100});
    ASSERT_EQ(scene.moveCalls.size(), 2u);
    EXPECT_EQ(scene.moveCalls[1].offset, QPointF(5, 0)) << "the anchor advanced with the applied move";
    EXPECT_TRUE(scene.moveCalls[1].final);
}

// The commit of (30, 0) is refused, so the anchor stays at the press point. The release at 140
// then offers 40, not the 10 since the refused try, and no distance is lost.
TEST_F(PlanSceneTest, RefusedMoveOffersTheWholeOffsetAgain)
{
    scene.startMoveOnPress = true;
    scene.moveApplies = false;
    press(Qt::LeftButton, {100, 100});
    move({130, 100});
    scene.commitMove(false);
    move({140, 100});
    release(Qt::LeftButton, {140, 100});
    ASSERT_EQ(scene.moveCalls.size(), 2u);
    EXPECT_EQ(scene.moveCalls[1].offset, QPointF(40, 0));
}

// Control during the first real move asks beginDuplicate, and a yes turns the move into a copy.
// Control is no longer reported at the release, so the mode has to remember the choice. The move
// count stays 0 since the originals did not move.
TEST_F(PlanSceneTest, ControlDragDuplicatesAndDoesNotCountAsAMove)
{
    scene.startMoveOnPress = true;
    scene.duplicate = true;
    press(Qt::LeftButton, {100, 100});
    move({120, 100}, Qt::ControlModifier);
    EXPECT_EQ(scene.interactionMode(), PlanScene::CopyMoving);
    release(Qt::LeftButton, {120, 100});
    ASSERT_EQ(scene.moveCalls.size(), 1u);
    EXPECT_TRUE(scene.moveCalls[0].final);
    EXPECT_EQ(scene.moveCount(), 0);
}

// The shortcut uses the same path as a drag: ask beginDuplicate, enter a mode, commit a final
// move, then go back to idle.
TEST_F(PlanSceneTest, ControlDPlacesCopiesFiveUnitsAway)
{
    scene.duplicate = true;
    key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(scene.moveCalls.size(), 1u);
    EXPECT_EQ(scene.moveCalls[0].offset, QPointF(5, 5));
    EXPECT_TRUE(scene.moveCalls[0].final);
    // The mode must be entered and left within the one key press, so both changes are already
    // recorded here.
    EXPECT_EQ(scene.modeChanges, (std::vector<std::pair<int, int>>{{0, 8}, {8, 0}}));

    // When duplication is refused there is nothing to place, so the number of move calls stays at
    // 1.
    scene.duplicate = false;
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(scene.moveCalls.size(), 1u);
}

TEST_F(PlanSceneTest, ArrowKeysNudgeByGridOrUnitSteps)
{
    key(Qt::Key_Right);
    scene.setGridStyle(PlanScene::GridLines);
    scene.setGridSpacing(20);
    key(Qt::Key_Left);
    key(Qt::Key_Up, Qt::ShiftModifier);
    scene.setGridScale(2);
    key(Qt::Key_Down);
    EXPECT_EQ(scene.nudges, (std::vector<QPointF>{{1, 0}, {-20, 0}, {0, -1}, {0, 40}}));

    // Inverting swaps the meaning of Shift: the plain step is now the unit step and Shift gives
    // the grid step. The unit step follows the grid scale too, hence 2 and not 1.
    scene.setInvertSnapModifier(true);
    EXPECT_EQ(scene.step(Qt::NoModifier), QPointF(2, 2));
    EXPECT_EQ(scene.step(Qt::ShiftModifier), QPointF(40, 40));
}

// Delete in the middle of a rubber band must first end that interaction, so the hook never runs
// with a band still open. Backspace has the same effect as Delete.
TEST_F(PlanSceneTest, DeleteAndBackspaceAskTheHook)
{
    press(Qt::LeftButton, {100, 100});
    move({150, 150});
    key(Qt::Key_Delete);
    EXPECT_EQ(scene.deletes, 1);
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    key(Qt::Key_Backspace);
    EXPECT_EQ(scene.deletes, 2);
}

// Callers may set modes of their own, but a low number such as 5 is refused, and so is a change
// while a rubber band is running. Without that rule a caller could cut off a drag whose release is
// still to come.
TEST_F(PlanSceneTest, CustomModesOnlyOutsideBuiltInInteractions)
{
    scene.setInteractionMode(5);
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    scene.setInteractionMode(130);
    EXPECT_EQ(scene.interactionMode(), 130);
    scene.setInteractionMode(0);
    press(Qt::LeftButton, {100, 100});
    move({150, 150});
    scene.setInteractionMode(130);
    EXPECT_EQ(scene.interactionMode(), PlanScene::RubberBand);
    release(Qt::LeftButton, {150, 150});
    scene.setInteractionMode(140);
    // Unlike a built-in mode, a custom mode has no release to end it here; finishInteraction
    // returns the scene to idle.
    scene.finishInteraction();
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
}

// Each setting has two signals with different rules: the pair signal follows the stored value,
// while the single-value signal carries the number that was passed in. The counts below keep the
// two apart.
TEST_F(PlanSceneTest, GridSettersAnnounceWhatChanged)
{
    SignalLog<uint> spacing(&scene, &PlanScene::gridSpacingChanged);
    SignalLog<QPoint> spacingPair(&scene, &PlanScene::asymmetricGridSpacingChanged);
    SignalLog<uint> subdivisions(&scene, &PlanScene::gridSubdivisionsChanged);
    SignalLog<QPoint> subdivisionPair(&scene, &PlanScene::asymmetricGridSubdivisionsChanged);

    // Neither zero nor the spacing already in force is announced.
    scene.setGridSpacing(0);
    scene.setGridSpacing(10);
    EXPECT_EQ(spacing.count(), 0);
    scene.setGridSpacing(25);
    EXPECT_EQ(scene.gridSpacing(), QPoint(25, 25));
    EXPECT_EQ(spacingPair.lastValue(), QPoint(25, 25));
    EXPECT_EQ(spacing.lastValue(), 25u);
    // A negative spacing leaves the stored pair at 25, so the pair signal stays at one call, while
    // the single-value signal reaches two.
    scene.setGridSpacing(-4);
    EXPECT_EQ(scene.gridSpacing(), QPoint(25, 25));
    EXPECT_EQ(spacing.count(), 2);
    EXPECT_EQ(spacingPair.count(), 1);

    scene.setGridSubdivisions(4);
    EXPECT_EQ(subdivisionPair.lastValue(), QPoint(4, 4));
    // The stored subdivisions are held to at least 1, so -3 becomes (1, 1). The single-value
    // signal still carries -3, converted to uint by wrapping around.
    scene.setGridSubdivisions(-3);
    EXPECT_EQ(scene.gridSubdivisions(), QPoint(1, 1));
    EXPECT_EQ(subdivisionPair.lastValue(), QPoint(1, 1));
    EXPECT_EQ(subdivisions.lastValue(), uint(-3));
    scene.setGridSubdivisions(-5);
    EXPECT_EQ(subdivisionPair.count(), 2) << "(1, 1) again is no change";
    EXPECT_EQ(subdivisions.count(), 3);
}

// snapToGrid writes the offset that carries the point onto a grid position. The threshold is in
// screen pixels, so a scene needs a view, and that view's zoom, to judge it.
TEST_F(PlanSceneTest, SnapsWithinTheThresholdOnScreen)
{
    QGraphicsView view(&scene);
    view.scale(2, 2);
    scene.setSnapThreshold(8);
    QPointF offset(0, 0);
    // At zoom 2 a threshold of 8 pixels is 4 scene units. A point at 3 is within reach of the line
    // at 0 and gets -3, while the point at 5 below is too far from it and stays put.
    scene.snapToGrid(QPointF(3, 0), offset, 20);
    EXPECT_EQ(offset, QPointF(-3, 0));
    offset = QPointF(0, 0);
    scene.snapToGrid(QPointF(5, 0), offset, 20);
    EXPECT_EQ(offset, QPointF(0, 0));

    // A threshold of 0 means no limit: the nearest position is taken however far it is. With
    // spacing 25, 13 goes up to 25 (+12) and 37 goes down to 25 (-12).
    scene.setSnapThreshold(0);
    scene.setSnapToGridSpacing(true);
    scene.setGridSpacing(25);
    offset = QPointF(0, 0);
    scene.snapToGrid(QPointF(13, 37), offset);
    EXPECT_EQ(offset, QPointF(12, -12));
    // With snapping to the spacing off, points go to whole scene units: 13.1 to 13 and 36.7 to 37.
    // The offset passed in is replaced, not added to. Decimal fractions are inexact in binary,
    // hence the tolerance.
    scene.setSnapToGridSpacing(false);
    offset = QPointF(0.2, 0);
    scene.snapToGrid(QPointF(13.1, 36.7), offset);
    EXPECT_NEAR(offset.x(), -0.1, 1e-9);
    EXPECT_NEAR(offset.y(), 0.3, 1e-9);
}

// The scene has one cursor but may be shown in several views, so it sets it on the viewport the
// mouse entered last and takes it off the one before.
TEST_F(PlanSceneTest, SceneCursorFollowsTheViewTheMouseIsIn)
{
    QGraphicsView first(&scene);
    QGraphicsView second(&scene);
    scene.setCursor(Qt::CrossCursor);
    GraphicsSceneEnterEvent enterFirst(&first, QPointF(1, 1));
    QCoreApplication::sendEvent(&scene, &enterFirst);
    EXPECT_EQ(first.viewport()->cursor().shape(), Qt::CrossCursor);
    GraphicsSceneEnterEvent enterSecond(&second, QPointF(1, 1));
    QCoreApplication::sendEvent(&scene, &enterSecond);
    // Qt clears this attribute when a widget's own cursor is unset, so it tells a removed cursor
    // from one merely reset to an arrow.
    EXPECT_FALSE(first.viewport()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(second.viewport()->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(scene.currentView(), &second);

    // While items move, cursor changes wait for the next enter or cursor call.
    scene.startMoveOnPress = true;
    press(Qt::LeftButton, {100, 100});
    move({150, 150});
    scene.setCursor(Qt::SizeAllCursor);
    EXPECT_EQ(second.viewport()->cursor().shape(), Qt::CrossCursor);
    release(Qt::LeftButton, {150, 150});
    scene.setCursor(Qt::SizeAllCursor);
    EXPECT_EQ(second.viewport()->cursor().shape(), Qt::SizeAllCursor);

    // Leaving clears the current view and must also take the cursor off its viewport, or the
    // viewport would keep a cursor the scene no longer controls.
    GraphicsSceneLeaveEvent leave(&second);
    QCoreApplication::sendEvent(&scene, &leave);
    EXPECT_EQ(scene.currentView(), nullptr);
    EXPECT_FALSE(second.viewport()->testAttribute(Qt::WA_SetCursor));
}

// endMove ends a drag without a release event. It must still run moveFinished and lift the hold on
// cursor changes, as a normal release does.
TEST_F(PlanSceneTest, EndMoveLetsTheCursorFollowAgain)
{
    QGraphicsView view(&scene);
    GraphicsSceneEnterEvent enter(&view, QPointF(1, 1));
    QCoreApplication::sendEvent(&scene, &enter);
    scene.startMoveOnPress = true;
    press(Qt::LeftButton, {100, 100});
    move({150, 150});
    scene.endMove();
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    EXPECT_EQ(scene.finishedMoves, 1);
    scene.setCursor(Qt::PointingHandCursor);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

// Even a pending rubber band blocks the menu. The blocked request calls neither hook, which is why
// contextIgnored ends at 1 and not 2 after the same event is sent twice.
TEST_F(PlanSceneTest, ContextMenuIsIgnoredDuringBuiltInInteractions)
{
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScenePos(QPointF(50, 50));
    press(Qt::LeftButton, {100, 100});
    QCoreApplication::sendEvent(&scene, &event);
    EXPECT_EQ(scene.contextRequests, 0);
    release(Qt::LeftButton, {100, 100});
    QCoreApplication::sendEvent(&scene, &event);
    EXPECT_EQ(scene.contextRequests, 1);
    EXPECT_EQ(scene.contextIgnored, 1);
}

TEST_F(PlanSceneTest, SelectionRectangleIsCachedUntilTheSelectionChanges)
{
    auto* a = scene.addRect(0, 0, 10, 10);
    auto* b = scene.addRect(50, 50, 10, 10);
    // Without this flag setSelected has no effect and the selection would stay empty.
    a->setFlag(QGraphicsItem::ItemIsSelectable);
    b->setFlag(QGraphicsItem::ItemIsSelectable);
    a->setSelected(true);
    b->setSelected(true);
    const QRectF united = a->sceneBoundingRect().united(b->sceneBoundingRect());
    EXPECT_EQ(scene.selectionRect(), united);
    // Moving an item does not change the selection, so the cached rectangle is now behind the real
    // positions. Code that needs the current place of moved items cannot take it from
    // selectionRect.
    b->setPos(100, 0);
    EXPECT_EQ(scene.selectionRect(), united) << "moving selected items keeps the cached rectangle";
    b->setSelected(false);
    EXPECT_EQ(scene.selectionRect(), a->sceneBoundingRect());
}

// The corner names the direction in which the box grows from the item's origin. For the top left
// corner it therefore starts at minus its width and height and ends at the origin.
TEST(PlanToolTipTest, BoxExtendsTowardsItsCorner)
{
    PlanToolTip tip;
    tip.setText(QStringLiteral("42 fixtures"));
    EXPECT_EQ(tip.textItem()->font().weight(), QFont::Bold);
    EXPECT_EQ(tip.brush().color(), QColor(0xA6, 0xBA, 0xCF));
    // The tip keeps its size on screen at any zoom of the view.
    EXPECT_TRUE(tip.flags() & QGraphicsItem::ItemIgnoresTransformations);
    const QRectF text = tip.textItem()->boundingRect();
    // The padding is 5 in total: the text starts 3 from the left and top edges, which leaves 2 at
    // the right and bottom.
    const QSizeF box(text.width() + 5, text.height() + 5);
    struct Row
    {
        Qt::Corner corner;
        QPointF topLeft;
    };
    const Row rows[] = {{Qt::BottomRightCorner, {0, 0}},
                        {Qt::TopLeftCorner, {-box.width(), -box.height()}},
                        {Qt::TopRightCorner, {0, -box.height()}},
                        {Qt::BottomLeftCorner, {-box.width(), 0}}};
    for (const Row& row : rows) {
        tip.setCorner(row.corner);
        EXPECT_EQ(tip.rect(), QRectF(row.topLeft, box)) << "corner " << row.corner;
        EXPECT_EQ(tip.textItem()->pos(), row.topLeft + QPointF(3, 3)) << "corner " << row.corner;
    }
}

// --- Painting ------------------------------------------------------------------------------

// A view of the scene at a given scale, rendered to an image.
class PlanScenePaintTest : public ::testing::Test
{
protected:
    // Removes what could shift pixels between runs or zooms: frame, scroll bars, anchors and
    // centring. The view's rectangle starts 20 units before the scene's, so the area outside the
    // plan is visible as well.
    PlanScenePaintTest()
    {
        scene.setSceneRect(0, 0, 200, 200);
        scene.setBackgroundColour(Qt::white);
        scene.setOutsideBrush(QColor(200, 0, 0));
        view.setFrameStyle(0);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setTransformationAnchor(QGraphicsView::NoAnchor);
        view.setResizeAnchor(QGraphicsView::NoAnchor);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setSceneRect(-20, -20, 300, 300);
        view.resize(320, 320);
    }

    // Scrolling back to the minimum comes after the zoom, since a new transform changes the scroll
    // ranges. The top left pixel then shows the same scene corner at each scale.
    QImage render(double scale)
    {
        view.setTransform(QTransform::fromScale(scale, scale));
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->minimum());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->minimum());
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The pixel showing a scene point.
    QRgb at(const QImage& image, QPointF scenePoint) const
    {
        // Uses the view's present transform, so an image can be probed only until the next render
        // at another scale.
        const QPoint p = view.mapFromScene(scenePoint);
        return image.pixel(p);
    }

    // Declared before the view, so the view is destroyed first and does not outlive the scene it
    // shows.
    RecordingScene scene;
    QGraphicsView view{&scene};
};

// Minor lines are 10 units apart and major ones 50. At 0.4 that is 4 and 20 pixels, so the minor
// lines vanish and the major ones fade. At 1 the major lines are black and the minor ones faded.
// The probes at y 75 lie midway between horizontal lines.
TEST_F(PlanScenePaintTest, FadedMajorLinesOnlyWhenZoomedOut)
{
    scene.setGridStyle(PlanScene::GridLines);
    scene.setGridSpacing(10);
    scene.setGridSubdivisions(5);
    const QRgb faded = qRgb(127, 127, 127);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);

    QImage image = render(0.4);
    EXPECT_NEAR(qRed(at(image, {50, 75})), qRed(faded), 1) << "major lines 20 px apart, faded";
    EXPECT_EQ(at(image, {30, 75}), white) << "minor lines 4 px apart are hidden";

    image = render(1);
    EXPECT_EQ(at(image, {50, 75}), black);
    EXPECT_NEAR(qRed(at(image, {30, 75})), qRed(faded), 1);
    EXPECT_EQ(at(image, {35, 75}), white);
}

// On an image (a window's backing store) the grid's upright lines are laid straight into its
// pixels: the very pixels the painter lays on a pixmap, at zooms where lines fall between
// pixels and overlap, and nothing outside the areas a repaint of some areas may change.
TEST_F(PlanScenePaintTest, GridOnAnImageIsTheGridThePainterLays)
{
    scene.setGridStyle(PlanScene::GridLines);
    scene.setGridSpacing(10);
    scene.setGridSubdivisions(5);
    // Three separate pieces with gaps between them, so painting the bounding rectangle instead of
    // the region would be noticed.
    const QRegion areas = QRegion(5, 7, 40, 30) + QRegion(100, 3, 17, 200) + QRegion(30, 250, 260, 9);
    // Magenta occurs nowhere in this scene, so a pixel still holding it was not painted.
    const QRgb untouched = qRgb(255, 0, 255);
    for (const double scale : {0.37, 1.0, 1.3, 2.6}) {
        const QImage painted = render(scale);
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        image.fill(untouched);
        view.viewport()->render(&image);
        EXPECT_EQ(image, painted) << "scale " << scale;
        QImage some(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        some.fill(untouched);
        // render moves the region's top left corner to the given target point. Passing the corner
        // of its bounding rectangle leaves each piece where it lies in the view, so it can be
        // compared pixel by pixel.
        view.viewport()->render(&some, areas.boundingRect().topLeft(), areas);
        // Counting the mismatches gives one failure with a total instead of a message for each
        // pixel.
        int differing = 0;
        for (int y = 0; y < some.height(); ++y)
            for (int x = 0; x < some.width(); ++x)
                differing += some.pixel(x, y) != (areas.contains(QPoint(x, y)) ? painted.pixel(x, y) : untouched);
        EXPECT_EQ(differing, 0) << "scale " << scale;
    }
}

// Lines that would fall exactly on the scene's edge are left out, while the first one inside, at
// 10, is drawn. The probes use 55 for the other axis to stay between lines.
TEST_F(PlanScenePaintTest, ClippedGridLeavesTheSceneEdgesFree)
{
    scene.setGridStyle(PlanScene::GridLines);
    scene.setGridSpacing(10);
    const QImage image = render(1);
    EXPECT_EQ(at(image, {0, 55}), qRgb(255, 255, 255));
    EXPECT_EQ(at(image, {55, 0}), qRgb(255, 255, 255));
    EXPECT_NE(at(image, {10, 55}), qRgb(255, 255, 255));
    EXPECT_EQ(at(image, {-10, 55}), qRgb(200, 0, 0)) << "outside the scene rectangle";
}

TEST_F(PlanScenePaintTest, GridFinerThanOneSceneUnitStillEnds)
{
    // Half a scene unit per line: whole-coordinate stepping alone would stand still.
    scene.setGridStyle(PlanScene::GridLines);
    scene.setGridSpacing(10);
    // The step is 10 times 0.05, or 0.5 scene units, which is 10 pixels at zoom 20. The probe at y
    // 3.5 lies on a line that whole-unit steps would miss.
    scene.setGridScale(0.05);
    view.setSceneRect(0, 0, 200, 200);
    const QImage image = render(20);
    EXPECT_EQ(at(image, {2, 3.5}), qRgb(0, 0, 0));
}

// Dots are neither faded nor hidden when they get dense: at zoom 0.2 they are 2 pixels apart and
// still in full colour.
TEST_F(PlanScenePaintTest, DotsAtEveryGridPositionAtAnyZoom)
{
    scene.setGridStyle(PlanScene::GridDots);
    scene.setGridSpacing(10);
    scene.setGridColour(Qt::blue);
    QImage image = render(1);
    EXPECT_EQ(at(image, {40, 60}), qRgb(0, 0, 255));
    EXPECT_EQ(at(image, {45, 60}), qRgb(255, 255, 255));
    image = render(0.2);
    EXPECT_EQ(at(image, {40, 60}), qRgb(0, 0, 255));
}

TEST_F(PlanScenePaintTest, OutsideUsesThePaletteWithoutABrushAndLayersPaintInside)
{
    // An empty brush does not mean painting nothing outside; the palette's Midlight colour takes
    // its place.
    scene.setOutsideBrush(QBrush());
    auto compositor = std::make_shared<LayerCompositor>();
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    const QString path = dir.filePath(QStringLiteral("layer.png"));
    // Stops the test here when the file cannot be written, as the layer would then have no image
    // and the colour check below would mislead.
    ASSERT_TRUE(picture.save(path));
    auto layer = compositor->createImageLayer();
    layer->setRect(QRectF(100, 100, 50, 50));
    layer->setFillMode(3);
    layer->loadImage(path, QRect());
    scene.setCompositor(compositor);
    const QImage image = render(1);
    EXPECT_EQ(at(image, {-10, 50}), QApplication::palette().color(QPalette::Midlight).rgb());
    EXPECT_EQ(at(image, {50, 50}), qRgb(255, 255, 255));
    EXPECT_EQ(at(image, {120, 120}), qRgb(0, 160, 0));
}

// The plan's own view lays no background under the plan's (its viewport counts as opaque, so
// a repaint fills the window once less), and on an image it lays the background together with
// the grid's lines: what it paints is, pixel for pixel, what the painter itself paints through
// a plain view (recorded as a picture, where the plan draws nothing in pixels of its own) with the
// viewport's background laid first. At pixel ratios 1 and 2, at zooms where the plan's edges
// and lines fall between pixels and on half pixels, under an opaque scene background and one
// the viewport's shows through, for the whole view and for a few areas of it; and nothing that
// was in the image before is left where the view paints.
TEST_F(PlanScenePaintTest, PlanViewPaintsWhatThePainterPaintsThroughAPlainView)
{
    scene.setGridStyle(PlanScene::GridLines);
    scene.setGridSpacing(10);
    scene.setGridSubdivisions(5);
    // Fractional edges at 5.5 and 199.95 make the plan's border fall inside a pixel, where
    // rounding or blending differences between the two routes would show.
    scene.setSceneRect(5.5, 0.6, 194.45, 198.2);
    // A pen of width 0 is one pixel wide at any zoom, and the half-transparent fill shows whatever
    // was laid beneath it, so a missing background would be visible.
    scene.addRect(QRectF(30.5, 40.25, 90, 70), QPen(Qt::darkBlue, 0), QColor(0, 120, 255, 90));
    scene.addEllipse(QRectF(120.3, 130.6, 55, 40), QPen(Qt::darkGreen, 1.5), QColor(255, 160, 0));
    PlanView plan;
    plan.setScene(&scene);
    // Both views must have the same geometry, or the comparison would measure layout instead of
    // painting.
    QGraphicsView* const views[] = {&view, &plan};
    for (QGraphicsView* shown : views) {
        shown->setFrameStyle(0);
        shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown->setTransformationAnchor(QGraphicsView::NoAnchor);
        shown->setResizeAnchor(QGraphicsView::NoAnchor);
        shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shown->setSceneRect(-20, -20, 300, 300);
        shown->resize(320, 320);
    }
    const QRgb untouched = qRgb(255, 0, 255);
    const auto paint = [&](QGraphicsView& shown, double scale, double ratio, const QRegion& areas, bool onImage) {
        // The areas are painted where they lie in the view.
        shown.setTransform(QTransform::fromScale(scale, scale));
        shown.horizontalScrollBar()->setValue(shown.horizontalScrollBar()->minimum());
        shown.verticalScrollBar()->setValue(shown.verticalScrollBar()->minimum());
        // At ratio 2 the image has twice the pixels in each direction. The device pixel ratio set
        // on it keeps the painted area the same in view coordinates.
        const QSize size = (QSizeF(shown.viewport()->size()) * ratio).toSize();
        const QPoint at = areas.isEmpty() ? QPoint() : areas.boundingRect().topLeft();
        if (onImage) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(untouched);
            shown.viewport()->render(&image, at, areas);
            return image.convertToFormat(QImage::Format_RGB32);
        }
        // Recorded and played back, every stroke and fill is the painter's own.
        QPicture picture;
        shown.viewport()->render(&picture, at, areas);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(untouched);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QRegion some = QRegion(5, 7, 40, 30) + QRegion(100, 3, 17, 200) + QRegion(30, 250, 260, 9);
    // The second colour has an alpha of 100, so the viewport's own background must be present
    // under it. Under the opaque white it makes no difference whether it was laid.
    for (const QColor& background : {QColor(Qt::white), QColor(255, 255, 0, 100)}) {
        scene.setBackgroundColour(background);
        for (const double ratio : {1.0, 2.0}) {
            for (const double scale : {0.375, 1.0, 1.3}) {
                const QString label =
                    QStringLiteral("background alpha %1, ratio %2, scale %3").arg(background.alpha()).arg(ratio).arg(scale);
                const QImage reference = paint(view, scale, ratio, QRegion(), false);
                EXPECT_EQ(paint(plan, scale, ratio, QRegion(), true), reference) << label.toStdString();
                // A repaint of some areas: those as the whole, the rest as it was.
                const QImage part = paint(plan, scale, ratio, some, true);
                int differing = 0;
                // The region is in view pixels and the loop in image pixels, so the position is
                // divided by the ratio: at ratio 2, image pixel 11 belongs to view pixel 5.
                for (int y = 0; y < part.height(); ++y)
                    for (int x = 0; x < part.width(); ++x)
                        differing += part.pixel(x, y) != (some.contains(QPoint(int(x / ratio), int(y / ratio)))
                                                              ? reference.pixel(x, y)
                                                              : untouched);
                EXPECT_EQ(differing, 0) << label.toStdString();
            }
        }
    }
    // The attribute tells Qt not to erase the viewport before a paint. That holds only while a
    // scene fills it, so removing the scene must clear the attribute, or old pixels would remain.
    EXPECT_TRUE(plan.viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
    plan.setScene(nullptr);
    EXPECT_FALSE(plan.viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) << "without a scene the view paints nothing";
}

// Under the grid, a floor plan in an opaque image with a translucent one over part of it: the
// plan's own view lays them in the bands it lays the background and the grid's lines in, and
// no background under the opaque image, and still paints, pixel for pixel, what a plain view
// paints the first time of the same floor plan with an alpha channel (the background laid whole,
// each layer drawn straight), itself what the painter lays through a picture; but for the last
// bits of the smoothing's rounding once a repaint at the same zoom copies what the layers kept
// of their images. At pixel ratios 1 and 2, smaller and larger than the images, edges between
// pixels, for the whole view and for a few areas of it.
TEST_F(PlanScenePaintTest, PlanViewPaintsLayersUnderTheGridAsAPlainViewPaintsThem)
{
    QTemporaryDir dir;
    QImage floorPlan(300, 260, QImage::Format_RGB32);
    floorPlan.fill(Qt::white);
    // Thin black lines with periods of 7 and 9 pixels make a small shift or a different smoothing
    // visible, which a plain area would hide.
    for (int y = 0; y < floorPlan.height(); ++y)
        for (int x = 0; x < floorPlan.width(); ++x)
            if (x % 7 == 3 || y % 9 == 4)
                floorPlan.setPixel(x, y, qRgb(0, 0, 0));
    const QString opaquePath = dir.filePath(QStringLiteral("floor plan.png"));
    ASSERT_TRUE(floorPlan.save(opaquePath));
    const QString alphaPath = dir.filePath(QStringLiteral("floor plan with alpha.png"));
    // Holds the same pixels in a format with alpha, so the layer cannot count as opaque and the
    // background has to be laid under it.
    ASSERT_TRUE(floorPlan.convertToFormat(QImage::Format_ARGB32).save(alphaPath));
    QImage tinted(40, 30, QImage::Format_ARGB32);
    tinted.fill(QColor(255, 120, 0, 150));
    const QString tintedPath = dir.filePath(QStringLiteral("tinted.png"));
    ASSERT_TRUE(tinted.save(tintedPath));
    // Each scene gets a compositor and layers of its own, so images kept by one view's painting
    // cannot help or disturb the other's.
    const auto setUp = [&](PlanScene& shown, const QString& floorPlanPath) {
        auto compositor = std::make_shared<LayerCompositor>();
        auto opaque = compositor->createImageLayer();
        opaque->setFillMode(3);
        opaque->loadImage(floorPlanPath, QRect());
        opaque->setRect(QRectF(10.3, 20.6, 150.25, 130.5));
        auto over = compositor->createImageLayer();
        over->setFillMode(3);
        over->loadImage(tintedPath, QRect());
        over->setRect(QRectF(90.5, 60.25, 80, 60));
        over->setOpacity(0.7);
        shown.setCompositor(compositor);
        shown.setGridStyle(PlanScene::GridLines);
        shown.setGridSpacing(10);
        shown.setGridSubdivisions(5);
        shown.addRect(QRectF(30.5, 40.25, 50, 40), QPen(Qt::darkBlue, 0), QColor(0, 120, 255, 90));
    };
    const auto setUpView = [](QGraphicsView& shown) {
        shown.setFrameStyle(0);
        shown.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown.setTransformationAnchor(QGraphicsView::NoAnchor);
        shown.setResizeAnchor(QGraphicsView::NoAnchor);
        shown.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shown.setSceneRect(-20, -20, 300, 300);
        shown.resize(320, 320);
        // A view never shown takes its size when first rendered, after laying out that paint.
        QImage settle(1, 1, QImage::Format_ARGB32_Premultiplied);
        shown.viewport()->render(&settle);
    };
    // The plan's view alone shows the scene, whose grid follows its zoom.
    view.setScene(nullptr);
    setUp(scene, opaquePath);
    // Without an opaque area the view would have no background to leave out, and the test would
    // pass without covering that case.
    ASSERT_FALSE(scene.compositor()->opaqueArea().isEmpty());
    PlanView plan;
    plan.setScene(&scene);
    setUpView(plan);
    const QRgb untouched = qRgb(255, 0, 255);
    const auto paint = [&](QGraphicsView& shown, double scale, double ratio, const QRegion& areas,
                           QImage::Format format) {
        shown.setTransform(QTransform::fromScale(scale, scale));
        shown.horizontalScrollBar()->setValue(shown.horizontalScrollBar()->minimum());
        shown.verticalScrollBar()->setValue(shown.verticalScrollBar()->minimum());
        QImage image((QSizeF(shown.viewport()->size()) * ratio).toSize(), format);
        image.setDevicePixelRatio(ratio);
        image.fill(untouched);
        shown.viewport()->render(&image, areas.isEmpty() ? QPoint() : areas.boundingRect().topLeft(), areas);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    // The largest difference of a channel; outside the areas, from what was there before.
    const auto largestDifference = [&](const QImage& painted, const QImage& reference, const QRegion& areas,
                                       double ratio) {
        QImage expected = reference;
        if (!areas.isEmpty()) {
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    if (!areas.contains(QPoint(int(x / ratio), int(y / ratio))))
                        expected.setPixel(x, y, untouched);
                }
            }
        }
        return widgets_test::largestDifference(painted, expected);
    };
    // The smoothing rounds an image's place to a 65,536th of a pixel.
    constexpr int rounding = 2;
    const QRegion some = QRegion(5, 7, 40, 30) + QRegion(100, 3, 17, 200) + QRegion(30, 250, 260, 9);
    for (const double ratio : {1.0, 2.0}) {
        for (const double scale : {0.375, 1.0, 1.3}) {
            const QString label = QStringLiteral("ratio %1, scale %2").arg(ratio).arg(scale);
            // A fresh scene and view for each ratio and scale mean that the reference comes from a
            // first paint, before the layers have kept anything.
            RecordingScene straight;
            straight.setSceneRect(0, 0, 200, 200);
            straight.setBackgroundColour(Qt::white);
            // These settings repeat those of the fixture's scene; a difference in them would show
            // up as a painting error.
            straight.setOutsideBrush(QColor(200, 0, 0));
            setUp(straight, alphaPath);
            QGraphicsView plain(&straight);
            setUpView(plain);
            const QImage reference = paint(plain, scale, ratio, QRegion(), QImage::Format_ARGB32_Premultiplied);
            if (ratio == 1) {
                // The painter's own, recorded and played back, where a picture's pixels are the
                // device's.
                QPicture picture;
                plain.viewport()->render(&picture);
                QImage played(plain.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
                played.fill(untouched);
                // The temporary painter ends with this statement, so the image is complete when it
                // is read next.
                QPainter(&played).drawPicture(0, 0, picture);
                EXPECT_LE(largestDifference(played.convertToFormat(QImage::Format_RGB32), reference, QRegion(), ratio),
                          rounding)
                    << label.toStdString() << ", the painter's own";
            }
            // The scale differs from the one used just before, so this is the plan view's first
            // paint at this zoom and has to match exactly, with no rounding allowance.
            EXPECT_EQ(paint(plan, scale, ratio, QRegion(), QImage::Format_ARGB32_Premultiplied), reference)
                << label.toStdString() << ", first paint";
            // Repaints at an unchanged zoom may copy the kept images, so they get the small
            // allowance. Two rounds also show that errors do not build up from one repaint to the
            // next.
            for (int repaint = 1; repaint <= 2; ++repaint)
                EXPECT_LE(largestDifference(paint(plan, scale, ratio, QRegion(), QImage::Format_ARGB32_Premultiplied),
                                            reference, QRegion(), ratio),
                          rounding)
                    << label.toStdString() << ", repaint " << repaint;
            EXPECT_LE(largestDifference(paint(plan, scale, ratio, some, QImage::Format_ARGB32_Premultiplied), reference,
                                        some, ratio),
                      rounding)
                << label.toStdString() << ", some areas";
        }
    }
    // Shows that copying really took place; if the layers had been drawn straight each time, the
    // repaint checks would pass without testing it. The cast holds because setUp creates image
    // layers only.
    for (const auto& layer : scene.compositor()->layers())
        EXPECT_GT(static_cast<const ImageLayer&>(*layer).deviceTilesMade(), 0u) << "the repaints copied the layers";
}

} // namespace
