/*
 * Checks a cache that turns positions inside nested spaces into plan positions and back, and
 * answers which spaces contain given points or objects. The fixture stores a small tree of spaces
 * in a scratch database, and the tests compare results with sums worked out from its offsets. The
 * cache fills on demand and hears of edits only through commitSpaces, which passes the array's
 * changes on to it. The rest covers damaged parent chains, stations that change space, and picking
 * groups by the space that owns them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "appengine/plan/geometry_cache.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "scratch_project_database.h"
#include "stations/station.h"

namespace geometry_cache_test {

// Walks the set bits until npos. A std::set compares by content alone, whatever the length of the
// bit vector, and gtest can print it.
std::set<size_t> bitsOf(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

// Every id must be below size, since the vector does not grow.
bitvector idSet(std::initializer_list<size_t> ids, size_t size = 64)
{
    bitvector bits(size);
    for (size_t id : ids)
        bits.set(id);
    return bits;
}

// Compares the bytes, so even a difference in the last bit counts, which an ordinary comparison
// with a tolerance would hide.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Space* rectangleSpace(int32_t parent, QPointF position, QSizeF size)
{
    auto* space = new Space();
    space->location = SpaceLocation(Archive::ObjectId(parent), position);
    // The corners are in the space's own coordinates, starting at its origin, and the first point
    // is repeated to close the outline.
    space->outline = {QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                      QPointF(0, size.height()), QPointF(0, 0)};
    return space;
}

// The project space 0 (its own position is never applied) holds 1 at (100, 0) and 3 at
// (700, 700); 1 holds 2 at (10, 20) and 4, which lies outside 1's outline.
//
//   plan:  0: 0..1000 x 0..1000   1: 100..600 x 0..500   2: 110..210 x 20..120
//          3: 700..900 x 700..900  4: 700..800 x 0..100 (outside its parent 1)
class GeometryCacheTest : public ::testing::Test
{
    // Declared before the cache, so the database exists when the cache is created and is still
    // there when it is destroyed.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        addNewObject(0, rectangleSpace(-1, QPointF(5000, 5000), QSizeF(1000, 1000)));
        addNewObject(1, rectangleSpace(0, QPointF(100, 0), QSizeF(500, 500)));
        addNewObject(2, rectangleSpace(1, QPointF(10, 20), QSizeF(100, 100)));
        addNewObject(3, rectangleSpace(0, QPointF(700, 700), QSizeF(200, 200)));
        addNewObject(4, rectangleSpace(1, QPointF(600, 0), QSizeF(100, 100)));
        context.commit();
        // The usage index is built from the stored spaces.
        Archive::EditContext usage;
        UsageTracker::activateProject();
        usage.commit();
    }

    template <class F>
    void commitSpaces(F&& edit)
    {
        // The transponder lives only for this call and is set up before the commit, so that it
        // hears the change. Edits committed any other way do not reach the cache.
        Archive::ArrayTransponder spaces(Space::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
            cache.onSpacesChanged(Archive::ArrayChange<Space>(signal));
        });
        Archive::EditContext context;
        edit();
        context.commit();
    }

    GeometryCache cache;
};

TEST_F(GeometryCacheTest, TransformsAddThePositionsUpToTheProjectSpace)
{
    EXPECT_TRUE(cache.transform(0).isIdentity());
    EXPECT_TRUE(cache.transform(-1).isIdentity());
    // The offsets add up level by level: x is 1 + 10 + 100 = 111 and y is 1 + 20 + 0 = 21.
    EXPECT_EQ(cache.toPlan(SpaceLocation(2, QPointF(1, 1))), QPointF(111, 21));
    EXPECT_EQ(cache.toSpace(QPointF(111, 21), 2), QPointF(1, 1));
    EXPECT_EQ(cache.toSpace(QPointF(111, 21), -1), QPointF(111, 21));
    EXPECT_TRUE(cache.hasEntry(2));
    EXPECT_FALSE(cache.hasEntry(1)) << "only the space asked for gets an entry";

    const SpaceLocation located = cache.locate(QPointF(750, 720), 3);
    EXPECT_EQ(located.spaceId, 3u);
    EXPECT_EQ(located.position, QPointF(50, 20));
    EXPECT_EQ(cache.spaceOutline(2), QPolygonF({QPointF(110, 20), QPointF(210, 20), QPointF(210, 120),
                                                QPointF(110, 120), QPointF(110, 20)}));
    // An id with no space gives an empty polygon.
    EXPECT_TRUE(cache.spaceOutline(17).isEmpty());
}

TEST_F(GeometryCacheTest, ConvertKeepsALocationInItsOwnSpaceUntouched)
{
    // Adding and subtracting the offsets would change the last bits of 0.1 and 0.7, so these
    // values show whether the trip through the plan was skipped.
    const SpaceLocation location(2, QPointF(0.1, 0.7));
    const SpaceLocation same = cache.convert(location, 2);
    EXPECT_EQ(same.spaceId, 2u);
    EXPECT_TRUE(sameBits(same.position.x(), 0.1) && sameBits(same.position.y(), 0.7))
        << "no round trip through the plan";

    const SpaceLocation plan = cache.convert(SpaceLocation(2, QPointF(1, 1)), -1);
    EXPECT_EQ(plan.spaceId, Archive::INVALID_OBJECT);
    EXPECT_EQ(plan.position, QPointF(111, 21));
    const SpaceLocation other = cache.convert(SpaceLocation(2, QPointF(1, 1)), 3);
    EXPECT_EQ(other.spaceId, 3u);
    // From plan (111, 21), less the (700, 700) of space 3. A result outside the target's outline,
    // even a negative one, is allowed.
    EXPECT_EQ(other.position, QPointF(-589, -679));
    EXPECT_EQ(cache.convert(plan, 2).position, QPointF(1, 1));
}

TEST_F(GeometryCacheTest, ContainmentFollowsQualifyingPathsFromTheRoot)
{
    const struct
    {
        const char* what;
        std::vector<QPointF> points;
        std::set<size_t> spaces;
    } rows[] = {
        {"no points: no space", {}, {}},
        {"a point in 1", {QPointF(400, 300)}, {0, 1}},
        {"a point in 2 sets its ancestors too", {QPointF(120, 30)}, {0, 1, 2}},
        {"one point in each of 1 and 3", {QPointF(400, 300), QPointF(750, 750)}, {0, 1, 3}},
        {"inside 4 but outside its parent 1: neither", {QPointF(750, 50)}, {0}},
        {"outside the project space", {QPointF(-5, -5)}, {}},
    };
    // One point is enough for a space, but its parent must qualify too: (750, 50) lies in 4, yet 1
    // ends at x = 600, so the walk does not get as far as 4.
    for (const auto& row : rows)
        EXPECT_EQ(bitsOf(cache.spacesContainingAnyPoint(row.points)), row.spaces) << row.what;
}

TEST_F(GeometryCacheTest, ObjectContainmentNeedsEveryObjectInside)
{
    {
        Archive::EditContext context;
        auto* a = new FixtureInstance();
        a->location = SpaceLocation(2, QPointF(1, 1));
        addNewObject(0, a);
        auto* b = new FixtureInstance();
        b->location = SpaceLocation(1, QPointF(60, 70)); // plan (160, 70), inside 2 as well
        addNewObject(1, b);
        auto* c = new FixtureInstance();
        // In the plan this is (400, 300), inside 1 but outside 2, so adding this object to the
        // query takes 2 out of the result.
        c->location = SpaceLocation(1, QPointF(300, 300));
        addNewObject(2, c);
        auto* station = new Station();
        station->location = SpaceLocation(3, QPointF(10, 10));
        addNewObject(5, station);
        context.commit();
    }
    EXPECT_EQ(bitsOf(cache.spacesContainingObjects(FixtureInstance::ARRAY_ID, idSet({0, 1}))),
              (std::set<size_t>{0, 1, 2}));
    EXPECT_EQ(bitsOf(cache.spacesContainingObjects(FixtureInstance::ARRAY_ID, idSet({0, 1, 2}))),
              (std::set<size_t>{0, 1}));
    EXPECT_EQ(bitsOf(cache.spacesContainingObjects(Station::ARRAY_ID, idSet({5}))), (std::set<size_t>{0, 3}));
    // No points at all pass every space that can be reached from the root.
    const std::set<size_t> every{0, 1, 2, 3, 4};
    // Space 4 appears here although it lies outside its parent, because with no points there is
    // nothing for a space to fail on.
    EXPECT_EQ(bitsOf(cache.spacesContainingObjects(FixtureInstance::ARRAY_ID, idSet({}))), every);
    EXPECT_EQ(bitsOf(cache.spacesContainingObjects(48, idSet({0, 1}))), every) << "another array gives no points";
}

TEST_F(GeometryCacheTest, MovingASpaceDropsItAndEverythingBelowIt)
{
    // Fills an entry for each space, so that a missing one later means it was dropped.
    for (int32_t id : {1, 2, 3, 4})
        cache.transform(id);

    commitSpaces([] { Archive::edit<Space>(3)->userId.setName(QStringLiteral("Hall")); });
    for (int32_t id : {1, 2, 3, 4})
        EXPECT_TRUE(cache.hasEntry(id)) << "a rename keeps space " << id;

    commitSpaces([] { Archive::edit<Space>(1)->location.position = QPointF(200, 0); });
    EXPECT_FALSE(cache.hasEntry(1));
    EXPECT_FALSE(cache.hasEntry(2));
    EXPECT_FALSE(cache.hasEntry(4));
    EXPECT_TRUE(cache.hasEntry(3));
    // The entry is built again from the new offset: 1 + 10 + 200 = 211.
    EXPECT_EQ(cache.toPlan(SpaceLocation(2, QPointF(1, 1))), QPointF(211, 21));

    commitSpaces([] { Archive::remove(Space::ARRAY_ID, Archive::get(Space::ARRAY_ID, 3)); });
    EXPECT_FALSE(cache.hasEntry(3));
}

TEST_F(GeometryCacheTest, ANewParentAtTheSamePositionDropsTheEntry)
{
    EXPECT_EQ(cache.toPlan(SpaceLocation(2, QPointF(0, 0))), QPointF(110, 20));
    // Only the parent changes and the position stays (10, 20), so comparing positions alone would
    // miss it. The new sum is 700 + 10 and 700 + 20.
    commitSpaces([] { Archive::edit<Space>(2)->location.spaceId = 3; });
    EXPECT_FALSE(cache.hasEntry(2));
    EXPECT_EQ(cache.toPlan(SpaceLocation(2, QPointF(0, 0))), QPointF(710, 720));
}

TEST_F(GeometryCacheTest, DamagedParentChainsEndTheWalkAndAreNotKept)
{
    {
        Archive::EditContext context;
        // 5 and 6 name each other as parent; 7's parent does not exist.
        addNewObject(5, rectangleSpace(6, QPointF(1, 0), QSizeF(10, 10)));
        addNewObject(6, rectangleSpace(5, QPointF(1, 0), QSizeF(10, 10)));
        addNewObject(7, rectangleSpace(29, QPointF(3, 4), QSizeF(10, 10)));
        context.commit();
    }
    // Each level of the loop adds 1 to x, so the 30 counts the levels walked. Without a limit the
    // walk would not end.
    EXPECT_EQ(cache.transform(5).map(QPointF(0, 0)), QPointF(30, 0)) << "thirty levels, then the walk ends";
    EXPECT_FALSE(cache.hasEntry(5));
    // The missing parent adds nothing, so only the space's own (3, 4) remains.
    EXPECT_EQ(cache.toPlan(SpaceLocation(7, QPointF(0, 0))), QPointF(3, 4));
    EXPECT_FALSE(cache.hasEntry(7));
}

TEST_F(GeometryCacheTest, StationsMovedIntoASpaceKeepTheirPlanPosition)
{
    {
        Archive::EditContext context;
        const std::pair<Archive::ObjectId, SpaceLocation> stations[] = {
            {1, SpaceLocation(3, QPointF(10, 10))}, {2, SpaceLocation(1, QPointF(5, 5))},
            {4, SpaceLocation(2, QPointF(1, 1))}};
        for (const auto& [id, location] : stations) {
            auto* station = new Station();
            station->location = location;
            addNewObject(id, station);
        }
        context.commit();
    }
    const auto moved = stationLocationsInSpace(cache, idSet({1, 2, 4, 9}), 1);
    ASSERT_EQ(moved.size(), 2u) << "station 2 is in the target already, 9 does not exist";
    EXPECT_EQ(moved[0].first, 1u);
    EXPECT_EQ(moved[0].second.spaceId, 1u);
    // Station 1 is at plan (710, 710), less the (100, 0) of space 1. Station 4 goes from plan
    // (111, 21) to (11, 21) in the same way.
    EXPECT_EQ(moved[0].second.position, QPointF(610, 710));
    EXPECT_EQ(moved[1].first, 4u);
    EXPECT_EQ(moved[1].second.position, QPointF(11, 21));
    // The vector has no spare room, although two of the four ids asked for were left out.
    EXPECT_EQ(moved.capacity(), moved.size());
}

} // namespace geometry_cache_test

namespace geometry_cache_test_groups {

TEST(GeometryCacheGroups, IdsWithParentPicksTheGroupsOwnedByTheSpace)
{
    // Maps each group to the space that owns it. Space 1 owns four of them, but -1 and 5000 do not
    // fit the 1867 bits of the result, which leaves 3 and 9.
    const std::map<int32_t, int32_t> owners = {{3, 1}, {4, 2}, {9, 1}, {-1, 1}, {5000, 1}};
    const bitvector groups = GeometryCache::idsWithParent(owners, 1);
    EXPECT_EQ(groups.size(), 1867u);
    EXPECT_EQ(groups.count(), 2u) << "ids outside the group array are left out";
    EXPECT_TRUE(groups.test(3) && groups.test(9));
    EXPECT_TRUE(GeometryCache::idsWithParent(owners, 7).none());
}

} // namespace geometry_cache_test_groups
