#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "scratch_project_database.h"
#include "spaces/space_geometry.h"
#include "spaces/space_tree.h"

namespace space_tree_test {

class SpaceTreeTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    // Stores spaces as (id, parent id, user number).
    void storeSpaces(const std::vector<std::tuple<uint32_t, int32_t, int32_t>>& spaces)
    {
        Archive::EditContext context(m_scratch.id());
        for (const auto& [id, parent, number] : spaces) {
            auto* space = new Space();
            space->location.spaceId = static_cast<Archive::ObjectId>(parent);
            space->userId.setNumber(number);
            addNewObject(id, space);
        }
        context.commit();
    }
};

TEST_F(SpaceTreeTest, DepthCountsTheSpacesUpToTheRoot)
{
    storeSpaces({{0, -1, 1}, {3, 0, 20}, {7, 3, 30}});
    EXPECT_EQ(spaceDepth(0), 1);
    EXPECT_EQ(spaceDepth(3), 2);
    EXPECT_EQ(spaceDepth(7), 3);
    EXPECT_EQ(spaceDepth(-1), 0);

    SpaceCursor cursor(7);
    EXPECT_EQ(cursor.distance(SpaceCursor(0)), 2);
    EXPECT_EQ(cursor.id(), 7) << "distance leaves the cursor where it was";
    EXPECT_EQ(cursor.toParent().id(), 3);
    ASSERT_TRUE(cursor.space());
    EXPECT_EQ(cursor.space()->userId.number(), 20);
    EXPECT_EQ(cursor.toParent().toParent().id(), -1);
    EXPECT_FALSE(cursor.space());
    EXPECT_EQ(cursor.toParent().id(), -1);
}

bitvector spaceSet(std::initializer_list<size_t> ids)
{
    bitvector set(PellixOperations::SPACE_SLOTS);
    for (const size_t id : ids)
        set.set(id);
    return set;
}

// The sampler cache and the space commands share this walk.
TEST_F(SpaceTreeTest, AncestorsOfSpacesInTheThreadsView)
{
    // 9 names a missing parent 4; 12 and 13 are each other's parent (a damaged file).
    storeSpaces({{0, -1, 1}, {3, 0, 2}, {7, 3, 3}, {8, 0, 4}, {9, 4, 5}, {12, 13, 6}, {13, 12, 7}});
    using PellixOperations::spaceWithAncestors;
    using PellixOperations::spacesWithAncestors;
    EXPECT_EQ(spaceWithAncestors(7), spaceSet({7, 3, 0}));
    EXPECT_EQ(spaceWithAncestors(9), spaceSet({9, 4})) << "a missing space ends the walk";
    EXPECT_EQ(spaceWithAncestors(12), spaceSet({12, 13})) << "a cycle is walked once";
    EXPECT_EQ(spaceWithAncestors(-1), spaceSet({}));
    EXPECT_EQ(spaceWithAncestors(40), spaceSet({})) << "beyond the slots";
    EXPECT_EQ(spacesWithAncestors(spaceSet({7, 8})), spaceSet({0, 3, 7, 8}));

    {
        // An uncommitted move is seen by the thread that made it.
        Archive::EditContext context;
        Archive::edit<Space>(7)->location.spaceId = 8;
        EXPECT_EQ(spaceWithAncestors(7), spaceSet({7, 8, 0}));
        auto* shaped = new Space();
        shaped->outline = {{-5, 2}, {10, 2}, {10, 20}, {-5, 2}};
        addNewObject(20, shaped);
        EXPECT_EQ(PellixOperations::spaceBoundingRect(20), QRectF(QPointF(-5, 2), QPointF(10, 20)));
        EXPECT_EQ(PellixOperations::spaceBoundingRect(21), QRectF()) << "a missing space";
    }
}

TEST_F(SpaceTreeTest, SortOrderIsDepthFirstWithChildrenByUserNumber)
{
    storeSpaces({{0, -1, 1}, {3, 0, 20}, {5, 0, 10}, {7, 3, 5}, {8, 0, 10}, {9, 4, 1}});
    // 8 shares 5's user number and follows it by id; 9's parent 4 is not in the set.
    const auto order = LxEngine::getSpaceSortOrder({0, 3, 5, 7, 8, 9});
    const std::map<uint32_t, uint32_t> expected{{0, 0}, {5, 1}, {8, 2}, {3, 3}, {7, 4}};
    EXPECT_EQ(order, expected);

    EXPECT_EQ(LxEngine::getSpaceSortOrder({0, 3, 5, 7}), (std::map<uint32_t, uint32_t>{{0, 0}, {5, 1}, {3, 2}, {7, 3}}));
    // The root is numbered even when the set leaves it out; 7 cannot be reached without 3.
    EXPECT_EQ(LxEngine::getSpaceSortOrder({5, 7}), (std::map<uint32_t, uint32_t>{{0, 0}, {5, 1}}));
}

TEST_F(SpaceTreeTest, UserNumbersCompareUnsigned)
{
    storeSpaces({{0, -1, 1}, {1, 0, -1}, {2, 0, 3}});
    EXPECT_EQ(spaceChildrenSorted({0, 1, 2}, 0),
              (std::vector<std::pair<uint32_t, uint32_t>>{{3u, 2u}, {0xFFFFFFFFu, 1u}}));
}

TEST_F(SpaceTreeTest, ParentsThatFormACycleAreWalkedOnce)
{
    // A damaged file: 0 -> 2 -> 1 -> 0 ... and 4 hangs below the cycle.
    storeSpaces({{0, 2, 1}, {1, 0, 1}, {2, 1, 2}, {4, 2, 9}});
    EXPECT_EQ(spaceDepth(1), 3);
    EXPECT_EQ(spaceDepth(4), 4);
    EXPECT_EQ(SpaceCursor(4).distance(SpaceCursor(-1)), 4);
    const auto order = LxEngine::getSpaceSortOrder({0, 1, 2, 4});
    EXPECT_EQ(order, (std::map<uint32_t, uint32_t>{{0, 0}, {1, 1}, {2, 2}, {4, 3}}));
}

} // namespace space_tree_test
