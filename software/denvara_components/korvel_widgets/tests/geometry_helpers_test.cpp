/*
 * Checks the geometry helpers in two groups. The first calls plain functions and a small point set
 * with hand-worked inputs: points against outlines, points ordered by length, angles in degrees
 * and edge bits turned into corners. The second walks chains of parent ids and needs stored
 * spaces, so its fixture builds a temporary database of four spaces, makes it current for the test
 * and gives back the earlier one afterwards. The walk tests depend on the ids and parents that the
 * fixture sets up.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <QRectF>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/persistent_class.h"
#include "stream/type_registry.h"
#include "archive/typed_access.h"
#include "korvel_widgets/geometry/geometry_helpers.h"
#include "korvel_widgets/geometry/space_walks.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace {

TEST(PointInShape, RectangleOutlineCountsItsEdgesAndCornersAsInside)
{
    // The last two arguments are width and height, so the right edge lies at x = 40 and the bottom
    // edge at y = 60. That is why (25, 60) and (40, 40) are outline points and (41, 40) is one
    // unit outside.
    const QRectF r(10, 20, 30, 40);
    const auto inside = pointInShapePredicate(QPolygonF(r));
    const std::vector<QPointF> onOutline = {r.topLeft(),        r.topRight(),          r.bottomLeft(),
                                            r.bottomRight(),    QPointF(25, 20),       QPointF(25, 60),
                                            QPointF(10, 40),    QPointF(40, 40)};
    for (const QPointF& p : onOutline)
        EXPECT_TRUE(inside(p)) << p.x() << "," << p.y();
    EXPECT_TRUE(inside(QPointF(20, 30)));
    EXPECT_FALSE(inside(QPointF(41, 40)));
    EXPECT_FALSE(inside(QPointF(9, 40)));
}

TEST(PointInShape, OtherOutlinesOfARectangleUseTheOddEvenTest)
{
    const QRectF r(0, 0, 10, 10);
    // Four points without the closing one, and five points from another corner: on the
    // right and bottom edges the polygon test answers false where the rectangle test would not.
    const QPolygonF open{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPolygonF otherStart{r.bottomRight(), r.bottomLeft(), r.topLeft(), r.topRight(), r.bottomRight()};
    for (const QPolygonF& polygon : {open, otherStart}) {
        const auto inside = pointInShapePredicate(polygon);
        EXPECT_TRUE(inside(QPointF(5, 5)));
        // The expected answer is asked of QPolygonF itself rather than written down, so the
        // predicate must agree with the odd-even rule on the two edges where that rule and the
        // rectangle test part ways.
        EXPECT_EQ(inside(QPointF(10, 5)), polygon.containsPoint(QPointF(10, 5), Qt::OddEvenFill));
        EXPECT_EQ(inside(QPointF(5, 10)), polygon.containsPoint(QPointF(5, 10), Qt::OddEvenFill));
    }
    // A rearranged five-point outline with the top-left corner twice is still the rectangle.
    const QPolygonF shuffled{r.topLeft(), r.bottomRight(), r.topRight(), r.topLeft(), r.bottomLeft()};
    // The point is the bottom-right corner, which counts as inside here just as it does for the
    // outline in its usual order.
    EXPECT_TRUE(pointInShapePredicate(shuffled)(QPointF(10, 10)));
}

TEST(PointInShape, ZeroHeightRectangleAndEmptyPolygonContainNothing)
{
    // A rectangle without height has no inside, so even points lying on its line, such as (5, 5),
    // are refused, unlike the edge points of a rectangle with an area.
    const auto flat = pointInShapePredicate(QPolygonF(QRectF(0, 5, 10, 0)));
    for (const QPointF& p : {QPointF(0, 5), QPointF(5, 5), QPointF(10, 5), QPointF(5, 4)})
        EXPECT_FALSE(flat(p));
    const auto empty = pointInShapePredicate(QPolygonF());
    EXPECT_FALSE(empty(QPointF(0, 0)));
    EXPECT_FALSE(empty(QPointF(1, 1)));
}

TEST(PointInShape, PredicateKeepsItsOwnCopyOfThePolygon)
{
    QPolygonF triangle{QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)};
    const auto inside = pointInShapePredicate(triangle);
    // Moving this corner after the predicate was made must not change its answers. The changed
    // triangle would contain (20, 1), since its slanted side is at y = 8 there, while the first
    // one ends at x + y = 10.
    triangle[1] = QPointF(100, 0);
    EXPECT_FALSE(inside(QPointF(20, 1)));
    EXPECT_TRUE(inside(QPointF(2, 2)));
}

TEST(PointsByLength, KeepsTheFirstPointOfEachLengthInAscendingOrder)
{
    // The lengths are 5, 5 and about 1.41. (0, -5) ties with (3, 4) and comes later, so it is
    // dropped, which leaves two points with (1, 1) in front.
    PointsByLength points({QPointF(3, 4), QPointF(0, -5), QPointF(1, 1)});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.first(), QPointF(1, 1));
    EXPECT_EQ(*std::next(points.begin()), QPointF(3, 4));
    EXPECT_EQ(*points.rbegin(), QPointF(3, 4));
    // (-4, 3) has length 5 as well, so the insert reports false and (3, 4) keeps its place.
    EXPECT_FALSE(points.insert(QPointF(-4, 3)));
    EXPECT_TRUE(points.insert(QPointF(0, 0)));
    EXPECT_EQ(points.first(), QPointF(0, 0));
}

TEST(NormalisedDegrees, BringsEveryAngleIntoOneTurn)
{
    struct Row
    {
        int32_t in;
        int32_t out;
    };
    // The two limits guard against overflow. The lowest int32_t leaves a remainder of -128 on
    // division by 360, and adding one turn gives 232; negating it first would not fit in the type.
    // The highest leaves 127.
    const Row rows[] = {{0, 0},       {359, 359},  {360, 0},      {725, 5},
                        {-1, 359},    {-90, 270},  {-180, 180},   {-359, 1},
                        {-360, 0},    {-361, 359}, {std::numeric_limits<int32_t>::min(), 232},
                        {std::numeric_limits<int32_t>::max(), 127}};
    for (const Row& row : rows)
        EXPECT_EQ(normalisedDegrees(row.in), row.out) << "angle " << row.in;
}

TEST(CornerFromEdges, MapsEdgeSetsToStartCorners)
{
    struct Row
    {
        uint32_t edges;
        std::optional<StartCorner> corner;
    };
    // Neighbouring bits name the corner between them, with 8 and 1 counting as neighbours: 3, 6,
    // 12 and 9 give four different corners. A single bit falls back to TopLeft for 1 or 2 and to
    // BottomRight for 4 or 8. Opposite pairs (5, 10), no bits, and the listed sets of three or
    // more bits give no corner.
    const Row rows[] = {{1, StartCorner::TopLeft},     {2, StartCorner::TopLeft},     {3, StartCorner::TopLeft},
                        {4, StartCorner::BottomRight}, {5, std::nullopt},             {6, StartCorner::BottomLeft},
                        {7, std::nullopt},             {8, StartCorner::BottomRight}, {9, StartCorner::TopRight},
                        {10, std::nullopt},            {11, std::nullopt},            {12, StartCorner::BottomRight},
                        {0, std::nullopt},             {13, std::nullopt},            {15, std::nullopt},
                        {0xFFFFFFFFu, std::nullopt}};
    for (const Row& row : rows)
        EXPECT_EQ(cornerFromEdges(row.edges), row.corner) << "edges " << row.edges;
}

// A space with only what the walks read: its parent.
class WalkSpace : public Archive::PersistentClass<WalkSpace, 61345, "WidgetsTestWalkSpace", 45>
{
public:
    // The parent id is all that is stored, so read and write must stay in step if a field is
    // added.
    void read(InStream& in) override { in >> parent; }
    void write(OutStream& out) const override { out << parent; }
    Archive::ObjectId parentSpaceId() const { return parent; }

    quint32 parent = Archive::INVALID_OBJECT;
};

using Cursor = Korvel::SpaceCursor<WalkSpace>;

class SpaceWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test of the fixture, but the type is registered once per process,
        // so the flag is static.
        static std::once_flag registered;
        std::call_once(registered,
                       [] { Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<WalkSpace>()); });
        previous = Archive::currentDatabase();
        Archive::DatabaseDescriptor d;
        d.name = QStringLiteral("Walks");
        d.binaryExtension = QStringLiteral("bin");
        d.textExtension = QStringLiteral("txt");
        d.headerFileName = QStringLiteral(".walks");
        databaseId = Archive::createDatabase(
            d, {{45, Archive::ArrayDescriptor::Binary, QStringLiteral("spaces"), 100}, {-1, 0, QString(), 0}});
        Archive::setCurrentDatabase(databaseId);
        // 0 top, 1 under 0, 2 under 1, 3 top.
        Archive::EditContext context(databaseId);
        // The parents are written as ids that creation order is expected to hand out from 0: the
        // third space names 1, the second one created. A change of order here changes the tree
        // that the tests expect.
        for (quint32 parent : {Archive::INVALID_OBJECT, 0u, 1u, Archive::INVALID_OBJECT}) {
            auto space = Archive::create<WalkSpace>(databaseId);
            space->parent = parent;
        }
        context.commit();
    }

    void TearDown() override
    {
        Archive::destroyDatabase(databaseId);
        // There may have been no current database before the test, or it may be gone by now, so
        // both are checked before it is made current again.
        if (previous != Archive::NO_DATABASE && Archive::databaseExists(previous))
            Archive::setCurrentDatabase(previous);
    }

    Archive::DatabaseId previous = Archive::NO_DATABASE;
    Archive::DatabaseId databaseId = Archive::NO_DATABASE;
};

TEST_F(SpaceWalkTest, AncestorIdsRunChildFirstAndStopBeforeTheTarget)
{
    // A default cursor stands for no space. As a target it is never met on the way, so the walk
    // goes on to the top space and includes it.
    const Cursor end;
    EXPECT_TRUE(Korvel::spaceAncestorIds(Cursor(2), Cursor(2)).isEmpty());
    EXPECT_EQ(Korvel::spaceAncestorIds(Cursor(0), end), QList<uint32_t>({0}));
    EXPECT_EQ(Korvel::spaceAncestorIds(Cursor(2), end), QList<uint32_t>({2, 1, 0}));
    EXPECT_EQ(Korvel::spaceAncestorIds(Cursor(2), Cursor(0)), QList<uint32_t>({2, 1}));
}

TEST_F(SpaceWalkTest, AncestryCountsTheStartButNotTheTarget)
{
    EXPECT_TRUE(Korvel::ancestryContains(Cursor(2), Cursor(0), 2));
    EXPECT_TRUE(Korvel::ancestryContains(Cursor(2), Cursor(0), 1));
    EXPECT_FALSE(Korvel::ancestryContains(Cursor(2), Cursor(0), 0));
    // Start and target are the same, so the walk ends before it visits anything and even the
    // start's own id is not found.
    EXPECT_FALSE(Korvel::ancestryContains(Cursor(2), Cursor(2), 2));
    EXPECT_FALSE(Korvel::ancestryContains(Cursor(2), Cursor(), 3));
}

TEST_F(SpaceWalkTest, WalksSeeTheOpenContextAndEndOnUnreadableOrLoopingParents)
{
    Archive::EditContext context(databaseId);
    // Space 3 moved under 2 in this context only.
    Archive::edit<WalkSpace>(3, databaseId)->parent = 2;
    EXPECT_EQ(Korvel::spaceAncestorIds(Cursor(3), Cursor()), QList<uint32_t>({3, 2, 1, 0}));
    // A parent that names no space ends the walk.
    Archive::edit<WalkSpace>(0, databaseId)->parent = 77;
    // Space 0 is still listed, because it can be read itself; the walk stops at its parent 77.
    EXPECT_EQ(Korvel::spaceAncestorIds(Cursor(1), Cursor()), QList<uint32_t>({1, 0}));
    EXPECT_FALSE(Korvel::ancestryContains(Cursor(1), Cursor(3), 3));
    // A loop of parent links ends too.
    Archive::edit<WalkSpace>(0, databaseId)->parent = 2;
    // The links now run 2, 1, 0 and back to 2. The list stops before an id comes up a second time;
    // without that stop the walk would not end.
    EXPECT_EQ(Korvel::spaceAncestorIds(Cursor(2), Cursor()), QList<uint32_t>({2, 1, 0}));
    EXPECT_FALSE(Korvel::ancestryContains(Cursor(2), Cursor(), 3));
}

} // namespace
