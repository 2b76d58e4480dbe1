/*
 * Checks how an array of fixtures is laid out, validated and shown while it is being painted. The
 * first tests need no project: they call free functions and the static computePlacements with a
 * filled-in Parameters value. The later ones use the property model of an application engine,
 * whose project and space come from the shared test base. There, a value goes in through setValue,
 * applyValue or a batch, and the tests then read back the derived values, the signals, the error
 * status and the state text. The shape test also drives the state machine, whose queue must be
 * flushed before a result can be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QtTest/QSignalSpy>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "fixture_commands_test_support.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/fixture_array.h"
#include "plan_tools/fixture_painter.h"
#include "ru_dev/operations/capacity_checks.h"

namespace fixture_array_test {
namespace {

using namespace FixtureArray;
using fixture_commands_test::BAR_KEY;
using fixture_commands_test::SPOT_KEY;

// Rounds each offset to three decimals so that results of sine and cosine can be compared with
// short literals: 707.10678 becomes 707.107. The order of the placements is kept, because the
// tests check the numbering as well as the positions.
std::vector<QPointF> offsetsOf(const std::vector<Placement>& placements)
{
    std::vector<QPointF> offsets;
    for (const Placement& placement : placements)
        offsets.push_back(QPointF(std::round(placement.offset.x() * 1000) / 1000,
                                  std::round(placement.offset.y() * 1000) / 1000));
    return offsets;
}

TEST(FixtureArrayTexts, EveryTableValueHasItsTextAndOtherValuesNone)
{
    EXPECT_EQ(shapeText(0), QStringLiteral("Rectangle"));
    EXPECT_EQ(shapeText(1), QStringLiteral("Circle"));
    EXPECT_EQ(directionText(0), QStringLiteral("Horizontal snake"));
    EXPECT_EQ(directionText(3), QStringLiteral("Vertical parallel"));
    EXPECT_EQ(directionText(6), QStringLiteral("Anticlockwise"));
    EXPECT_TRUE(directionText(4).isEmpty()) << "4 is not used";
    // Corner codes add up edge bits, the same ones edgesNear returns: 1 top, 2 left, 4 bottom, 8
    // right. So 9 is top plus right.
    EXPECT_EQ(startCornerText(9), QStringLiteral("Top right corner"));
    // 5 would be top plus bottom, which meet in no corner, so the text is empty and the icon null.
    EXPECT_TRUE(startCornerText(5).isEmpty());
    EXPECT_TRUE(startCornerIcon(nullptr, 5).isNull());
    EXPECT_TRUE(shapeIcon(nullptr, 2).isNull());
}

TEST(FixtureArrayEdges, EdgesNearTheRectangleWithinTheTolerance)
{
    const QRectF rect(0, 0, 100, 50);
    struct Row
    {
        QPointF point;
        // A sum of bits, 1 top, 2 left, 4 bottom and 8 right, so a point near two adjoining edges
        // reports both: 12 is bottom right.
        uint32_t edges;
        // Only the coordinate across a near edge moves onto it. For (101, 25) x becomes 100 and y
        // stays 25; at a corner both move.
        QPointF snapped;
    };
    const Row rows[] = {
        {{50, 25}, 0, {50, 25}},      // inside, far from every edge
        {{101, 25}, 8, {100, 25}},    // right
        {{-2, 25}, 2, {0, 25}},       // left
        {{50, 52}, 4, {50, 50}},      // bottom
        {{50, -3}, 1, {50, 0}},       // top, at the tolerance
        {{99, 49}, 12, {100, 50}},    // bottom right corner
        {{1, 1}, 3, {0, 0}},          // top left corner
        {{50, -4}, 0, {50, -4}},      // beyond the tolerance
        {{104, 25}, 0, {104, 25}},    // beyond the tolerance on the right
        {{101, 60}, 0, {101, 60}},    // near the right edge's line but outside its band
    };
    for (const Row& row : rows) {
        // Starts as (0, 0) for each row, so the rows without an edge also prove that the function
        // writes the unchanged point to its output.
        QPointF snapped;
        // The tolerance of 3 is inclusive: y = -3 still counts as the top edge, -4 does not.
        EXPECT_EQ(edgesNear(row.point, rect, 3, &snapped), row.edges) << row.point.x() << "," << row.point.y();
        EXPECT_EQ(snapped, row.snapped) << row.point.x() << "," << row.point.y();
    }
}

TEST(FixtureArrayLayout, ARectangleIsCentredAndNumberedFromItsStartCorner)
{
    Parameters parameters;
    parameters.size = QSize(4, 3);
    parameters.spacing = QSizeF(100, 50);
    parameters.elementSize = QSize(200, 100);
    parameters.elementCount = QSize(1, 1);
    // Bottom (4) plus right (8). Since y grows downwards on the plan, the first element has the
    // largest x and the largest y.
    parameters.startCorner = 12;
    parameters.direction = VerticalSnake;
    const std::vector<Placement> placements = ArrayCreationToolPropertyModel::computePlacements(parameters);
    // Four columns at a pitch of 200 + 100 span 900 between the outer centres, hence x from -450
    // to 450. Three rows at 100 + 50 span 300, hence y from -150 to 150.
    ASSERT_EQ(placements.size(), 12u);
    // Pitch 300 by 150 about the origin: up the right-most column first, then down the next.
    const std::vector<QPointF> expected{{450, 150},   {450, 0},  {450, -150}, {150, -150}, {150, 0},
                                        {150, 150},   {-150, 150}, {-150, 0}, {-150, -150}, {-450, -150},
                                        {-450, 0},    {-450, 150}};
    EXPECT_EQ(offsetsOf(placements), expected);

    // Top (1) plus left (2), now numbered row by row. Index 4 is the first element of the second
    // row; a snake would have started that row at x = 450.
    parameters.startCorner = 3;
    parameters.direction = HorizontalParallel;
    const std::vector<QPointF> rowsFirst = offsetsOf(ArrayCreationToolPropertyModel::computePlacements(parameters));
    EXPECT_EQ(rowsFirst[0], QPointF(-450, -150));
    EXPECT_EQ(rowsFirst[3], QPointF(450, -150));
    EXPECT_EQ(rowsFirst[4], QPointF(-450, 0)) << "parallel lines all run the same way";
}

TEST(FixtureArrayLayout, ARingStartsStraightUpAndTurnsWithItsDirection)
{
    Parameters parameters;
    parameters.shape = Circle;
    // A ring takes its number of elements from the width alone, here 8, which makes steps of 360 /
    // 8 = 45 degrees.
    parameters.size = QSize(8, 1);
    parameters.radius = 1000;
    parameters.direction = Clockwise;
    const auto clockwise = ArrayCreationToolPropertyModel::computePlacements(parameters);
    // Stops the test here on a wrong count, since the lines below index into the result.
    ASSERT_EQ(clockwise.size(), 8u);
    EXPECT_EQ(offsetsOf(clockwise)[0], QPointF(0, -1000));
    EXPECT_EQ(offsetsOf(clockwise)[1], QPointF(707.107, -707.107)) << "45 degrees clockwise on the plan";
    // Each element turns along with its place on the ring, so the second one is rotated by one
    // step.
    EXPECT_EQ(clockwise[1].angle, 45);

    parameters.direction = Anticlockwise;
    const auto anticlockwise = ArrayCreationToolPropertyModel::computePlacements(parameters);
    EXPECT_EQ(offsetsOf(anticlockwise)[1], QPointF(-707.107, -707.107)) << "mirrors the order";
    // Angles stay within 0-359 when the ring turns backwards.
    EXPECT_EQ(anticlockwise[1].angle, 315);
    // Seven steps backwards are -315 degrees, which wraps to 45.
    EXPECT_EQ(anticlockwise[7].angle, 45);
}

TEST(FixtureArrayLayout, ElementAnglesAreTheSumOfBothAnglesWithin0To359)
{
    Parameters parameters;
    parameters.size = QSize(2, 1);
    parameters.elementSize = QSize(10, 10);
    parameters.angle = 300;
    parameters.fixtureAngle = 100;
    // 300 + 100 = 400, brought back to 40 for both elements.
    for (const Placement& placement : ArrayCreationToolPropertyModel::computePlacements(parameters))
        EXPECT_EQ(placement.angle, 40);
    // On a ring the element's place adds a further angle to the two set here, so the sum has to be
    // wrapped after all the parts are added.
    parameters.shape = Circle;
    parameters.radius = 50;
    parameters.direction = Clockwise;
    for (const Placement& placement : ArrayCreationToolPropertyModel::computePlacements(parameters))
        EXPECT_LT(placement.angle, 360);
}

TEST(FixtureArrayLayout, TheElementCountFollowsTheShape)
{
    Parameters parameters;
    parameters.size = QSize(4, 3);
    EXPECT_EQ(elementCount(parameters), 12);
    parameters.shape = Circle;
    EXPECT_EQ(elementCount(parameters), 4);
    // A value outside the two known shapes counts as a single element: neither 4 times 3 nor the
    // width is used.
    parameters.shape = Shape(7);
    EXPECT_EQ(elementCount(parameters), 1);
}

// --- The property model over a project -------------------------------------------------------

class ArrayCreationToolPropertyModelTest : public fixture_commands_test::FixtureCommandsTest
{
protected:
    void SetUp() override
    {
        // Has to run first: it stores the project and its space and builds the engine that the
        // next line asks for the model.
        FixtureCommandsTest::SetUp();
        model = engine->workspaceServices().arrayCreationToolPropertyModel();
        ASSERT_TRUE(model);
        model->applyValue(SpaceProperty, uint(space));
        // A known element size that the extents worked out in the tests rest on, independent of a
        // fixture type.
        model->applyValue(ElementSizeProperty, QSize(20, 10));
    }

    // Not owned: it comes from the engine's workspace services and is fetched again for each test.
    ArrayCreationToolPropertyModel* model = nullptr;
};

TEST_F(ArrayCreationToolPropertyModelTest, ValuesOutsideTheRulesAreRefused)
{
    struct Row
    {
        int id;
        QVariant value;
        bool valid;
    };
    // Direction 6 has a text but is refused here, because it belongs to a ring and the model holds
    // a rectangle. Angles must lie in 0 to 359 and a radius must be above 0. A count of 0 is
    // accepted but a negative or non-finite one is not, while negative spacing is allowed.
    const Row rows[] = {
        {DirectionProperty, 4, false},
        {DirectionProperty, 5, false},
        {DirectionProperty, 6, false},
        {DirectionProperty, 3, true},
        {AngleProperty, 360, false},
        {AngleProperty, -1, false},
        {AngleProperty, 359, true},
        {FixtureAngleProperty, 65535, false},
        {RadiusProperty, 0.0, false},
        {RadiusProperty, 0.5, true},
        {ColumnsProperty, -1, false},
        {RowsProperty, 0, true},
        {ColumnsProperty, std::numeric_limits<double>::infinity(), false},
        {ColumnsProperty, std::numeric_limits<double>::quiet_NaN(), false},
        {SpacingProperty, QSizeF(-5, -5), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isValidPropertyValue(model, row.id, row.value), row.valid)
            << row.id << " " << row.value.toString().toStdString();

    // setValue returns false both for a refused value and for one equal to the current value, so
    // the check of 359 below first sets it and then repeats it.
    EXPECT_FALSE(model->setValue(DirectionProperty, int(Clockwise))) << "a ring direction for a rectangle";
    EXPECT_FALSE(model->setValue(RadiusProperty, 0.0));
    EXPECT_FALSE(model->setValue(AngleProperty, 360u));
    EXPECT_TRUE(model->setValue(AngleProperty, 359u));
    EXPECT_EQ(model->value(AngleProperty).toUInt(), 359u);
    EXPECT_FALSE(model->setValue(AngleProperty, 359u)) << "the same value changes nothing";
    EXPECT_FALSE(model->setValue(StartCornerProperty, 5u)) << "no corner, no scan order";
}

TEST_F(ArrayCreationToolPropertyModelTest, DirectAnglesAreBroughtInto0To359)
{
    // applyValue wraps an angle where setValue refuses it: -7 + 360 = 353, and 725 - 2 * 360 = 5.
    EXPECT_TRUE(model->applyValue(AngleProperty, -7));
    EXPECT_EQ(model->value(AngleProperty).toUInt(), 353u);
    EXPECT_TRUE(model->applyValue(FixtureAngleProperty, 725));
    EXPECT_EQ(model->value(FixtureAngleProperty).toUInt(), 5u);
}

TEST_F(ArrayCreationToolPropertyModelTest, ChangingXAnnouncesTheLocalPosition)
{
    QSignalSpy spy(model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model->setValue(XProperty, 40.0));
    std::vector<int> ids;
    for (const QList<QVariant>& call : spy)
        ids.push_back(call.at(0).toInt());
    // X is one half of the local position, and a change to it is announced once, under the id of
    // the whole position and not under its own.
    EXPECT_EQ(ids, std::vector<int>{LocalPositionProperty});
    EXPECT_EQ(model->value(LocalPositionProperty).toPointF(), QPointF(40, 0));
    // offsetValue adds to the current value: y goes from 0 to 5 and the x set before stays at 40.
    EXPECT_TRUE(model->offsetValue(YProperty, 5.0));
    EXPECT_EQ(model->value(LocalPositionProperty).toPointF(), QPointF(40, 5));
}

TEST_F(ArrayCreationToolPropertyModelTest, AnotherSpaceKeepsTheArrayWhereItIsOnThePlan)
{
    int32_t inner = -1;
    fixture_commands_test::inContext(
        [&] { inner = PellixOperations::createSpace(QPointF(50, 40), QPolygonF(QRectF(0, 0, 100, 100)), space); });
    // The inner space was stored by a direct edit and not by a command, so the cached geometry is
    // emptied before the model works with the new space.
    engine->canvasServices().geometryCache()->clear();
    // Set while the outer space is still the parent. That one lies at the origin, so local and
    // global position are both (70, 60).
    model->applyValue(LocalPositionProperty, QPointF(70, 60));
    EXPECT_TRUE(model->setValue(SpaceProperty, uint(inner)));
    // The inner space starts at (50, 40), so the same point on the plan is (70 - 50, 60 - 40)
    // within it.
    EXPECT_EQ(model->value(LocalPositionProperty).toPointF(), QPointF(20, 20));
    EXPECT_EQ(model->value(GlobalPositionProperty).toPointF(), QPointF(70, 60));
    EXPECT_EQ(model->errorStatus()->spaceId(), inner);
    EXPECT_TRUE(model->spaceChoices().test(size_t(inner)));
}

TEST_F(ArrayCreationToolPropertyModelTest, ABatchTakesTheFirstValueOfAnIdAndIsAppliedAsOneChange)
{
    QSignalSpy single(model, &AbstractPropertyModel::valueChanged);
    QSignalSpy multiple(model, &ArrayCreationToolPropertyModel::multipleValuesChanged);
    {
        // The staged values reach the model when the batch is destroyed, so the inner block has to
        // close before the results are checked.
        PropertyChangeBatch batch(*model);
        batch.stageValue(SizeProperty, QSize(3, 2));
        batch.stageValue(SizeProperty, QSize(5, 5));
        batch.stageValue(AngleProperty, 0u) /* the current value: not staged */;
        EXPECT_EQ(batch.values().size(), 1u);
    }
    EXPECT_EQ(model->value(SizeProperty).toSize(), QSize(3, 2));
    // 3 by 2 gives 6 placements; had the later 5 by 5 won, there would be 25.
    EXPECT_EQ(model->placements().size(), 6u);
    EXPECT_EQ(single.count(), 0) << "a batch announces itself once";
    ASSERT_EQ(multiple.count(), 1);
    const auto values = multiple.at(0).at(0).value<PropertyChangeMap>();
    EXPECT_EQ(values.count(SizeProperty), 1u);
    // Only the size was staged, but the one announcement also names the values that depend on it,
    // such as the columns.
    EXPECT_EQ(values.count(ColumnsProperty), 1u);

    {
        PropertyChangeBatch batch(*model);
        batch.stageValue(SizeProperty, QSize(4, 4));
        // A radius must be above 0. The size staged before it is valid on its own, yet it is not
        // applied either.
        batch.stageValue(RadiusProperty, -1.0);
    }
    EXPECT_EQ(model->value(SizeProperty).toSize(), QSize(3, 2)) << "one invalid value drops the batch";
}

TEST_F(ArrayCreationToolPropertyModelTest, TheStatusFollowsCapacityAndContainment)
{
    FixtureArray::ErrorStatus* status = model->errorStatus();
    QSignalSpy spy(status, &ErrorStatus::errorDisplayChanged);
    model->setValue(FixtureTypeProperty, QVariant::fromValue(SPOT_KEY));
    // Applied after the type, so that the containment check below works with 20 by 10 whatever
    // size the type brings.
    model->applyValue(ElementSizeProperty, QSize(20, 10));
    ASSERT_GT(status->capacity(), 2);

    // Replaces the capacity worked out from the type with a small one, so that the limit can be
    // tested on both sides.
    status->setCapacity(3);
    status->checkCapacity(0);
    EXPECT_FALSE(status->tooManyFixtures()) << "a count of 0 never exceeds";
    status->checkCapacity(4);
    EXPECT_TRUE(status->tooManyFixtures());
    EXPECT_EQ(model->stateText().tipText(), QStringLiteral("Exceeded maximum number of fixtures."));
    // The limit is inclusive: 3 fixtures fit a capacity of 3, and the error goes away again.
    status->checkCapacity(3);
    EXPECT_FALSE(status->tooManyFixtures());
    // One signal when the error appeared and one when it cleared. The check with 0 changed nothing
    // and sent none.
    EXPECT_EQ(spy.count(), 2);

    // The space runs from 0 to 200: an array at 190 reaches beyond it.
    model->applyValue(SizeProperty, QSize(3, 1));
    // The position is the centre of the array. Even without spacing, three elements 20 wide reach
    // 30 to each side, so the right end would be at 220.
    model->applyValue(LocalPositionProperty, QPointF(190, 100));
    EXPECT_TRUE(status->outsideSpace());
    EXPECT_EQ(model->stateText().tipText(), QStringLiteral("A fixture is outside the parent space."));
    // The title stays the same while an error is shown; only the tip carries the error, and it is
    // empty when there is none.
    EXPECT_EQ(model->stateText().titleText(), QStringLiteral("Painting fixture array..."));
    model->applyValue(LocalPositionProperty, QPointF(100, 100));
    EXPECT_FALSE(status->outsideSpace());
    EXPECT_TRUE(model->stateText().tipText().isEmpty());
}

TEST_F(ArrayCreationToolPropertyModelTest, ATypeWithoutElementsOrUnknownLeavesRoomForNone)
{
    FixtureArray::ErrorStatus* status = model->errorStatus();
    // No fixture type is stored under this key, so the capacity is 0.
    status->updateCapacity(FixtureModelKey(9, 9, 9));
    EXPECT_EQ(status->capacity(), 0);
    Archive::ObjectId empty = 0;
    fixture_commands_test::inContext(
        [&] { empty = addType(FixtureModelKey(3, 9, 0), QStringLiteral("Empty"), ModelClassLed, {}); });
    status->updateCapacity(FixtureModelKey(3, 9, 0));
    EXPECT_EQ(status->capacity(), 0) << "no division by an element count of 0";
    status->updateCapacity(BAR_KEY);
    // The tightest of three limits decides. The last is divided by 2 because every bar uses up two
    // elements.
    EXPECT_EQ(uint64_t(status->capacity()),
              std::min({PellixOperations::capacityLeft(2), PellixOperations::capacityLeft(4),
                        PellixOperations::capacityLeft(3) / 2}));
}

TEST_F(ArrayCreationToolPropertyModelTest, TheShapeFollowsTheArrayPainterSubStates)
{
    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    // The machine handles its events from a queue, so each step is flushed before the next one or
    // a check relies on the new state.
    ZelvoStateMachine::flushQueuedCalls(machine);
    // The fixture painter has to be running with a type first: the array painter takes the type
    // over when it is entered.
    engine->canvasServices().fixturePainter()->startFromLibrary(SPOT_KEY, false);
    ZelvoStateMachine::flushQueuedCalls(machine);
    machine->postEvent(new ActivateFixtureArrayPainterEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_TRUE(machine->rectangularFixtureArrayPainter()->active());
    EXPECT_TRUE(model->arrayPainterEntered());
    EXPECT_EQ(model->value(FixtureTypeProperty).value<FixtureModelKey>(), SPOT_KEY)
        << "the fixture painter's type";

    // Setting the shape moves the state machine to the matching sub-state. Along with it the
    // direction changes to one that suits the shape: clockwise for a ring, horizontal snake for a
    // rectangle.
    EXPECT_TRUE(model->setValue(ShapeProperty, int(Circle)));
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_TRUE(machine->circularFixtureArrayPainter()->active());
    EXPECT_EQ(model->value(ShapeProperty).toInt(), int(Circle));
    EXPECT_EQ(model->value(DirectionProperty).toInt(), int(Clockwise));
    EXPECT_EQ(model->flags(RadiusProperty), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled |
                                                                         AbstractPropertyModel::Visible));
    // A ring has no rows, so the property is neither enabled nor visible.
    EXPECT_EQ(model->flags(RowsProperty), AbstractPropertyModel::Flags());

    model->setValue(ShapeProperty, int(Rectangle));
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_EQ(model->value(DirectionProperty).toInt(), int(HorizontalSnake));
    EXPECT_FALSE(model->setValue(ShapeProperty, 2));

    // A size other than 1 by 1, so that the reset on leaving can be seen.
    model->applyValue(SizeProperty, QSize(3, 3));
    // Ending the fixture painter also leaves the array painter.
    engine->canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_FALSE(machine->fixtureArrayPainter()->active());
    EXPECT_EQ(model->value(SizeProperty).toSize(), QSize(1, 1)) << "leaving resets the array";
}

TEST_F(ArrayCreationToolPropertyModelTest, TheCornerFormIsTheCentreLessHalfTheRotatedExtent)
{
    model->applyValue(SizeProperty, QSize(3, 2));
    model->applyValue(SpacingProperty, QSizeF(10, 10));
    // Step 30 by 20: the extent is 80 by 30.
    EXPECT_EQ(centreOffset(model), QPointF(40, 15));
    // Half of 80 by 30 is (40, 15), so the corner lies at (100 - 40, 100 - 15).
    EXPECT_EQ(cornerFromCentre(model, QPointF(100, 100)), QPointF(60, 85));
    // The override counts for this one calculation only. With a single column the extent is 20 by
    // 30 and its half (10, 15); the model keeps its three columns, as the turned offset below
    // shows.
    const PropertyChangeMap overrides{{ColumnsProperty, 1}};
    EXPECT_EQ(centreFromCorner(model, QPointF(0, 0), &overrides), QPointF(10, 15));
    model->applyValue(AngleProperty, 90);
    const QPointF turned = centreOffset(model);
    // Turning (40, 15) by 90 degrees gives (-15, 40). The comparison allows a tiny difference
    // because sine and cosine are not exact.
    EXPECT_NEAR(turned.x(), -15, 1e-9);
    EXPECT_NEAR(turned.y(), 40, 1e-9);
    // Without a model the offset is zero.
    EXPECT_EQ(centreOffset(nullptr), QPointF(0, 0));
}

TEST_F(ArrayCreationToolPropertyModelTest, PropertyIdsAndNames)
{
    const QList<int> ids = model->propertyIds();
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids.back(), 23);
    // Fits an unbroken run from 2 to 23: 23 - 2 + 1 = 22.
    EXPECT_EQ(ids.size(), 22);
    EXPECT_EQ(model->propertyName(FixtureTypeProperty), QStringLiteral("Fixture Type"));
    EXPECT_EQ(model->propertyName(ElementWidthProperty), QStringLiteral("Fixture Width"));
    // The combined size has no name of its own, while its width does.
    EXPECT_TRUE(model->propertyName(ElementSizeProperty).isEmpty());
    EXPECT_EQ(model->action(0), nullptr);
}

} // namespace
} // namespace fixture_array_test
