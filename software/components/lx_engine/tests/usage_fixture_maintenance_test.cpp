/*
 * Checks the usage records kept for fixtures, their instances, fixture models, model groups and
 * sampler sources. Each case makes its changes inside edit contexts and then verifies the lookups,
 * and most go on to undo the changes and expect the entries to be gone. The fixture placement gets
 * the closest look: it keeps one space for each fixture together with a count of instances, and
 * has to stay true while instances are added, moved and removed in different orders.
 */
#include <gtest/gtest.h>

#include <set>

#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;
using usage_test::withId;

std::set<size_t> bitsOfFixtures(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

class UsageFixtureMaintenanceTest : public usage_test::UsageFixture
{
protected:
    // Without the last argument the fixture is not DALI, which keeps it out of the DALI feature
    // count.
    static std::shared_ptr<Fixture> fixture(Archive::ObjectId id, int32_t number, Archive::ObjectId type, std::vector<uint64_t> uids,
                           uint8_t dali = Fixture::NOT_DALI)
    {
        Fixture f;
        f.userId.setNumber(number);
        f.fixtureType = type;
        f.rdmUids = std::move(uids);
        f.daliColourType = dali;
        return withId(f, id);
    }

    static std::shared_ptr<FixtureInstance> instance(Archive::ObjectId id, Archive::ObjectId fixtureId, int32_t space)
    {
        FixtureInstance i;
        i.fixtureId = fixtureId;
        i.location.spaceId = Archive::ObjectId(space);
        return withId(i, id);
    }

    // Reads the current record, so inside an open edit context it would show pending changes too.
    static std::optional<FixtureSpaceIndex::Entry> placement(int32_t fixtureId)
    {
        return currentRecord<SpaceUsage>()->fixtureSpaces->find(fixtureId);
    }

    static bool instanceInSpace(int32_t space, size_t instanceId)
    {
        const bitvector bits = fixtureInstancesInSpace(space);
        // The bit vector may be shorter than the instance id, and testing a bit past its end is
        // not allowed, so the size is checked first.
        return instanceId < bits.size() && bits.test(instanceId);
    }
};

TEST_F(UsageFixtureMaintenanceTest, ClaimAndUnclaimAreExactReverses)
{
    // Holds the number of used entries before the claim, the value the pool must return to after
    // the unclaim.
    const uint32_t freeBefore = findNumberPool(2, 7)->usedCount();
    const auto dali = fixture(7, 12, 3, {0x1111, 0x2222}, 1);
    inContext([&] { claimFixtureNumber(*dali); });
    EXPECT_FALSE(isNumberFree(2, 12, 7));
    EXPECT_EQ(nextNumberedOwner(2, -1), -1) << "one owner has no neighbour";
    EXPECT_EQ(committedRecord<FixtureUsage>()->ownerNumbers.numberOf(7), 12);
    EXPECT_EQ(fixtureOfRdmUid(0x1111), 7);
    EXPECT_EQ(fixtureOfRdmUid(0x2222), 7);
    // The fixture is entered as a user of its type, 3. When it is unclaimed the entry goes with
    // its last user, which isUsed shows below.
    EXPECT_EQ(usersOf(34, 3, 2), UsageIdSet({7}));
    EXPECT_TRUE(isGuiFeatureInUse(5));

    inContext([&] { unclaimFixtureNumber(*dali); });
    EXPECT_TRUE(isNumberFree(2, 12, 7));
    EXPECT_EQ(findNumberPool(2, 7)->usedCount(), freeBefore);
    EXPECT_EQ(committedRecord<FixtureUsage>()->ownerNumbers.numberOf(7), std::nullopt);
    EXPECT_EQ(fixtureOfRdmUid(0x1111), -1);
    EXPECT_TRUE(committedRecord<FixtureUsage>()->uidMap->empty());
    EXPECT_FALSE(isUsed(34, 3));
    EXPECT_FALSE(isGuiFeatureInUse(5));

    // No fixture type and no DALI: neither is recorded.
    inContext([&] { claimFixtureNumber(*fixture(8, 13, Archive::INVALID_OBJECT, {})); });
    EXPECT_FALSE(isGuiFeatureInUse(5));
    EXPECT_TRUE(committedRecord<FixtureModelUsage>()->usersIndex.isEmpty());
}

TEST_F(UsageFixtureMaintenanceTest, SingleRdmUidsOverwriteAndGo)
{
    // A UID maps to one fixture and the latest call wins, so 0xAB ends at fixture 2. Removing
    // 0xEF, which was never entered, has no effect.
    inContext([] {
        updateFixture(0xAB, 1);
        updateFixture(0xAB, 2);
        updateFixture(0xCD, 3);
        removeFixtureRdmUid(0xCD);
        removeFixtureRdmUid(0xEF);
    });
    EXPECT_EQ(fixtureOfRdmUid(0xAB), 2);
    EXPECT_EQ(fixtureOfRdmUid(0xCD), -1);
}

TEST_F(UsageFixtureMaintenanceTest, InstancesAreRecordedByFixtureLayoutAndSpace)
{
    inContext([] {
        Space root;
        store(root, 1);
        // Must come before the instances are recorded: their layout is found through their space,
        // here from space 1 to layout 9. The write is still uncommitted at that point, so the
        // lookup has to see pending changes.
        editRecord<SpaceUsage>()->layoutOfTopLevelSpace.write()[1] = 9;
        updateFixtureInstance(*instance(4500, 20, 1)); // beyond the layout vector's first 4000 bits
        updateFixtureInstance(*instance(3, 20, 1));
    });
    EXPECT_TRUE(fixtureHasInstances(20));
    EXPECT_FALSE(fixtureHasInstances(21));
    const auto byLayout = committedRecord<FixtureInstanceUsage>()->instancesByLayout;
    ASSERT_TRUE(byLayout->contains(9));
    EXPECT_TRUE(byLayout->at(9).test(4500));
    EXPECT_TRUE(byLayout->at(9).test(3));
    EXPECT_TRUE(instanceInSpace(1, 4500));
    EXPECT_EQ(placement(20), (FixtureSpaceIndex::Entry{1, 2}));

    inContext([] {
        removeFixtureInstance(*instance(4500, 20, 1));
        removeFixtureInstance(*instance(3, 20, 1));
    });
    EXPECT_FALSE(fixtureHasInstances(20));
    // The layout and fixture entries are erased with their last instance, rather than left behind
    // with no bits set.
    EXPECT_TRUE(committedRecord<FixtureInstanceUsage>()->instancesByLayout->empty());
    EXPECT_TRUE(committedRecord<FixtureInstanceUsage>()->instancesByFixture->empty());
    EXPECT_FALSE(instanceInSpace(1, 4500));
    EXPECT_EQ(placement(20), std::nullopt);
}

// The fixture-space entry names a space that holds one of the fixture's instances, also
// after the instance that made it moves away or goes.
TEST_F(UsageFixtureMaintenanceTest, ThePlacementFollowsAnInstanceThatMovesOrGoes)
{
    constexpr int32_t A = 1, B = 2, C = 3;
    inContext([] {
        updateFixtureInstance(*instance(10, 5, A));
        updateFixtureInstance(*instance(11, 5, B));
    });
    // The entry is a space and the fixture's instance count over all spaces. The first instance
    // sets the space to A; the second, in B, only raises the count to 2.
    EXPECT_EQ(placement(5), (FixtureSpaceIndex::Entry{A, 2}));

    // The instance in A moves to C, as the location command calls it.
    inContext([] {
        removeFixtureInstanceFromSpace(*instance(10, 5, A));
        addFixtureInstanceToSpace(*instance(10, 5, C));
    });
    EXPECT_EQ(placement(5), (FixtureSpaceIndex::Entry{B, 2}));
    EXPECT_EQ(spaceOfFixture(5), B);
    EXPECT_TRUE(instanceInSpace(C, 10));
    EXPECT_FALSE(instanceInSpace(A, 10));

    // The instance in B goes: the entry follows to the one left, in C.
    inContext([] { removeFixtureInstance(*instance(11, 5, B)); });
    EXPECT_EQ(placement(5), (FixtureSpaceIndex::Entry{C, 1}));
    EXPECT_EQ(bitsOfFixtures(fixturesInSpace(C, 0)), std::set<size_t>{5});

    // An instance leaving a space other than the entry's leaves the entry where it is.
    inContext([] { updateFixtureInstance(*instance(12, 5, A)); });
    inContext([] { removeFixtureInstance(*instance(12, 5, A)); });
    EXPECT_EQ(placement(5), (FixtureSpaceIndex::Entry{C, 1}));

    inContext([] { removeFixtureInstance(*instance(10, 5, C)); });
    EXPECT_EQ(placement(5), std::nullopt);
    EXPECT_EQ(spaceOfFixture(5), -1);
}

TEST_F(UsageFixtureMaintenanceTest, TwoInstancesInOneSpaceKeepThePlacementWhenOneGoes)
{
    inContext([] {
        updateFixtureInstance(*instance(10, 5, 1));
        updateFixtureInstance(*instance(11, 5, 1));
        updateFixtureInstance(*instance(12, 5, 2));
    });
    inContext([] { removeFixtureInstance(*instance(10, 5, 1)); });
    // Instance 11 is still in space 1, so the entry has no reason to move to space 2; only the
    // count drops from 3 to 2.
    EXPECT_EQ(placement(5), (FixtureSpaceIndex::Entry{1, 2}));
}

TEST_F(UsageFixtureMaintenanceTest, FixtureTypesAndModelGroups)
{
    FixtureModel model;
    model.spec.key = FixtureModelKey(0x1234);
    model.spec.modelClass = 9;
    model.hueTables.resize(2);
    model.hueTables[0].functionId = 40;
    model.hueTables[0].name = "Red";
    model.hueTables[1].functionId = 41;
    model.hueTables[1].name = "Lime";
    FixtureModelElement hueElement;
    hueElement.flags = FixtureModelElement::HueTableMixing;
    // Indexing creates the parameter with a default value; the keys are what this case needs. Key
    // 0 matches no hue table and so adds no name to the result.
    hueElement.parameters[40];
    hueElement.parameters[0];
    FixtureModelElement plainElement;
    plainElement.parameters[41];
    model.elements = {hueElement, plainElement};
    inContext([&] {
        store(model, 6);
        updateFixtureModel(*withId(model, 6));
        updateFixtureModel(*withId(model, 6)); // entered once
    });
    const FixtureModelRecord* entry = committedRecord<FixtureModelUsage>()->modelIndex->findObject(6);
    ASSERT_NE(entry, nullptr);
    // Only parameters of elements with the HueTableMixing flag are listed, under the name of their
    // hue table. Lime is missing because 41 occurs only in the unflagged element.
    EXPECT_EQ(entry->flaggedParameters, (std::map<QString, int32_t>{{"Red", 40}}));
    EXPECT_TRUE(entry->hasParameters);
    EXPECT_EQ(fixtureModelIdOfKey(0x1234), 6);
    EXPECT_TRUE(isGuiFeatureInUse(38));

    inContext([] {
        // The class comes from the model index, so the model has to be recorded before its group.
        // Key 0x1234 has class 9 and goes to the class 9 counter; 0x9999 is unknown, gets class 0
        // and goes to the other one.
        updateModelGroup(0x1234, 70);
        updateModelGroup(0x9999, 71); // no project type: class 0
    });
    auto groups = committedRecord<GroupUsage>();
    EXPECT_EQ(groupForFixtureModel(0x1234), 70);
    EXPECT_EQ(groups->modelGroups->at(0x9999), (ModelGroup{71, 0}));
    EXPECT_EQ(groups->class9ModelGroupCount, 1);
    EXPECT_EQ(groups->modelGroupCount, 1);

    inContext([&] {
        removeModelGroup(0x1234);
        // An unknown key changes neither counter, and the second removal of the model below
        // likewise finds nothing to take away.
        removeModelGroup(0x5555);
        removeFixtureModel(*withId(model, 6));
        removeFixtureModel(*withId(model, 6));
    });
    // Fetched again to see the new commit, instead of reading on through the record obtained
    // before it.
    groups = committedRecord<GroupUsage>();
    EXPECT_EQ(groupForFixtureModel(0x1234), -1);
    EXPECT_EQ(groups->class9ModelGroupCount, 0);
    EXPECT_EQ(groups->modelGroupCount, 1);
    EXPECT_EQ(fixtureModelIdOfKey(0x1234), -1);
    EXPECT_FALSE(isGuiFeatureInUse(38));
}

TEST_F(UsageFixtureMaintenanceTest, SamplerSources)
{
    inContext([] {
        setSamplerSource(-1, SamplerSource{45, 1});
        setSamplerSource(4, SamplerSource{45, 1});
        setSamplerSource(4, SamplerSource{5, 9});
    });
    // The two halves are packed into one value, the first in the low 32 bits and the second in the
    // high 32, giving 0x0000000900000005. The later call replaced the earlier source.
    EXPECT_EQ(samplerSource(4), uint64_t(5) | uint64_t(9) << 32);
    // All bits set means no source. The write to -1 was ignored, so it reads the same as 5, which
    // was never set.
    EXPECT_EQ(samplerSource(-1), ~uint64_t(0));
    EXPECT_EQ(samplerSource(5), ~uint64_t(0));
}

} // namespace
