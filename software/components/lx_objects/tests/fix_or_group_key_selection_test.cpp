#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "fix_or_group_key_test_support.h"
#include "output/fix_or_group_key.h"

namespace fix_or_group_key_selection_test {

// Two fixtures in space 3 (one of them through a child space) and one elsewhere.
class SpaceResolver : public fix_or_group_key_test_support::ProjectResolver
{
public:
    SpaceResolver()
    {
        fixtures = {{1, {3, 4}}, {2, {5}}, {6, {40}}};
        groups = {{8, {FixOrGroupKey::space(3)}}};
    }

    bitvector fixturesInSpace(uint16_t spaceId, int flags) const override
    {
        askedFlags.insert(flags);
        bitvector placed(2000);
        if (spaceId == 3) {
            placed.set(1);
            placed.set(6);
        }
        return placed;
    }

    mutable std::set<int> askedFlags;
};

using fix_or_group_key_test_support::setBits;

TEST(FixOrGroupKeySelection, ASpaceAddsTheElementsOfItsFixturesAndChildSpaces)
{
    const SpaceResolver project;
    const std::vector<FixOrGroupKey> keys = {FixOrGroupKey::space(3), FixOrGroupKey::space(4),
                                             FixOrGroupKey::fixture(2)};
    bitvector selected;
    collectSelectedFixtureElements(keys, project, selected);
    EXPECT_EQ(setBits(selected), (std::set<size_t>{3, 4, 5, 40}));
    EXPECT_EQ(project.askedFlags, std::set<int>{FixOrGroupKeyResolver::WITH_CHILD_SPACES});

    // Through a group as well.
    bitvector throughGroup;
    collectSelectedFixtureElements(std::vector<FixOrGroupKey>{FixOrGroupKey::group(8)}, project, throughGroup);
    EXPECT_EQ(setBits(throughGroup), (std::set<size_t>{3, 4, 40}));

    // Groups expand no spaces.
    bitvector grouped;
    collectFixtureElements(keys, project, grouped);
    EXPECT_EQ(setBits(grouped), (std::set<size_t>{5}));
}

TEST(FixOrGroupKeySelection, AResolverWithoutSpacesAddsNothingForThem)
{
    class NoSpaces : public FixOrGroupKeyResolver
    {
    public:
        void addFixtureElements(uint16_t, bitvector& elements) const override
        {
            elements.resize(std::max<size_t>(elements.size(), 2));
            elements.set(1);
        }
        std::vector<FixOrGroupKey> groupMembers(uint16_t) const override { return {}; }
    };
    bitvector selected;
    collectSelectedFixtureElements(std::vector<FixOrGroupKey>{FixOrGroupKey::space(3)}, NoSpaces(), selected);
    EXPECT_TRUE(selected.none());
}

} // namespace fix_or_group_key_selection_test
