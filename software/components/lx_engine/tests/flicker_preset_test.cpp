#include <gtest/gtest.h>

#include "effect_renderer_test_support.h"
#include "framebuilding/element_contributions.h"
#include "framebuilding/preset_builders.h"
#include "framebuilding/renderer_random.h"
#include "presets/parameter_records.h"
#include "programming/presets/flicker_preset.h"

namespace flicker_preset_test {

using namespace effect_renderer_test;

// The Flicker template: red, orange and yellow, each with colour-temperature level 128.
ColourGradient flickerGradient()
{
    ColourGradient gradient;
    gradient.pointIndex(9830, colour(255, 0, 0));
    gradient.pointIndex(0x8000, colour(255, 191, 30));
    gradient.pointIndex(55705, colour(255, 234, 0));
    return gradient;
}

class FlickerPresetTest : public EffectRendererTest
{
protected:
    TimelineFragment flicker(uint16_t seed, uint8_t sharedSeed)
    {
        TimelineFragment element = fragment(9);
        auto& p = payload<FlickerParameters>(element);
        p.gradient = flickerGradient();
        p.period = 300000;
        p.firstU16 = seed;
        p.flag = sharedSeed;
        p.fourU16 = {33, 128, 106, 51};
        p.legacyFlag = false;
        return element;
    }

    // The seeds of the intensity elements of n elements rendered in order.
    static std::vector<uint16_t> seedsOf(const TimelineFragment& element, uint32_t n)
    {
        FlickerPreset renderer;
        LookAccumulator accumulator;
        EXPECT_TRUE(renderer.prepare(element, listSet({}), accumulator));
        const FixtureModelElement entry = modelElement(0);
        for (uint32_t i = 0; i < n; ++i)
            renderer.renderElement(i, n, 10 + i, entry, 0, 5000, 0, 0, accumulator);
        std::vector<uint16_t> seeds;
        for (const Lkel& e : elementsOf(accumulator))
            seeds.push_back(FlickerPreset::unpackSeed(e));
        return seeds;
    }

    // The first n draws over 0..65536 from the generator seeded with seed, as 16 bits.
    static std::vector<uint16_t> draws(uint16_t seed, uint32_t n)
    {
        MinstdDraws random(seed);
        std::vector<uint16_t> values;
        for (uint32_t i = 0; i < n; ++i)
            values.push_back(uint16_t(drawRandomInteger(random, 0, 65536)));
        return values;
    }
};

TEST_F(FlickerPresetTest, SharedSeedGivesEveryElementThePrepareDraw)
{
    const uint16_t first = draws(42911, 1).front();
    EXPECT_EQ(seedsOf(flicker(42911, 1), 4), std::vector<uint16_t>(4, first));
    EXPECT_EQ(seedsOf(flicker(23527, 0), 4), draws(23527, 4)) << "each later element takes a fresh draw";
    EXPECT_EQ(seedsOf(flicker(0, 1), 1), draws(1, 1)) << "seed 0 acts as 1";
    EXPECT_EQ(seedsOf(flicker(23527, 2), 2), draws(23527, 2)) << "only 1 shares the seed";
}

TEST_F(FlickerPresetTest, SeedPacking)
{
    Lkel element;
    element.clear();
    FlickerPreset::packSeed(element, 0xABCD);
    EXPECT_EQ(element.nibbleBits(), 0xD);
    EXPECT_EQ((element.words[2] >> 5) & 0xFFu, 0xBCu);
    EXPECT_EQ((element.words[2] >> 16) & 0xFu, 0xAu);
    EXPECT_EQ(element.words[2] & ~((0xFFu << 5) | (0xFu << 16)), 0u) << "nothing else is touched";
    EXPECT_EQ(FlickerPreset::unpackSeed(element), 0xABCD);

    // A draw of 65536 packs as seed 0.
    FlickerPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(flicker(1, 1), listSet({}), accumulator));
    renderer.seed = 65536;
    renderer.renderElement(0, 1, 10, modelElement(0), 0, 5000, 0, 0, accumulator);
    EXPECT_EQ(FlickerPreset::unpackSeed(elementsOf(accumulator).front()), 0);
}

TEST_F(FlickerPresetTest, IntensityAndColourReferenceElements)
{
    TimelineFragment element = flicker(42911, 1);
    payload<FlickerParameters>(element).fourU16 = {0x1221, 128, 106, 0x0133};
    element.timelineEl().firstValue = 0x13;
    FlickerPreset renderer;
    LookAccumulator accumulator;
    accumulator.addSequence(LookSequence());
    ASSERT_TRUE(renderer.prepare(element, listSet({}), accumulator));
    EXPECT_EQ(renderer.sequenceIndex, 1) << "the sequence is appended after those already held";
    ASSERT_EQ(accumulator.sequences().size(), 2u);
    EXPECT_EQ(renderer.maximumBrightness, 0x10000u);

    renderer.renderElement(0, 1, 7, modelElement(FixtureModelElement::CmyMixing, true), 12, 5000, 20, 30, accumulator);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    ASSERT_EQ(elements.size(), 5u);
    const uint16_t seed = draws(42911, 1).front();
    for (const Lkel& e : elements) {
        SCOPED_TRACE(int(e.funcId()));
        EXPECT_EQ(e.fixelId(), 7);
        EXPECT_EQ(e.orderKey(), 12);
        EXPECT_EQ(e.fadeCurve(), 3);
        EXPECT_EQ(e.timeA(), 20u);
        EXPECT_EQ(e.timeB(), 30u);
        EXPECT_EQ(FlickerPreset::unpackSeed(e), seed);
        EXPECT_EQ(e.scaledValue(), 150000u) << "half the duration";
        if (e.funcId() == 0) {
            EXPECT_EQ(e.getType(), Lkel::LKEL_FLICKER);
            EXPECT_EQ(e.value(), 255) << "the brightest sample at full level";
            EXPECT_EQ(e.word3(), 0x336A8021u) << "all four profile bytes";
        } else {
            EXPECT_EQ(e.getType(), Lkel::LKEL_FLICKER_COLOUR);
            EXPECT_EQ(e.sequenceReferenceId(), 1);
            EXPECT_EQ(e.word3(), 0x21u) << "the first profile byte alone";
        }
    }

    // A type with Intensity only gets the flicker element alone.
    LookAccumulator plain;
    renderer.renderElement(0, 1, 8, modelElement(0), 0, 5000, 0, 0, plain);
    EXPECT_EQ(writtenOf(plain), (std::vector<Written>{{8, 0}}));
}

TEST_F(FlickerPresetTest, SamplePositions)
{
    struct Row
    {
        uint32_t j;
        bool upperHalf;
        uint16_t position;
    };
    for (const Row& row : {Row{0, false, 0}, Row{1, false, 3449}, Row{19, false, 65535}, Row{0, true, 32767},
                           Row{1, true, 34492}, Row{19, true, 65535}})
        EXPECT_EQ(FlickerPreset::samplePosition(row.j, 20, row.upperHalf), row.position)
            << row.j << (row.upperHalf ? " upper half" : "");
}

TEST_F(FlickerPresetTest, ColourSequenceFromTheGradient)
{
    uint32_t brightest = 0;
    const LookSequence sequence = FlickerPreset::colourSequence(flickerGradient(), false, 20, brightest);
    EXPECT_EQ(brightest, 0x10000u);
    ASSERT_EQ(sequence.values.size(), 4u) << "cyan, magenta, yellow and colour temperature; no intensity list";
    EXPECT_EQ(sequence.find(0), nullptr);
    for (uint32_t function = 1; function <= 4; ++function)
        ASSERT_EQ(sequence.find(function)->size(), 20u) << "unclosed: no repeated first value";
    // Before the first point: red. After the last: yellow.
    EXPECT_EQ(sequence.find(1)->front(), 0u);
    EXPECT_EQ(sequence.find(2)->front(), 65536u);
    EXPECT_EQ(sequence.find(3)->front(), 65536u);
    EXPECT_EQ(sequence.find(4)->front(), 32896u);
    EXPECT_EQ(sequence.find(2)->back(), (255u - 234u) * 65536u / 255u);
    EXPECT_EQ(sequence.find(3)->back(), 65536u);

    // Black points: brightness 1 and every sample full cyan, magenta and yellow.
    ColourGradient black;
    black.pointIndex(0, colour(0, 0, 0));
    black.pointIndex(65535, colour(0, 0, 0));
    const LookSequence dark = FlickerPreset::colourSequence(black, false, 20, brightest);
    EXPECT_EQ(brightest, 1u);
    for (uint32_t function = 1; function <= 3; ++function)
        EXPECT_EQ(*dark.find(function), std::vector<uint32_t>(20, 65536u));

    // A dim gradient is rescaled so that its brightest sample is at full level:
    // brightness (128 x 65536 + 128) / 255 = 32897; 128 -> 254, 64 -> 127.
    ColourGradient dim;
    dim.pointIndex(0, colour(128, 64, 0));
    const LookSequence rescaled = FlickerPreset::colourSequence(dim, false, 20, brightest);
    EXPECT_EQ(brightest, 32897u);
    EXPECT_EQ(rescaled.find(1)->front(), 257u);
    EXPECT_EQ(rescaled.find(2)->front(), 32896u);
    EXPECT_EQ(rescaled.find(3)->front(), 65536u);
}

TEST_F(FlickerPresetTest, UpperHalfSamplesFromTheMiddleUp)
{
    // Red to yellow: over the upper half the green starts near half and climbs to full.
    ColourGradient gradient;
    gradient.pointIndex(0, colour(255, 0, 0));
    gradient.pointIndex(65535, colour(255, 255, 0));
    uint32_t brightest = 0;
    const LookSequence whole = FlickerPreset::colourSequence(gradient, false, 20, brightest);
    const LookSequence upper = FlickerPreset::colourSequence(gradient, true, 20, brightest);
    EXPECT_EQ(whole.find(2)->front(), 65536u) << "the whole gradient starts at red";
    const uint32_t orange = (255u - 127u) * 65536u / 255u;
    EXPECT_EQ(upper.find(2)->front(), orange);
    for (const uint32_t magenta : *upper.find(2))
        EXPECT_LE(magenta, orange) << "no sample below orange";
    EXPECT_EQ(upper.find(2)->back(), 0u);
}

TEST_F(FlickerPresetTest, RescaledSamplesNeverPassFull)
{
    // No sample lands on the dim red point: the brightest sample (at 32767) keeps red 3
    // unnormalised while its brightness has fallen to 711, so 3 x 65536 / 711 = 276. Taken
    // as 8 bits it would wrap to 20 and show the brightest sample nearly black; it stays
    // at full red.
    ColourGradient dim;
    dim.pointIndex(30000, colour(3, 0, 0));
    dim.pointIndex(65535, colour(0, 0, 0));
    uint32_t brightest = 0;
    const LookSequence sequence = FlickerPreset::colourSequence(dim, true, 20, brightest);
    EXPECT_EQ(brightest, 711u);
    EXPECT_EQ(sequence.find(1)->front(), 0u);
    EXPECT_EQ(sequence.find(2)->front(), 65536u);
}

TEST_F(FlickerPresetTest, KindNineRendersWithoutDirectTargets)
{
    addFixture(1, 100);
    TimelineFragment element = flicker(42911, 1);
    element.timelineEl().linkedRows = {FixOrGroupKey::fixture(1), FixOrGroupKey::fromBytes({10, 0, 3, 0, 0, 0, 0, 0})};
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);
    EXPECT_EQ(writtenOf(accumulator),
              (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {101, 0}}));
    EXPECT_EQ(accumulator.sequences().size(), 1u);
    EXPECT_TRUE(accumulator.targetEntries().empty()) << "kind 9 records no direct targets";
}

} // namespace flicker_preset_test
