/*
 * Checks how a DiscoveredFixtureSet gathers reported devices into rows while keeping a channel
 * mask and common-value summaries in step with them. The plain tests pass raw values to addDevice.
 * The last test stores fixtures and their models in a scratch database first, because
 * addFixtureDevice takes personality, footprint and model key from there. The channel masks are
 * also tested alone at the end of the universe.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "discovery/discovered_fixture_set.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "scratch_project_database.h"

namespace discovered_fixture_set_test {

constexpr uint32_t TypeA = 0x00010001;
constexpr uint32_t TypeB = 0x00020001;

// The loop runs on to 519, so a mask that reports a channel past 511 as overlapping makes the
// exact list comparisons fail.
std::vector<int> overlapping(const UniverseChannelMasks& masks)
{
    std::vector<int> channels;
    for (int c = 0; c < 520; ++c) {
        if (masks.isOverlapping(c))
            channels.push_back(c);
    }
    return channels;
}

TEST(DiscoveredFixtureSet, SameStartAndTypeMergeIntoOneRow)
{
    DiscoveredFixtureSet set;
    // The arguments are start channel, footprint, personality, model key, UID and value; start 1
    // with footprint 4 takes channels 1 to 4.
    set.addDevice(1, 4, 1, TypeA, 0x1111, {});
    set.addDevice(1, 4, 1, TypeA, 0x2222, QStringLiteral("x"));
    ASSERT_EQ(set.rows.size(), 1u);
    EXPECT_EQ(set.rows[0].uids, (std::vector<uint64_t>{0x1111, 0x2222}));
    ASSERT_EQ(set.rows[0].values.size(), 1u) << "an empty value is never stored";
    EXPECT_EQ(std::get<QString>(set.rows[0].values[0]), QStringLiteral("x"));
    for (int c = 1; c <= 4; ++c)
        EXPECT_TRUE(set.channels.isUsed(c)) << c;
    EXPECT_FALSE(set.channels.isUsed(0));
    EXPECT_FALSE(set.channels.isUsed(5));
    // A device that merges into a row must not mark the range again, or channels 1 to 4 would
    // count as overlapping themselves.
    EXPECT_TRUE(overlapping(set.channels).empty());
    EXPECT_EQ(set.modelKeys.state, SelectionSets::CommonValue::Uniform);
    EXPECT_EQ(set.modelKeys.value, int32_t(TypeA));
    EXPECT_EQ(set.fixtureIds.state, SelectionSets::CommonValue::NoneSeen) << "no row has a fixture";
    // Rows are counted, not devices: two UIDs in one row without a fixture make one new fixture.
    EXPECT_EQ(set.newFixtureCount(), 1);
}

TEST(DiscoveredFixtureSet, DifferentTypesAtOneStartOverlap)
{
    DiscoveredFixtureSet set;
    set.addDevice(1, 4, 1, TypeA, 0x1111, {});
    set.addDevice(1, 2, 1, TypeB, 0x2222, {});
    ASSERT_EQ(set.rows.size(), 2u);
    // Type A takes channels 1 to 4 and type B takes 1 and 2, so just the shared two overlap.
    EXPECT_EQ(overlapping(set.channels), (std::vector<int>{1, 2}));
    EXPECT_EQ(set.modelKeys.state, SelectionSets::CommonValue::Mixed);
    EXPECT_EQ(set.footprints.state, SelectionSets::CommonValue::Mixed);
    EXPECT_EQ(set.personalities.state, SelectionSets::CommonValue::Uniform);

    // Only the first row with a start is looked at: a second device of type B at start 1
    // does not join the type-B row.
    set.addDevice(1, 2, 1, TypeB, 0x3333, {});
    EXPECT_EQ(set.rows.size(), 3u);
}

TEST(DiscoveredFixtureSet, RangesAreCutAtTheLastChannel)
{
    UniverseChannelMasks masks;
    // Channels 510 to 517 are asked for, and the two that exist are marked.
    masks.markRange(510, 8);
    EXPECT_EQ(masks.used.count(), 2u);
    EXPECT_TRUE(masks.isUsed(510));
    EXPECT_TRUE(masks.isUsed(511));
    // In 64 bits, 511 + UINT64_MAX wraps to 510, so an end found by plain addition would lie
    // before the start and 511 would miss its second mark.
    masks.markRange(511, UINT64_MAX); // no wrap-around
    masks.markRange(600, 4);
    EXPECT_EQ(overlapping(masks), (std::vector<int>{511}));
    EXPECT_FALSE(masks.isOverlapping(512));
    masks.clear();
    EXPECT_EQ(masks.used.size(), 512u);
    EXPECT_TRUE(masks.used.none());
    EXPECT_TRUE(masks.overlap.none());
}

class DiscoveredFixtureDeviceTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    // A fixture of a type with the given patch points (group, channels), one element each.
    Archive::ObjectId storeFixture(Archive::ObjectId fixtureId, Archive::ObjectId typeId, uint32_t key,
                                   const std::vector<PatchPointData>& points)
    {
        // The model and the fixture are added in one context and committed together, and the
        // fixture finds its model through the typeId under which that model is stored.
        Archive::EditContext context(m_scratch.id());
        auto* model = new FixtureModel();
        model->spec.key = FixtureModelKey(key);
        for (const PatchPointData& point : points) {
            FixtureModelElement element;
            element.patchPoints.push_back(point);
            model->elements.push_back(element);
        }
        auto modelObject = Archive::ObjectPtr<FixtureModel>::fromNewObject(model);
        Archive::add(FixtureModel::ARRAY_ID, typeId, modelObject, m_scratch.id());
        auto* fixture = new Fixture();
        fixture->fixtureType = typeId;
        auto fixtureObject = Archive::ObjectPtr<Fixture>::fromNewObject(fixture);
        Archive::add(Fixture::ARRAY_ID, fixtureId, fixtureObject, m_scratch.id());
        context.commit();
        return fixtureId;
    }
};

TEST_F(DiscoveredFixtureDeviceTest, MatchedDevicesCarryTheirFixture)
{
    storeFixture(4, 1, TypeA, {{3, 5}});
    // Patch points in groups 0 and 1 leave no one group to report as the personality, hence
    // NO_SINGLE_PATCH_GROUP for this row; the fixture above has just group 3 with 5 channels,
    // which become personality 3 and footprint 5.
    storeFixture(6, 2, TypeB, {{0, 3}, {1, 4}});
    DiscoveredFixtureSet set;
    ASSERT_TRUE(set.addFixtureDevice(4, 10, 0xAB));
    ASSERT_TRUE(set.addFixtureDevice(6, 40, 0xCD));
    EXPECT_FALSE(set.addFixtureDevice(9, 50, 0xEF)) << "a missing fixture adds nothing";
    // This device has no fixture, which turns the fixture id summary to Mixed and accounts for the
    // one new fixture.
    set.addDevice(20, 2, 1, TypeA, 0x99, {});

    ASSERT_EQ(set.rows.size(), 3u);
    const DiscoveredFixtureRow& single = set.rows[0];
    EXPECT_EQ(single.personality, 3);
    EXPECT_EQ(single.footprint, 5);
    EXPECT_EQ(single.modelKey, TypeA);
    EXPECT_EQ(single.fixtureId, 4);
    EXPECT_EQ(single.uids, std::vector<uint64_t>{0xAB});
    ASSERT_EQ(single.values.size(), 1u);
    // No value is passed to addFixtureDevice, yet the row holds one: the integer -1.
    EXPECT_EQ(std::get<int32_t>(single.values[0]), -1);
    EXPECT_EQ(set.rows[1].personality, DiscoveredFixtureRow::NO_SINGLE_PATCH_GROUP);
    EXPECT_EQ(set.fixtureIds.state, SelectionSets::CommonValue::Mixed);
    EXPECT_EQ(set.newFixtureCount(), 1);
    for (int c = 10; c < 15; ++c)
        EXPECT_TRUE(set.channels.isUsed(c)) << c;
    EXPECT_FALSE(set.channels.isUsed(15));
}

} // namespace discovered_fixture_set_test
