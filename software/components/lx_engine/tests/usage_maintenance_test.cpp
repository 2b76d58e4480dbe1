/*
 * Changes usage records after activation and checks what the queries then answer. Changes run
 * inside an edit context, either through inContext() or through a context the test holds open to
 * look at the state before commit or after an abort. The lower-level calls add and remove single
 * references, numbers and owners; updateFootprint() works from an old and a new footprint of one
 * user. The last group of tests registers a footprint function for kind 16 and lets commits derive
 * the same changes from the objects that were added, edited or removed.
 */
#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "archive/typed_access.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;

class UsageMaintenanceTest : public usage_test::UsageFixture
{
};

// The arguments are used kind, used id, user kind, user id. Adding user 9 twice leaves one entry,
// not a count of two, so a single removal takes it out. Object 3 stays used while a user of
// another kind remains, and the index ends up truly empty, with no leftover entry for the object.
TEST_F(UsageMaintenanceTest, GenericReferencesKeepOneEntryPerUsedObjectAndUserKind)
{
    inContext([] {
        addUsage(14, 3, 16, 9);
        addUsage(14, 3, 16, 9);
        addUsage(14, 3, 18, 4);
    });
    EXPECT_EQ(usersOf(14, 3, 16), UsageIdSet({9}));
    EXPECT_TRUE(isUsed(14, 3));
    inContext([] { removeUsage(14, 3, 16, 9); });
    EXPECT_TRUE(usersOf(14, 3, 16).empty());
    EXPECT_TRUE(isUsed(14, 3));
    inContext([] { removeUsage(14, 3, 18, 4); });
    EXPECT_FALSE(isUsed(14, 3));
    EXPECT_TRUE(committedRecord<TimelineUsage>()->usersIndex.isEmpty());
}

// Three calls that must do nothing: a kind without an index, the id -1, and the removal of a user
// that was never added. The records are compared by value, so any trace in the group record would
// show.
TEST_F(UsageMaintenanceTest, UntrackedKindsAndNoIdChangeNothing)
{
    const auto before = committedRecord<GroupUsage>();
    inContext([] {
        addUsage(2, 1, 5, 1);  // fixtures keep no users index
        addUsage(5, -1, 5, 1); // no object
        removeUsage(5, 8, 5, 1);
    });
    EXPECT_TRUE(*before == *committedRecord<GroupUsage>());
    EXPECT_TRUE(usersOf(2, 1, 5).empty());
    EXPECT_FALSE(isUsed(2, 1));
}

// Both usages are added in the same open context. The user of timeline 7 shows at once, while
// users of kind 54 show only after the commit, so a command cannot read back its own changes
// there.
TEST_F(UsageMaintenanceTest, PlaybackGroupUsersAreReadFromTheCommittedState)
{
    Archive::EditContext context;
    addUsage(54, 2, 14, 7);
    addUsage(14, 7, 16, 1);
    EXPECT_TRUE(usersOf(54, 2, 14).empty());
    EXPECT_EQ(usersOf(14, 7, 16), UsageIdSet({1}));
    context.commit();
    EXPECT_EQ(usersOf(54, 2, 14), UsageIdSet({7}));
    // A listed user does not by itself make the object count as used: timeline 7 is listed for
    // group 2 and isUsed() still answers false.
    EXPECT_FALSE(isUsed(54, 2));
}

TEST_F(UsageMaintenanceTest, FunctionIdsAreHandedOutLowestFirstUntilNoneIsLeft)
{
    inContext([] {
        // The free set is cut down to two ids, set in descending order, so that both the
        // lowest-first rule and the exhausted answer of -1 show within three calls.
        auto& free = editRecord<FunctionUsage>()->freeFunctionIds;
        free.reset();
        free.set(40);
        free.set(33);
    });
    inContext([] {
        EXPECT_EQ(allocateFunctionNumber(), 33);
        EXPECT_EQ(allocateFunctionNumber(), 40);
        EXPECT_EQ(allocateFunctionNumber(), -1);
        setFunctionUse(12, 33);
        // A second value for the same key replaces the first: 12 maps to 40 afterwards.
        setFunctionUse(12, 40);
    });
    const auto functions = committedRecord<FunctionUsage>();
    EXPECT_TRUE(functions->freeFunctionIds.none());
    EXPECT_EQ(functions->functionValues->at(12), 40);
}

TEST_F(UsageMaintenanceTest, SmallValues)
{
    inContext([] {
        // Element 5 keeps its first owner, and element 6 is gained and lost again, so exactly one
        // owner is left.
        setBackgroundElementOwner(5, 23, 2);
        setBackgroundElementOwner(5, 0, 0); // the first owner stays
        setBackgroundElementOwner(6, 0, 0);
        removeBackgroundElementOwner(6);
        // Address 0 is ignored both when adding and when removing. The first real address keeps
        // supply 4 although 5 is offered later; the second gets supply 6 and loses it again, which
        // leaves a single entry.
        updateKinetPowerSupply(0, 4, true);
        updateKinetPowerSupply(0x0A000001, 4, true);
        updateKinetPowerSupply(0x0A000001, 5, true);
        updateKinetPowerSupply(0x0A000002, 6, true);
        updateKinetPowerSupply(0x0A000002, 6, false);
        updateKinetPowerSupply(0, 6, false);
        // Invalidating sets the flag of entry 3 and keeps its load of 120. Controller 4 has no
        // cached load, and invalidating it must not create one.
        editRecord<ControllerUsage>()->loadCache.write()[3] = ControllerLoad{120, false};
        invalidateControllerLoad(3);
        invalidateControllerLoad(4);
        setIntegrationValue(4);
        // The second argument is a packed value: (5 << 8) | 2 is 1282, and the pixel number 17 is
        // then found taken in pool 2, the low part. All bits set leads to the pool asked for with
        // -1.
        addPixture(17, (5u << 8) | 2u);
        addPixture(18, 0xFFFFFFFFu);
    });
    const auto owners = committedRecord<LayoutUsage>()->backgroundElementOwners;
    EXPECT_EQ(owners->size(), 1u);
    EXPECT_EQ(owners->at(5), (ObjectAddress{0, 23, 2}));
    const auto supplies = committedRecord<KinetPowerSupplyUsage>()->suppliesByAddress;
    EXPECT_EQ(*supplies, (std::map<int32_t, int32_t>{{0x0A000001, 4}}));
    const auto loads = committedRecord<ControllerUsage>()->loadCache;
    EXPECT_EQ(*loads, (std::map<uint32_t, ControllerLoad>{{3, ControllerLoad{120, true}}}));
    EXPECT_EQ(integrationValue(), 4);
    EXPECT_FALSE(isNumberFree(PIXEL_KIND, 17, 2));
    EXPECT_FALSE(isNumberFree(PIXEL_KIND, 18, -1));
    // Claiming 17 this way leaves the search hint at 0, so later searches still begin at the
    // bottom of the pool.
    EXPECT_EQ(findNumberPool(PIXEL_KIND, 2)->searchHint(), 0u);
}

TEST_F(UsageMaintenanceTest, CountersAreConsecutiveAndAnAbortGivesTheSameAgain)
{
    inContext([] {
        EXPECT_EQ(nextMediaClipNumber(), 1);
        EXPECT_EQ(nextMediaClipNumber(), 2);
    });
    {
        // The context goes out of scope without a commit, which drops both counter steps. The next
        // context therefore gets 3 and 1 again, and no number is lost to an aborted command.
        Archive::EditContext context;
        EXPECT_EQ(nextMediaClipNumber(), 3);
        EXPECT_EQ(nextDaliInterfaceNumber(), 1);
    }
    inContext([] {
        EXPECT_EQ(nextMediaClipNumber(), 3);
        EXPECT_EQ(nextDaliInterfaceNumber(), 1);
    });
}

TEST_F(UsageMaintenanceTest, MaintenanceNeedsTheCallersEditContext)
{
    try {
        // No context is open here. The call must throw rather than open one of its own;
        // ADD_FAILURE catches the case where it returns normally.
        addUsage(14, 1, 16, 1);
        ADD_FAILURE() << "no error";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), Archive::ErrorCode::EditTransactionNotStarted);
    }
}

// The references and features a trigger carries, as its family's footprint gives them.
UsageFootprint triggerFootprint(int32_t timelineId, int32_t playbackGroup, int32_t variables)
{
    // Values are passed on as they come. Callers use -1 for a missing playback group and 0 for no
    // variables, and such entries are expected to leave no trace in the records.
    UsageFootprint footprint;
    footprint.addReference(14, timelineId);
    footprint.addReference(54, playbackGroup);
    footprint.addGuiFeature(18, variables);
    return footprint;
}

// An empty old footprint means the user is new, an empty new one that it goes away. In the middle
// step timeline 10 gives way to 11, group 2 is in both footprints and keeps its user, and feature
// 18 moves by the difference from 2 to 1. The old footprint has to match what was recorded
// earlier, since the change is worked out against it.
TEST_F(UsageMaintenanceTest, AFootprintChangeTouchesOnlyTheDifference)
{
    const int32_t trigger = 4;
    inContext([&] { updateFootprint(16, trigger, {}, triggerFootprint(10, 2, 2)); });
    EXPECT_EQ(usersOf(14, 10, 16), UsageIdSet({4}));
    EXPECT_EQ(usersOf(54, 2, 16), UsageIdSet({4}));
    EXPECT_EQ(committedRecord<GuiFeatureUsage>()->inUseCounts.at(18), 2);

    // The trigger now starts timeline 11 with one variable.
    inContext([&] { updateFootprint(16, trigger, triggerFootprint(10, 2, 2), triggerFootprint(11, 2, 1)); });
    EXPECT_FALSE(isUsed(14, 10));
    EXPECT_EQ(usersOf(14, 11, 16), UsageIdSet({4}));
    EXPECT_EQ(usersOf(54, 2, 16), UsageIdSet({4}));
    EXPECT_EQ(committedRecord<GuiFeatureUsage>()->inUseCounts.at(18), 1);

    inContext([&] { updateFootprint(16, trigger, triggerFootprint(11, 2, 1), {}); });
    EXPECT_FALSE(isUsed(14, 11));
    EXPECT_TRUE(usersOf(54, 2, 16).empty());
    EXPECT_FALSE(isGuiFeatureInUse(18));
}

TEST_F(UsageMaintenanceTest, ATriggerAddedAfterActivationMakesItsTimelineUsed)
{
    // Activation has run (the fixture); a command then adds trigger 7, which starts
    // timeline 3, and later removes it.
    EXPECT_FALSE(isUsed(14, 3));
    inContext([] { updateFootprint(16, 7, {}, triggerFootprint(3, -1, 0)); });
    EXPECT_TRUE(isUsed(14, 3));
    EXPECT_EQ(usersOf(14, 3, 16), UsageIdSet({7}));
    inContext([] { updateFootprint(16, 7, triggerFootprint(3, -1, 0), {}); });
    EXPECT_FALSE(isUsed(14, 3));
}

// The three users share id 5 and differ only in kind, so the index must keep them apart by kind.
// The timeline is checked before each removal: it is still used ahead of the third and unused
// right after it.
TEST_F(UsageMaintenanceTest, TriggersConditionsAndActionsEachKeepTheTimelineUsedUntilTheLastGoes)
{
    // A Timeline End trigger, a timeline-running condition and a Start Timeline action,
    // all of timeline 3 (user kinds 16, 17 and 18).
    const int32_t userKinds[] = {16, 17, 18};
    for (int32_t kind : userKinds)
        inContext([&] { updateFootprint(kind, 5, {}, triggerFootprint(3, 2, 0)); });
    for (int32_t kind : userKinds) {
        EXPECT_EQ(usersOf(14, 3, kind), UsageIdSet({5})) << kind;
        EXPECT_EQ(usersOf(54, 2, kind), UsageIdSet({5})) << kind;
    }
    for (int32_t kind : userKinds) {
        EXPECT_TRUE(isUsed(14, 3)) << "before removing kind " << kind;
        inContext([&] { updateFootprint(kind, 5, triggerFootprint(3, 2, 0), {}); });
    }
    EXPECT_FALSE(isUsed(14, 3));
}

// A stand-in for a trigger object: what a trigger of the timeline types stores.
class StandInTrigger : public Archive::PersistentClass<StandInTrigger, 30001, "StandInTrigger", 16>
{
public:
    // Both references start at -1, which the index takes as no object, so a test sets just the
    // ones it needs.
    int32_t timelineId = -1;
    int32_t playbackGroup = -1;
};

// An object of another class yields an empty footprint, because dynamic_cast on a pointer gives
// null instead of throwing.
UsageFootprint standInFootprint(const Archive::ObjectBase& object)
{
    const auto* trigger = dynamic_cast<const StandInTrigger*>(&object);
    return trigger ? triggerFootprint(trigger->timelineId, trigger->playbackGroup, 0) : UsageFootprint();
}

class UsageChangedObjectsTest : public usage_test::UsageFixture
{
protected:
    void SetUp() override
    {
        UsageFixture::SetUp();
        m_registered = registeredFootprint(16);
        registerFootprint(16, &standInFootprint);
    }
    void TearDown() override
    {
        // Null means nothing was registered before, and the kind is then left unregistered again.
        if (m_registered)
            registerFootprint(16, m_registered);
        else
            unregisterFootprint(16);
        UsageFixture::TearDown();
    }

    // What start-up registered for triggers, put back afterwards.
    FootprintFunction m_registered = nullptr;
};

// commitWithUsage() brings the index up to date as part of the commit, without the test naming a
// footprint. The id is kept outside the first block because the later steps fetch the same object
// again. The edit from timeline 3 to 5 must drop the old reference as well as add the new one.
TEST_F(UsageChangedObjectsTest, ACommitKeepsTheIndexInStepWithAddedChangedAndRemovedObjects)
{
    Archive::ObjectId triggerId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto trigger = Archive::create<StandInTrigger>();
        trigger->timelineId = 3;
        trigger->playbackGroup = 1;
        triggerId = trigger->objectId();
        commitWithUsage(context);
    }
    EXPECT_TRUE(isUsed(14, 3));
    EXPECT_EQ(usersOf(14, 3, 16), UsageIdSet({triggerId}));

    {
        Archive::EditContext context;
        Archive::edit<StandInTrigger>(triggerId)->timelineId = 5;
        commitWithUsage(context);
    }
    EXPECT_FALSE(isUsed(14, 3));
    EXPECT_TRUE(isUsed(14, 5));

    {
        Archive::EditContext context;
        Archive::remove(16, Archive::get(16, triggerId));
        commitWithUsage(context);
    }
    EXPECT_FALSE(isUsed(14, 5));
    EXPECT_TRUE(usersOf(54, 1, 16).empty());
}

// The index is updated by hand before the context ends, so timeline 3 reads as used inside it.
// Leaving the scope without a commit drops the object and its index entry together; were only one
// of them dropped, the two would disagree.
TEST_F(UsageChangedObjectsTest, AnAbortedCommandLeavesTheIndexAsItWas)
{
    {
        Archive::EditContext context;
        Archive::create<StandInTrigger>()->timelineId = 3;
        updateChangedObjects();
        EXPECT_TRUE(isUsed(14, 3));
    }
    EXPECT_FALSE(isUsed(14, 3));
    EXPECT_EQ(Archive::objectCount(16), 0);
}

TEST_F(UsageChangedObjectsTest, ActivationRecordsStoredObjectsWithTheSameFootprint)
{
    {
        Archive::EditContext context;
        auto first = Archive::create<StandInTrigger>();
        first->timelineId = 3;
        auto second = Archive::create<StandInTrigger>();
        second->timelineId = 3;
        second->playbackGroup = 2;
        context.commit(); // stored without the index, as in a project just opened
    }
    EXPECT_FALSE(isUsed(14, 3));
    // Walks the stored objects with the registered function. Both triggers reference timeline 3,
    // but the first still has playback group -1, so group 2 lists trigger 1 only.
    inContext([] { recordRegisteredFootprints(); });
    EXPECT_EQ(usersOf(14, 3, 16), UsageIdSet({0, 1}));
    EXPECT_EQ(usersOf(54, 2, 16), UsageIdSet({1}));
}

} // namespace
