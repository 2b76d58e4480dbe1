/*
 * Checks the per-feature counters kept in the GuiFeatureUsage record, where features in use and
 * features noted are counted in separate maps. Each change goes through an archive edit context:
 * the caller's if one is open, otherwise one of its own.
 */
#include <gtest/gtest.h>

#include "usage_test_support.h"

namespace {

using namespace UsageTracker;

class GuiFeatureUsageTest : public usage_test::UsageFixture
{
};

TEST_F(GuiFeatureUsageTest, UseCountsRiseAndFallAndTheEntryGoesWithTheLast)
{
    addGuiFeatureUse(5);
    addGuiFeatureUse(5);
    releaseGuiFeatureUse(5);
    EXPECT_EQ(committedRecord<GuiFeatureUsage>()->inUseCounts.at(5), 1);
    EXPECT_TRUE(isGuiFeatureInUse(5));
    releaseGuiFeatureUse(5);
    EXPECT_FALSE(isGuiFeatureInUse(5));
    EXPECT_TRUE(committedRecord<GuiFeatureUsage>()->inUseCounts.empty());

    // Giving back a feature that has no entry must neither create one nor leave a negative count.
    releaseGuiFeatureUse(9); // never added
    unnoteGuiFeature(9);
    EXPECT_TRUE(committedRecord<GuiFeatureUsage>()->inUseCounts.empty());
    EXPECT_TRUE(committedRecord<GuiFeatureUsage>()->notedCounts.empty());
}

TEST_F(GuiFeatureUsageTest, NotedAndInUseCountsAreApart)
{
    noteGuiFeature(17);
    EXPECT_TRUE(isGuiFeatureNoted(17));
    EXPECT_FALSE(isGuiFeatureInUse(17));
    unnoteGuiFeature(17);
    EXPECT_FALSE(isGuiFeatureNoted(17));
}

TEST_F(GuiFeatureUsageTest, InsideACommandTheCountFollowsItsCommitOrAbort)
{
    {
        Archive::EditContext context;
        addGuiFeatureUse(47);
        // The query sees the pending edit of the open context while the committed record does not.
        // Leaving the block without a commit drops the edit.
        EXPECT_TRUE(isGuiFeatureInUse(47));
        EXPECT_FALSE(committedRecord<GuiFeatureUsage>()->inUseCounts.contains(47));
    }
    EXPECT_FALSE(isGuiFeatureInUse(47));
    inContext([] { addGuiFeatureUse(47); });
    EXPECT_TRUE(isGuiFeatureInUse(47));
}

TEST_F(GuiFeatureUsageTest, WithoutARecordTheOwnContextIsDroppedQuietly)
{
    inContext([] { Archive::remove(37, Archive::get(37, GuiFeatureUsage::OBJECT_ID)); });
    EXPECT_NO_THROW(addGuiFeatureUse(5));
    // The failed call must also close the context it opened, or later edits would land in it.
    EXPECT_FALSE(Archive::isEditing());
    EXPECT_FALSE(isGuiFeatureInUse(5));
    // Inside a command the error reaches the command.
    Archive::EditContext context;
    EXPECT_THROW(addGuiFeatureUse(5), Archive::archive_exception);
}

TEST_F(GuiFeatureUsageTest, UniverseProtocolsCountTheirFeature)
{
    struct Row
    {
        int32_t protocol;
        int32_t feature;
    };
    // Protocols match as whole values, not as bit masks: 3 combines 1 and 2 yet gives -1, no
    // feature.
    const Row rows[] = {{1, -1},   {2, 0},    {4, 1},     {8, 2},      {16, 3},      {32, 24},
                        {64, 4},   {128, 36}, {256, 36}, {512, -1}, {1024, -1}, {3, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(protocolGuiFeature(row.protocol), row.feature) << "protocol " << row.protocol;

    // 128 and 256 share feature 36, so its count is 2; protocol 1 has no feature and adds no
    // entry.
    addProtocolFeatureUse(128);
    addProtocolFeatureUse(256);
    addProtocolFeatureUse(1);
    const auto counts = committedRecord<GuiFeatureUsage>()->inUseCounts;
    EXPECT_EQ(counts, (std::map<int32_t, int32_t>{{36, 2}}));
}

} // namespace
