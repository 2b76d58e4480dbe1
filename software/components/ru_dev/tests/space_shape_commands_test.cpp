/*
 * Checks the undoable commands that move spaces, change their outlines and set their type, and
 * which timelines are queued when a space group is renumbered. The fixture builds nested spaces
 * with an instance, a scene and a station inside, and state() writes all of them as text, so that
 * undo and redo can be compared as a whole. Positions are relative to the parent space, so a
 * change to a space's origin has to be made good in everything it holds. Commands that would
 * change nothing are refused at the push.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QtGui/QPolygonF>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/space_shape_commands.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"
#include "stations/station.h"
#include "timeline_test_support.h"

namespace space_shape_commands_test {
namespace {

bitvector spaceSet(std::initializer_list<size_t> ids)
{
    bitvector set(30);
    for (const size_t id : ids)
        set.set(id);
    return set;
}

QString point(const QPointF& p)
{
    // Numbers are written with Qt's default of six significant digits, which is enough for the
    // small whole coordinates used here.
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// A top space 0-200; A at (20, 20) 0-60 square holding a fixture instance, a scene, a
// station and a child space C at (10, 10) 0-20 square; B at (120, 120) 0-40 square.
class SpaceShapeCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Everything is made in one edit, and each parent comes before its child because
        // createSpace returns the id that the next call needs.
        inContext([this] {
            top = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 200, 200)), -1);
            spaceA = PellixOperations::createSpace({20, 20}, QPolygonF(QRectF(0, 0, 60, 60)), top);
            spaceB = PellixOperations::createSpace({120, 120}, QPolygonF(QRectF(0, 0, 40, 40)), top);
            spaceC = PellixOperations::createSpace({10, 10}, QPolygonF(QRectF(0, 0, 20, 20)), spaceA);

            auto instance = Archive::create<FixtureInstance>();
            instance->fixtureId = 0;
            instance->location = SpaceLocation(Archive::ObjectId(spaceA), QPointF(4, 6));
            // Create only makes the object; the tracker is told separately, here and for the scene
            // and the station below, which space it stands in.
            UsageTracker::addFixtureInstanceToSpace(*instance);

            auto scene = Archive::create<Scene>();
            scene->type = Scene::Static;
            scene->location = SpaceLocation(Archive::ObjectId(spaceA), QPointF(8, 10));
            UsageTracker::updateScene(*scene);

            auto station = Archive::create<Station>();
            station->location = SpaceLocation(Archive::ObjectId(spaceA), QPointF(12, 14));
            UsageTracker::updateStation(*station);
        });
    }

    // Every space, instance, scene and station with its place, outline and type.
    static std::string state()
    {
        // Covers every kind of object that a change of shape can move. Anything left out here
        // could come back wrong after an undo without a test noticing.
        QStringList rows;
        for (auto it = Archive::iterate<Space>(); it.advance();) {
            QStringList outline;
            for (const QPointF& p : it->outline)
                outline << point(p);
            rows << QStringLiteral("space %1 in %2 at %3 type %4 [%5]")
                        .arg(it.current().objectId())
                        .arg(int32_t(it->location.spaceId))
                        .arg(point(it->location.position))
                        .arg(it->spaceType)
                        .arg(outline.join(QLatin1Char(' ')));
        }
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
            rows << QStringLiteral("instance %1 at %2").arg(it.current().objectId()).arg(point(it->location.position));
        for (auto it = Archive::iterate<Scene>(); it.advance();)
            rows << QStringLiteral("scene %1 at %2").arg(it.current().objectId()).arg(point(it->location.position));
        for (auto it = Archive::iterate<Station>(); it.advance();)
            rows << QStringLiteral("station %1 at %2").arg(it.current().objectId()).arg(point(it->location.position));
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // Reads the committed space, so it is meant for use after a push, undo or redo.
    static QPointF positionOf(int32_t spaceId) { return Archive::get<Space>(Archive::ObjectId(spaceId))->location.position; }

    void pushAndCompare(StackableCommand* command, const std::function<void()>& checkDone = {})
    {
        // The command is left done at the end: later steps in the tests build on its result.
        pushAndCompareTwice(command, &state, checkDone);
    }

    int32_t top = -1;
    int32_t spaceA = -1;
    int32_t spaceB = -1;
    int32_t spaceC = -1;
};

TEST_F(SpaceShapeCommandsTest, APropertyMoveStopsAtTheParentsOutlineAndKeepsTheOtherCoordinate)
{
    auto* command = new SetSpacePositionCommand(spaceSet({size_t(spaceA)}), 180.0, std::nullopt);
    EXPECT_EQ(command->text(), QStringLiteral("Set Space Position"));
    // The parent is 200 wide and A is 60, so x can reach 140 at most and the wanted 180 is cut to
    // that. The missing y leaves 20 as it was.
    pushAndCompare(command, [&] { EXPECT_EQ(positionOf(spaceA), QPointF(140, 20)) << "60 wide inside 200"; });

    pushAndCompare(new SetSpacePositionCommand(spaceSet({size_t(spaceB)}), std::nullopt, 10.0),
                   [&] { EXPECT_EQ(positionOf(spaceB), QPointF(120, 10)); });

    // 400 is cut to 140 as well, and A is there already, so nothing is left to move.
    EXPECT_FALSE(undo.push(new SetSpacePositionCommand(spaceSet({size_t(spaceA)}), 400.0, std::nullopt)))
        << "already on the parent's right edge: no move is allowed";
    EXPECT_FALSE(undo.push(new SetSpacePositionCommand(PellixOperations::PositionMap{{uint32_t(spaceB), {120, 10}}})))
        << "a position equal to the current one changes nothing";
}

TEST_F(SpaceShapeCommandsTest, ADragInSeveralStepsOnTheSameSpacesIsOneUndoStep)
{
    // Entries are counted from here, so the expectations do not depend on what is on the stack
    // already.
    const int before = stack().count();
    const std::string start = state();
    ASSERT_TRUE(undo.push(new SetSpacePositionCommand(PellixOperations::PositionMap{{uint32_t(spaceB), {122, 120}}})));
    ASSERT_TRUE(undo.push(new SetSpacePositionCommand(PellixOperations::PositionMap{{uint32_t(spaceB), {124, 118}}})));
    // This step is made by the other constructor and still merges, since the set of spaces is the
    // same. It gives only x, so y keeps the 118 of the step before.
    ASSERT_TRUE(undo.push(new SetSpacePositionCommand(spaceSet({size_t(spaceB)}), 126.0, std::nullopt)));
    EXPECT_EQ(stack().count(), before + 1);
    EXPECT_EQ(positionOf(spaceB), QPointF(126, 118));
    stack().undo();
    EXPECT_EQ(state(), start);
    stack().redo();
    EXPECT_EQ(positionOf(spaceB), QPointF(126, 118));

    // B is among the spaces again but A is new. The whole set has to be equal, not just overlap.
    ASSERT_TRUE(undo.push(new SetSpacePositionCommand(
        PellixOperations::PositionMap{{uint32_t(spaceA), {22, 20}}, {uint32_t(spaceB), {120, 120}}})));
    EXPECT_EQ(stack().count(), before + 2) << "another set of spaces does not merge";
}

TEST_F(SpaceShapeCommandsTest, MovingTheTopLeftVertexKeepsTheContentsInPlaceOnThePlan)
{
    // The corner (0, 0) of A goes to (-4, -2): A's origin moves by that offset and every
    // child position by the opposite one.
    const QPolygonF outline({{-4, -2}, {60, 0}, {60, 60}, {0, 60}});
    auto* command = new SetSpaceShapeCommand({{uint32_t(spaceA), outline}}, {}, QStringLiteral("Move Space Vertex"));
    EXPECT_EQ(command->text(), QStringLiteral("Move Space Vertex"));
    // A goes from (20, 20) to (16, 18) and C from (10, 10) to (14, 12). On the plan C stays at x
    // 30: 20 + 10 before, 16 + 14 after. The outline shifts in the same way, so (60, 0) becomes
    // (64, 2) and the moved corner is (0, 0) again.
    pushAndCompare(command, [&] {
        EXPECT_EQ(positionOf(spaceA), QPointF(16, 18));
        EXPECT_EQ(positionOf(spaceC), QPointF(14, 12));
        EXPECT_EQ(Archive::get<FixtureInstance>(0)->location.position, QPointF(8, 8));
        EXPECT_EQ(Archive::get<Scene>(0)->location.position, QPointF(12, 12));
        EXPECT_EQ(Archive::get<Station>(0)->location.position, QPointF(16, 16));
        EXPECT_EQ(Archive::get<Space>(Archive::ObjectId(spaceA))->outline,
                  (std::vector<QPointF>{{0, 0}, {64, 2}, {64, 62}, {4, 62}}));
    });
}

TEST_F(SpaceShapeCommandsTest, OutlinesWithTooFewPointsOrNoChangeAreRefusedAndRepeatedPointsDropped)
{
    struct Row
    {
        const char* what;
        QPolygonF outline;
    };
    // Two points enclose no area, and the second row passes the stored outline back unchanged.
    // Only prepare() is called, so these commands stay local and do not reach the stack.
    for (const Row& row : {Row{"two points", QPolygonF(QList<QPointF>{{0, 0}, {10, 10}})},
                           Row{"the current outline", PellixOperations::polygonFromPoints(
                                                          *Archive::get<Space>(Archive::ObjectId(spaceB)))}}) {
        SetSpaceShapeCommand command({{uint32_t(spaceB), row.outline}}, {}, QStringLiteral("Move Space Vertex"));
        EXPECT_FALSE(command.prepare()) << row.what;
    }

    // The second (50, 0) and the second (0, 40) each follow an equal point and are dropped, which
    // leaves four of the six points.
    const QPolygonF repeated({{0, 0}, {50, 0}, {50, 0}, {50, 40}, {0, 40}, {0, 40}});
    pushAndCompare(new SetSpaceShapeCommand({{uint32_t(spaceB), repeated}}, {}, QStringLiteral("Add Space Vertex")),
                   [&] {
                       EXPECT_EQ(Archive::get<Space>(Archive::ObjectId(spaceB))->outline,
                                 (std::vector<QPointF>{{0, 0}, {50, 0}, {50, 40}, {0, 40}}));
                       EXPECT_EQ(positionOf(spaceB), QPointF(120, 120)) << "already at (0, 0): no origin move";
                   });
}

TEST_F(SpaceShapeCommandsTest, TheTypeOfTheTopSpaceStaysAndAnUnchangedTypeIsRefused)
{
    auto* command = new SetSpaceTypeCommand(spaceSet({size_t(top), size_t(spaceA), size_t(spaceB)}),
                                            uint8_t(SpaceType::Independent));
    EXPECT_EQ(command->text(), QStringLiteral("Set Space Type"));
    // The top space is filtered out at construction, so the command still works for the other two.
    EXPECT_EQ(command->types().size(), 2u) << "the top space is left out";
    pushAndCompare(command, [&] {
        EXPECT_EQ(Archive::get<Space>(Archive::ObjectId(top))->spaceType, uint8_t(SpaceType::Dependent));
        EXPECT_EQ(Archive::get<Space>(Archive::ObjectId(spaceA))->spaceType, uint8_t(SpaceType::Independent));
    });
    // Both spaces are Independent by now, so no target is left. The next command names only the
    // top space and has none from the start.
    EXPECT_FALSE(undo.push(new SetSpaceTypeCommand(spaceSet({size_t(spaceA), size_t(spaceB)}),
                                                   uint8_t(SpaceType::Independent))));
    EXPECT_FALSE(undo.push(new SetSpaceTypeCommand(spaceSet({size_t(top)}), uint8_t(SpaceType::Independent))));

    // A fresh stack, so that the first edit below is not merged into the one above.
    stack().clear();
    ASSERT_TRUE(undo.push(new SetSpaceTypeCommand(spaceSet({size_t(spaceA), size_t(spaceB)}),
                                                  uint8_t(SpaceType::IndependentExceptOff))));
    ASSERT_TRUE(undo.push(new SetSpaceTypeCommand(spaceSet({size_t(spaceA), size_t(spaceB)}),
                                                  uint8_t(SpaceType::Dependent))));
    EXPECT_EQ(stack().count(), 1) << "edits of the same spaces merge";
    // The merged entry keeps the type from before its first edit, so one undo goes from Dependent
    // past IndependentExceptOff to Independent.
    stack().undo();
    EXPECT_EQ(Archive::get<Space>(Archive::ObjectId(spaceB))->spaceType, uint8_t(SpaceType::Independent));
}

// A renumbered space group: the timelines that render any group of its space are rebuilt.
class SpaceGroupRenumberTest : public timeline_test::TimelineTest
{
};

TEST_F(SpaceGroupRenumberTest, TheTimelinesOfEveryGroupOfTheSpaceAreQueued)
{
    const uint16_t renumbered = addSpaceGroup(5);
    const uint16_t sibling = addSpaceGroup(5);
    const uint16_t plain = addSpaceGroup(-1);
    // Only the sibling is placed on the timeline. The renumbered group is not on it and is found
    // through space 5, which the two groups share.
    addElement(timeline_test::element(timeline_test::RENDERED_KIND, {FixOrGroupKey::group(sibling)}), 0, newFrameArray());

    struct Row
    {
        uint16_t group;
        bool queued;
    };
    for (const Row row : {Row{renumbered, true}, Row{sibling, true}, Row{plain, false}}) {
        // A new map for each row, so that a timeline queued by one row is not counted for the
        // next.
        PellixOperations::TimelineBuildMap builds;
        inContext([&] { addSpaceGroupRenumberBuilds(row.group, builds); });
        EXPECT_EQ(builds.contains(TIMELINE), row.queued) << row.group;
    }
}

} // namespace
} // namespace space_shape_commands_test
