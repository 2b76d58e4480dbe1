/*
 * Checks what the usage queries answer in three situations: inside an open context, after a
 * commit, and in a project that has no records at all. Some queries read the committed state and
 * others the state being edited, and callers within a command depend on knowing which is which.
 * Absent entries have fixed answers, mostly -1, zero or an empty set.
 */
#include <gtest/gtest.h>

#include "scratch_project_database.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;

class UsageQueriesTest : public usage_test::UsageFixture
{
};

// Queries marked as reading the committed state do not see a command's own changes; the
// others do.
TEST_F(UsageQueriesTest, CommittedAndCurrentViews)
{
    Archive::EditContext context;
    updateFixture(0x77, 4);
    editRecord<SceneUsage>()->eventsOfScene.write()[2] = bitvector(8, 0x10);
    ++editRecord<StationUsage>()->touchStationCount;
    editRecord<TagUsage>()->eventsForTagLookup.write()[5] = bitvector(8, 0x1);
    editRecord<TagUsage>()->tagSetOfTag.write()[5] = 1;
    editRecord<TimelineUsage>()->ownerScenes.write()[6] = 2;
    // The first four queries still answer as before the changes, while tagSetOfTag() and
    // sceneOfTimeline() already see them. After the commit the first four catch up; each bit
    // vector was given a single set bit, hence the counts of 1.
    EXPECT_EQ(fixtureOfRdmUid(0x77), -1);
    EXPECT_TRUE(eventsForScene(2).none());
    EXPECT_EQ(touchStationCount(), 0u);
    EXPECT_TRUE(eventsForTag(5).none());
    EXPECT_EQ(tagSetOfTag(5), 1);
    EXPECT_EQ(sceneOfTimeline(6), 2);
    context.commit();
    EXPECT_EQ(fixtureOfRdmUid(0x77), 4);
    EXPECT_EQ(eventsForScene(2).count(), 1u);
    EXPECT_EQ(touchStationCount(), 1u);
    EXPECT_EQ(eventsForTag(5).count(), 1u);
    EXPECT_EQ(tagSetOfTag(-1), -1);
}

TEST_F(UsageQueriesTest, FunctionsBackgroundElementsAndCompositions)
{
    inContext([] {
        setFunctionUse(3, 30);
        // Takes one id out of the free set, so that the count below is compared with a record that
        // has been changed.
        allocateFunctionNumber();
        setBackgroundElementOwner(8, 23, 4);
        setBackgroundElementOwner(9, 0, 0);
        editRecord<CompositionUsage>()->compositionsByOwner.write()[12] = {1, 2};
    });
    EXPECT_EQ(functionUses(), (std::map<int32_t, int32_t>{{3, 30}}));
    EXPECT_EQ(freeFunctionNumberCount(), int32_t(committedRecord<FunctionUsage>()->freeFunctionIds.count()));
    EXPECT_EQ(ownerOfBackgroundElement(8), (ObjectAddress{0, 23, 4}));
    // Owner {0, 0, 0} is a real owner and has to stay distinct from the absent answer, which is -1
    // in all three parts.
    EXPECT_EQ(ownerOfBackgroundElement(9), (ObjectAddress{0, 0, 0}));
    EXPECT_EQ(ownerOfBackgroundElement(10), (ObjectAddress{-1, -1, -1}));
    EXPECT_EQ(compositionsOfOwner(12), (UsageIdSet{1, 2}));
    EXPECT_TRUE(compositionsOfOwner(13).empty());
    // Day 7 lies past the week and day 0 has no tag assigned; both give -1.
    EXPECT_EQ(dayOfWeekTag(7), -1);
    EXPECT_EQ(dayOfWeekTag(0), -1);
}

// Before activation there are no records: every query gives its absent answer.
TEST(UsageQueriesWithoutRecords, GiveAbsentAnswers)
{
    // An empty database without activation. It is held in a named object so that it lasts for all
    // the queries below.
    const ScratchProjectDatabase scratch;
    EXPECT_EQ(tagSetOfTag(1), -1);
    EXPECT_EQ(tagSetCountOfKind(0), 0u);
    EXPECT_TRUE(usersOfTag(1).empty());
    EXPECT_EQ(sceneTagCount(), 0);
    EXPECT_EQ(sceneOfTimeline(1), -1);
    EXPECT_TRUE(elementsByTarget(1).empty());
    // Absent does not always mean false or zero: this one answers true, samplerSource() gives all
    // bits set, and childSpaces() comes back with bit 1 set.
    EXPECT_TRUE(timelineLacksKind5Target(1, 1));
    EXPECT_EQ(fixtureModelIdOfKey(1), -1);
    EXPECT_EQ(samplerSource(1), ~uint64_t(0));
    EXPECT_EQ(layoutOfRootSpace(1), -1);
    EXPECT_TRUE(childSpaces(1, 1, true).test(1));
    EXPECT_EQ(findUniverse(0, UniverseAddress(UniverseAddress::Sacn, 1)), -1);
    EXPECT_EQ(controllerLoad(0), 0);
    EXPECT_EQ(controllerWithKind1Value(1, true), -1);
}

} // namespace
