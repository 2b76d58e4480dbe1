/*
 * Checks how the renderers for kinds 6, 209 and 2 turn a list of colours into a stepped sequence
 * and into look elements that refer to it. A test fills a parameter record and calls prepare,
 * which adds the sequence to the accumulator and leaves values such as hold on the renderer. It
 * then calls renderElement with the same renderer and accumulator, so prepare has to come first.
 * Other tests go through accumulateActive, which covers the choice of renderer and the resolving
 * of linked rows as well. Expected numbers are in ticks of 10 ms for periods and phases, in
 * 0..4095 for hold and in 0..65536 for step values.
 */
#include <gtest/gtest.h>

#include "framebuilding/element_contributions.h"
#include "framebuilding/element_target_set.h"
#include "framebuilding/look_accumulator.h"
#include "framebuilding/preset_builders.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/colour_sample_preset.h"
#include "programming/presets/colour_sequence_2d_preset.h"
#include "programming/presets/colour_sequence_preset.h"
#include "effect_renderer_test_support.h"

namespace ColourSequenceRendererTests {

using namespace effect_renderer_test;
using Values = std::vector<uint32_t>;

// Colour temperature levels 0, 51, 102 and 255 scale to these fractions.
constexpr uint32_t T0 = 0;
// 51 / 255 x 65536 is 13107.2, and the fraction is dropped.
constexpr uint32_t T51 = 13107;
constexpr uint32_t T102 = 26214;
// Full scale is 65536, not 65535, so a step value needs more than 16 bits.
constexpr uint32_t T255 = 65536;

// The four temperatures differ, so the list of function 4 alone shows which colour each step took.
const std::vector<RGBData> FOUR_COLOURS = {colour(255, 0, 0, 0), colour(0, 255, 0, 51), colour(0, 0, 255, 102),
                                           colour(255, 255, 255, 255)};

// Shared by the fixtures for kinds 209 and 2 below, which add their own element builders and reuse
// the colours and the temperature constants.
class ColourSequenceRendererTest : public EffectRendererTest
{
protected:
    // A kind-6 element stepping once every 8 s (period 800 ticks) through the colours.
    static TimelineFragment sequenceElement(const std::vector<RGBData>& colours, uint8_t order, int32_t fadeMs = 0)
    {
        // The record type must match the kind given to fragment, since the payload is accessed as
        // that type.
        TimelineFragment element = fragment(6);
        auto& p = payload<ColourSequenceParameters>(element);
        p.colours = colours;
        p.timeFlag = true;
        // With timeFlag set this is the cycle time in milliseconds: 8000 gives 800 ticks. With it
        // clear the same field counts cycles over the element, as the hold test uses it.
        p.cycleValue = 8000;
        p.i32 = fadeMs;
        p.mode = order;
        // The block size: neighbouring elements in groups of this many share one phase index. 1
        // gives every element its own.
        p.firstU16 = 1;
        return element;
    }

    static const Values& listOf(const LookAccumulator& accumulator, uint32_t sequence, uint32_t function)
    {
        // Static because the function returns a reference. A function without a list then compares
        // as an empty list and fails the expectation, where dereferencing the null pointer would
        // crash the test.
        static const Values none;
        const Values* values = accumulator.sequences().at(sequence).find(function);
        return values ? *values : none;
    }
};

TEST_F(ColourSequenceRendererTest, StepsWalkTheColoursInTheirOrder)
{
    struct Row
    {
        const char* what;
        size_t colours;
        uint8_t order;
        Values temperatures;  // function 4: one value per step, then the first again
    };
    // A list closes with its first value so that the last step has something to fade to. Four
    // colours there and back make 4 + 2 = 6 steps and so 7 values; two colours have no inner ones
    // to repeat and make 2 steps and 3 values.
    const Row rows[] = {
        {"forwards", 4, 0, {T0, T51, T102, T255, T0}},
        {"backwards keeps the list order; the engine walks it back", 4, 1, {T0, T51, T102, T255, T0}},
        {"there and back: six steps, the ends not repeated", 4, 2, {T0, T51, T102, T255, T102, T51, T0}},
        {"there and back through two colours", 2, 2, {T0, T51, T0}},
        {"one colour cannot go there and back", 1, 2, {T0, T0}},
    };
    for (const Row& row : rows) {
        // The count in a row must not exceed the four colours there are, as the end iterator is
        // computed without a check.
        const std::vector<RGBData> colours(FOUR_COLOURS.begin(), FOUR_COLOURS.begin() + long(row.colours));
        const TimelineFragment element = sequenceElement(colours, row.order);
        ColourSequencePreset renderer;
        LookAccumulator accumulator;
        // ASSERT rather than EXPECT: the lines below read sequence 0, which must exist by then.
        ASSERT_TRUE(renderer.prepare(element, ElementTargetSet(TimelineEl()), accumulator)) << row.what;
        ASSERT_EQ(accumulator.sequences().size(), 1u) << row.what;
        EXPECT_EQ(listOf(accumulator, 0, 4), row.temperatures) << row.what;
        // Brightness has as many values as temperature, so one step index fits both lists.
        EXPECT_EQ(listOf(accumulator, 0, 0).size(), row.temperatures.size()) << row.what;
        EXPECT_EQ(renderer.backwards, row.order == 1) << row.what;
    }

    // Red at full brightness: no cyan, full magenta and yellow; then green.
    const TimelineFragment element = sequenceElement({colour(255, 0, 0), colour(0, 128, 0)}, 0);
    ColourSequencePreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(element, ElementTargetSet(TimelineEl()), accumulator));
    // The green's 128 of 255 is 32896.5 on this scale and rounds up to 32897.
    EXPECT_EQ(listOf(accumulator, 0, 0), (Values{65536, 32897, 65536})) << "brightness";
    // Cyan, magenta and yellow carry the hue alone: the half-bright green still has cyan at 65536
    // and magenta at 0, because its dimness is already in function 0. Dimming the hue too would
    // count the brightness twice.
    EXPECT_EQ(listOf(accumulator, 0, 1), (Values{0, 65536, 0}));
    EXPECT_EQ(listOf(accumulator, 0, 2), (Values{65536, 0, 65536}));
    EXPECT_EQ(listOf(accumulator, 0, 3), (Values{65536, 65536, 65536}));
}

TEST_F(ColourSequenceRendererTest, HoldIsTheShareOfAStepOnItsColour)
{
    struct Row
    {
        const char* what;
        bool cycleTime;
        uint32_t speed;
        uint8_t order;
        int32_t fadeMs;
        int32_t hold;
        size_t values;
    };
    // Hold is (step - fade) x 4095 / step, rounded down. 3000 ms is 300 ticks against a step of
    // 200, so it stops at 0 instead of going negative. 20 ms is 2 ticks, too few for four steps,
    // which leaves one step, its closing value and a full hold in spite of the fade.
    const Row rows[] = {
        // P = 800, four steps of 200, 25 of them fading: 175 x 4095 / 200.
        {"fade 250 ms", true, 8000, 0, 250, 3583, 5},
        {"no fade holds the whole step", true, 8000, 0, 0, 4095, 5},
        {"a fade longer than the step leaves no hold", true, 8000, 0, 3000, 0, 5},
        {"a period shorter than the steps collapses to one", true, 20, 0, 250, 4095, 2},
        // Two cycles over 10 s: P = 500, six steps of 83, 10 fading: 73 x 4095 / 83.
        {"cycles over the element", false, 2, 2, 100, 3601, 7},
    };
    for (const Row& row : rows) {
        TimelineFragment element = sequenceElement(FOUR_COLOURS, row.order, row.fadeMs);
        auto& p = payload<ColourSequenceParameters>(element);
        // Replaces what sequenceElement set. The flag and the value change together, because the
        // flag decides whether the value is a time or a number of cycles.
        p.timeFlag = row.cycleTime;
        p.cycleValue = row.speed;
        ColourSequencePreset renderer;
        LookAccumulator accumulator;
        ASSERT_TRUE(renderer.prepare(element, ElementTargetSet(TimelineEl()), accumulator)) << row.what;
        EXPECT_EQ(renderer.hold, row.hold) << row.what;
        EXPECT_EQ(listOf(accumulator, 0, 1).size(), row.values) << row.what;
    }
}

TEST_F(ColourSequenceRendererTest, ElementsReferToTheSequenceWithTheirPhase)
{
    struct Row
    {
        const char* what;
        uint16_t spread;
        uint8_t direct;
        uint32_t index;
        uint16_t phase;
    };
    // The offset is index x period / count: element 1 of 4 gives 1 x 800 / 4 = 200, and 800 - 200
    // = 600 when not direct. An offset of 0 that is not direct gives 800, which is not wrapped to
    // 0.
    const Row rows[] = {
        {"in step, not direct: the whole period", 0, 0, 2, 800},
        {"in step, direct", 0, 1, 2, 0},
        {"spread, direct: the element's offset", 1, 1, 1, 200},
        {"spread, not direct: the period minus the offset", 1, 0, 1, 600},
        {"spread, last of four", 1, 1, 3, 600},
        {"any direct other than 1 counts as not direct", 1, 2, 1, 600},
    };
    const FixtureModelElement entry = modelElement(FixtureModelElement::CmyMixing, true);
    for (const Row& row : rows) {
        // Order 1 is what sets the backwards bit expected below, and 250 ms of fade gives the hold
        // of 3583.
        TimelineFragment element = sequenceElement(FOUR_COLOURS, 1, 250);
        auto& p = payload<ColourSequenceParameters>(element);
        p.u32 = 0xABCD0000u | row.spread;  // the upper half is not read
        p.direction = row.direct;
        element.timelineEl().firstValue = 0x13;
        ColourSequencePreset renderer;
        LookAccumulator accumulator;
        accumulator.addSequence(LookSequence());  // the preset's sequence is the second
        ASSERT_TRUE(renderer.prepare(element, ElementTargetSet(TimelineEl()), accumulator));
        renderer.renderElement(row.index, 4, 7, entry, 300, 10000, 12, 34, accumulator);
        const std::vector<Lkel> elements = elementsOf(accumulator);
        ASSERT_EQ(elements.size(), 5u) << row.what;
        for (const Lkel& e : elements) {
            EXPECT_EQ(e.getType(), Lkel::LKEL_SEQUENCE_REF) << row.what;
            EXPECT_EQ(e.sequenceReferenceId(), 1u) << row.what;
            // The first word packs the element id 7 in its low bits and the order key 300 from bit
            // 16. The shifts bind tighter than the ors, so no brackets are needed.
            EXPECT_EQ(e.words[0], 7u | 300u << 16 | 3u << 28) << row.what;
            EXPECT_EQ(e.valueA(), 800u) << row.what;
            EXPECT_EQ(e.valueB(), row.phase) << row.what;
            EXPECT_EQ(e.valueC(), 3583u) << row.what;
            EXPECT_EQ(e.words[2] & 2u, 2u) << "backwards: " << row.what;
            EXPECT_EQ(e.timeA(), 12u);
            EXPECT_EQ(e.timeB(), 34u);
            // Only the function id differs between the five.
            EXPECT_EQ(e.words[2], elements.front().words[2]);
            EXPECT_EQ(e.words[3], elements.front().words[3]);
        }
    }
}

TEST_F(ColourSequenceRendererTest, KindSixBuildsThroughTheBlockedBuilder)
{
    // The number is the id of the fixture's first element. A fixture brings two, here 100 with
    // colour and 101 with intensity alone, as the written pairs below show.
    addFixture(1, 100);
    addFixture(2, 110);
    const FixOrGroupKey controller = FixOrGroupKey::fromBytes({10, 0, 3, 0, 0, 0, 0, 0});
    TimelineFragment first = sequenceElement(FOUR_COLOURS, 0);
    payload<ColourSequenceParameters>(first).u32 = 1;
    payload<ColourSequenceParameters>(first).direction = 1;
    // The controller row adds no look element and does not count in the spread: the phases below
    // are those of two elements, not three.
    first.timelineEl().linkedRows = {FixOrGroupKey::fixture(1), controller};
    TimelineFragment second = sequenceElement(FOUR_COLOURS, 0);
    second.timelineEl().linkedRows = {FixOrGroupKey::fixture(2)};

    LookAccumulator accumulator;
    accumulateActive(first, accumulator);
    accumulateActive(second, accumulator);
    EXPECT_EQ(writtenOf(accumulator), (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4},
                                                            {101, 0}, {110, 0}, {110, 1}, {110, 2}, {110, 3},
                                                            {110, 4}, {111, 0}}))
        << "colour functions only where the type has them";
    ASSERT_EQ(accumulator.sequences().size(), 2u) << "one sequence per element";
    // Element 100 fills places 0 to 4, one per function, and 101 place 5. The second fixture
    // follows with 6 to 10 and 11. The indices below rely on this order.
    const std::vector<Lkel> elements = elementsOf(accumulator);
    EXPECT_EQ(elements[0].sequenceReferenceId(), 0u);
    EXPECT_EQ(elements[6].sequenceReferenceId(), 1u);
    EXPECT_EQ(elements[0].valueB(), 0u) << "index 0 of two";
    EXPECT_EQ(elements[5].valueB(), 400u) << "index 1 of two";
    EXPECT_EQ(elements[11].valueB(), 800u) << "in step, not direct";
    EXPECT_EQ(accumulator.targetEntries().size(), 1u) << "kind 6 records its direct targets";

    // Block size 2: both elements share index 0.
    payload<ColourSequenceParameters>(first).firstU16 = 2;
    // Index 1 divided by the block size 2 is 0, so the last element's phase falls from 400 to 0.
    LookAccumulator blocked;
    accumulateActive(first, blocked);
    EXPECT_EQ(elementsOf(blocked).back().valueB(), 0u);

    payload<ColourSequenceParameters>(first).colours.clear();
    LookAccumulator empty;
    accumulateActive(first, empty);
    EXPECT_EQ(empty.count(), 0) << "no colours, nothing to step through";
    EXPECT_TRUE(empty.sequences().empty());
}

// ---- Kind 209 ------------------------------------------------------------------------

class ColourSequence2dTest : public ColourSequenceRendererTest
{
protected:
    // Colours stepped every 8 s (period 800) along a linear shape at angle 0: on a 4 x 1
    // matrix the pixels sit at 0.125, 0.375, 0.625 and 0.875.
    static TimelineFragment haloElement(uint16_t phase, uint8_t direct, uint8_t order = 0)
    {
        TimelineFragment element = fragment(209);
        auto& p = payload<ColourSequenceContourParameters>(element);
        p.colours = FOUR_COLOURS;
        p.timeFlag = true;
        p.cycleValue = 8000;
        p.u16 = phase;
        // 1250 ms of fade is 125 ticks, a little less than the 133 ticks of a step when the order
        // is there and back, so a small hold remains to be checked.
        p.i32 = 1250;
        p.mode = order;
        p.contour.type = 0;
        p.contour.angle = 0;
        p.contour.u32 = 0;
        p.contour.u16 = 0;
        // Any non-zero value counts as direct here, unlike kind 6, where only 1 does.
        p.lastFlag = direct;
        return element;
    }

    static std::vector<uint32_t> phases(const TimelineFragment& element)
    {
        ColourSequence2dPreset renderer;
        LookAccumulator accumulator;
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(renderer.prepare(element, QSize(4, 1), accumulator));
        // An element without colour gets its intensity alone, so the result holds one phase per
        // pixel, in order of x.
        const FixtureModelElement entry = modelElement(0);
        for (int32_t x = 0; x < 4; ++x)
            renderer.renderElement(x, 0, uint32_t(x), entry, 0, 10000, 0, 0, accumulator);
        std::vector<uint32_t> result;
        for (const Lkel& e : elementsOf(accumulator))
            result.push_back(e.valueB());
        return result;
    }
};

TEST_F(ColourSequence2dTest, PixelsArePhasedAlongTheShape)
{
    struct Row
    {
        const char* what;
        uint16_t phase;
        uint8_t direct;
        std::vector<uint32_t> phases;
    };
    // Position x period gives the phase: 0.125 x 800 = 100. The 90 degrees are a quarter of the
    // period, 200 ticks, and are taken off: 100 - 200 wraps round to 700, and 300 - 200 gives 100.
    const Row rows[] = {
        {"direct", 0, 1, {100, 300, 500, 700}},
        {"not direct: the period minus the position", 0, 0, {700, 500, 300, 100}},
        {"any non-zero direct counts", 0, 2, {100, 300, 500, 700}},
        {"a phase of 90 degrees shifts by three quarters", 90, 1, {700, 100, 300, 500}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(phases(haloElement(row.phase, row.direct)), row.phases) << row.what;
}

TEST_F(ColourSequence2dTest, OrderAndHoldAsForKindSix)
{
    ColourSequence2dPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(haloElement(0, 1, 2), QSize(4, 1), accumulator));
    // Six steps of 133 ticks, 125 fading: 8 x 4095 / 133.
    EXPECT_EQ(renderer.hold, 246);
    EXPECT_EQ(*accumulator.sequences().at(0).find(4), (Values{T0, T51, T102, T255, T102, T51, T0}));
    renderer.renderElement(0, 0, 5, modelElement(0), 0, 10000, 0, 0, accumulator);
    EXPECT_EQ(elementsOf(accumulator).front().words[2] & 2u, 0u) << "there and back is not backwards";

    // A second renderer and accumulator, so that neither the state nor the sequence of the first
    // order carries over.
    ColourSequence2dPreset backwards;
    LookAccumulator other;
    ASSERT_TRUE(backwards.prepare(haloElement(0, 1, 1), QSize(4, 1), other));
    backwards.renderElement(0, 0, 5, modelElement(0), 0, 10000, 0, 0, other);
    const Lkel e = elementsOf(other).front();
    EXPECT_EQ(e.words[2] & 2u, 2u);
    EXPECT_EQ(e.getType(), Lkel::LKEL_SEQUENCE_REF);
}

TEST_F(ColourSequence2dTest, KindTwoHundredNineRendersItsMatrix)
{
    addFixture(1, 100);
    addFixture(2, 102);
    addMatrix(8, 1, {100, 101, 102, 103});
    TimelineFragment element = haloElement(0, 1);
    element.timelineEl().linkedRows = {FixOrGroupKey::pixelMatrix(8)};
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);
    EXPECT_EQ(writtenOf(accumulator), (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4},
                                                            {101, 0}, {102, 0}, {102, 1}, {102, 2}, {102, 3},
                                                            {102, 4}, {103, 0}}));
    const std::vector<Lkel> elements = elementsOf(accumulator);
    // The order key comes from the matrix's slot and keeps its low 12 bits.
    EXPECT_EQ(elements.front().orderKey(), uint16_t(pixelMatrixSlot(8) & 0xFFF));
    // Places 0 to 4 belong to element 100 and 5 to 101, so 6 is the intensity of 102, at x = 2:
    // 0.625 x 800 = 500.
    EXPECT_EQ(elements[6].valueB(), 500u) << "the third pixel";
    // The pixels share one sequence and differ in phase alone.
    EXPECT_EQ(accumulator.sequences().size(), 1u);
}

// ---- Kind 2 --------------------------------------------------------------------------

class ColourSampleTest : public ColourSequenceRendererTest
{
protected:
    // A dark red, a blue and a green stepped through every 3 s (period 300), 500 ms fading.
    static TimelineFragment sampleElement(uint16_t steps = 3)
    {
        TimelineFragment element = fragment(2);
        auto& p = payload<ColourSampleParameters>(element);
        p.colours = {colour(64, 0, 0), colour(0, 0, 128), colour(0, 255, 0, 255)};
        p.timeFlag = true;
        p.cycleValue = 3000;
        p.sampleCount = steps;
        p.firstI32 = 500;
        // The first of the three is the chase: 1 spreads the elements over the period, and other
        // values keep them in step.
        p.threeU16 = {1, 1, 0};
        p.lastFlag = 1;
        return element;
    }
};

TEST_F(ColourSampleTest, OnlyTheTintStepsAtTheFirstColoursBrightness)
{
    ColourSamplePreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(sampleElement(), ElementTargetSet(TimelineEl()), accumulator));
    // Three steps of 100 ticks, 50 fading.
    EXPECT_EQ(renderer.hold, 2047);
    // The sequence carries hue and temperature without brightness, so an element takes its
    // intensity from a plain value and the rest from references.
    const LookSequence& sequence = accumulator.sequences().at(0);
    EXPECT_EQ(sequence.find(0), nullptr) << "intensity does not step";
    // Every colour at full value: red, blue, green.
    EXPECT_EQ(*sequence.find(1), (Values{0, 65536, 65536, 0}));
    EXPECT_EQ(*sequence.find(2), (Values{65536, 65536, 0, 65536}));
    EXPECT_EQ(*sequence.find(3), (Values{65536, 0, 65536, 65536}));
    // The red and the blue are given no temperature of their own and both step at 32896; the
    // green's 255 gives full scale.
    EXPECT_EQ(*sequence.find(4), (Values{32896, 32896, T255, 32896}));

    renderer.renderElement(1, 4, 7, modelElement(FixtureModelElement::CmyMixing, true), 0, 10000, 0, 0,
                           accumulator);
    renderer.renderElement(1, 4, 8, modelElement(0), 0, 10000, 0, 0, accumulator);
    EXPECT_EQ(writtenOf(accumulator), (std::vector<Written>{{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {8, 0}}));
    const std::vector<Lkel> elements = elementsOf(accumulator);
    // The dark red's brightness 16448 on a 0..255 range: the whole sample stays dim.
    EXPECT_EQ(elements[0].getType(), Lkel::LKEL_VALUE);
    // 64 x 257 = 16448 in 16 bits, which is 64 again on the element's range of 0..255. The blue's
    // 128 and the green's 255 have no part in it.
    EXPECT_EQ(elements[0].valueOrId(), 64u);
    EXPECT_EQ(elements[5].getType(), Lkel::LKEL_VALUE) << "without colour only the static intensity";
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(elements[i].getType(), Lkel::LKEL_SEQUENCE_REF);
        EXPECT_EQ(elements[i].sequenceReferenceId(), 0u);
        EXPECT_EQ(elements[i].valueA(), 300u);
        // 1 x 300 / 4 = 75.
        EXPECT_EQ(elements[i].valueB(), 75u) << "chased, direct: index 1 of 4";
        EXPECT_EQ(elements[i].valueC(), 2047u);
    }
}

TEST_F(ColourSampleTest, ChaseAndDirectPlaceThePhase)
{
    struct Row
    {
        const char* what;
        uint16_t chase;
        uint8_t direct;
        uint32_t phase;
    };
    const Row rows[] = {
        {"chased, direct", 1, 1, 75},
        {"chased, not direct", 1, 0, 225},
        {"in step, not direct", 0, 0, 300},
        {"a chase other than 1 keeps the elements in step", 2, 1, 0},
    };
    for (const Row& row : rows) {
        TimelineFragment element = sampleElement();
        payload<ColourSampleParameters>(element).threeU16[0] = row.chase;
        payload<ColourSampleParameters>(element).lastFlag = row.direct;
        ColourSamplePreset renderer;
        LookAccumulator accumulator;
        ASSERT_TRUE(renderer.prepare(element, ElementTargetSet(TimelineEl()), accumulator));
        renderer.renderElement(1, 4, 7, modelElement(FixtureModelElement::CmyMixing), 0, 10000, 0, 0, accumulator);
        // The last look element is a colour reference. The first is the static intensity, which
        // has no phase to check.
        EXPECT_EQ(elementsOf(accumulator).back().valueB(), row.phase) << row.what;
    }
}

TEST_F(ColourSampleTest, StepsBeyondThePaletteAndKindTwo)
{
    ColourSamplePreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(sampleElement(5), ElementTargetSet(TimelineEl()), accumulator));
    // Five steps are asked of three colours: the list has the three and the first again, so the
    // palette is not repeated to fill the count.
    EXPECT_EQ(accumulator.sequences().at(0).find(1)->size(), 4u) << "a short palette steps through what it holds";

    addFixture(1, 100);
    TimelineFragment element = sampleElement();
    element.timelineEl().linkedRows = {FixOrGroupKey::fixture(1), FixOrGroupKey::fromBytes({10, 0, 3, 0, 0, 0, 0, 0})};
    LookAccumulator built;
    accumulateActive(element, built);
    EXPECT_EQ(writtenOf(built), (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {101, 0}}));
    EXPECT_EQ(built.targetEntries().size(), 1u) << "kind 2 records its direct targets";

    payload<ColourSampleParameters>(element).sampleCount = 0;
    LookAccumulator none;
    accumulateActive(element, none);
    EXPECT_EQ(none.count(), 0) << "no steps, nothing to render";
}

} // namespace ColourSequenceRendererTests
