/*
 * Moves scenes inside a 200 by 200 space with the set and offset commands and checks the stored
 * positions after push, undo and redo. Positions stop at the outline, scenes that would not move
 * are left out, and a command that moves nothing is refused. Successive moves of the same scenes
 * collapse into one undo step, whichever of the two commands made them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QtGui/QPolygonF>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "ru_dev/commands/scene_position_commands.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"

namespace scene_position_commands_test {
namespace {

using Points = std::vector<QPointF>;

// A square space 0-200 and scenes placed in it.
class ScenePositionCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] { spaceId = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 200, 200)), -1); });
    }

    uint32_t place(double x, double y)
    {
        uint32_t id = 0;
        inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->type = Scene::Static;
            // The location is set before the usage update, so that the update sees the scene in
            // its space.
            scene->location = SpaceLocation(Archive::ObjectId(spaceId), QPointF(x, y));
            UsageTracker::updateScene(*scene);
            id = scene->objectId();
        });
        return id;
    }

    static bitvector ids(std::initializer_list<uint32_t> list)
    {
        // The set has 500 bits, so scene ids must stay below 500.
        bitvector set(500);
        for (const uint32_t id : list)
            set.set(id);
        return set;
    }

    static QPointF at(uint32_t id) { return Archive::get<Scene>(id)->location.position; }

    // Pushes, then checks the positions after the push, an undo and a redo.
    void pushAndCompare(StackableCommand* command, const std::vector<uint32_t>& scenes, const Points& done)
    {
        const auto state = [&] {
            Points points;
            for (const uint32_t id : scenes)
                points.push_back(at(id));
            return points;
        };
        // Taken before the push, since state() reads the database anew at each call.
        const Points before = state();
        ASSERT_TRUE(undo.push(command));
        EXPECT_EQ(state(), done) << "apply";
        stack().undo();
        EXPECT_EQ(state(), before) << "undo";
        stack().redo();
        EXPECT_EQ(state(), done) << "redo";
    }

    int32_t spaceId = -1;
};

TEST_F(ScenePositionCommandsTest, SettingOneCoordinateKeepsTheOtherAndStopsAtTheOutline)
{
    const uint32_t a = place(10, 20);
    const uint32_t b = place(50, 60);
    const uint32_t c = place(70, 100);
    // An empty optional leaves that coordinate alone: a goes from (10, 20) to (10, 100), and c,
    // already at y 100, drops out, leaving two positions.
    auto* command = new SetScenePositionCommand(ids({a, b, c}), std::nullopt, 100.0);
    EXPECT_EQ(command->text(), QStringLiteral("Set Scene Position"));
    EXPECT_EQ(command->positions().size(), 2u) << "the scene already at y 100 is left out";
    pushAndCompare(command, {a, b, c}, Points{{10, 100}, {50, 100}, {70, 100}});

    // x 350 is cut back to the edge at 200, while y stays at the 100 set above. The command covers
    // a alone, so it does not merge and its undo returns to (10, 100).
    pushAndCompare(new SetScenePositionCommand(ids({a}), 350.0, std::nullopt), {a}, Points{{200, 100}});
    EXPECT_FALSE(undo.push(new OffsetScenePositionCommand(ids({a}), {30, 0})))
        << "on the outline and dragged further out: nothing moves, so nothing is done";
    EXPECT_FALSE(undo.push(new SetScenePositionCommand(bitvector(500), 1.0, 1.0)));
}

TEST_F(ScenePositionCommandsTest, ADragInSeveralStepsIsOneUndoStepBackToTheStart)
{
    const uint32_t a = place(10, 10);
    const uint32_t b = place(20, 10);
    const int before = stack().count();
    ASSERT_TRUE(undo.push(new OffsetScenePositionCommand(ids({a, b}), {5, 0})));
    ASSERT_TRUE(undo.push(new OffsetScenePositionCommand(ids({a, b}), {5, 1})));
    ASSERT_TRUE(undo.push(new SetScenePositionCommand(ids({a, b}), std::nullopt, 40.0)));
    EXPECT_EQ(stack().count(), before + 1) << "set and offset share their merge id";
    // x adds up over the two offsets, 10 + 5 + 5 = 20; y went 10, 11 and was then set to 40.
    EXPECT_EQ(at(a), QPointF(20, 40));
    stack().undo();
    EXPECT_EQ(at(a), QPointF(10, 10));
    EXPECT_EQ(at(b), QPointF(20, 10));
    stack().redo();
    EXPECT_EQ(at(b), QPointF(30, 40));
    // a alone is a different selection from a and b, even though it is part of it.
    ASSERT_TRUE(undo.push(new OffsetScenePositionCommand(ids({a}), {1, 1})));
    EXPECT_EQ(stack().count(), before + 2) << "other scenes do not merge";
}

} // namespace
} // namespace scene_position_commands_test
