#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "output/fix_or_group_key.h"

namespace fix_or_group_key_selection_test {

// Two fixtures in space 3 (one of them through a child space) and one elsewhere.
class SpaceResolver : public FixOrGroupKeyResolver
{
public:
    void addFixtureElements(uint16_t fixtureId, bitvector& elements) const override
    {
        const auto it = fixtures.find(fixtureId);
        if (it == fixtures.end())
            return;
        for (size_t id : it->second) {
            if (elements.size() <= id)
                elements.resize(id + 1);
            elements.set(id);
        }
    }

    std::vector<FixOrGroupKey> groupMembers(uint16_t groupId) const override
    {
        return groupId == 8 ? std::vector<FixOrGroupKey>{FixOrGroupKey::space(3)} : std::vector<FixOrGroupKey>();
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

    std::map<uint16_t, std::vector<size_t>> fixtures = {{1, {3, 4}}, {2, {5}}, {6, {40}}};
    mutable std::set<int> askedFlags;
};

std::set<size_t> setBits(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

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
