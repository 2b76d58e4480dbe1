/*
 * Checks the geometry of space outlines: which points and shapes lie inside, how far something may
 * be moved, and which shapes a space may take. The first tests pass bare polygons or unsaved
 * spaces to the functions. The later ones build a project in a scratch database, where helpers
 * commit each object and enter it in the usage tracker, and then query spaces by id. Most tests
 * walk a table of rows whose text names the failing case. An outline is given in its space's own
 * coordinates and the position in those of the parent.
 */
#include <gtest/gtest.h>

#include <limits>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "spaces/space_contents.h"
#include "spaces/space_geometry.h"
#include "stations/station.h"

namespace space_geometry_test {

using namespace PellixOperations;

// Passes offsets through unchanged, so the tables show the bare result of the movement limits.
QPointF identity(const QPointF& offset)
{
    return offset;
}

// Repeats the first point at the end, because the edge functions add no closing edge of their own.
// At least one point is required, since first() needs one.
QPolygonF closed(std::initializer_list<QPointF> points)
{
    QPolygonF polygon(points);
    polygon << polygon.first();
    return polygon;
}

// Qt turns a rectangle into five points, with the top left corner both first and last. The tests
// on rectangle edges depend on this closing corner.
QPolygonF rectOutline(double w, double h)
{
    return QPolygonF(QRectF(0, 0, w, h));
}

// The space is a plain value that is never added to a database, so functions that look spaces up
// by id cannot find it.
Space spaceWith(const QPolygonF& outline, const QPointF& position = {})
{
    Space space;
    setSpaceOutline(space, outline);
    space.location.position = position;
    return space;
}

// An L: a horizontal arm 0..100 x 0..40 and a vertical arm 0..40 x 0..100.
const QPolygonF L_SHAPE = closed({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}});

// A rectangle counts its right and bottom edges as inside, so (100, 25) is in a 100 x 50 one. One
// extra point on the top edge makes the same area an ordinary polygon, and odd-even fill leaves
// that point out while (99, 25) stays in. The diamond row with (5, 5) shows that lying in the
// bounding box is not enough.
TEST(SpaceGeometry, AClosedRectangleCountsItsEdgesOtherOutlinesUseOddEvenFill)
{
    struct Row
    {
        const char* what;
        QPolygonF outline;
        QPointF point;
        bool inside;
    };
    const Row rows[] = {
        {"rectangle, right edge", rectOutline(100, 50), {100, 25}, true},
        {"rectangle, bottom edge", rectOutline(100, 50), {50, 50}, true},
        {"rectangle, corner", rectOutline(100, 50), {100, 50}, true},
        {"rectangle, outside", rectOutline(100, 50), {100.5, 25}, false},
        {"rectangle listed the other way round", QPolygonF({{0, 0}, {0, 50}, {100, 50}, {100, 0}, {0, 0}}), {100, 25}, true},
        // Closed at another corner the point list repeats another point, so it is no
        // permutation of the rectangle's own five.
        {"rectangle closed at another corner", QPolygonF({{100, 50}, {0, 50}, {0, 0}, {100, 0}, {100, 50}}), {100, 25},
         false},
        {"six points, right edge", closed({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}}), {100, 25}, false},
        {"six points, inside", closed({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}}), {99, 25}, true},
        {"diamond, inside", closed({{50, 0}, {100, 50}, {50, 100}, {0, 50}}), {50, 50}, true},
        {"diamond, corner of its box", closed({{50, 0}, {100, 50}, {50, 100}, {0, 50}}), {5, 5}, false},
        {"L, in the notch", L_SHAPE, {70, 70}, false},
        {"L, in an arm", L_SHAPE, {20, 70}, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pointInShape(row.point, spaceWith(row.outline)), row.inside) << row.what;
}

// The area sum is twice the area: the triangle with base 0.002 and height 1 gives 0.002 and
// passes, while 0.001 fails because the limit itself is excluded. The sign is ignored, so either
// direction of points will do. The bow-tie's sum is 0, so it would fail on area alone; the
// crossing row has a sum of 8000 and can only fail for its crossing edges.
TEST(SpaceGeometry, ValidPolygonsAreSimpleWithAnAreaSumAboveOneThousandth)
{
    struct Row
    {
        const char* what;
        QPolygonF polygon;
        bool valid;
    };
    const Row rows[] = {
        {"triangle", closed({{0, 0}, {10, 0}, {0, 10}}), true},
        {"clockwise square", closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true},
        {"L shape", L_SHAPE, true},
        {"area sum 0.002", closed({{0, 0}, {0.002, 0}, {0, 1}}), true},
        {"area sum exactly 0.001", closed({{0, 0}, {0.001, 0}, {0, 1}}), false},
        {"collinear points", closed({{0, 0}, {5, 5}, {10, 10}}), false},
        {"bow-tie", closed({{0, 0}, {100, 100}, {100, 0}, {0, 100}}), false},
        {"edge crossing a non-neighbour", closed({{0, 0}, {100, 0}, {100, 100}, {50, -20}, {0, 100}}), false},
        {"empty", QPolygonF(), false},
        {"one point", QPolygonF({{1, 1}}), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isValidPolygon(row.polygon), row.valid) << row.what;
}

// Four points with the first repeated give three edges, the last one leading back to the start. A
// single point gives none.
TEST(SpaceGeometry, EdgesJoinConsecutivePointsWithoutAClosingEdge)
{
    const QPolygonF triangle = closed({{0, 0}, {10, 0}, {0, 10}});
    const std::vector<QLineF> edges = polygonEdges(triangle);
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[2], QLineF(QPointF(0, 10), QPointF(0, 0)));
    EXPECT_TRUE(polygonEdges(QPolygonF({{1, 1}})).empty());

    const Space space = spaceWith(triangle, {5, 7});
    // Only the translated polygon includes the position: (10, 0) plus (5, 7) is (15, 7). The
    // stored points and the bounding rectangle stay in the space's own coordinates.
    EXPECT_EQ(translatedPolygon(space)[1], QPointF(15, 7));
    EXPECT_EQ(polygonFromPoints(space)[1], QPointF(10, 0));
    EXPECT_EQ(spaceBoundingRect(space), QRectF(0, 0, 10, 10));
}

// Touching is allowed even along three walls at once, as for the strip from x 80 to 100. The last
// square straddles the inner corner of the L at (40, 40), so its corner (50, 50) lies in the
// notch.
TEST(SpaceGeometry, ContainmentAllowsTouchingEdges)
{
    const QPolygonF outer = rectOutline(100, 100);
    EXPECT_TRUE(polygonContains(outer, QPolygonF(QRectF(10, 10, 20, 20))));
    EXPECT_TRUE(polygonContains(outer, QPolygonF(QRectF(80, 0, 20, 100))));
    EXPECT_FALSE(polygonContains(outer, QPolygonF(QRectF(90, 10, 20, 20))));
    EXPECT_FALSE(polygonContains(L_SHAPE, QPolygonF(QRectF(30, 30, 20, 20))));
}

// When the whole offset does not fit, the shape goes as far along its path as it can, and the
// result is cut to whole units towards zero. The square ends at x 30 and the wall is at 100, so 90
// becomes 70. For (70.5, 69.5) the wall again allows 70 across, which leaves about 69.007 down and
// so 69. A shape that is outside at the start and at the end gets no movement.
TEST(SpaceGeometry, ShapesStopAtTheFirstCandidateThatStaysInside)
{
    const QPolygonF container = rectOutline(100, 100);
    const QPolygonF square = QPolygonF(QRectF(10, 10, 20, 20));
    struct Row
    {
        const char* what;
        QPolygonF moving;
        QPolygonF container;
        QPointF offset;
        QPointF allowed;
    };
    // A V-shaped notch rises from the bottom edge to a tip at (50, 50): no corner of a
    // wide bar crosses it, but the tip sweeps over the bar's lower edge.
    const QPolygonF notched = closed({{0, 0}, {100, 0}, {100, 100}, {60, 100}, {50, 50}, {40, 100}, {0, 100}});
    const Row rows[] = {
        {"fits whole", square, container, {50, 0}, {50, 0}},
        {"stops at the wall", square, container, {90, 0}, {70, 0}},
        {"fraction truncated", square, container, {0.9, 0}, {0, 0}},
        {"fraction of a stop", square, container, {70.5, 69.5}, {70, 69}},
        {"L: stops at the inner corner's edge", QPolygonF(QRectF(60, 10, 20, 20)), L_SHAPE, {0, 50}, {0, 10}},
        {"container corner sweeps the moving edge", QPolygonF(QRectF(10, 10, 80, 20)), notched, {0, 40}, {0, 20}},
        {"already outside: nothing fits", QPolygonF(QRectF(90, 10, 20, 20)), container, {-5, 0}, {0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(allowedShapeOffset(row.moving, row.container, row.offset, identity), row.allowed) << row.what;
}

// Gives each test its own scratch database, since googletest creates a new fixture object per
// test, so ids can be reused from test to test.
class SpaceProjectTest : public ::testing::Test
{
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // The trackers must exist before anything is added, because every helper below updates one
        // of them within its own edit.
        Archive::EditContext context(m_scratch.id());
        UsageTracker::getOrCreateAll();
        context.commit();
    }

    // Spaces, instances, scenes and stations are added in one context each call.
    void addSpace(Archive::ObjectId id, int32_t parent, const QPolygonF& outline, const QPointF& position)
    {
        Archive::EditContext context(m_scratch.id());
        auto* space = new Space(spaceWith(outline, position));
        space->location.spaceId = Archive::ObjectId(parent);
        addNewObject(id, space);
        UsageTracker::updateSpace(*Archive::getCurrent<Space>(id));
        context.commit();
    }
    // The position is relative to the space. Without the tracker entry the instance would be
    // stored but not counted among the space's contents. The fixture id defaults to 0, which the
    // order test relies on.
    void addInstance(Archive::ObjectId id, int32_t spaceId, const QPointF& position, Archive::ObjectId fixtureId = 0)
    {
        Archive::EditContext context(m_scratch.id());
        auto* instance = new FixtureInstance();
        instance->fixtureId = fixtureId;
        instance->location = SpaceLocation(Archive::ObjectId(spaceId), position);
        addNewObject(id, instance);
        UsageTracker::addFixtureInstanceToSpace(*Archive::getCurrent<FixtureInstance>(id));
        context.commit();
    }
    // The type matters to the callers: a Static scene counts as placed in the space, while a
    // StaticContent scene is left out of its contents.
    void addScene(Archive::ObjectId id, int32_t spaceId, const QPointF& position, uint8_t type)
    {
        Archive::EditContext context(m_scratch.id());
        auto* scene = new Scene();
        scene->type = type;
        scene->location = SpaceLocation(Archive::ObjectId(spaceId), position);
        addNewObject(id, scene);
        UsageTracker::updateScene(*Archive::getCurrent<Scene>(id));
        context.commit();
    }
    void addStation(Archive::ObjectId id, int32_t spaceId, const QPointF& position)
    {
        Archive::EditContext context(m_scratch.id());
        auto* station = new Station();
        station->location = SpaceLocation(Archive::ObjectId(spaceId), position);
        addNewObject(id, station);
        UsageTracker::updateStation(*Archive::getCurrent<Station>(id));
        context.commit();
    }

    // Space 0 (1000 x 1000) holds space 1 at (100, 100), 200 x 200, which holds space 2
    // at (100, 20), 40 x 40, an instance at (150, 150), a static scene at (190, 10), a
    // station at (10, 190) and the space's own off scene far outside, which is not placed.
    void buildPlan()
    {
        addSpace(0, -1, rectOutline(1000, 1000), {});
        addSpace(1, 0, rectOutline(200, 200), {100, 100});
        addSpace(2, 1, rectOutline(40, 40), {100, 20});
        addInstance(5, 1, {150, 150});
        addScene(3, 1, {190, 10}, Scene::Static);
        addScene(4, 1, {900, 900}, Scene::StaticContent);
        addStation(6, 1, {10, 190});
    }
};

// The path counts and not just its end: from (80, 20.5) by (-60, 60) the target lies in the other
// arm, but the path meets the edge y = 40 after 19.5 and is cut to (-19, 19). A point on the
// outline may move inwards but not outwards. A missing space sets no limit and does not even
// truncate, so 10.5 comes back as it was.
TEST_F(SpaceProjectTest, PointsStopWhereTheirPathFirstLeavesTheSpace)
{
    addSpace(0, -1, L_SHAPE, {});
    struct Row
    {
        const char* what;
        int32_t space;
        QPointF point;
        QPointF offset;
        QPointF allowed;
    };
    const Row rows[] = {
        {"inside the arm", 0, {80, 20}, {-10, 5}, {-10, 5}},
        {"into the other arm, truncated", 0, {80, 20.5}, {-60, 60}, {-19, 19}},
        {"on the outline, outwards", 0, {100, 20}, {10, 0}, {0, 0}},
        {"on the outline, inwards", 0, {100, 20}, {-10, 0}, {-10, 0}},
        {"missing space", 9, {100, 20}, {10.5, 0}, {10.5, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(allowedPointOffset(row.space, row.point, row.offset, identity), row.allowed) << row.what;
    EXPECT_TRUE(pointInSpace({20, 70}, 0));
    EXPECT_FALSE(pointInSpace({20, 70}, 9));
}

// The outline is shrunk to 10 x 10 in a context that is never committed. The point (20, 70) lies
// in the committed L but outside the small square, so the two functions must disagree. Unknown ids
// and -1 contain nothing.
TEST_F(SpaceProjectTest, ContainmentOfTheCommittedSpaceIgnoresTheOpenEdit)
{
    addSpace(0, -1, L_SHAPE, {});
    Archive::EditContext context;
    setSpaceOutline(*Archive::edit<Space>(0), rectOutline(10, 10));
    EXPECT_FALSE(pointInSpace({20, 70}, 0)) << "the thread's own view";
    EXPECT_TRUE(spaceContainsPoint({20, 70}, 0)) << "what is committed";
    EXPECT_FALSE(spaceContainsPoint({70, 70}, 0));
    EXPECT_FALSE(spaceContainsPoint({20, 70}, 9));
    EXPECT_FALSE(spaceContainsPoint({20, 70}, -1));
}

TEST_F(SpaceProjectTest, AShapeMustHoldEverythingPlacedInIt)
{
    buildPlan();
    const auto space = Archive::getCurrent<Space>(1);
    // Instances come first, then static scenes, then stations. The Off scene at (900, 900) is
    // missing from the list; if it counted, even the present shape would be invalid.
    EXPECT_EQ(itemPositionsInSpace(1), (std::vector<QPointF>{{150, 150}, {190, 10}, {10, 190}}));
    struct Row
    {
        const char* what;
        QPolygonF outline;
        QPointF position;
        bool valid;
    };
    // Each cut leaves out one item only: the first runs along x + y = 290 and the instance has
    // 300. The notch has its tip at (120, 30), inside the child, while all four corners of the
    // child stay within the outline, so only a test of the edges finds it. Towards the parent, 900
    // + 200 goes past 1000, while 800 + 200 just touches it.
    const Row rows[] = {
        {"as it is", rectOutline(200, 200), {100, 100}, true},
        {"the static scene on the right edge", rectOutline(190, 200), {100, 100}, true},
        {"corner cut off the instance", closed({{0, 0}, {200, 0}, {200, 90}, {90, 200}, {0, 200}}), {100, 100}, false},
        {"corner cut off the scene", closed({{0, 0}, {170, 0}, {200, 30}, {200, 200}, {0, 200}}), {100, 100}, false},
        {"corner cut off the station", closed({{0, 0}, {200, 0}, {200, 200}, {30, 200}, {0, 170}}), {100, 100}, false},
        {"notch into the child space",
         closed({{0, 0}, {110, 0}, {120, 30}, {130, 0}, {200, 0}, {200, 200}, {0, 200}}), {100, 100}, false},
        {"bow-tie", closed({{0, 0}, {200, 200}, {200, 0}, {0, 200}}), {100, 100}, false},
        {"reaching out of the parent", rectOutline(200, 200), {900, 100}, false},
        {"anywhere inside the parent", rectOutline(200, 200), {800, 800}, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isValidSpaceShape(*space, row.outline, row.position), row.valid) << row.what;
    // The top space has no parent to stay inside.
    EXPECT_TRUE(isValidSpaceShape(*Archive::getCurrent<Space>(0), rectOutline(300, 300), {5000, 5000}));
}

TEST_F(SpaceProjectTest, ChildrenWithinAndContentBounds)
{
    buildPlan();
    addSpace(7, 1, rectOutline(10, 10), {20, 20});
    bitvector expected(30);
    expected.set(7);
    // A child counts only if its whole placed outline fits. Space 7 covers 20 to 30 and is within
    // the 50 x 50 box, while space 2 starts at x 100 and joins only for the full rectangle.
    EXPECT_EQ(childSpacesWithin(1, QPolygonF(QRectF(0, 0, 50, 50))), expected);
    expected.set(2);
    EXPECT_EQ(childSpacesWithin(1, rectOutline(200, 200)), expected);

    // The instance, the static scene, the station and the children's placed outlines.
    EXPECT_EQ(spaceContentBounds(1), QRectF(QPointF(10, 10), QPointF(190, 190)));
    EXPECT_EQ(spaceContentBounds(0), QRectF(QPointF(100, 100), QPointF(300, 300)));
    constexpr double LARGEST = std::numeric_limits<double>::max();
    // Empty: inverted, so that merging by minimum and maximum keeps the other box. Its
    // width overflows to -inf, which the rectangle's fuzzy comparison cannot compare.
    const QRectF empty = spaceContentBounds(2);
    EXPECT_EQ(empty.left(), LARGEST);
    EXPECT_EQ(empty.top(), LARGEST);
    // Qt keeps a width, not a right edge, and adds it to the left one when asked. With a width of
    // minus infinity the sum is minus infinity too, so the check allows values below -LARGEST.
    EXPECT_LE(empty.right(), -LARGEST);
    EXPECT_LE(empty.bottom(), -LARGEST);
}

// Space 1 starts at 100, so -150 is cut to -100 at the parent's edge. Movements under one unit
// truncate to nothing, and the top space, having no parent, does not move at all.
TEST_F(SpaceProjectTest, SpacesMoveOnlyInsideTheirParent)
{
    buildPlan();
    const auto space = Archive::getCurrent<Space>(1);
    EXPECT_EQ(allowedSpaceOffset(*space, {50, 50}, identity), QPointF(50, 50));
    EXPECT_EQ(allowedSpaceOffset(*space, {-150, 0}, identity), QPointF(-100, 0));
    EXPECT_EQ(allowedSpaceOffset(*space, {0.9, 0.9}, identity), QPointF(0, 0));
    EXPECT_EQ(allowedSpaceOffset(*Archive::getCurrent<Space>(0), {5, 5}, identity), QPointF(0, 0));
    // The transform is applied to every candidate before it is kept.
    const auto halve = [](const QPointF& offset) { return offset / 2; };
    // Halving comes before the check: -150 turns into -75, which fits as a whole. Cutting first
    // would give -100 and then -50.
    EXPECT_EQ(allowedSpaceOffset(*space, {-150, 0}, halve), QPointF(-75, 0));
}

// A space counts as within itself unless levels are skipped. Skipping one starts the climb at the
// parent, so 2 is no longer within 2 but still within 1; skipping two starts at space 0 and passes
// over space 1.
TEST_F(SpaceProjectTest, NestingSkipsLevelsAndSurvivesACycle)
{
    buildPlan();
    struct Row
    {
        int32_t ancestor;
        int32_t space;
        uint8_t skip;
        bool within;
    };
    const Row rows[] = {{0, 2, 0, true},  {2, 2, 0, true},  {2, 2, 1, false}, {1, 2, 1, true},
                        {1, 2, 2, false}, {0, 2, 2, true},  {2, 0, 0, false}, {-1, 2, 0, false}};
    for (const Row& row : rows)
        EXPECT_EQ(isSpaceWithin(row.ancestor, row.space, row.skip), row.within)
            << row.ancestor << " " << row.space << " " << int(row.skip);

    Archive::EditContext context(Archive::currentDatabase());
    // Closes a ring of 2, 1, 0 and back to 2. Searching for the absent id 9 visits every member
    // without a match, so the climb has to end by itself instead of running until it finds a top
    // space.
    Archive::edit<Space>(0)->location.spaceId = 2;
    EXPECT_FALSE(isSpaceWithin(9, 2, 0));
}

TEST_F(SpaceProjectTest, InstancesNameTheirSpacesAndTheNextOrderPosition)
{
    buildPlan();
    {
        Archive::EditContext context(Archive::currentDatabase());
        // The three orders cover the cases for the next position: an ordinary one, none at all and
        // the highest. The instance with id 5 from the plan already refers to fixture 0, which is
        // added only here.
        const std::pair<Archive::ObjectId, int32_t> fixtures[] = {{0, 7}, {1, Fixture::NO_EFFECT_ORDER}, {2, 2000}};
        for (const auto& [id, order] : fixtures) {
            auto* fixture = new Fixture();
            fixture->effectOrder = order;
            addNewObject(id, fixture);
        }
        context.commit();
    }
    addInstance(8, 2, {1, 1}, 1);
    addInstance(9, 0, {1, 1}, 2);
    bitvector instances(4000);
    // Instances 5 and 8 lie in spaces 1 and 2. No instance has id 300, and such a bit must be
    // skipped without adding a space.
    for (const size_t id : {5, 8, 300})
        instances.set(id);
    bitvector expected(30);
    expected.set(1);
    expected.set(2);
    EXPECT_EQ(spacesOfFixtureInstances(instances), expected);

    // The next position is the highest in the space plus one, so 7 gives 8, while 2000 stays at
    // 2000. Where no fixture has a position the count starts at 1, which also holds for id 7,
    // since no such space is added here.
    EXPECT_EQ(nextOrderPosition(1), 8) << "fixture 0 holds position 7";
    EXPECT_EQ(nextOrderPosition(2), 1) << "a fixture without a position";
    EXPECT_EQ(nextOrderPosition(0), 2000) << "never past the last position";
    EXPECT_EQ(nextOrderPosition(7), 1) << "an empty space";
}

} // namespace space_geometry_test
