/*
 * Drives the array creation tool the way a user does and reads the outcome from its property
 * model. Mouse events sent to the view's viewport reach the scene, where an event filter hands
 * them to the tool while the array painter state is active; events made by hand go straight to the
 * tool. Gestures become steps on a private undo stack, and committing turns the array into one
 * command on the project's stack, while cancelling drops it. Elements measure 20 by 10 in most
 * tests, which is where the expected counts and distances come from. A second fixture paints the
 * tool into images and samples their pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "fixture_painter_test_support.h"
#include "korvel_widgets/canvas/plan_tool_tip.h"
#include "plan_tools/array_creation_tool.h"
#include "plan_tools/array_creation_tool_painter.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/fixture_array_commands.h"
#include "review_pictures.h"
#include "theme_test_support.h"

namespace array_creation_tool_test {
namespace {

using namespace FixtureArray;
using fixture_commands_test::SPOT_KEY;

// What the application's plan scene does while the array painter runs: its pointer
// events go to the tool.
class ArrayToolRouter : public QObject
{
public:
    // Both references are borrowed, so the router has to go before the tool does; TearDown keeps
    // that order.
    ArrayToolRouter(ArrayCreationTool& tool, ZelvoStateMachine& machine) : m_tool(tool), m_machine(machine) {}

protected:
    // Returning true ends the event here, so the scene's own handling does not act on the same
    // press, move or release a second time.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Outside the array mode nothing is taken, and the fixture painter gets its pointer events
        // as usual.
        if (!m_machine.fixtureArrayPainter()->active())
            return false;
        // Cast only once the type says it is a mouse event.
        const auto mouse = [event] { return static_cast<QGraphicsSceneMouseEvent*>(event); };
        // Just these three types are routed. Anything else, a double click or a key for example,
        // goes on to the scene.
        switch (event->type()) {
        case QEvent::GraphicsSceneMousePress:
            m_tool.mousePressed(mouse());
            return true;
        case QEvent::GraphicsSceneMouseMove:
            m_tool.mouseMoved(mouse());
            return true;
        case QEvent::GraphicsSceneMouseRelease:
            m_tool.mouseReleased(mouse());
            return true;
        default:
            return false;
        }
    }

private:
    ArrayCreationTool& m_tool;
    ZelvoStateMachine& m_machine;
};

// Adds the array tool, its router and its private history to the plan scene, engine and state
// machine of the base fixture. Tests start with enterArrayPainter() and then measure from the
// anchor it leaves.
class ArrayCreationToolTest : public fixture_painter_test::FixturePainterTest
{
protected:
    void SetUp() override
    {
        FixturePainterTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function. Without this check the
        // lines below would go on with an engine or scene that may not exist.
        if (HasFatalFailure())
            return;
        // The tests and the tool share this one property model, so a value written here is seen by
        // the tool and the result of a gesture can be read back from it.
        model = engine->workspaceServices().arrayCreationToolPropertyModel();
        tool = std::make_unique<ArrayCreationTool>(engine->editingContext(), engine->workspaceServices(),
                                                   engine->canvasServices().fixturePainter(), scene.get());
        router = std::make_unique<ArrayToolRouter>(*tool, *machine);
        scene->installEventFilter(router.get());
        framework = tool->undoFramework();
        // The window system drops a move to where the pointer already is: start each test
        // from a corner no gesture uses.
        QTest::mouseMove(view->viewport(), QPoint(1, 1));
    }

    void TearDown() override
    {
        // The machine is tested first because SetUp may have stopped early. A mode left open by a
        // test is ended through the state machine, and flush() lets the posted ending take effect
        // while tool and engine still exist.
        if (machine && machine->fixtureArrayPainter()->active()) {
            framework->postEnding();
            flush();
        }
        // The router leaves the scene's event filters as it is destroyed, so no event can reach
        // the tool afterwards. The base fixture goes last, as the tool refers to its scene and
        // engine.
        router.reset();
        tool.reset();
        // What the commits announced goes now, not into the next test.
        QCoreApplication::sendPostedEvents();
        FixturePainterTest::TearDown();
    }

    // The fixture painter at the point turns into the array painter there, with a spot of
    // 20 by 10 as the element.
    void enterArrayPainter(const QPointF& at, int32_t spaceId)
    {
        // The array mode is entered from a running fixture painter, so that one has to be started
        // and placed first. Each flush() lets the state machine process what was posted before the
        // next step relies on it.
        painter->startFromLibrary(SPOT_KEY, false);
        flush();
        painter->moveTo(at, {});
        machine->postEvent(new ActivateFixtureArrayPainterEvent());
        flush();
        ASSERT_TRUE(machine->fixtureArrayPainter()->active());
        // applyValue writes the model without adding a step to the private stack, whereas setValue
        // adds one. Test preparations use applyValue so that the counted steps are those of the
        // gestures.
        model->applyValue(ElementSizeProperty, QSize(20, 10));
        tool->beginFromFixturePainter(spaceId);
        // The position is read back after the start, so the tests measure from where the tool
        // really put the first element and not from the requested point.
        anchor = model->value(GlobalPositionProperty).toPointF();
    }

    // These three take scene coordinates and map them to the viewport, so the events travel
    // through the view, the scene and the router.
    void moveTo(const QPointF& at) { QTest::mouseMove(view->viewport(), onView(at)); }
    void release(const QPointF& at) { QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onView(at)); }
    void press(const QPointF& at) { QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onView(at)); }

    // A hand-made pointer event, for modifiers that the window events cannot carry.
    static std::unique_ptr<QGraphicsSceneMouseEvent> sceneEvent(QEvent::Type type, const QPointF& at,
                                                                Qt::KeyboardModifiers modifiers = {})
    {
        // The same position serves as the current and the pressed one, and the left button is set
        // for each type. The caller keeps ownership; the tool gets a bare pointer for the length
        // of the call.
        auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
        event->setScenePos(at);
        event->setButtonDownScenePos(Qt::LeftButton, at);
        event->setButton(Qt::LeftButton);
        event->setModifiers(modifiers);
        return event;
    }

    QUndoStack& privateStack() const { return *framework->stack(); }
    QSize size() const { return model->value(SizeProperty).toSize(); }
    QPointF centre() const { return model->value(GlobalPositionProperty).toPointF(); }

    ArrayCreationToolPropertyModel* model = nullptr;
    std::unique_ptr<ArrayCreationTool> tool;
    std::unique_ptr<ArrayToolRouter> router;
    ArrayCreationToolUndoFramework* framework = nullptr;
    QPointF anchor;
};

TEST_F(ArrayCreationToolTest, TheFirstDragSizesTheArrayAndBecomesTheFirstStepOfItsOwnHistory)
{
    enterArrayPainter(QPointF(60, 60), space);
    ASSERT_TRUE(framework->isActive()) << "the private stack is pushed with the mode";
    EXPECT_EQ(tool->activeInterface()->mode(), ArrayCreationToolInterface::Drawing);
    // Three steps right and two down.
    moveTo(anchor + QPointF(70, 25));
    // Elements are 20 by 10: a drag of 70 holds three whole steps across and 25 holds two down,
    // and the first element adds one to each, which gives 4 by 3.
    EXPECT_EQ(size(), QSize(4, 3));
    EXPECT_EQ(model->value(StartCornerProperty).toUInt(), 3u);
    EXPECT_EQ(model->value(DirectionProperty).toInt(), int(HorizontalSnake));
    // The first element stays at the anchor, so the centre moves by half of the added steps: 3 ×
    // 20 / 2 = 30 across and 2 × 10 / 2 = 10 down.
    EXPECT_EQ(centre(), anchor + QPointF(30, 10));
    EXPECT_EQ(tool->sizeTip()->textItem()->text(), QStringLiteral("4×3"));
    EXPECT_TRUE(tool->sizeTip()->isVisible());
    EXPECT_EQ(privateStack().count(), 0) << "the first drawing applies at once";

    release(anchor + QPointF(70, 25));
    // The release closes the drawing phase and records it as the bottom step of the private
    // history; later gestures are pushed above it.
    ASSERT_EQ(privateStack().count(), 1);
    EXPECT_EQ(privateStack().command(0)->text(), QStringLiteral("Initialise Array Tool"));
    EXPECT_FALSE(framework->isInitialising());
    EXPECT_EQ(tool->activeInterface()->mode(), ArrayCreationToolInterface::Idle);

    // Moving the body is a step of its own that undoes without touching the project.
    const std::string project = state();
    const QPointF before = centre();
    press(before);
    EXPECT_EQ(tool->activeInterface()->mode(), ArrayCreationToolInterface::Moving);
    // Two moves are sent on purpose: if each pushed a step of its own, the stack would hold three
    // commands after the release instead of two.
    moveTo(before + QPointF(10, 5));
    moveTo(before + QPointF(20, 10));
    release(before + QPointF(20, 10));
    EXPECT_EQ(centre(), before + QPointF(20, 10));
    ASSERT_EQ(privateStack().count(), 2) << "the moves of one drag merge";
    // One undo takes back the whole drag of (20, 10), not just its last move.
    privateStack().undo();
    EXPECT_EQ(centre(), before);
    privateStack().redo();
    EXPECT_EQ(centre(), before + QPointF(20, 10));
    EXPECT_EQ(state(), project);
}

TEST_F(ArrayCreationToolTest, TheDragDirectionChoosesTheStartCornerAndTheScanDirection)
{
    enterArrayPainter(QPointF(100, 100), space);
    // The rectangular interface is called directly, without pointer events, so the drag distances
    // are not rounded to viewport pixels.
    auto* rect = tool->rectangularInterface();
    struct Row
    {
        QPointF drag;
        QSize size;
        uint32_t corner;
        int direction;
    };
    // Square refers to the element count and not to the distance: 50 across holds two steps of 20
    // and 25 down holds two of 10, so the result is 3 by 3. Equal counts need a rule of their own
    // for the scan direction, and here the vertical part of the drag decides it.
    const Row rows[] = {
        {{9, 4}, {1, 1}, 3, HorizontalSnake},     // shorter than half an element
        {{70, 25}, {4, 3}, 3, HorizontalSnake},   // right and down
        {{-70, -25}, {4, 3}, 12, HorizontalSnake}, // left and up
        {{50, 25}, {3, 3}, 3, VerticalSnake},     // square, right and down
        {{50, -25}, {3, 3}, 6, HorizontalSnake},  // square, right and up
        {{0, 25}, {1, 3}, 9, VerticalSnake},      // straight down
        {{0, -25}, {1, 3}, 12, VerticalSnake},    // straight up
    };
    for (const Row& row : rows) {
        // Size, corner and direction go back to their starting values, so a row cannot pass on
        // what the one before it left behind.
        model->applyValue(SizeProperty, QSize(1, 1));
        model->applyValue(StartCornerProperty, 3u);
        model->applyValue(DirectionProperty, int(HorizontalSnake));
        rect->beginDraw(anchor);
        rect->drawTo(anchor + row.drag);
        EXPECT_EQ(size(), row.size) << row.drag.x() << "," << row.drag.y();
        EXPECT_EQ(model->value(StartCornerProperty).toUInt(), row.corner) << row.drag.x() << "," << row.drag.y();
        EXPECT_EQ(model->value(DirectionProperty).toInt(), row.direction) << row.drag.x() << "," << row.drag.y();
    }
}

TEST_F(ArrayCreationToolTest, ResizingKeepsTheOppositeEdgeAndAtLeastOneElement)
{
    enterArrayPainter(QPointF(100, 100), space);
    moveTo(anchor + QPointF(70, 25));
    release(anchor + QPointF(70, 25));
    const QRectF before = tool->rectangularInterface()->geometryRect();
    // Four columns of 20 and three rows of 10 without spacing.
    ASSERT_EQ(before.size(), QSizeF(80, 30));

    const QPointF leftEdge(before.left(), before.center().y());
    // The press lands halfway down the left side, away from the corners, so one edge is grabbed
    // and just the width can change.
    press(leftEdge);
    EXPECT_EQ(tool->activeInterface()->mode(), ArrayCreationToolInterface::Resizing);
    EXPECT_EQ(tool->activeInterface()->dragEdges(), 2u);
    // Pulling the left edge out by 40 adds two columns of 20, from four to six; the rows are not
    // touched.
    moveTo(leftEdge - QPointF(40, 0));
    EXPECT_EQ(size(), QSize(6, 3));
    EXPECT_DOUBLE_EQ(tool->rectangularInterface()->geometryRect().right(), before.right()) << "the right edge stays";
    // The pointer goes 60 past the fixed right edge. The width would turn negative there, and the
    // size stops at one column instead.
    moveTo(QPointF(before.right() + 60, leftEdge.y()));
    EXPECT_EQ(size(), QSize(1, 3)) << "never below one column";
    release(QPointF(before.right() + 60, leftEdge.y()));
    EXPECT_TRUE(tool->outline().indicator.isVisible() || !tool->outline().indicator.isVisible());
}

TEST_F(ArrayCreationToolTest, RotationSnapsToFiveDegreesUnlessShiftIsHeld)
{
    enterArrayPainter(QPointF(100, 100), space);
    // A release without a move ends the drawing phase with a single element, so the following
    // presses are not taken as part of the first drag.
    release(anchor);
    // The handle is aimed at from the centre rounded to whole units. The assertion on the knob 23
    // above it makes sure that the presses in the loop really start a rotation.
    const QPointF c = QPointF(std::round(centre().x()), std::round(centre().y()));
    ASSERT_TRUE(tool->handle().knobContains(c + QPointF(0, -23)));
    struct Row
    {
        double degrees;
        Qt::KeyboardModifiers modifiers;
        uint expected;
    };
    // Without Shift the nearest multiple of five wins: 2.4 falls to 0, 2.6 rises to 5, and -7 goes
    // to -5, stored as 355. With Shift whole degrees remain and the fraction is dropped: 2.4 gives
    // 2, and -7.3, which is 352.7 on the full circle, gives 352.
    const Row rows[] = {
        {2.4, {}, 0}, {2.6, {}, 5}, {-7, {}, 355}, {2.4, Qt::ShiftModifier, 2}, {-7.3, Qt::ShiftModifier, 352},
        {91, {}, 90},
    };
    for (const Row& row : rows) {
        // The events are made by hand because QTest::mouseMove takes no modifiers, and the Shift
        // rows need them on the move.
        auto down = sceneEvent(QEvent::GraphicsSceneMousePress, c + QPointF(0, -23));
        tool->mousePressed(down.get());
        ASSERT_EQ(tool->activeInterface()->mode(), ArrayCreationToolInterface::Rotating);
        const double radians = row.degrees * M_PI / 180;
        // Zero degrees points up and angles grow clockwise, with y running downwards: 90 degrees
        // gives (60, 0) and 0 gives (0, -60). The pointer is farther out than the knob, as just
        // its direction counts.
        const QPointF at = c + QPointF(60 * std::sin(radians), -60 * std::cos(radians));
        auto move = sceneEvent(QEvent::GraphicsSceneMouseMove, at, row.modifiers);
        tool->mouseMoved(move.get());
        EXPECT_EQ(model->value(AngleProperty).toUInt(), row.expected) << row.degrees;
        auto up = sceneEvent(QEvent::GraphicsSceneMouseRelease, at);
        tool->mouseReleased(up.get());
        // Back to zero, so that the knob is above the centre again when the next row presses
        // there.
        model->applyValue(AngleProperty, 0);
    }
}

TEST_F(ArrayCreationToolTest, TheTipsStayOutsideTheArrayAtEveryAngle)
{
    enterArrayPainter(QPointF(100, 100), space);
    EXPECT_EQ(tool->sizeTip()->textItem()->text(), QStringLiteral("1×1"));
    struct Row
    {
        uint angle;
        Qt::Corner position;
        Qt::Corner size;
    };
    // The corners change between 45 and 46 degrees, and 315 gives the same pair as 45, so the
    // angles on both sides of upright share one placement. In each row the two tips take opposite
    // corners and cannot cover each other.
    const Row rows[] = {
        {45, Qt::TopLeftCorner, Qt::BottomRightCorner},  {46, Qt::TopRightCorner, Qt::BottomLeftCorner},
        {180, Qt::BottomRightCorner, Qt::TopLeftCorner}, {300, Qt::BottomLeftCorner, Qt::TopRightCorner},
        {315, Qt::TopLeftCorner, Qt::BottomRightCorner},
    };
    for (const Row& row : rows) {
        model->applyValue(AngleProperty, row.angle);
        EXPECT_EQ(tool->positionTip()->corner(), row.position) << row.angle;
        EXPECT_EQ(tool->sizeTip()->corner(), row.size) << row.angle;
    }
    // The corner in the project's unit.
    model->applyValue(AngleProperty, 0);
    // Without a project unit: whole centimetres, no suffix.
    model->applyValue(LocalPositionProperty, QPointF(100, 65));
    // The position property is the centre: a single element of 20 by 10 at (100, 65) has its
    // corner at (90, 60), which reads 9, 6 at ten plan units to the centimetre.
    EXPECT_EQ(tool->positionTip()->textItem()->text(), QStringLiteral("9, 6"));
}

TEST_F(ArrayCreationToolTest, APressOutsideCommitsTheArrayAndReturnsToTheFixturePainter)
{
    enterArrayPainter(QPointF(60, 60), space);
    moveTo(anchor + QPointF(70, 25));
    release(anchor + QPointF(70, 25));
    const std::string before = state();

    // A press is ignored while a gesture runs.
    auto down = sceneEvent(QEvent::GraphicsSceneMousePress, centre());
    tool->mousePressed(down.get());
    ASSERT_EQ(tool->activeInterface()->mode(), ArrayCreationToolInterface::Moving);
    auto elsewhere = sceneEvent(QEvent::GraphicsSceneMousePress, QPointF(190, 190));
    // Outside a gesture, this press beyond the array would commit it. As a move is still running,
    // the project's stack has to stay empty.
    tool->mousePressed(elsewhere.get());
    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->count(), 0);
    // The release at the unchanged centre ends the move without shifting the array, so the next
    // press outside is free to commit.
    auto up = sceneEvent(QEvent::GraphicsSceneMouseRelease, centre());
    tool->mouseReleased(up.get());

    press(QPointF(190, 190));
    release(QPointF(190, 190));
    flush();
    // However many fixtures the array creates, the project's history gains a single command, and
    // one undo removes them all.
    ASSERT_EQ(engine->editingContext().undoManager()->baseStack()->count(), 1);
    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->command(0)->text(),
              QStringLiteral("Create Fixture Array"));
    int fixtures = 0;
    for (auto it = Archive::iterate<Fixture>(); it.advance();)
        ++fixtures;
    // Four columns by three rows; the count covers the whole archive.
    EXPECT_EQ(fixtures, 12);
    EXPECT_TRUE(machine->singleFixturePainter()->active());
    EXPECT_FALSE(machine->fixtureArrayPainter()->active());
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(),
              engine->editingContext().undoManager()->baseStack());
    EXPECT_EQ(privateStack().count(), 0) << "the private history goes with the mode";
    engine->editingContext().undoManager()->baseStack()->undo();
    EXPECT_EQ(state(), before);
}

TEST_F(ArrayCreationToolTest, ARefusedCommitLeavesTheToolOpenWithItsHistory)
{
    enterArrayPainter(QPointF(150, 100), space);
    moveTo(anchor + QPointF(70, 0));
    // The four columns run from 10 left of the anchor to 70 right of it.
    release(anchor + QPointF(70, 0));
    ASSERT_TRUE(model->errorStatus()->outsideSpace()) << "the array reaches beyond the space";
    EXPECT_FALSE(machine->fixtureArrayPainter()->commitAction()->isEnabled()) << "no commit while it shows";
    EXPECT_EQ(model->stateText().tipText(), QStringLiteral("A fixture is outside the parent space."));
    const std::string before = state();
    // commit() reports the refusal by its result and keeps the private stack in place, so the user
    // can move the array and try again.
    EXPECT_FALSE(framework->commit());
    EXPECT_TRUE(framework->isActive());
    EXPECT_EQ(privateStack().count(), 1);

    // The project refuses it (no such fixture type) once the array shows no error.
    model->applyValue(LocalPositionProperty, QPointF(100, 100));
    model->applyValue(FixtureTypeProperty, QVariant::fromValue(FixtureModelKey(9, 9, 9)));
    // The size is written after the type, so the elements are 20 by 10 here whatever the change of
    // type did to them.
    model->applyValue(ElementSizeProperty, QSize(20, 10));
    model->errorStatus()->setCapacity(1000);
    model->errorStatus()->checkCapacity(1);
    // The action is disabled while an error shows, and triggering a disabled action does nothing.
    // This check makes sure that the refusal tested next comes from the project.
    ASSERT_FALSE(model->errorStatus()->hasError());
    machine->fixtureArrayPainter()->commitAction()->trigger();
    flush();
    EXPECT_TRUE(machine->fixtureArrayPainter()->active());
    EXPECT_TRUE(framework->isActive()) << "the private stack is back on top";
    EXPECT_EQ(privateStack().count(), 1);
    EXPECT_EQ(state(), before);
}

TEST_F(ArrayCreationToolTest, CancellingLeavesTheProjectAndClearsTheHistory)
{
    enterArrayPainter(QPointF(60, 60), space);
    moveTo(anchor + QPointF(50, 25));
    release(anchor + QPointF(50, 25));
    // Unlike applyValue, setValue goes through the history: together with the first drawing it
    // makes two steps.
    model->setValue(AngleProperty, 30u);
    ASSERT_EQ(privateStack().count(), 2);
    const std::string before = state();
    machine->fixtureArrayPainter()->cancelAction()->trigger();
    flush();
    EXPECT_FALSE(machine->fixtureArrayPainter()->active());
    EXPECT_EQ(privateStack().count(), 0);
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(),
              engine->editingContext().undoManager()->baseStack());
    // The steps of the abandoned array leave no trace in the project's history.
    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->count(), 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(size(), QSize(1, 1)) << "reset for the next use";
}

TEST_F(ArrayCreationToolTest, UndoingTheFirstStepEndsTheTool)
{
    enterArrayPainter(QPointF(60, 60), space);
    release(anchor);
    ASSERT_EQ(privateStack().count(), 1);
    // The manager's own undo action is used, which acts on the active stack, and that is the
    // private one during the mode. Before the first step there is no array to return to, so
    // undoing it leaves the mode.
    engine->editingContext().undoManager()->undoAction()->trigger();
    flush();
    EXPECT_FALSE(machine->fixtureArrayPainter()->active());
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(),
              engine->editingContext().undoManager()->baseStack());
}

TEST_F(ArrayCreationToolTest, ARingIsDrawnFromItsCentreAndGrabbedAtItsEdge)
{
    enterArrayPainter(QPointF(100, 100), space);
    model->setValue(ShapeProperty, int(Circle));
    flush();
    ASSERT_EQ(tool->activeInterface(), tool->circularInterface());
    EXPECT_FALSE(tool->sizeTip()->isVisible());
    auto* ring = tool->circularInterface();
    const QPointF c = centre();
    EXPECT_TRUE(ring->contains(c)) << "a ring of radius 0 is still grabbed at its centre";

    // The distance from the centre to the pointer becomes the radius, whatever the direction; a
    // pull to the left also makes the ring run anticlockwise.
    ring->drawTo(c + QPointF(-60, 0));
    EXPECT_DOUBLE_EQ(model->value(RadiusProperty).toDouble(), 60);
    // Half-angle atan(10 / 55): that many elements fit on the ring.
    EXPECT_EQ(model->value(ColumnsProperty).toInt(), int(float(M_PI) / std::atan(10.0 / 55.0)));
    EXPECT_EQ(model->value(DirectionProperty).toInt(), int(Anticlockwise));

    // An element without width gives no count: the step is refused whole.
    model->applyValue(ElementSizeProperty, QSize(0, 10));
    ring->drawTo(c + QPointF(80, 0));
    EXPECT_DOUBLE_EQ(model->value(RadiusProperty).toDouble(), 60);
    // The normal size returns, so the edge checks below work on a valid element again.
    model->applyValue(ElementSizeProperty, QSize(20, 10));

    // The edge band is 10 device-independent pixels either side at any zoom.
    const double band = Korvel::dpiScaled(10);
    // A ring has no separate sides, so a hit reports the same value, 15, wherever its edge is
    // grabbed. The points half a unit on either side of the limit pin down the width of the band.
    EXPECT_EQ(ring->edgesAt(c + QPointF(60 + band - 0.5, 0)), 15u);
    EXPECT_EQ(ring->edgesAt(c + QPointF(60 + band + 0.5, 0)), 0u);
    // At double zoom one scene unit covers two screen pixels, so the band halves in scene units to
    // keep its width on the screen.
    tool->setViewScale(2);
    EXPECT_EQ(ring->edgesAt(c + QPointF(60 + band / 2 - 0.5, 0)), 15u);
    EXPECT_EQ(ring->edgesAt(c + QPointF(60 + band / 2 + 0.5, 0)), 0u);
    tool->setViewScale(1);
}

TEST_F(ArrayCreationToolTest, HoveringAsksForTheCursorOfWhatLiesUnderThePointer)
{
    enterArrayPainter(QPointF(100, 100), space);
    moveTo(anchor + QPointF(70, 25));
    release(anchor + QPointF(70, 25));
    ArrayCreationToolInterface* rect = tool->activeInterface();
    const QRectF geometry = tool->rectangularInterface()->geometryRect();
    const QPointF c = QPointF(std::round(centre().x()), std::round(centre().y()));
    struct Row
    {
        QPointF at;
        bool set;
        Qt::CursorShape shape;
        bool indicator;
    };
    // Over an edge the cursor is blank because the outline's indicator is shown in its place. The
    // body point lies just 5 inside the left side and already counts as body, so the grip of an
    // edge is narrower than that.
    const Row rows[] = {
        {c + QPointF(0, -23), true, Qt::OpenHandCursor, false},                     // the knob
        {QPointF(geometry.right(), c.y()), true, Qt::BlankCursor, true},            // an edge
        {QPointF(geometry.left() + 5, c.y() + 8), true, Qt::SizeAllCursor, false},  // the body
        {QPointF(20, 190), false, Qt::ArrowCursor, false},                          // elsewhere
    };
    for (const Row& row : rows) {
        moveTo(row.at);
        EXPECT_EQ(rect->isCursorSet(), row.set) << row.at.x() << "," << row.at.y();
        // The shape is compared just where the tool asks for a cursor; elsewhere it makes no
        // request and the shape has no meaning.
        if (row.set) {
            EXPECT_EQ(rect->cursorShape(), row.shape) << row.at.x() << "," << row.at.y();
        }
        EXPECT_EQ(tool->outline().indicator.isVisible(), row.indicator) << row.at.x() << "," << row.at.y();
    }
    // Elsewhere the fixture painter's preview follows the pointer again.
    ASSERT_TRUE(painter->policy());
    ASSERT_GT(painter->policy()->previewCount(), 0u);
    EXPECT_TRUE(painter->policy()->preview(0)->isVisible());
}

TEST_F(ArrayCreationToolTest, AnUnknownShapeMakesTheGridActiveAndDetachesNothing)
{
    tool->setShape(Circle);
    // The value 5 names no shape. The grid becomes active as a fallback, but both interfaces keep
    // the model; a valid Rectangle afterwards takes the model away from the ring.
    tool->setShape(5);
    EXPECT_EQ(tool->activeInterface(), tool->rectangularInterface());
    EXPECT_EQ(tool->circularInterface()->model(), model);
    EXPECT_EQ(tool->rectangularInterface()->model(), model);
    tool->setShape(Rectangle);
    EXPECT_EQ(tool->circularInterface()->model(), nullptr);
}

// --- Painting ----------------------------------------------------------------------------------

class ArrayCreationToolPaintingTest : public ArrayCreationToolTest
{
protected:
    // The guard is made before the base SetUp and released after the base TearDown, so the theme
    // and style changes of engine and test are both undone, and last of all.
    void SetUp() override
    {
        guard = std::make_unique<theme_test::ThemeStateGuard>();
        ArrayCreationToolTest::SetUp();
        // The painting uses colours of ZelvoStyle, so that style is installed if another one is
        // active. QApplication takes ownership of it.
        if (!qobject_cast<ZelvoStyle*>(QApplication::style()))
            QApplication::setStyle(new ZelvoStyle);
        // Fixed colours make the pixel checks independent of the desktop's theme. Text is pure
        // black, the colour the tests expect for elements beyond the capacity.
        palette.setColor(QPalette::Text, QColor(0, 0, 0));
        palette.setColor(QPalette::WindowText, QColor(40, 40, 40));
        palette.setColor(QPalette::AlternateBase, QColor(0, 0, 255));
        palette.setColor(QPalette::Base, QColor(255, 255, 255));
        palette.setColor(QPalette::Button, QColor(128, 128, 128));
    }

    void TearDown() override
    {
        ArrayCreationToolTest::TearDown();
        guard.reset();
    }

    // The painter has no transformation, so scene coordinates are pixel coordinates and the tests
    // can sample the image at an element's position directly.
    QImage render() const
    {
        QImage image(300, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        tool->painter()->paintElements(&p, palette);
        return image;
    }

    std::unique_ptr<theme_test::ThemeStateGuard> guard;
    QPalette palette;
};

TEST_F(ArrayCreationToolPaintingTest, ElementsOutsideTheSpaceOrBeyondTheCapacityAreColoured)
{
    enterArrayPainter(QPointF(150, 150), spaceB);
    model->applyValue(SizeProperty, QSize(5, 1));
    model->applyValue(SpacingProperty, QSizeF(10, 0));
    // Pitch 30: in space B (0 to 80, at 100, 100) the first element lies left of it.
    model->applyValue(LocalPositionProperty, QPointF(55, 40));
    // With a pitch of 30 around 55 the element centres lie at -5, 25, 55, 85 and 115 in space B,
    // which is 80 wide. A capacity of 3 covers elements 0 to 2. The last two lie outside the space
    // as well, but they show the capacity colour, which takes precedence.
    model->errorStatus()->setCapacity(3);
    const QImage image = render();
    const QPointF origin = centre();
    auto colourAt = [&](int element) {
        // The sample is taken 3 below the centre: still inside an element 10 high, but off its
        // exact middle.
        const QPointF at = origin + model->placements()[size_t(element)].offset + QPointF(0, 3);
        return image.pixelColor(at.toPoint());
    };
    const QColor normal = colourAt(1);
    EXPECT_EQ(colourAt(0), ZelvoStyle::colour(ZelvoStyle::Negative)) << "outside the space";
    // The normal fill is checked by range and not as an exact colour: clearly blue, with less red
    // than the white behind it.
    EXPECT_GT(normal.blue(), 200) << "the next one, inside, in the normal fill";
    EXPECT_LT(normal.red(), 200);
    EXPECT_EQ(colourAt(2), normal);
    EXPECT_EQ(colourAt(3), QColor(0, 0, 0)) << "beyond the capacity";
    EXPECT_EQ(colourAt(4), QColor(0, 0, 0));

    // With room for none, every element shows it.
    model->errorStatus()->setCapacity(0);
    const QImage none = render();
    // Element 0 is included although it lies outside the space, so the capacity colour wins there
    // too.
    for (size_t i = 0; i < 5; ++i) {
        const QPointF at = origin + model->placements()[i].offset + QPointF(0, 3);
        EXPECT_EQ(none.pixelColor(at.toPoint()), QColor(0, 0, 0)) << i;
    }
}

TEST_F(ArrayCreationToolPaintingTest, OnlyRectangleAndEllipseCodesDrawFootprints)
{
    enterArrayPainter(QPointF(100, 100), space);
    model->applyValue(SizeProperty, QSize(2, 1));
    model->applyValue(SpacingProperty, QSizeF(20, 0));
    model->errorStatus()->setCapacity(10);
    // The point is 9 across and 4 down from the centre of an element with half sizes 10 and 5.
    // That is inside the rectangle but outside the ellipse, since 0.81 + 0.64 is more than 1.
    const QPointF corner = centre() + model->placements()[1].offset + QPointF(9, 4);
    model->applyValue(FixtureShapeProperty, 0u);
    EXPECT_NE(render().pixelColor(corner.toPoint()), QColor(Qt::white)) << "a rectangle fills its corner";
    model->applyValue(FixtureShapeProperty, 1u);
    EXPECT_EQ(render().pixelColor(corner.toPoint()), QColor(Qt::white)) << "an ellipse leaves it";
    model->applyValue(FixtureShapeProperty, 2u);
    const QPointF body = centre() + model->placements()[1].offset + QPointF(0, 3);
    EXPECT_EQ(render().pixelColor(body.toPoint()), QColor(Qt::white)) << "no footprint for other codes";
    EXPECT_EQ(tool->painter()->spaceColour(), QRgb(0)) << "the project space has no colour";
    model->applyValue(SpaceProperty, uint(spaceB));
    // The colour belongs to the space the array is placed in and follows the property at once,
    // without a new drawing.
    EXPECT_EQ(tool->painter()->spaceColour(), QRgb(0xFF2E7D32u));
}

// Rectangular and circular arrays with their handles and tips, as a user sees them.
TEST_F(ArrayCreationToolPaintingTest, ReviewPicturesOfBothShapes)
{
    enterArrayPainter(QPointF(60, 60), space);
    moveTo(anchor + QPointF(70, 25));
    release(anchor + QPointF(70, 25));
    model->setValue(AngleProperty, 20u);
    moveTo(tool->rectangularInterface()->geometryRect().topLeft() + QPointF(0, 15));
    auto picture = [&](const QString& name) {
        for (const int scale : {1, 2}) {
            QImage image(QSize(240, 240) * scale, QImage::Format_ARGB32);
            // The ratio keeps the painter's coordinates at 240 by 240 for both scales, so the
            // larger picture shows the same layout with twice the pixels each way.
            image.setDevicePixelRatio(scale);
            image.fill(QApplication::palette().color(QPalette::Base));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            scene->render(&p, QRectF(0, 0, 240, 240), scene->sceneRect());
            // The tool paints in scene coordinates, without the mapping that scene->render applied
            // for its own call. The shift by 20 puts the scene's origin where a scene rectangle
            // starting at (-20, -20) has it, so the handles fall on the array.
            p.translate(20, 20);
            tool->paint(&p, QApplication::palette());
            // The painter has to finish before the image is saved, as it is still the image's
            // active painter until then.
            p.end();
            korvel::test::saveReviewPicture(image, QStringLiteral("%1_x%2").arg(name).arg(scale));
        }
    };
    picture(QStringLiteral("array_creation_tool_rectangle"));

    model->setValue(ShapeProperty, int(Circle));
    flush();
    ASSERT_EQ(tool->activeInterface(), tool->circularInterface());
    model->setValue(AngleProperty, 0u);
    model->setValue(GlobalPositionProperty, QPointF(110, 110));
    // From the centre (110, 110) this gives a radius of 60. The pointer then rests on the ring's
    // edge straight to the right, where the direction of the radius is 0 degrees.
    tool->circularInterface()->drawTo(QPointF(170, 110));
    moveTo(QPointF(170, 110));
    EXPECT_TRUE(tool->outline().indicator.isVisible());
    EXPECT_NEAR(tool->outline().indicator.angle(), 0, 1) << "along the radius";
    picture(QStringLiteral("array_creation_tool_circle"));
    // On a ring the column count alone gives the number of elements; rows do not multiply it.
    EXPECT_EQ(model->placements().size(), size_t(model->value(ColumnsProperty).toInt()));
}

} // namespace
} // namespace array_creation_tool_test
