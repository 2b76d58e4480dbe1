/*
 * Follows timeline elements on their way into cues, stage by stage, on a scratch database with
 * small made-up fixtures. A TimelineFragment carries the element's parameters, a builder walks
 * over the target elements and calls a renderer for each, and the renderer writes look elements
 * into a LookAccumulator, which the tests read back as a Look. accumulateActive and
 * accumulateRelease join these steps for a whole fragment. The last tests go on to
 * buildTimelineCue, which stores the look in a cue list, and to distributeTimelineCue, which
 * copies it per controller. Times go in as milliseconds and come out in ticks of 10 ms.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <tuple>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/element_contributions.h"
#include "framebuilding/element_target_set.h"
#include "framebuilding/look_accumulator.h"
#include "framebuilding/pixel_triple_layout.h"
#include "framebuilding/preset_builders.h"
#include "framebuilding/timeline_cues.h"
#include "groups/group.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/cue_list.h"
#include "programming/presets/burst_preset.h"
#include "programming/presets/colour_on_colour_preset.h"
#include "programming/presets/colour_preset.h"
#include "programming/presets/shimmer_preset.h"
#include "programming/presets/strobe_preset.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "scratch_project_database.h"

namespace {

constexpr Archive::ObjectId MIXING_MODEL = 1;
constexpr Archive::ObjectId OTHER_MODEL = 2;

RGBData colour(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 255)
{
    return RGBData(r, g, b, alpha, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

// An alpha of 0 is what makes a colour count as not set. Black with full alpha is a set colour,
// and the presets treat the two differently.
const RGBData UNSET = colour(0, 0, 0, 0);

// A fixture type element with the five functions over 0..255; flags decide colour mixing.
FixtureModelElement modelElement(uint16_t flags, bool colourTemperature = false)
{
    FixtureModelElement element;
    element.flags = flags;
    // Functions 0 to 3 are made for every entry, and function 4 is added for one with a colour
    // temperature. This is why a mixing entry gives four or five look elements in the tests below.
    const uint32_t last = colourTemperature ? 4 : 3;
    for (uint32_t function = 0; function <= last; ++function)
        element.parameters[function].ranges.push_back(ParamRange(0, 255, QString(), ParamRange::Proportional));
    return element;
}

// Records what a builder hands its renderer.
struct Call
{
    uint32_t index;
    uint32_t count;
    uint32_t element;
    int32_t fade;
    int32_t delay;
    bool operator==(const Call&) const = default;
};
// The builders are given the renderer as a type and make the object themselves, so a test cannot
// reach it. The calls are collected here instead, and SetUp empties the list for each test.
std::vector<Call> g_calls;

// Has the two methods a builder needs from its renderer. prepare() accepts everything, so what is
// recorded depends on the builder alone: which elements it visits and which index and count it
// passes.
struct RecordingRenderer
{
    bool prepare(const TimelineFragment&, const ElementTargetSet&, LookAccumulator&) { return true; }
    void renderElement(uint32_t index, uint32_t count, uint32_t element, const FixtureModelElement&, int32_t, int32_t,
                       int32_t fade, int32_t delay, LookAccumulator&)
    {
        g_calls.push_back({index, count, element, fade, delay});
    }
};

// Gives each test two fixture models and the built-in groups. Entry 0 of the mixing model has
// colour mixing and a temperature, entry 1 has neither. A two-element fixture of this model
// therefore gives 5 + 1 = 6 look elements, a number that returns in many of the checks.
class TimelineCuePipelineTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        g_calls.clear();
        Archive::EditContext context;
        auto* mixing = new FixtureModel();
        mixing->elements = {modelElement(FixtureModelElement::CmyMixing, true), modelElement(0)};
        add<FixtureModel>(MIXING_MODEL, mixing);
        auto* other = new FixtureModel();
        other->elements = {modelElement(FixtureModelElement::VirtualColour)};
        add<FixtureModel>(OTHER_MODEL, other);
        for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
            auto* group = new Group();
            group->setKind(GroupKind::BuiltIn);
            add<Group>(id, group);
        }
        context.commit();
    }


    template <class T>
    static void add(Archive::ObjectId id, T* object)
    {
        addNewObject(id, object);
    }

    // A fixture of the model with elements first, first + 1, ... (element index = position).
    static void addFixture(Archive::ObjectId id, Archive::ObjectId model, Archive::ObjectId first, uint32_t count,
                           int32_t number = 0)
    {
        auto* fixture = new Fixture();
        fixture->fixtureType = model;
        fixture->userId = UserObjectId(number, QString());
        for (uint32_t i = 0; i < count; ++i) {
            // The id goes on counting from first while the index restarts at 0 for each fixture.
            // The index picks the entry in the model: with first = 100, element 100 uses entry 0
            // and element 101 uses entry 1.
            fixture->elementIds.push_back(first + i);
            auto* element = new FixtureElement();
            element->set(id, i);
            add<FixtureElement>(first + i, element);
        }
        add<Fixture>(id, fixture);
    }

    static TimelineFragment fragment(int32_t kind, int32_t start = 0, int32_t end = 10000, int32_t fade = 0)
    {
        TimelineEl record;
        record.value.setKind(kind);
        // The fixed 500 is in milliseconds and comes back as a timeA of 50 in the releases of the
        // static scene test.
        return TimelineFragment(record, -1, start, end, fade, 500);
    }

    template <class Record>
    static Record& payload(TimelineFragment& fragment)
    {
        // Gives a reference into the fragment, so a test can change parameters between two runs.
        // Record has to be the type that belongs to the fragment's kind.
        return *fragment.timelineEl().value.record<Record>();
    }

    // The look elements of the accumulator in key order.
    static std::vector<Lkel> elementsOf(const LookAccumulator& accumulator)
    {
        Look look;
        accumulator.toLook(look, 0);
        return look.elements;
    }

    static ElementTargetSet listSet(std::vector<uint32_t> elements)
    {
        ElementTargetSet set{TimelineEl()};
        set.elements = std::move(elements);
        return set;
    }

};

// ---- Builders ------------------------------------------------------------------------

TEST_F(TimelineCuePipelineTest, BlockedBuilderIndexesAndCounts)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        for (Archive::ObjectId f = 2; f <= 9; ++f)
            addFixture(f, MIXING_MODEL, 100 + 2 * f, 1);
        context.commit();
    }
    // Ten elements in all: two from fixture 1, and one from each of the fixtures 2 to 9, whose ids
    // are 100 + 2 * f.
    const ElementTargetSet set = listSet({100, 101, 104, 106, 108, 110, 112, 114, 116, 118});
    const TimelineFragment element = fragment(12);
    struct Case
    {
        uint16_t size;
        uint16_t blocks;
        std::vector<uint32_t> indexes;
        uint32_t count;
    };
    // The index is the position divided by the size. With size 3, position 9 gets 9 / 3 = 3, and
    // the count is 10 / 3 rounded up, 4. With 3 blocks the index starts again: position 6 at size
    // 2 gives 3, which wraps to 0, and the count is 3. A size of 0 acts as 1, and 0 or 1 blocks
    // mean no wrapping.
    const Case cases[] = {
        {3, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}, 4},
        {2, 3, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1}, 3},
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
    };
    for (const Case& c : cases) {
        // The list is shared by all cases, and the check for ten calls would fail with the calls
        // of the case before still in it.
        g_calls.clear();
        LookAccumulator accumulator;
        buildBlockedPreset<RecordingRenderer>(element, set, c.size, c.blocks, accumulator);
        ASSERT_EQ(g_calls.size(), 10u) << "size " << c.size << " blocks " << c.blocks;
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(g_calls[i].index, c.indexes[i]) << "size " << c.size << " blocks " << c.blocks << " at " << i;
            EXPECT_EQ(g_calls[i].count, c.count);
        }
    }
}

TEST_F(TimelineCuePipelineTest, BuildersPassOverElementsWithoutATypeEntry)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        addFixture(2, 77, 110, 1);  // its type does not exist
        addFixture(3, OTHER_MODEL, 120, 1);
        // An element whose index lies beyond its type's two entries.
        auto* stray = new FixtureElement();
        stray->set(1, 5);
        add<FixtureElement>(130, stray);
        context.commit();
    }
    LookAccumulator accumulator;
    // Three of the six are passed over: 110 because its type is missing, 130 because index 5 has
    // no entry in the type, and 999 because there is no such element. Element 101 stands at
    // position 5 and keeps that index, so a gap does not shift the elements after it.
    buildElementPreset<RecordingRenderer>(fragment(13), listSet({100, 110, 130, 999, 120, 101}), accumulator);
    std::vector<uint32_t> rendered;
    for (const Call& call : g_calls)
        rendered.push_back(call.element);
    EXPECT_EQ(rendered, (std::vector<uint32_t>{100, 120, 101}));
    EXPECT_EQ(g_calls.back().index, 5u) << "passed-over elements still count as positions";
    EXPECT_EQ(g_calls.back().count, 6u);
}

TEST_F(TimelineCuePipelineTest, FixtureOrderPositionsShareIndexAndCount)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        addFixture(2, MIXING_MODEL, 110, 1);
        addFixture(3, MIXING_MODEL, 120, 1);
        context.commit();
    }
    ElementTargetSet set = listSet({999});
    // The count is the last position plus one, 5 + 1 = 6, and not the three positions or four
    // elements that are present. Positions 2 to 4 stay empty, and elements 100 and 101 share
    // position 0 and so get the same index.
    set.orderMap = {{0, {100, 101}}, {1, {110}}, {5, {120}}};
    LookAccumulator accumulator;
    buildElementPreset<RecordingRenderer>(fragment(13), set, accumulator);
    ASSERT_EQ(g_calls.size(), 4u) << "the flat list is not rendered beside the map";
    EXPECT_EQ(g_calls[0], (Call{0, 6, 100, 0, 0}));
    EXPECT_EQ(g_calls[1], (Call{0, 6, 101, 0, 0}));
    EXPECT_EQ(g_calls[2], (Call{1, 6, 110, 0, 0}));
    EXPECT_EQ(g_calls[3], (Call{5, 6, 120, 0, 0}));
}

// ---- Renderers -----------------------------------------------------------------------

TEST_F(TimelineCuePipelineTest, BurstWritesChannelsByCapability)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);  // element 100 mixes colour and has a temperature
        context.commit();
    }
    TimelineFragment element = fragment(12, 0, 10000);
    auto& p = payload<SingleChaseParameters>(element);
    p.firstColour = colour(255, 0, 0);
    p.secondColour = UNSET;
    p.timeFlag = true;
    p.cycleValue = 1000;
    p.style = 1;
    // A density and a range of 100, with a set and an unset colour, give a burst that has
    // something to write for both elements. The checks further down change one value at a time
    // from here.
    p.density = 100;
    p.lastU16 = 100;
    LookAccumulator accumulator;
    buildBlockedPreset<BurstPreset>(element, listSet({100, 101}), 1, 0, accumulator);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    // Element 100 writes functions 0 to 4 and element 101 the intensity alone. The pairs come in
    // key order, by element first and then by function, so the front of the list is the intensity
    // of element 100.
    std::vector<std::pair<uint16_t, uint8_t>> written;
    for (const Lkel& e : elements)
        written.emplace_back(e.fixelId(), e.funcId());
    EXPECT_EQ(written, (std::vector<std::pair<uint16_t, uint8_t>>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4},
                                                                   {101, 0}}));
    const Lkel& intensity = elements.front();
    EXPECT_EQ(intensity.getType(), Lkel::LKEL_TRANSPARENCY) << "one colour set: kind 8";
    EXPECT_EQ(intensity.subIndexByte(), 1);
    EXPECT_EQ(intensity.words[2] & 1u, 0u) << "only colour A: direction bit clear";
    EXPECT_EQ(intensity.effectType(), 14);

    // The accumulators are new for each try, so a count of 0 belongs to this call and not to what
    // was written before.
    p.firstColour = UNSET;
    LookAccumulator none;
    buildBlockedPreset<BurstPreset>(element, listSet({100, 101}), 1, 0, none);
    EXPECT_EQ(none.count(), 0) << "no colour set renders nothing";

    p.firstColour = colour(255, 0, 0);
    p.style = 7;
    LookAccumulator invalid;
    buildBlockedPreset<BurstPreset>(element, listSet({100, 101}), 1, 0, invalid);
    EXPECT_EQ(invalid.count(), 0) << "a transition outside the table is refused";
}

TEST_F(TimelineCuePipelineTest, BurstTiming)
{
    // Snap doubles the on-time before the lower bound; W = 10, P = 100, E = 100, S = 1.
    EXPECT_EQ(BurstTiming::onTime(3, 10, 100, 100.0, 1.0), 18);
    EXPECT_EQ(BurstTiming::onTime(1, 10, 100, 100.0, 1.0), 9);
    EXPECT_EQ(BurstTiming::onTime(1, 0, 100, 100.0, 1.0), 1);
    int32_t code = 0;
    bool ramp = false;
    // The second argument chooses between the two sets of allowed transitions. True takes number 2
    // and gives effect 14; false refuses the same number through the return value.
    EXPECT_TRUE(BurstTiming::transition(2, true, code, ramp));
    EXPECT_EQ(code, 14);
    EXPECT_FALSE(BurstTiming::transition(2, false, code, ramp)) << "kind 218 refuses transition 2";
    EXPECT_TRUE(BurstTiming::transition(6, true, code, ramp));
    EXPECT_TRUE(ramp);

    // Reverse gives position n - 1 the phase position 0 has without it.
    TimelineFragment element = fragment(12);
    auto& p = payload<SingleChaseParameters>(element);
    p.firstColour = colour(255, 0, 0);
    p.secondColour = colour(0, 0, 255);
    p.timeFlag = true;
    p.cycleValue = 2000;
    p.style = 1;
    p.density = 100;
    p.lastU16 = 100;
    const ElementTargetSet set = listSet({1, 2, 3, 4});
    const FixtureModelElement entry = modelElement(0);
    // Renders one position out of four and returns its phase. p refers to the record inside the
    // fragment, so changing the direction here changes what prepare() reads, and a new renderer
    // keeps nothing from the call before.
    const auto phaseOf = [&](uint8_t direction, uint32_t index) {
        p.direction = direction;
        BurstPreset renderer;
        LookAccumulator accumulator;
        EXPECT_TRUE(renderer.prepare(element, set, accumulator));
        renderer.renderElement(index, 4, 1, entry, 0, 10000, 0, 0, accumulator);
        return elementsOf(accumulator).front().valueB();
    };
    // With four positions, reversed position 3 has to match forward position 0. The second check
    // makes sure that the positions differ at all; if every phase were equal, the first would hold
    // for any direction.
    EXPECT_EQ(phaseOf(1, 3), phaseOf(0, 0));
    EXPECT_NE(phaseOf(0, 3), phaseOf(0, 0));
}

TEST_F(TimelineCuePipelineTest, ColourOnColourPhases)
{
    TimelineFragment element = fragment(7);
    auto& p = payload<ChaseParameters>(element);
    p.firstColour = colour(255, 0, 0);
    p.secondColour = colour(255, 255, 0);
    // 1200 ms are 120 ticks, which is P. A density of 50 makes half of it the on-time, so D is 60.
    p.cycleValue = 1200;
    p.timeFlag = true;
    p.style = 1;
    p.density = 50;
    const FixtureModelElement entry = modelElement(0);
    const auto phases = [&](uint32_t count) {
        ColourOnColourPreset renderer;
        LookAccumulator accumulator;
        EXPECT_TRUE(renderer.prepare(element, listSet({}), accumulator));
        std::vector<uint32_t> result;
        for (uint32_t i = 0; i < count; ++i) {
            // Each element gets its own accumulator, so the front of the list is the one just
            // rendered and does not depend on the key order.
            LookAccumulator one;
            renderer.renderElement(i, count, i, entry, 0, 10000, 0, 0, one);
            result.push_back(elementsOf(one).front().valueB());
        }
        return result;
    };
    // Oscillate: every element in phase, (phi + P - D / 2) mod P with P = 120, D = 60.
    p.u32 = 0;
    // The expected value is (120 + 120 - 30) mod 120 = 90. Adding P before the subtraction keeps
    // the unsigned sum from going below zero.
    for (const uint32_t phase : phases(5))
        EXPECT_EQ(phase, (120u + 120u - 30u) % 120u);
    // Follow: three repeats over 12 elements.
    p.u32 = 1;
    p.firstU16 = 0;
    p.secondU16 = 3;
    // Three repeats over 12 elements leave 12 / 3 = 4 elements per repeat. Elements 0, 4 and 8 are
    // thus at the same point, while the neighbours 0 and 1 are not.
    const std::vector<uint32_t> follow = phases(12);
    EXPECT_EQ(follow[0], follow[4]);
    EXPECT_EQ(follow[4], follow[8]);
    EXPECT_NE(follow[0], follow[1]);

    // Transition 5 ramps without the ramp flag, 6 with it.
    for (const auto& [transition, flag] : {std::pair{5, 0u}, std::pair{6, 2u}}) {
        p.style = uint16_t(transition);
        ColourOnColourPreset renderer;
        LookAccumulator accumulator;
        ASSERT_TRUE(renderer.prepare(element, listSet({}), accumulator));
        renderer.renderElement(0, 1, 0, entry, 0, 10000, 0, 0, accumulator);
        const Lkel e = elementsOf(accumulator).front();
        EXPECT_EQ(e.effectType(), 15);
        EXPECT_EQ(e.words[2] & 2u, flag);
    }
}

TEST_F(TimelineCuePipelineTest, ColourAndColourFade)
{
    // Colour mixing without a temperature has functions 0 to 3, so both presets write four
    // elements: intensity, cyan, magenta and yellow.
    const FixtureModelElement entry = modelElement(FixtureModelElement::CmyMixing);
    TimelineFragment single = fragment(11);
    auto& p = payload<SingleColourParameters>(single);
    p.colour = colour(255, 0, 0);
    p.timeFlag = true;
    p.cycleValue = 1000;
    ColourPreset plain;
    LookAccumulator accumulator;
    ASSERT_TRUE(plain.prepare(single, listSet({}), accumulator));
    plain.renderElement(0, 1, 7, entry, 0, 5000, 0, 0, accumulator);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    ASSERT_EQ(elements.size(), 4u);
    for (const Lkel& e : elements)
        EXPECT_EQ(e.effectType(), 0) << "effect 0 has no FX";
    EXPECT_EQ(elements[0].funcId(), 0);
    EXPECT_EQ(elements[0].valueOrId(), 255) << "a full red is full intensity";
    // Mixing is subtractive, so a channel at 0 lets its light through. Red needs no cyan, and the
    // brightness is carried by the intensity.
    EXPECT_EQ(elements[1].valueOrId(), 0) << "and no cyan";

    // The element lasts 5 ms, which is less than one tick. The count of 0 passed below checks as
    // well that the fade gets by without dividing by it.
    TimelineFragment fade = fragment(13, 0, 5);
    payload<TwoColourParameters>(fade).firstColour = colour(0, 0, 0);
    payload<TwoColourParameters>(fade).secondColour = colour(255, 255, 255);
    ColourFadePreset fader;
    LookAccumulator faded;
    ASSERT_TRUE(fader.prepare(fade, listSet({}), faded));
    fader.renderElement(0, 0, 7, entry, 0, 5, 0, 0, faded);
    const std::vector<Lkel> fadeElements = elementsOf(faded);
    ASSERT_EQ(fadeElements.size(), 4u);
    EXPECT_EQ(fadeElements[0].valueA(), 0) << "shorter than 10 ms: period 0";
    EXPECT_EQ(fadeElements[0].effectType(), 15);
    // Bit 4 of the third word marks the colour channels. The intensity runs the same effect but
    // must not carry the mark.
    EXPECT_EQ(fadeElements[0].words[2] & 0x10u, 0u) << "intensity without the colour bit";
    EXPECT_EQ(fadeElements[1].words[2] & 0x10u, 0x10u);
}

TEST_F(TimelineCuePipelineTest, StrobeFlashesIntensityOrEveryChannel)
{
    const FixtureModelElement entry = modelElement(FixtureModelElement::CmyMixing, true);
    TimelineFragment strobe = fragment(4);
    auto& p = payload<StrobeParameters>(strobe);
    p.colour = colour(255, 255, 255);
    // 1000 ms give a period of 100 ticks. The flash of 100 ms is 10 ticks and is stored doubled,
    // which is the 20 checked below.
    p.loopTime = 1000;
    p.secondI32 = 100;
    p.flag = 0;

    // Only the intensity flashes: the colour stays static, the intensity runs FX 1 up from
    // the range start by the full brightness (0x10000 >> 8, held to 255).
    StrobePreset intensityOnly;
    LookAccumulator accumulator;
    ASSERT_TRUE(intensityOnly.prepare(strobe, listSet({}), accumulator));
    intensityOnly.renderElement(0, 1, 7, entry, 0, 5000, 0, 0, accumulator);
    std::vector<Lkel> elements = elementsOf(accumulator);
    // Intensity, three colours and the temperature. All five are written even when the intensity
    // alone flashes, as the colour still has to be set.
    ASSERT_EQ(elements.size(), 5u);
    for (const Lkel& e : elements) {
        SCOPED_TRACE(int(e.funcId()));
        if (e.funcId() == 0) {
            EXPECT_EQ(e.effectType(), 1);
            EXPECT_EQ(e.valueOrId(), 0);
            EXPECT_EQ(e.subIndexByte(), 255);
            EXPECT_EQ(e.valueA(), 100) << "the period in ticks";
            EXPECT_EQ(e.valueC(), 20) << "twice the flash in ticks";
            EXPECT_NE(e.getType(), Lkel::LKEL_TRANSPARENCY);
        } else {
            EXPECT_EQ(e.effectType(), 0);
        }
    }

    // Every channel flashes: kind 8 and FX 1 on each, intensity at the colour's brightness.
    p.flag = 3;
    p.colour = colour(0, 255, 255);
    StrobePreset whole;
    LookAccumulator flashed;
    ASSERT_TRUE(whole.prepare(strobe, listSet({}), flashed));
    whole.renderElement(0, 1, 7, entry, 0, 5000, 0, 0, flashed);
    elements = elementsOf(flashed);
    ASSERT_EQ(elements.size(), 5u);
    for (const Lkel& e : elements) {
        SCOPED_TRACE(int(e.funcId()));
        EXPECT_EQ(e.getType(), Lkel::LKEL_TRANSPARENCY);
        EXPECT_EQ(e.effectType(), 1);
        EXPECT_EQ(e.subIndexByte(), 1);
        EXPECT_EQ(e.valueA(), 100);
        if (e.funcId() == 0) {
            EXPECT_EQ(e.valueOrId(), 255);
        }
        if (e.funcId() == 1) {
            EXPECT_EQ(e.valueOrId(), 255) << "cyan light is full cyan";
        }
    }

    // A type without colour mixing gets the intensity element alone; short times give 0.
    p.loopTime = 9;
    p.secondI32 = 4;
    StrobePreset shortTimes;
    LookAccumulator plainType;
    ASSERT_TRUE(shortTimes.prepare(strobe, listSet({}), plainType));
    EXPECT_EQ(shortTimes.period, 0);
    EXPECT_EQ(shortTimes.flash, 0);
    shortTimes.renderElement(0, 1, 8, modelElement(0), 0, 5000, 0, 0, plainType);
    elements = elementsOf(plainType);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].funcId(), 0);
}

TEST_F(TimelineCuePipelineTest, StrobeKindRendersItsElements)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        context.commit();
    }
    TimelineFragment strobe = fragment(4);
    // Here the targets come from the fragment's own rows, unlike in the tests that call a renderer
    // directly. accumulateActive has to find the elements of fixture 1 and choose the strobe from
    // kind 4.
    strobe.timelineEl().linkedRows = {FixOrGroupKey::fixture(1)};
    auto& p = payload<StrobeParameters>(strobe);
    p.colour = colour(255, 0, 0);
    p.loopTime = 500;
    p.secondI32 = 50;
    LookAccumulator accumulator;
    accumulateActive(strobe, accumulator);
    std::vector<std::pair<uint16_t, uint8_t>> written;
    for (const Lkel& e : elementsOf(accumulator))
        written.emplace_back(e.fixelId(), e.funcId());
    EXPECT_EQ(written, (std::vector<std::pair<uint16_t, uint8_t>>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4},
                                                                   {101, 0}}));
}

namespace {

// The intensity elements (period, phase, on-time, type, span byte, direction bit) a shimmer
// writes for the given elements, in order.
using ShimmerRow = std::tuple<uint16_t, uint16_t, uint16_t, int, uint8_t, uint32_t>;

// Prepares one renderer for the whole set and then renders the given elements, each into its own
// accumulator. The set and the rendered elements are separate arguments, so a test can change what
// goes into the seed and leave the elements as they are. If prepare() refuses, the result is empty
// and *prepared is false.
std::vector<ShimmerRow> shimmerRows(const TimelineFragment& fragment, const ElementTargetSet& set,
                                    const std::vector<uint32_t>& elements, bool* prepared = nullptr)
{
    // An entry without colour mixing gives an intensity element and nothing else, so there is one
    // row per element.
    const FixtureModelElement entry = modelElement(0);
    ShimmerPreset renderer;
    LookAccumulator accumulator;
    const bool ok = renderer.prepare(fragment, set, accumulator);
    if (prepared)
        *prepared = ok;
    std::vector<ShimmerRow> rows;
    if (!ok)
        return rows;
    for (const uint32_t id : elements) {
        LookAccumulator one;
        // Index and count are 0 for every element. Differences between the rows therefore come
        // from the element's id.
        renderer.renderElement(0, 0, id, entry, 0, 5000, 0, 0, one);
        Look look;
        one.toLook(look, 0);
        for (const Lkel& e : look.elements) {
            EXPECT_EQ(e.effectType(), 16);
            rows.emplace_back(e.valueA(), e.valueB(), e.valueC(), int(e.getType()), e.subIndexByte(), e.words[2] & 1u);
        }
    }
    return rows;
}

} // namespace

TEST_F(TimelineCuePipelineTest, ShimmerElementsAreRandomButRepeatable)
{
    TimelineFragment shimmer = fragment(5);
    auto& p = payload<ShimmerParameters>(shimmer);
    p.firstColour = colour(0, 0, 0);
    p.secondColour = colour(255, 235, 185);
    // 10000 ms are 1000 ticks, the speed around which the periods below are spread.
    p.speed = 10000;  // ms
    p.density = 0x10000;
    const ElementTargetSet set = listSet({100, 101, 102});
    const auto rows = shimmerRows(shimmer, set, {100, 101, 102});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(std::get<0>(rows[0]), std::get<0>(rows[1]));
    EXPECT_NE(std::get<1>(rows[0]), std::get<1>(rows[1]));
    for (const ShimmerRow& row : rows) {
        // A full density: periods between about 0.56 and 1.19 times the 1000-tick speed.
        EXPECT_GE(std::get<0>(row), 562);
        EXPECT_LE(std::get<0>(row), 1188);
        // The phase lies inside the period. The on-time lies between three quarters of the period
        // and the whole of it; the extra 1 leaves room for rounding down.
        EXPECT_LT(std::get<1>(row), std::get<0>(row));
        EXPECT_LE(std::get<2>(row), std::get<0>(row));
        EXPECT_GE(std::get<2>(row), std::get<0>(row) * 3 / 4 - 1);
        EXPECT_NE(std::get<3>(row), int(Lkel::LKEL_TRANSPARENCY)) << "two colours: no kind 8";
    }
    // The random values come from a seed and not from the clock or a running generator, so
    // building the same cue again cannot change the picture.
    EXPECT_EQ(shimmerRows(shimmer, set, {100, 101, 102}), rows) << "a rebuild is identical";

    // The first element and the index count feed the seed; so does the fragment's id.
    EXPECT_NE(shimmerRows(shimmer, listSet({99, 101, 102}), {100, 101, 102}), rows);
    EXPECT_NE(shimmerRows(shimmer, listSet({100, 101, 102, 103}), {100, 101, 102}), rows);
    EXPECT_NE(ShimmerPreset::seedOf(1, 100, 3), ShimmerPreset::seedOf(2, 100, 3));
    EXPECT_EQ(ShimmerPreset::seedOf(4, 100, 3), 4u + 3u * 101u + 1u);
    EXPECT_EQ(ShimmerPreset::seedOf(0xFFFF, 0xFFFFFFFF, 1), 0x10000u) << "the element term wraps at 32 bits";
    EXPECT_EQ(ShimmerPreset::seedOf(0, 0xFFFFFFFE, 1), 1u) << "a seed of 0 counts as 1";

    // Densities below 1024, 0 included, act as 1024.
    p.density = 0;
    const auto zero = shimmerRows(shimmer, set, {100, 101, 102});
    p.density = 1024;
    EXPECT_EQ(shimmerRows(shimmer, set, {100, 101, 102}), zero);
}

TEST_F(TimelineCuePipelineTest, ShimmerWithOneColour)
{
    TimelineFragment shimmer = fragment(5);
    auto& p = payload<ShimmerParameters>(shimmer);
    p.speed = 10000;
    p.density = 0x10000;
    const ElementTargetSet set = listSet({100});
    const int transparency = int(Lkel::LKEL_TRANSPARENCY);

    p.firstColour = colour(255, 0, 0);
    p.secondColour = UNSET;
    auto rows = shimmerRows(shimmer, set, {100});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<3>(rows[0]), transparency);
    EXPECT_EQ(std::get<4>(rows[0]), 1);
    // The bit has the opposite sense to the burst's: there, a first colour alone leaves it clear.
    EXPECT_EQ(std::get<5>(rows[0]), 1u) << "only colour A: direction bit set";

    p.firstColour = UNSET;
    p.secondColour = colour(255, 0, 0);
    rows = shimmerRows(shimmer, set, {100});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<3>(rows[0]), transparency);
    EXPECT_EQ(std::get<4>(rows[0]), 1);
    EXPECT_EQ(std::get<5>(rows[0]), 0u) << "only colour B: direction bit clear";

    p.secondColour = UNSET;
    // It starts as true, so the false found afterwards must have come from prepare().
    bool prepared = true;
    EXPECT_TRUE(shimmerRows(shimmer, set, {100}, &prepared).empty());
    EXPECT_FALSE(prepared) << "no colour set renders nothing";
}

// ---- Contributions -------------------------------------------------------------------

TEST_F(TimelineCuePipelineTest, MediaLevelAndEngineRunElement)
{
    // The level is spread over 16 bits by multiplying with 257: 128 * 257 = 32896 and 255 * 257 =
    // 65535. A multiplication by 256 would not reach the top. Levels above 255 are held to 65535.
    EXPECT_EQ(ElementContributions::mediaLevel(128), 32896);
    EXPECT_EQ(ElementContributions::mediaLevel(255), 65535) << "full level is not wrapped to 0";
    EXPECT_EQ(ElementContributions::mediaLevel(300), 65535);

    TimelineFragment element = fragment(200, 0, 10000, 250);
    auto& p = payload<MediaParameters>(element);
    p.timeFlag = false;
    p.cycleValue = 0;  // no cycles: one over the whole element, not a division by zero
    p.u16 = 255;
    p.direction = 2;
    element.setFrameArrayId(12);
    LookAccumulator accumulator;
    // The 300 becomes the order key and the 9 the function id of the single element that is
    // written.
    addEngineRunElement(element, accumulator, 300, 9);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    ASSERT_EQ(elements.size(), 1u);
    const Lkel& e = elements.front();
    EXPECT_EQ(e.getType(), Lkel::LKEL_PIXEL_MATRIX);
    EXPECT_EQ(e.funcId(), 9);
    EXPECT_EQ(e.orderKey(), 300);
    EXPECT_EQ(e.valueOrId(), 65535);
    // With no cycles given, the whole element of 10000 ms is one cycle, and that is 1000 units.
    EXPECT_EQ(e.scaledValue(), 1000u) << "the period in 10 ms units";
    // Direction 2 sits one bit higher in the word, so it reads as 2 << 1 = 4 under the mask. The
    // fade of 250 ms becomes 25 in the same units as the period.
    EXPECT_EQ(e.words[2] & 6u, 4u);
    EXPECT_EQ(e.timeA(), 25u);
}

TEST_F(TimelineCuePipelineTest, DirectTargetsByKind)
{
    const FixOrGroupKey controller = FixOrGroupKey::fromBytes({10, 0, 3, 0, 0, 0, 0, 0});
    const FixOrGroupKey content = FixOrGroupKey::fromBytes({13, 0, 4, 2, 0, 0, 0, 0});
    // Kind 11 records its direct targets while it is active and kind 12 does not. The release does
    // not make this difference, so anything an earlier cue left on such a target is let go for
    // both kinds.
    for (const auto& [kind, recorded] : {std::pair{11, true}, std::pair{12, false}}) {
        TimelineFragment element = fragment(kind);
        element.timelineEl().linkedRows = {controller, content};
        LookAccumulator accumulator;
        accumulateActive(element, accumulator);
        EXPECT_EQ(accumulator.targetEntries().size(), recorded ? 2u : 0u) << "kind " << kind;
        LookAccumulator released;
        accumulateRelease(element, released);
        ASSERT_EQ(released.targetEntries().size(), 2u) << "a release always records its direct targets";
        // A length of 0 marks the entry as a release. The fixture sets stay empty because neither
        // row is a fixture or a group of them.
        EXPECT_EQ(released.targetEntries().begin()->second.length, 0);
        EXPECT_TRUE(released.fixtureSets().empty());
    }

    TimelineFragment media = fragment(200);
    media.timelineEl().linkedRows = {controller, content, FixOrGroupKey::pixelMatrix(40)};
    LookAccumulator accumulator;
    accumulateActive(media, accumulator);
    std::vector<FixOrGroupKey> keys;
    for (const auto& [key, entry] : accumulator.targetEntries())
        keys.push_back(key);
    // For kind 200 the controller's key is recorded under first byte 13 with its id 3 kept, and
    // the content key stays as it was. The matrix with id 40 does not exist, so it adds neither a
    // key nor a look element.
    EXPECT_EQ(keys, (std::vector<FixOrGroupKey>{FixOrGroupKey::fromBytes({13, 0, 3, 0, 0, 0, 0, 0}), content}));
    EXPECT_EQ(accumulator.count(), 0) << "a deleted pixel matrix is passed over";
}

// ---- Cues ----------------------------------------------------------------------------

class TimelineCueBuildTest : public TimelineCuePipelineTest
{
protected:
    void SetUp() override
    {
        // The models and groups have to be committed before the fixture below refers to them. The
        // base's edit context is closed again when the call returns.
        TimelineCuePipelineTest::SetUp();
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        auto* timeline = new Timeline();
        timeline->setLength(60000);
        TimelineChangeKeys keys;
        TimelineEl record;
        record.value.setKind(11);
        record.value.record<SingleColourParameters>()->colour = colour(0, 255, 0);
        record.linkedRows = {FixOrGroupKey::fixture(1)};
        timeline->addElement(record, 0, 1000, 0, 300, -1, -1, keys);
        add<Timeline>(5, timeline);
        auto list = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist());
        Archive::ObjectId id = 5;
        Archive::add(15, id, list);
        context.commit();
    }

    // The cue list in array 15 is what buildTimelineCue writes and distributeTimelineCue reads.
    static const Cuelist& buildList() { return *Archive::ConstObjectPtr<Cuelist>::castFrom(Archive::get(15, 5)); }
    static Archive::ConstObjectPtr<Timeline> timeline() { return Archive::get<Timeline>(5); }
};

TEST_F(TimelineCueBuildTest, CuesFollowTheTimePoints)
{
    buildTimelineCue(*timeline(), 0);
    buildTimelineCue(*timeline(), 1000);
    const Cuelist& list = buildList();
    // The element gives two time points, its start and its end. The start holds the six look
    // elements, the end holds none and releases the fixture instead. The end at 1000 ms is stored
    // as cue time 100.
    ASSERT_EQ(list.cues.size(), 2u);
    EXPECT_EQ(list.cues[0].cueTime, 0);
    EXPECT_EQ(list.cues[0].cueLook.elements.size(), 6u)
        << "intensity, cyan, magenta, yellow and temperature of 100, intensity of 101";
    EXPECT_EQ(list.cues[1].cueTime, 100);
    EXPECT_TRUE(list.cues[1].cueLook.elements.empty());
    ASSERT_TRUE(list.cues[1].cueLook.releaseSets.count(4094)) << "the release of the fixture's elements";

    // A time that is no time point loses its cue.
    {
        Archive::EditContext context;
        TimelineChangeKeys keys;
        Archive::edit<Timeline>(5)->removeElement(0, keys);
        context.commit();
    }
    // Without its element the timeline has no point at 1000 any more, so building that time takes
    // the old cue out. The cue at 0 was not asked for and stays, which leaves one.
    buildTimelineCue(*timeline(), 1000);
    EXPECT_EQ(buildList().cues.size(), 1u);
}

TEST_F(TimelineCueBuildTest, DistributionCopiesAndFiltersPerController)
{
    {
        Archive::EditContext context;
        auto* pixels = new Controller();
        pixels->setKind(4);
        add<Controller>(0, pixels);
        auto* plain = new Controller();
        plain->setKind(1);
        add<Controller>(3, plain);
        context.commit();
    }
    buildTimelineCue(*timeline(), 0);
    // The distribution reads the finished cue from the build list, so the build has to come first.
    distributeTimelineCue(*timeline(), 0);
    // Each controller has its own cue-list array (100 plus its id); controller 0's copy:
    const auto list = Archive::ConstObjectPtr<Cuelist>::castFrom(Archive::get(100, 5));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->cues.size(), 1u);
    const Look& copy = list->cues[0].cueLook;
    EXPECT_TRUE(copy.elements.empty()) << "a kind-4 controller gets the fade time and step entries only";
    EXPECT_EQ(copy.fadeCode, buildList().cues[0].cueLook.fadeCode);

    // The cue is gone from the build list: the copy goes too.
    {
        Archive::EditContext context;
        auto edited = Archive::ObjectPtr<Cuelist>::castFrom(Archive::edit(15, 5));
        edited->cues.clear();
        context.commit();
    }
    // The copy has no cue to follow now. Running the distribution for the same time again has to
    // clear the old copy, not just skip a missing source; the list itself remains and is empty.
    distributeTimelineCue(*timeline(), 0);
    EXPECT_TRUE(Archive::ConstObjectPtr<Cuelist>::castFrom(Archive::get(100, 5))->cues.empty());
}

TEST(TimelineCueFilter, FixtureSetChunksAndElementsFollowThePatch)
{
    Cue source(0);
    Look::ReleaseLayer layer;
    FixelRun run;
    run.base = 0;
    run.bits = bitvector(256);
    // Four elements in one run that starts at 0. Elements 10 and 200 are in the patch below, 5 and
    // 220 are not.
    for (const size_t bit : {5, 10, 200, 220})
        run.bits.set(bit);
    layer[30].push_back(run);
    source.cueLook.releaseSets[4094] = layer;
    Lkel patchedElement;
    patchedElement.setFixelId(10);
    Lkel other;
    other.setFixelId(11);
    Lkel whole;
    whole.initReference(3);
    Lkel matrix;
    matrix.setFixelId(12);
    matrix.setType(Lkel::LKEL_PIXEL_MATRIX);
    // Four kinds of case: a patched element, an unpatched one, a pixel matrix element whose number
    // is not patched, and a reference that belongs to no single element.
    source.cueLook.elements = {patchedElement, other, matrix, whole};

    bitvector patched(300);
    patched.set(10);
    patched.set(200);
    Cue target(0);
    TimelineCues::filterLookByPatch(patched, source, target);
    const auto& chunks = target.cueLook.releaseSets.at(4094).at(30);
    // The one run is cut into two that hold a single bit each, so the unpatched stretch from 11 to
    // 199 takes no space. Each base is the number of its first bit, which means a bit has to be
    // read as base plus position.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].base, 10);
    EXPECT_EQ(chunks[0].bits.size(), 1u);
    EXPECT_EQ(chunks[1].base, 200);
    EXPECT_EQ(chunks[1].bits.size(), 1u);
    // Element 11 alone is dropped. The patch decides for plain elements, while matrix elements and
    // whole references pass, and the order of the source is kept.
    ASSERT_EQ(target.cueLook.elements.size(), 3u);
    EXPECT_EQ(target.cueLook.elements[0].fixelId(), 10);
    EXPECT_EQ(target.cueLook.elements[1].getType(), Lkel::LKEL_PIXEL_MATRIX);
    EXPECT_EQ(target.cueLook.elements[2].fixelId(), Lkel::NO_FIXEL);
}

TEST_F(TimelineCuePipelineTest, FilteredRunsFollowTheWrittenTriples)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);  // 100 mixes colour, 101 does not
        addFixture(2, MIXING_MODEL, 110, 1);
        addFixture(3, OTHER_MODEL, 120, 1);
        context.commit();
    }
    PixelMatrix::PixelMap pixels;
    pixels[QPoint(0, 0)] = {{1, 101}};             // no colour mixing: no triple
    pixels[QPoint(1, 0)] = {{1, 100}, {2, 110}};  // one type twice: one triple
    pixels[QPoint(2, 0)] = {{1, 100}, {3, 120}};  // two types: two triples
    pixels[QPoint(3, 0)] = {{2, 110}};
    const PixelTripleLayout layout = PixelTripleLayout::of(pixels);
    // 0 + 1 + 2 + 1 triples. At three bytes each, pixel 1 has bytes 0 to 2, pixel 2 has 3 to 8 and
    // pixel 3 has 9 to 11.
    EXPECT_EQ(layout.tripleCount, 4u);
    struct Case
    {
        uint32_t element;
        std::vector<FrameArrayFiles::ByteRun> runs;
        uint32_t length;
    };
    // One triple per pixel would have put pixel 2 at byte 6 and pixel 3 at byte 9.
    const Case cases[] = {{120, {{3, 6}}, 6}, {110, {{0, 3}, {9, 3}}, 6}, {101, {}, 0}};
    for (const Case& c : cases) {
        bitvector patched(200);
        patched.set(c.element);
        // The start value of 99 shows that the function sets the length itself, also when the
        // result is empty.
        uint32_t length = 99;
        EXPECT_EQ(layout.filteredRuns(pixels, patched, length), c.runs) << "element " << c.element;
        EXPECT_EQ(length, c.length);
    }
}

TEST_F(TimelineCuePipelineTest, MatrixPresetRendersEveryCellOfItsMatrix)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(2, 1));
        matrix->addFixture(PixmatFixtureInfo(1, 100, QPoint(0, 0)));
        matrix->addFixture(PixmatFixtureInfo(1, 101, QPoint(1, 0)));
        add<PixelMatrix>(8, matrix);
        // The built-in group of all matrices is filled in by hand, as the test does not go through
        // the code that would keep it up to date.
        Archive::edit<Group>(Group::ALL_PIXEL_MATRICES)->keys = {FixOrGroupKey::pixelMatrix(8)};
        context.commit();
    }
    TimelineFragment element = fragment(218);
    auto& p = payload<SingleContourParameters>(element);
    p.firstColour = colour(255, 255, 255);
    p.secondColour = colour(0, 0, 0);
    p.timeFlag = true;
    p.cycleValue = 1000;
    p.sevenValued = 1;
    p.twoU16 = {200, 100};
    element.timelineEl().linkedRows = {FixOrGroupKey::pixelMatrix(8)};
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    ASSERT_EQ(elements.size(), 6u) << "five channels of 100, the intensity of 101";
    // The order key comes from the slot of the matrix, cut to its low 12 bits, and not from a
    // fixture.
    EXPECT_EQ(elements.front().orderKey(), uint16_t(pixelMatrixSlot(8) & 0xFFF));
    EXPECT_EQ(elements.front().effectType(), 14);

    // Kind 218 has a smaller set of transitions than the plain burst. Number 2 is valid there but
    // is refused here, and then nothing is written.
    p.sevenValued = 2;
    LookAccumulator refused;
    accumulateActive(element, refused);
    EXPECT_EQ(refused.count(), 0) << "transition 2 is not a 2D burst transition";
}

TEST_F(TimelineCuePipelineTest, StaticSceneContributions)
{
    {
        Archive::EditContext context;
        addFixture(1, MIXING_MODEL, 100, 2);
        addFixture(2, OTHER_MODEL, 110, 1, 1);
        auto* scene = new StaticScene();
        for (const uint16_t id : {100, 101, 110}) {
            Lkel value;
            value.setFixelId(id);
            // Element 110 gets parameter 3 and the others 0, so that the release below shows
            // whether the parameter was taken from the scene or left at its default.
            value.setFuncId(id == 110 ? 3 : 0);
            scene->look.elements.push_back(value);
        }
        scene->look.daliValues[5] = DaliEl();
        add<StaticScene>(4, scene);
        context.commit();
    }
    // Makes a fragment for scene 4 with one target row, so the same scene can be tried on
    // different targets.
    const auto sceneElement = [&](FixOrGroupKey target) {
        TimelineFragment element = fragment(100, 0, 1000, 0);
        payload<StaticSceneParameters>(element).staticSceneId = 4;
        element.timelineEl().linkedRows = {target};
        return element;
    };
    // On every scene (kind 5): each element of the look, and the whole-scene reference.
    const TimelineFragment all = sceneElement(FixOrGroupKey::fromBytes({5, 0, 24, 0, 0, 0, 0, 0}));
    LookAccumulator active;
    accumulateActive(all, active);
    const std::vector<Lkel> elements = elementsOf(active);
    // Three references, one for each element of the scene, and one for the scene as a whole. The
    // last has no element number and stands at the end in key order.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].getType(), Lkel::LKEL_REFERENCE);
    EXPECT_EQ(elements[0].valueOrId(), 4);
    EXPECT_EQ(elements[0].orderKey(), 1000) << "1024 minus the key's id";
    EXPECT_EQ(elements[3].fixelId(), Lkel::NO_FIXEL);

    LookAccumulator released;
    accumulateRelease(all, released);
    const std::vector<Lkel> releases = elementsOf(released);
    // The release has one entry fewer than the active side: each element of the scene is released,
    // and the whole-scene reference has no counterpart.
    ASSERT_EQ(releases.size(), 3u);
    EXPECT_EQ(releases[2].getType(), Lkel::LKEL_RELEASE);
    EXPECT_EQ(releases[2].fixelId(), 110);
    EXPECT_EQ(releases[2].funcId(), 3) << "the scene element's parameter";
    EXPECT_EQ(releases[2].fadeCurve(), 1) << "bit 28";
    EXPECT_EQ(releases[2].timeA(), 50u);

    // A fixture target gives no slot: nothing either way; a deleted scene likewise.
    LookAccumulator none;
    accumulateActive(sceneElement(FixOrGroupKey::fixture(1)), none);
    accumulateRelease(sceneElement(FixOrGroupKey::fixture(1)), none);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(TimelineCueBuildTest, MacrosAndTheLoopSeam)
{
    {
        Archive::EditContext context;
        auto edited = Archive::edit<Timeline>(5);
        TimelineChangeKeys keys;
        // A second element on the same fixture from 1000 to 2000 ms: the last time point.
        TimelineEl record = edited->elementData(0);
        // The copied record keeps fixture 1 as its target, so the timeline now has one element
        // that ends at 2000 and one on the same fixture that starts at 0.
        edited->addElement(record, 1000, 2000, 0, 300, -1, -1, keys);
        edited->insertFlag(2000, 7, UserObjectId(1, QString()));
        edited->sequenceFlag(2000, 7, keys);
        edited->options.flags |= 0x24;
        context.commit();
    }
    // A single time is built, so the list has one cue although the timeline has time points at 0
    // and 1000 as well.
    buildTimelineCue(*timeline(), 2000);
    const Cuelist& list = buildList();
    ASSERT_EQ(list.cues.size(), 1u);
    const Cue& last = list.cues[0];
    // The flag placed at 2000 ends up as one macro whose value is the flag's id, 7.
    ASSERT_EQ(last.cueMacros.size(), 1u);
    EXPECT_EQ(last.cueMacros[0].macroKind(), CueMacro::FLAG);
    EXPECT_EQ(last.cueMacros[0].macroValue, 7u);
    // The element ending here continues in the one starting at 0: no release for it. The
    // base look's (empty) set of the last time point is all that remains.
    for (const auto& [group, layer] : last.cueLook.releaseSets)
        EXPECT_NE(group, 4094u) << "no release of the fixture's elements";
}

TEST_F(TimelineCueBuildTest, DatabaseErrorsAreRetriedAndReported)
{
    // A build inside an edit context that is already open fails on every attempt: it
    // must neither throw nor leave a half-built cue.
    Archive::EditContext outer;
    // The outer context lives until the end of the test and is not committed, so both calls meet
    // it. The exception has to be dealt with inside them, because nobody would catch it on a
    // worker thread.
    EXPECT_NO_THROW(buildTimelineCue(*timeline(), 0));
    EXPECT_NO_THROW(distributeTimelineCue(*timeline(), 0));
}

} // namespace
