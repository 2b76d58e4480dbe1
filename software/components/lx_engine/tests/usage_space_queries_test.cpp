#include <gtest/gtest.h>

#include <set>

#include "usage_test_support.h"

namespace {

using namespace UsageTracker;

std::set<size_t> bitsOf(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

constexpr int32_t A = 1, B = 2, C = 3, D = 4;
bool bIsDetached(Archive::ObjectId space)
{
    return space == Archive::ObjectId(B);
}

// A with children B and C, D under B; fixtures 10 in A, 11 in B, 12 in D, 2100 in C.
class UsageSpaceQueriesTest : public usage_test::UsageFixture
{
protected:
    void SetUp() override
    {
        UsageFixture::SetUp();
        inContext([] {
            auto record = editRecord<SpaceUsage>();
            auto& members = record->membersByKind.write();
            const auto child = [&](int32_t parent, int32_t space) {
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
            placed.addInstance(2100, C);
        });
    }
    void TearDown() override
    {
        setDetachedSpaceTest(nullptr);
        UsageFixture::TearDown();
    }
};

TEST_F(UsageSpaceQueriesTest, ChildSpacesByRecursion)
{
    using Set = std::set<size_t>;
    EXPECT_EQ(bitsOf(childSpaces(A, 0, false)), (Set{B, C}));
    EXPECT_EQ(bitsOf(childSpaces(A, 1, false)), (Set{B, C, D}));
    EXPECT_EQ(bitsOf(childSpaces(A, 1, true)), (Set{A, B, C, D}));
    EXPECT_EQ(bitsOf(childSpaces(A, 2, false)), (Set{B, C, D}));
    setDetachedSpaceTest(&bIsDetached);
    EXPECT_EQ(bitsOf(childSpaces(A, 2, false)), (Set{C}));
    EXPECT_EQ(bitsOf(childSpaces(A, 1, false)), (Set{B, C, D}));
    EXPECT_TRUE(childSpaces(C, 1, false).none());
    // Top-level spaces are the children of -1, which is never itself a member.
    EXPECT_EQ(bitsOf(childSpaces(-1, 1, true)), (Set{A, B, C, D}));
}

TEST_F(UsageSpaceQueriesTest, FixturesInASpaceAndItsSubTree)
{
    using Set = std::set<size_t>;
    EXPECT_EQ(bitsOf(fixturesInSpace(A, 0)), (Set{10}));
    EXPECT_EQ(bitsOf(fixturesInSpace(A, 1)), (Set{10, 11, 12, 2100}));
    setDetachedSpaceTest(&bIsDetached);
    EXPECT_EQ(bitsOf(fixturesInSpace(A, 2)), (Set{10, 2100}));
    EXPECT_TRUE(fixturesInSpace(9, 1).none());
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
    collectSelectedFixtureElements(keys, resolver, elements);
    EXPECT_EQ(bitsOf(elements), (std::set<size_t>{10, 11, 12, 2100}));
    EXPECT_EQ(bitsOf(resolver.fixturesInSpace(A, 0)), (std::set<size_t>{10}));
}

} // namespace
