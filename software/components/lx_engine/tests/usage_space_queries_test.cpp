/*
 * Checks the tracker's queries about spaces: child walks, fixtures in a space or sub-tree, the
 * layout of the root space, other members, and the expansion of a space key into fixture elements.
 * The fixture stores four spaces and fills the usage records by hand, so the queries run on known
 * content without the maintenance calls. The tree is held twice, as parent ids in the stored
 * spaces and as child bits in membersByKind, and a test that adds spaces has to write whichever
 * side its query walks.
 */
#include <gtest/gtest.h>

#include <set>

#include "groups/space.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;
using usage_test::withId;

// Turns the bits into ids, so that clear bits at the end of a longer vector do not affect a
// comparison.
std::set<size_t> bitsOf(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

// Starts with no bits at all and grows as needed: {2, 3} is resized to 3 and then to 4 bits.
bitvector bitsWith(std::initializer_list<size_t> ids)
{
    bitvector bits;
    for (const size_t id : ids) {
        if (id >= bits.size())
            bits.resize(id + 1);
        bits.set(id);
    }
    return bits;
}

// Spaces are Dependent unless told otherwise, so recursion mode 2 walks through them until detachB
// changes one.
Space spaceUnder(int32_t parent, SpaceType type = SpaceType::Dependent)
{
    Space space;
    space.location.spaceId = Archive::ObjectId(parent);
    space.spaceType = uint8_t(type);
    return space;
}

constexpr int32_t A = 1, B = 2, C = 3, D = 4;

// A with children B and C, D under B; fixtures 10 in A, 11 in B, 12 in D, 2100 in C.
class UsageSpaceQueriesTest : public usage_test::UsageFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as it commits the usage records that editRecord opens
        // below.
        UsageFixture::SetUp();
        inContext([] {
            store(spaceUnder(-1), A);
            store(spaceUnder(A), B);
            store(spaceUnder(A), C);
            store(spaceUnder(B), D);
            auto record = editRecord<SpaceUsage>();
            auto& members = record->membersByKind.write();
            const auto child = [&](int32_t parent, int32_t space) {
                // Kind 45 holds the child spaces. Parent -1 becomes the key 4294967295 through the
                // unsigned cast, and this is where the top-level spaces are listed.
                bitvector& bits = members[uint32_t(parent)][45];
                if (bits.size() <= size_t(space))
                    bits.resize(size_t(space) + 1);
                bits.set(size_t(space));
            };
            child(-1, A);
            child(A, B);
            child(A, C);
            child(B, D);
            auto& placed = record->fixtureSpaces.write();
            placed.addInstance(10, A);
            placed.addInstance(11, B);
            placed.addInstance(11, C); // a second instance elsewhere: its first space counts
            placed.addInstance(12, D);
            // An id far above the others makes the sub-tree queries merge bit vectors of very
            // different lengths.
            placed.addInstance(2100, C);
        });
    }

    // Changes only the type stored in the space. B stays listed as a child of A, so modes 0 and 1
    // give the same result before and after.
    void detachB()
    {
        inContext([] { Archive::edit<Space>(B)->spaceType = uint8_t(SpaceType::Independent); });
    }
};

TEST_F(UsageSpaceQueriesTest, ChildSpacesByRecursion)
{
    using Set = std::set<size_t>;
    // The second argument picks the depth: 0 gives direct children, 1 the whole sub-tree, and 2
    // the sub-tree without Independent spaces. The third adds the starting space itself.
    EXPECT_EQ(bitsOf(childSpaces(A, 0, false)), (Set{B, C}));
    EXPECT_EQ(bitsOf(childSpaces(A, 1, false)), (Set{B, C, D}));
    EXPECT_EQ(bitsOf(childSpaces(A, 1, true)), (Set{A, B, C, D}));
    EXPECT_EQ(bitsOf(childSpaces(A, 2, false)), (Set{B, C, D}));
    detachB();
    // Skipping B also cuts off D, although D itself is still Dependent.
    EXPECT_EQ(bitsOf(childSpaces(A, 2, false)), (Set{C}));
    EXPECT_EQ(bitsOf(childSpaces(A, 1, false)), (Set{B, C, D}));
    EXPECT_TRUE(childSpaces(C, 1, false).none());
    // Top-level spaces are the children of -1, which is never itself a member.
    EXPECT_EQ(bitsOf(childSpaces(-1, 1, true)), (Set{A, B, C, D}));
    EXPECT_EQ(bitsOf(descendantsOfSpaces(bitsWith({B, C}))), (Set{D}));
    // A starting space is left out unless it lies below another one: B is in the result because it
    // is a child of A, and A is not.
    EXPECT_EQ(bitsOf(descendantsOfSpaces(bitsWith({A, B}))), (Set{B, C, D}));
}

TEST_F(UsageSpaceQueriesTest, FixturesInASpaceAndItsSubTree)
{
    using Set = std::set<size_t>;
    EXPECT_EQ(bitsOf(fixturesInSpace(A, 0)), (Set{10}));
    EXPECT_EQ(bitsOf(fixturesInSpace(A, 1)), (Set{10, 11, 12, 2100}));
    detachB();
    // Fixture 11 also has an instance in C, which is still walked, but it counts for its first
    // space B and so drops out with it. Fixture 12 goes with D.
    EXPECT_EQ(bitsOf(fixturesInSpace(A, 2)), (Set{10, 2100}));
    EXPECT_TRUE(fixturesInSpace(9, 1).none());
    EXPECT_EQ(spaceOfFixture(11), B);
    EXPECT_EQ(spaceOfFixture(13), -1);
    EXPECT_EQ(instanceCountOfFixture(11), 2);
    EXPECT_EQ(instanceCountOfFixture(13), 0);
}

// A damaged file: spaces that are each other's children, and parents that lead round.
TEST_F(UsageSpaceQueriesTest, ParentCyclesEndTheWalks)
{
    static constexpr int32_t X = 7, Y = 8;
    inContext([] {
        store(spaceUnder(Y), X);
        store(spaceUnder(X), Y);
        auto& members = editRecord<SpaceUsage>()->membersByKind.write();
        members[X][45] = bitsWith({Y});
        members[Y][45] = bitsWith({X});
        // X gets a layout, yet both queries below answer -1: the climb from X goes to Y and back
        // without meeting a top-level space.
        editRecord<SpaceUsage>()->layoutOfTopLevelSpace.write()[X] = 3;
    });
    // X appears although the starting space was not asked for, because Y lists it as a child. The
    // walk still ends, with both spaces reported once.
    EXPECT_EQ(bitsOf(childSpaces(X, 1, false)), (std::set<size_t>{X, Y}));
    EXPECT_EQ(bitsOf(fixturesInSpace(X, 1)), std::set<size_t>());
    EXPECT_EQ(layoutOfRootSpace(X), -1);
    EXPECT_EQ(layoutOfRootSpace(Y), -1);
}

TEST_F(UsageSpaceQueriesTest, LayoutOfTheRootSpace)
{
    EXPECT_EQ(layoutOfRootSpace(D), -1) << "no layout recorded for A";
    inContext([] {
        editRecord<SpaceUsage>()->layoutOfTopLevelSpace.write()[A] = 5;
        store(spaceUnder(40), 6); // its parent does not exist
    });
    // The climb goes from D to B to A, whose parent is -1, and finds the 5 recorded for A.
    EXPECT_EQ(layoutOfRootSpace(D), 5);
    EXPECT_EQ(layoutOfRootSpace(A), 5);
    // The climb stops at the missing parent 40, so there is no root to ask for a layout.
    EXPECT_EQ(layoutOfRootSpace(6), -1);
    EXPECT_EQ(layoutOfRootSpace(30), -1);
    EXPECT_EQ(layoutOfRootSpace(-1), -1);
}

TEST_F(UsageSpaceQueriesTest, MembersAndInstancesOfFixtures)
{
    inContext([] {
        auto record = editRecord<FixtureInstanceUsage>();
        record->instancesByFixture.write()[10] = {5, 6};
        record->instancesByFixture.write()[12] = {4100};
        auto& members = editRecord<SpaceUsage>()->membersByKind.write();
        // Kind 4 lists fixture instances, 48 scenes and 50 stations, each under the space that
        // holds them.
        members[A][4] = bitsWith({5});
        members[A][48] = bitsWith({2, 3});
        members[B][50] = bitsWith({1});
    });
    bitvector instances = bitsWith({1});
    // Adds to the vector and keeps bit 1, which was there before. Fixture 11 has no entry and
    // contributes nothing, and the vector grows to take 4100.
    addInstancesOfFixtures(bitsWith({10, 11, 12}), instances);
    EXPECT_EQ(bitsOf(instances), (std::set<size_t>{1, 5, 6, 4100}));
    addInstancesOfFixtures(bitvector(), instances);
    EXPECT_EQ(bitsOf(instances), (std::set<size_t>{1, 5, 6, 4100}));
    EXPECT_EQ(bitsOf(fixtureInstancesInSpace(A)), (std::set<size_t>{5}));
    EXPECT_EQ(bitsOf(scenesInSpace(A)), (std::set<size_t>{2, 3}));
    EXPECT_EQ(bitsOf(stationsInSpace(B)), (std::set<size_t>{1}));
    EXPECT_TRUE(stationsInSpace(A).none());
    EXPECT_TRUE(fixtureInstancesInSpace(D).none());
}

// What key expansion asks: the usage tracker answers for spaces.
class SpacesOnlyResolver : public UsageKeyResolver
{
public:
    void addFixtureElements(uint16_t fixtureId, bitvector& elements) const override
    {
        if (elements.size() <= fixtureId)
            elements.resize(fixtureId + 1u);
        elements.set(fixtureId); // one element a fixture, numbered as the fixture
    }
    std::vector<FixOrGroupKey> groupMembers(uint16_t) const override { return {}; }
};

TEST_F(UsageSpaceQueriesTest, KeyExpansionFindsTheFixturesOfASpaceThroughTheTracker)
{
    const SpacesOnlyResolver resolver;
    const std::vector<FixOrGroupKey> keys{FixOrGroupKey::space(A)};
    bitvector elements;
    // The key for A brings in the sub-tree: 10 from A, 11 from B, 12 from D and 2100 from C. The
    // resolver does not override fixturesInSpace, so this goes through the inherited one.
    collectSelectedFixtureElements(keys, resolver, elements);
    EXPECT_EQ(bitsOf(elements), (std::set<size_t>{10, 11, 12, 2100}));
    EXPECT_EQ(bitsOf(resolver.fixturesInSpace(A, 0)), (std::set<size_t>{10}));
}

} // namespace
