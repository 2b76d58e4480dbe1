/*
 * Runs the commands that move, distribute, turn, mirror and resize fixture instances, and those
 * that set effect order, intensity and DALI range on the fixtures behind them. Tests place
 * instances in a square space, describe the values of interest in a state function and hand both
 * command and expected result to pushAndCompare, which checks apply, undo and redo. That helper
 * leaves the command applied, so a test that needs the earlier values calls undo before its next
 * step. A push that returns false stands for a command with nothing to change, and merging is
 * checked by how far the undo stack grows.
 */
#include <gtest/gtest.h>

#include <QtGui/QPolygonF>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "operation_test_support.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/fixture_instance_angle_commands.h"
#include "ru_dev/commands/fixture_instance_position_commands.h"
#include "ru_dev/commands/fixture_order_commands.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/space_operations.h"

namespace fixture_instance_commands_test {
namespace {

using namespace PellixOperations;

// A square space 0-200 and one fixture of a one-element type per instance placed in it.
class FixtureInstanceCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            operation_test::addRootGroups();
            typeId = operation_test::addFixtureType(FixtureModelKey(1, 2, 3), QStringLiteral("Par"), ModelClassLed, 1);
            // The outline matters to the position tests: moves and reflections that would leave 0
            // to 200 end on its edge.
            spaceId = createSpace({}, QPolygonF(QRectF(0, 0, 200, 200)), -1);
        });
    }

    // An instance at the point with the angle; returns its id.
    uint32_t place(double x, double y, uint16_t angle = 0)
    {
        uint32_t id = 0;
        inContext([&] {
            // Each instance gets a fixture of its own, so changing the fixture behind one instance
            // leaves the others alone. The returned id is the instance's, not the fixture's.
            const auto fixture = createFixture(typeId);
            InstancePlacement placement;
            placement.spaceId = spaceId;
            placement.angle = angle;
            id = createFixtureInstance(fixture->objectId(), QPointF(x, y), placement);
        });
        return id;
    }

    static bitvector ids(std::initializer_list<uint32_t> list)
    {
        bitvector set(4000);
        for (const uint32_t id : list)
            set.set(id);
        return set;
    }

    // Looked up afresh on each call, so a state function built on it sees the values after every
    // push, undo and redo.
    static QPointF at(uint32_t id) { return Archive::get<FixtureInstance>(id)->location.position; }
    static int angle(uint32_t id) { return Archive::get<FixtureInstance>(id)->angle; }

    // Pushes, then checks the state after the push, an undo and a redo.
    template <class State>
    void pushAndCompare(StackableCommand* command, const State& state, const typename State::result_type& done)
    {
        // The expected value's type is State::result_type, which std::function has and a plain
        // lambda lacks; callers therefore store their lambda in a std::function first.
        const auto before = state();
        // A failed assertion here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(undo.push(command));
        EXPECT_EQ(state(), done) << "apply";
        stack().undo();
        EXPECT_EQ(state(), before) << "undo";
        stack().redo();
        EXPECT_EQ(state(), done) << "redo";
    }

    Archive::ObjectId typeId = 0;
    int32_t spaceId = -1;
};

using Points = std::vector<QPointF>;

TEST_F(FixtureInstanceCommandsTest, SettingOneCoordinateKeepsTheOtherAndStopsAtTheOutline)
{
    const uint32_t a = place(10, 20);
    const uint32_t b = place(50, 60);
    const uint32_t c = place(70, 100);
    std::function<Points()> state = [&] { return Points{at(a), at(b), at(c)}; };
    // The missing x leaves each instance its own x, while y becomes 100. The changes can be read
    // before the push because the command has already worked them out: a and b move, and c is at
    // 100 already.
    auto* command = new SetFixtureInstancePositionCommand(ids({a, b, c}), std::nullopt, 100.0);
    EXPECT_EQ(command->text(), QStringLiteral("Set Fixture Position"));
    EXPECT_EQ(command->changes().newPositions.size(), 2u) << "the instance already at y 100 is not entered";
    pushAndCompare(command, state, Points{{10, 100}, {50, 100}, {70, 100}});

    // Towards a target outside the space: it stops on the outline.
    std::function<Points()> one = [&] { return Points{at(a)}; };
    // The redo above left a at (10, 100), so heading for x 350 along y 100 meets the right edge at
    // (200, 100).
    pushAndCompare(new SetFixtureInstancePositionCommand(ids({a}), 350.0, std::nullopt), one, Points{{200, 100}});
    // On the outline and pushed outwards: nothing to do.
    EXPECT_FALSE(undo.push(new OffsetFixtureInstancePositionCommand(ids({a}), {30, 0})));
    // An empty selection has nothing to move, so no step is added.
    EXPECT_FALSE(undo.push(new SetFixtureInstancePositionCommand(bitvector(4000), 1.0, 1.0)));
}

TEST_F(FixtureInstanceCommandsTest, NudgesOfOneSelectionAreOneUndoStep)
{
    const uint32_t a = place(10, 10);
    const uint32_t b = place(20, 10);
    const int before = stack().count();
    ASSERT_TRUE(undo.push(new OffsetFixtureInstancePositionCommand(ids({a, b}), {5, 0})));
    ASSERT_TRUE(undo.push(new OffsetFixtureInstancePositionCommand(ids({a, b}), {5, 1})));
    // The three pushes add up to one step: a goes from x 10 through 15 to 20, its y from 10 to 11
    // and then to the set 40. b ends at x 30 in the same way.
    ASSERT_TRUE(undo.push(new SetFixtureInstancePositionCommand(ids({a, b}), std::nullopt, 40.0)));
    EXPECT_EQ(stack().count(), before + 1) << "set and offset share their merge id";
    // The old count is the index of the step just added.
    EXPECT_EQ(stack().text(before), QStringLiteral("Set Fixture Position")) << "a nudge names its step too";
    EXPECT_EQ(at(a), QPointF(20, 40));
    stack().undo();
    EXPECT_EQ(at(a), QPointF(10, 10));
    EXPECT_EQ(at(b), QPointF(20, 10));
    stack().redo();
    EXPECT_EQ(at(b), QPointF(30, 40));
    // Only a is selected now, while the previous step covered a and b, so a second step has to
    // appear.
    ASSERT_TRUE(undo.push(new OffsetFixtureInstancePositionCommand(ids({a}), {1, 1})));
    EXPECT_EQ(stack().count(), before + 2) << "another selection does not merge";
}

TEST_F(FixtureInstanceCommandsTest, DistributingSpreadsDistinctValuesEvenly)
{
    const uint32_t a = place(0, 5);
    const uint32_t b = place(10, 5);
    const uint32_t c = place(10, 9);
    const uint32_t d = place(100, 5);
    std::function<Points()> state = [&] { return Points{at(a), at(b), at(c), at(d)}; };
    // With 1 the x values are spread. The distinct ones are 0, 10 and 100, which become 0, 50 and
    // 100; b and c share x 10 and so move together to 50, each keeping its y.
    pushAndCompare(new DistributeFixtureInstancePositionsCommand(ids({a, b, c, d}), 1), state,
                   Points{{0, 5}, {50, 5}, {50, 9}, {100, 5}});
    EXPECT_FALSE(undo.push(new DistributeFixtureInstancePositionsCommand(ids({a, d}), 1)))
        << "two distinct values leave nothing to do";
    // With 2 the y values count, and these three instances all have y 5, which leaves nothing to
    // spread.
    EXPECT_FALSE(undo.push(new DistributeFixtureInstancePositionsCommand(ids({a, b, d}), 2)));
}

TEST_F(FixtureInstanceCommandsTest, AnglesAreSetTurnedAndMergedIntoOneStep)
{
    const uint32_t a = place(10, 10, 10);
    const uint32_t b = place(20, 10, 90);
    std::function<std::vector<int>()> state = [&] { return std::vector<int>{angle(a), angle(b)}; };
    EXPECT_FALSE(undo.push(new SetFixtureInstanceAngleCommand(ids({b}), 90))) << "nothing changes";
    auto* set = new SetFixtureInstanceAngleCommand(ids({a, b}), 45);
    EXPECT_EQ(set->text(), QStringLiteral("Set Fixture Angle"));
    pushAndCompare(set, state, std::vector<int>{45, 45});
    stack().undo();

    // 10 - 30 = -20, which is stored as 340. b is not selected and keeps the 90 that the undo gave
    // back.
    pushAndCompare(new OffsetFixtureInstanceAngleCommand(ids({a}), -30), state, std::vector<int>{340, 90});
    stack().undo();
    // Read after the undo, so the three turns of 15 together must move the index on by exactly
    // one: 10 becomes 55 and 90 becomes 135.
    const int index = stack().index();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(undo.push(new OffsetFixtureInstanceAngleCommand(ids({a, b}), 15)));
    EXPECT_EQ(stack().index(), index + 1);
    EXPECT_EQ(state(), (std::vector<int>{55, 135}));
    stack().undo();
    EXPECT_EQ(state(), (std::vector<int>{10, 90})) << "one undo turns back by 45";
    stack().redo();
    EXPECT_EQ(state(), (std::vector<int>{55, 135}));
}

TEST_F(FixtureInstanceCommandsTest, ReflectionMirrorsPositionsAndNormalisesAngles)
{
    const uint32_t a = place(40, 10, 30);
    const uint32_t b = place(60, 20, 270);
    const uint32_t onAxis = place(100, 30, 0);
    using State = std::vector<std::pair<QPointF, int>>;
    std::function<State()> state = [&] {
        return State{{at(a), angle(a)}, {at(b), angle(b)}, {at(onAxis), angle(onAxis)}};
    };
    // With 1 the mirror is the vertical line x = 100, so x becomes 200 - x and the angle 180 -
    // angle: 40 goes to 160 with 30 turning to 150. The instance at x 100 stays in place but turns
    // from 0 to 180.
    auto* mirror = new ReflectFixtureInstancesCommand(ids({a, b, onAxis}), 100, 1);
    EXPECT_FALSE(mirror->positions().newPositions.count(onAxis)) << "on the axis only its angle is entered";
    EXPECT_TRUE(mirror->angles().count(onAxis));
    EXPECT_EQ(mirror->text(), QString());
    // 180 - 270 = -90 normalises to 270, so that instance keeps its angle.
    pushAndCompare(mirror, state, State{{{160, 10}, 150}, {{140, 20}, 270}, {{100, 30}, 180}});
    stack().undo();

    // Top-bottom about y = 20: 30 turns to 330, 270 to 90, 0 stays; b lies on the axis.
    pushAndCompare(new ReflectFixtureInstancesCommand(ids({a, b, onAxis}), 20, 2), state,
                   State{{{40, 30}, 330}, {{60, 20}, 90}, {{100, 10}, 0}});
    // Mirrored beyond the space: the move stops at the outline.
    stack().undo();
    // The mirror image of x 40 about 150 is 260, outside the space. The test accepts a stop within
    // one unit of the edge, as long as y is still 10.
    auto* far = new ReflectFixtureInstancesCommand(ids({a}), 150, 1);
    const QPointF stop = far->positions().newPositions.at(a);
    EXPECT_TRUE(stop.x() >= 199 && stop.x() <= 200 && stop.y() == 10) << stop.x();
    // This command was only read and never pushed, so the test has to delete it itself.
    delete far;
}

TEST_F(FixtureInstanceCommandsTest, SettingOnlyTheWidthKeepsEachHeight)
{
    const uint32_t a = place(10, 10);
    // A height of its own for a shows whether the command would write one common height to both; b
    // keeps the 20 it was created with.
    inContext([&] { Archive::edit<FixtureInstance>(a)->height = 33; });
    const uint32_t b = place(20, 10);
    using State = std::vector<std::pair<int, int>>;
    std::function<State()> state = [&] {
        return State{{Archive::get<FixtureInstance>(a)->width, Archive::get<FixtureInstance>(a)->height},
                     {Archive::get<FixtureInstance>(b)->width, Archive::get<FixtureInstance>(b)->height}};
    };
    auto* command = new SetFixtureInstanceSizeCommand(ids({a, b}), 50u, std::nullopt);
    EXPECT_EQ(command->text(), QStringLiteral("Set Fixture Size"));
    pushAndCompare(command, state, State{{50, 33}, {50, 20}});
    // Both widths are 50 after the redo, so the same request changes nothing.
    EXPECT_FALSE(undo.push(new SetFixtureInstanceSizeCommand(ids({a, b}), 50u, std::nullopt)));
}

// Reuses the space and place(), but these commands work on fixtures, so the tests go from each
// placed instance to its fixtureId.
class FixtureValueCommandsTest : public FixtureInstanceCommandsTest
{
};

TEST_F(FixtureValueCommandsTest, EffectOrderKeepsValidChangesOnly)
{
    const uint32_t a = Archive::get<FixtureInstance>(place(10, 10))->fixtureId;
    const uint32_t b = Archive::get<FixtureInstance>(place(20, 10))->fixtureId;
    inContext([&] { Archive::edit<Fixture>(b)->effectOrder = 7; });
    struct Row { int64_t requested; int32_t stored; };
    for (const Row row : {Row{0, 1}, Row{2500, 2000}, Row{-4, 1}, Row{12, 12}})
        EXPECT_EQ(SetFixtureOrderCommand::clampedOrder(row.requested), row.stored) << row.requested;

    // The command does not clamp what it is given: 0 and 2001 are dropped rather than turned into
    // 1 and 2000. A caller that wants the nearest valid order has to use clampedOrder first.
    SetFixtureOrderCommand invalid({{a, 0}, {b, 2001}});
    EXPECT_FALSE(invalid.prepare()) << "orders outside 1-2000 are dropped";
    auto* command = new SetFixtureOrderCommand({{a, 3}, {b, 7}});
    EXPECT_EQ(command->orders().size(), 1u) << "b has order 7 already";
    std::function<std::vector<int>()> state = [&] {
        return std::vector<int>{Archive::get<Fixture>(a)->effectOrder, Archive::get<Fixture>(b)->effectOrder};
    };
    pushAndCompare(command, state, std::vector<int>{3, 7});
}

TEST_F(FixtureValueCommandsTest, MaximumIntensityAndDaliRange)
{
    const uint32_t a = Archive::get<FixtureInstance>(place(10, 10))->fixtureId;
    const uint32_t b = Archive::get<FixtureInstance>(place(20, 10))->fixtureId;
    bitvector both(2000);
    both.set(a);
    both.set(b);
    // New fixtures already have full intensity, so setting it again must not add a step.
    EXPECT_FALSE(undo.push(new SetFixtureMaximumIntensity(both, Fixture::FULL_INTENSITY)));
    std::function<std::vector<uint32_t>()> intensity = [&] {
        return std::vector<uint32_t>{Archive::get<Fixture>(a)->maximumIntensity, Archive::get<Fixture>(b)->maximumIntensity};
    };
    pushAndCompare(new SetFixtureMaximumIntensity(both, 30000), intensity, std::vector<uint32_t>{30000, 30000});

    // Edited directly, without an undo step, so 2700 to 4000 is the range that the undos below
    // return to.
    inContext([&] {
        for (const uint32_t id : {a, b}) {
            auto& dali = Archive::edit<Fixture>(id)->daliProperties;
            dali.minColourTemperature = 2700;
            dali.maxColourTemperature = 4000;
        }
    });
    using Range = SetDaliMinMaxCtCommand::Range;
    // Marks the end of the range that a command leaves out; the command's text then names only the
    // end that was given.
    constexpr uint32_t NONE = SetDaliMinMaxCtCommand::NOT_GIVEN;
    std::function<std::vector<Range>()> range = [&] {
        std::vector<Range> ranges;
        for (const uint32_t id : {a, b}) {
            const auto& dali = Archive::get<Fixture>(id)->daliProperties;
            ranges.emplace_back(dali.minColourTemperature, dali.maxColourTemperature);
        }
        return ranges;
    };
    // A minimum of 5000 lies above the maximum of 4000, so the maximum is pulled up with it and
    // the range never turns round.
    auto* raise = new SetDaliMinMaxCtCommand(both, {5000, NONE}, -1);
    EXPECT_EQ(raise->text(), QStringLiteral("Set DALI Minimum Colour Temperature"));
    pushAndCompare(raise, range, std::vector<Range>{{5000, 5000}, {5000, 5000}});
    stack().undo();
    // The opposite case: a maximum of 2000 lies below the minimum of 2700 and pulls it down. The
    // undo before it matters, because this case is meant to start from 2700 to 4000.
    auto* lower = new SetDaliMinMaxCtCommand(both, {NONE, 2000}, -1);
    EXPECT_EQ(lower->text(), QStringLiteral("Set DALI Maximum Colour Temperature"));
    pushAndCompare(lower, range, std::vector<Range>{{2000, 2000}, {2000, 2000}});
    stack().undo();
    EXPECT_FALSE(undo.push(new SetDaliMinMaxCtCommand(both, {2700, NONE}, -1))) << "the minimum it has already";

    const int index = stack().index();
    ASSERT_TRUE(undo.push(new SetDaliMinMaxCtCommand(both, {3000, NONE}, 4)));
    ASSERT_TRUE(undo.push(new SetDaliMinMaxCtCommand(both, {3100, NONE}, 4)));
    EXPECT_EQ(stack().index(), index + 1) << "the same merge key merges";
    ASSERT_TRUE(undo.push(new SetDaliMinMaxCtCommand(both, {3200, NONE}, -1)));
    EXPECT_EQ(stack().index(), index + 2) << "key -1 never merges";
    // Two undos take back three pushes: the first removes 3200, the second the merged step of 3000
    // and 3100, which returns straight to 2700.
    stack().undo();
    stack().undo();
    EXPECT_EQ(range(), (std::vector<Range>{{2700, 4000}, {2700, 4000}}));
}

} // namespace
} // namespace fixture_instance_commands_test
