/*
 * Checks three groups of code below the editor: a lookup from element to fixture and type that
 * remembers one fixture, set functions that turn fixture instances into fixtures, elements, spaces
 * and effect orders, and the packing of a ParamState into the words of an Lkel. The first two read
 * the project built in SetUp. The instance queries go through the usage index, so a placement has
 * to be stored and also recorded before they see it. The ParamStateLkel cases need no project.
 */
#include <gtest/gtest.h>

#include "editor/fixture_element_lookup.h"
#include "editor/param_state.h"
#include "editor/selection_sets.h"
#include "editor_test_support.h"
#include "programming/lkel.h"

namespace editor_lookup_sets_test {

using namespace editor_test;
using namespace SelectionSets;

class LookupAndSets : public EditorDatabase
{
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        Archive::EditContext context;
        FixtureModelElement entry;
        entry.parameters[0] = makeParameter({ParamRange(0, 255, "Dim")});
        addObject(makeModel(entry, 2, 0x1111), 0);
        addObject(makeModel(entry, 1, 0x2222), 1);
        addFixture(0, 0, {0, 1}, 3);      // fixture A: elements 0, 1
        addFixture(1, 1, {2}, 7);         // fixture B: element 2
        addFixture(2, 1, {3}, -1);        // fixture C: no effect order
        // Arguments are instance, fixture and space: A stands twice in space 2 and once in space
        // 5, B in space 2, C in space 6.
        addInstance(0, 0, 2);
        addInstance(1, 0, 2);
        addInstance(2, 0, 5);
        addInstance(3, 1, 2);
        addInstance(4, 2, 6);
        context.commit();
    }
};

TEST_F(LookupAndSets, LookupFetchesFixtureOnlyWhenItChanges)
{
    FixtureElementLookup lookup;
    EXPECT_TRUE(lookup.select(0)) << "a new lookup fetches, also for fixture 0";
    const Fixture* first = lookup.fixture().get();
    EXPECT_FALSE(lookup.select(1));
    EXPECT_EQ(lookup.fixture().get(), first);
    ASSERT_NE(lookup.modelElement(), nullptr);
    EXPECT_TRUE(lookup.modelElement()->hasParameter(0));

    // Fixtures A, B, A: every call fetches.
    EXPECT_TRUE(lookup.select(2));
    // One fixture is remembered, so coming back to A after B is a new fetch.
    EXPECT_TRUE(lookup.select(0));
    EXPECT_EQ(lookup.cachedFixture(), 0);
}

TEST_F(LookupAndSets, LookupTellsMissingElementFromSameFixture)
{
    FixtureElementLookup lookup;
    EXPECT_EQ(lookup.selectElement(0), FixtureElementLookup::Selected::NewFixture);
    EXPECT_EQ(lookup.selectElement(1), FixtureElementLookup::Selected::SameFixture);
    EXPECT_EQ(lookup.selectElement(1500), FixtureElementLookup::Selected::Missing);
    EXPECT_FALSE(lookup.valid());
    EXPECT_EQ(lookup.modelElement(), nullptr);
    // After a miss the next element is fetched whole.
    EXPECT_EQ(lookup.selectElement(1), FixtureElementLookup::Selected::NewFixture);
    EXPECT_TRUE(lookup.valid());
}

TEST_F(LookupAndSets, LookupSeesOwnUncommittedFixtureChanges)
{
    Archive::EditContext context;
    auto fixture = Archive::edit<Fixture>(0);
    fixture->fixtureType = 1;
    FixtureElementLookup lookup;
    lookup.select(0);
    // The committed type 0 would give 0x1111.
    EXPECT_EQ(lookup.model()->spec.key.value(), 0x2222u);
}

TEST_F(LookupAndSets, FullyCoveredFixtures)
{
    bitvector instances(4000);
    instances.set(0);
    instances.set(1);
    instances.set(3);
    bitvector fixtures;
    fixturesOfInstances(instances, fixtures);
    EXPECT_TRUE(fixtures.test(0));
    EXPECT_TRUE(fixtures.test(1));
    fixturesFullyCoveredByInstances(instances, fixtures);
    EXPECT_FALSE(fixtures.test(0)) << "two of three instances";
    EXPECT_TRUE(fixtures.test(1));
    // Bit 0 was cleared by the call before, so its return shows that the output is rebuilt from
    // the instances and not narrowed.
    instances.set(2);
    fixturesFullyCoveredByInstances(instances, fixtures);
    EXPECT_TRUE(fixtures.test(0));
}

TEST_F(LookupAndSets, ElementsAndSpaces)
{
    bitvector fixtures(3);
    fixtures.set(0);
    fixtures.set(1);
    bitvector elements;
    // The output starts without bits, so the call itself gives it the size it needs.
    elementsOfFixtures(fixtures, elements);
    EXPECT_EQ(elements.count(), 3u);
    EXPECT_TRUE(elements.test(0) && elements.test(1) && elements.test(2));

    bitvector instances(4000);
    instances.set(0);
    instances.set(2);
    const bitvector spaces = spacesOfInstances(instances);
    EXPECT_EQ(spaces.size(), SPACE_BITS);
    EXPECT_TRUE(spaces.test(2));
    EXPECT_TRUE(spaces.test(5));
    EXPECT_EQ(spaces.count(), 2u);
}

TEST_F(LookupAndSets, CommonSpace)
{
    struct Row
    {
        std::vector<size_t> instances;
        uint8_t state;
        int32_t value;
    };
    // The first space seen is kept: 0 and 2 lie in spaces 2 and 5, so the state turns to Mixed and
    // the value stays 2. Instance 3, again in space 2, does not turn it back. Instance 3999 does
    // not exist and counts as nothing seen.
    const Row rows[] = {
        {{0, 1}, CommonValue::Uniform, 2},
        {{0, 2}, CommonValue::Mixed, 2},
        {{0, 2, 3}, CommonValue::Mixed, 2},
        {{}, CommonValue::NoneSeen, 0},
        {{3999}, CommonValue::NoneSeen, 0},
    };
    for (const Row& row : rows) {
        bitvector instances(4000);
        for (size_t i : row.instances)
            instances.set(i);
        const CommonValue common = commonSpaceOfInstances(instances);
        EXPECT_EQ(common.state, row.state);
        // The value has no meaning while no instance was seen.
        if (row.state != CommonValue::NoneSeen) {
            EXPECT_EQ(common.value, row.value);
        }
    }
}

TEST_F(LookupAndSets, EffectOrders)
{
    EXPECT_EQ(fixtureEffectOrder(0), 3);
    EXPECT_EQ(fixtureEffectOrder(99), -1);
    EXPECT_EQ(effectOrderOfElement(2), 7);
    EXPECT_EQ(effectOrderOfElement(1999), -1);
    // The highest order in the space plus one, max(3, 7) + 1.
    EXPECT_EQ(nextEffectOrderInSpace(2), 8) << "orders 3 and 7";
    EXPECT_EQ(nextEffectOrderInSpace(9), 1) << "no fixtures";
    // C has order -1; the numbering then begins at 1, not at -1 + 1.
    EXPECT_EQ(nextEffectOrderInSpace(6), 1) << "only fixtures without an order";
    {
        Archive::EditContext context;
        Archive::edit<Fixture>(1)->effectOrder = 1999;
        context.commit();
    }
    // 1999 + 1: the query follows the committed edit at once.
    EXPECT_EQ(nextEffectOrderInSpace(2), 2000);
}

// Instances are found through the usage index: a placement that the array holds but the
// index has not recorded is not seen until it is recorded.
TEST_F(LookupAndSets, InstancesComeFromTheUsageIndex)
{
    {
        Archive::EditContext context;
        FixtureInstance unrecorded;
        unrecorded.fixtureId = 1;
        unrecorded.location.spaceId = 9;
        // addObject stores the placement alone and leaves the index as it was.
        addObject(unrecorded, 10);
        context.commit();
    }
    EXPECT_EQ(nextEffectOrderInSpace(9), 1) << "the array's placement in space 9 is not asked";
    bitvector instances(4000);
    // Instance 3 is the one placement of fixture 1 that the index knows, so it covers the fixture.
    instances.set(3);
    bitvector fixtures;
    fixturesFullyCoveredByInstances(instances, fixtures);
    EXPECT_TRUE(fixtures.test(1)) << "instance 10 of fixture 1 is not in the index";

    {
        Archive::EditContext context;
        // Recording is a step of its own, done here after the placement was committed.
        UsageTracker::updateFixtureInstance(*Archive::getCurrent<FixtureInstance>(10));
        context.commit();
    }
    EXPECT_EQ(nextEffectOrderInSpace(9), 8) << "fixture 1 (order 7) is placed in space 9";
    fixturesFullyCoveredByInstances(instances, fixtures);
    EXPECT_FALSE(fixtures.test(1)) << "instance 10 of fixture 1 is missing from the input";
}

TEST_F(LookupAndSets, ModelKeyIsACopyThatOutlivesTheStoredType)
{
    const FixtureModelKey key = fixtureModelKeyOfFixture(0);
    EXPECT_EQ(key.value(), 0x1111u);
    {
        Archive::EditContext context;
        Archive::edit<FixtureModel>(0)->spec.key = FixtureModelKey(0x3333u);
        context.commit();
    }
    EXPECT_EQ(key.value(), 0x1111u) << "the caller's key is not tied to the replaced object";
    EXPECT_EQ(fixtureModelKeyOfFixture(0).value(), 0x3333u);
    // An unknown fixture gives an unset key, not an error.
    EXPECT_FALSE(fixtureModelKeyOfFixture(77).isSet());
}

TEST(ParamStateLkel, ReleaseMarker)
{
    Lkel lkel;
    makeReleaseLkel(12, 5, lkel);
    EXPECT_EQ(lkel.getType(), Lkel::LKEL_RELEASE);
    // The element id stands bare in the first word, with an edit code of 0 in the top nibble.
    EXPECT_EQ(lkel.words[0], 12u);
    EXPECT_EQ(lkel.funcId(), 5);
    ParamState state;
    state.fromLkel(lkel);
    // Equality, not a bit test: InLook must not be set beside Released.
    EXPECT_EQ(state.flags, ParamState::Released);
    EXPECT_EQ(state.value, ParamState::UNSET);
}

TEST(ParamStateLkel, PlainValueRoundTrip)
{
    ParamState state;
    state.value = 200;
    state.editCode = 3;
    state.effectSize = 0x5000;  // ignored without an effect kind
    Lkel lkel;
    state.toLkel(7, 2, lkel);
    // Hand-checked words: element 7 with edit code 3 in the top nibble; function 2, value 200.
    EXPECT_EQ(lkel.words[0], 0x30000007u);
    EXPECT_EQ(lkel.words[1], (200u << 16) | 2u);
    // An effect size without a kind is not written, so the third word stays 0 and the size reads
    // back as 0.
    EXPECT_EQ(lkel.words[2], 0u);
    ParamState back;
    back.fromLkel(lkel);
    EXPECT_EQ(back.flags, ParamState::InLook);
    EXPECT_EQ(back.value, 200);
    EXPECT_EQ(back.editCode, 3u);
    EXPECT_EQ(back.effectKind, 0u);
    EXPECT_EQ(back.effectSize, 0u);
}

TEST(ParamStateLkel, EffectRoundTrip)
{
    struct Row
    {
        uint32_t size;
        uint8_t byte;
        uint32_t back;
    };
    // One byte holds the size, its value divided by 256 and held at 255: 0x1234 becomes 0x12 and
    // reads back as 0x1200, while 65536 / 256 is 256 and becomes 255.
    for (const Row row : {Row{70000, 255, 0xFF00}, Row{0x1234, 0x12, 0x1200}, Row{65536, 255, 0xFF00}}) {
        ParamState state;
        state.value = 1000;
        state.effectKind = 5;
        state.effectSize = row.size;
        state.effectPeriod = 400;
        state.effectOffset = 100;
        state.elementPeriod = 200;
        state.offsetMode = 2;
        state.modeBits = 1;
        state.invert = 1;
        state.extra = 1;
        Lkel lkel;
        state.toLkel(3, 8, lkel);
        EXPECT_EQ(lkel.subIndexByte(), row.byte);
        ParamState back;
        back.fromLkel(lkel);
        EXPECT_EQ(back.flags, ParamState::InLook | ParamState::EffectSet);
        EXPECT_EQ(back.effectSize, row.back);
        EXPECT_EQ(back.effectPeriod, 400u);
        EXPECT_EQ(back.effectOffset, 100u);
        EXPECT_EQ(back.elementPeriod, 200u);
        EXPECT_EQ(back.offsetMode, 2);
        EXPECT_EQ(back.modeBits, 1);
        EXPECT_EQ(back.invert, 1);
        // Left unset above, so a bit spilling over from its neighbours would show.
        EXPECT_EQ(back.option, 0);
        EXPECT_EQ(back.extra, 1);
    }
}

TEST(ParamStateLkel, ResetKeepsExtra)
{
    ParamState state;
    state.value = 5;
    state.flags = 3;
    state.effectKind = 4;
    state.extra = 1;
    state.reset();
    EXPECT_EQ(state.value, ParamState::UNSET);
    EXPECT_EQ(state.flags, 0);
    EXPECT_EQ(state.effectKind, 0u);
    // This field survives, so a caller who wants it gone has to clear it.
    EXPECT_EQ(state.extra, 1);
}

} // namespace editor_lookup_sets_test
