#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "scratch_project_database.h"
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
