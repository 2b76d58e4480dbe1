/*
 * Checks the look elements that the rainbow effects write for cyan, magenta and yellow, in one
 * dimension with RainbowPreset and over a matrix with Rainbow2dPreset. A test fills the payload of
 * a fragment, calls prepare() once with it and then renderElement() for each element, which adds
 * its results to a LookAccumulator. The checks read period, phase, step period, span and flag bits
 * out of those results. The last test goes through accumulateActive() instead, to see that each
 * fragment kind reaches its own renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/colour_conversion.h"
#include "effect_renderer_test_support.h"
#include "framebuilding/element_contributions.h"
#include "framebuilding/preset_builders.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/rainbow_preset.h"

namespace rainbow_preset_test {

using namespace effect_renderer_test;

class RainbowPresetTest : public EffectRendererTest
{
protected:
    // A 1000 ms cycle (100 ticks) from the given colour.
    static TimelineFragment rainbow(const RGBData& start, uint16_t spread, uint8_t direct, uint8_t anticlockwise)
    {
        // The payload is a reference into the fragment, so the assignments below fill the fragment
        // that is returned.
        TimelineFragment element = fragment(3);
        auto& p = payload<RainbowParameters>(element);
        p.colour = start;
        p.timeFlag = true;
        p.cycleValue = 1000;
        // Despite their general names, u32 carries the spread and i32 its scale, where 0x10000
        // stands for 1.
        p.u32 = spread;
        p.i32 = 0x10000;
        p.direction = direct;
        p.threeValued = anticlockwise;
        return element;
    }

    // The look elements of one element of n at index i.
    static std::vector<Lkel> render(const TimelineFragment& element, uint32_t i, uint32_t n,
                                    const FixtureModelElement& entry)
    {
        // Renderer and accumulator are new for each call, so no result depends on an earlier one.
        RainbowPreset renderer;
        LookAccumulator accumulator;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(renderer.prepare(element, listSet({}), accumulator));
        renderer.renderElement(i, n, 7, entry, 0, 10000, 0, 0, accumulator);
        return elementsOf(accumulator);
    }

    // The hue is a fraction of a full turn of 0x10000. Multiplied by the period and shifted right
    // by 16 it becomes a phase in ticks: a hue of 0x5555 with 100 ticks gives 33.
    static uint32_t hueOf(const RGBData& c)
    {
        uint32_t h = 0, s = 0, v = 0;
        rgbToHsv8(c.red, c.green, c.blue, h, s, v);
        return h;
    }

    // Built once and shared by all tests, hence const. A test that needs other ranges changes a
    // copy.
    static const FixtureModelElement& mixing()
    {
        static const FixtureModelElement entry = modelElement(FixtureModelElement::CmyMixing, true);
        return entry;
    }
};

TEST_F(RainbowPresetTest, ChannelsOfAnElement)
{
    const std::vector<Lkel> elements = render(rainbow(colour(0, 255, 0, 255), 0, 0, 0), 0, 1, mixing());
    ASSERT_EQ(elements.size(), 5u);
    // Intensity and colour temperature are static.
    EXPECT_EQ(elements[0].funcId(), 0);
    EXPECT_EQ(elements[0].value(), 255);
    EXPECT_EQ(elements[0].effectType(), 0);
    EXPECT_EQ(elements[0].valueA(), 0);
    EXPECT_EQ(elements[4].funcId(), 4);
    EXPECT_EQ(elements[4].value(), 255);
    EXPECT_EQ(elements[4].effectType(), 0);
    // Cyan, magenta and yellow run the hue wheel from their range starts, all with one
    // period and phase; full saturation spans half of each range.
    for (uint8_t function = 1; function <= 3; ++function) {
        // The results come in the order of their function numbers, so the index is the function as
        // well.
        const Lkel& e = elements[function];
        SCOPED_TRACE(int(function));
        EXPECT_EQ(e.funcId(), function);
        EXPECT_EQ(e.getType(), Lkel::LKEL_VALUE);
        EXPECT_EQ(e.value(), 0);
        // Cyan, magenta and yellow have the effect types 7, 8 and 9.
        EXPECT_EQ(e.effectType(), 6 + function);
        EXPECT_EQ(e.subIndexByte(), 128);
        EXPECT_EQ(e.valueA(), 100);
        // The product is formed before the shift, and the remainder keeps the phase below the
        // period of 100.
        EXPECT_EQ(e.valueB(), (100 * hueOf(colour(0, 255, 0)) >> 16) % 100);
        EXPECT_EQ(e.valueC(), 100);
        EXPECT_EQ(e.words[2] & 1u, 0u);
    }

    // A grey start colour does not move: span 0 everywhere.
    for (const Lkel& e : render(rainbow(colour(128, 128, 128), 0, 0, 0), 0, 1, mixing())) {
        // Intensity and colour temperature are left out, as they are static and have no part in
        // the wheel.
        if (e.funcId() >= 1 && e.funcId() <= 3) {
            EXPECT_EQ(e.subIndexByte(), 0);
        }
    }

    // Intensity only: one static element and no wheel.
    const std::vector<Lkel> plain = render(rainbow(colour(255, 0, 0), 1, 1, 0), 0, 1, modelElement(0));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].funcId(), 0);
    EXPECT_EQ(plain[0].effectType(), 0);

    // The inverted-range flag of cyan goes into bit 0 of all three.
    const FixtureModelElement inverted = modelElement(FixtureModelElement::CmyMixing, false, true);
    // Intensity is part of this loop too and must keep the bit clear.
    for (const Lkel& e : render(rainbow(colour(255, 0, 0), 0, 0, 0), 0, 1, inverted))
        EXPECT_EQ(e.words[2] & 1u, e.funcId() == 0 ? 0u : 1u) << int(e.funcId());
}

TEST_F(RainbowPresetTest, PhasesAlongTheElements)
{
    const RGBData start = colour(0, 0, 255);
    // The start colour shifts each element by the same number of ticks, so it is added to every
    // expected phase below.
    const uint32_t hueTicks = (100 * hueOf(start)) >> 16;
    struct Row
    {
        uint16_t spread;
        uint8_t direct;
        uint32_t index;
        // For spread 1 this is index x 100 / 4 plus the hue, so index 1 has an offset of 25. With
        // direct 0 the offset runs backwards, 100 - 25 = 75, while index 0 stays at 0.
        uint32_t phase;
        // The whole period for spreads 0, 1 and 3, but the period divided by the number of
        // elements for 2 and 4: 100 / 4 = 25.
        uint32_t stepPeriod;
        // Set for spreads 3 and 4, which otherwise expect the phases and step periods of spreads 0
        // and 2.
        uint8_t spreadFlag;
    };
    // Four elements, a period of 100 ticks.
    const Row rows[] = {
        {0, 0, 3, hueTicks, 100, 0},  // spread 0: one phase for all, whatever direct says
        {0, 1, 3, hueTicks, 100, 0},
        {1, 1, 1, (25 + hueTicks) % 100, 100, 0},
        {1, 0, 1, (75 + hueTicks) % 100, 100, 0},
        {1, 0, 0, hueTicks, 100, 0},
        {2, 1, 2, (50 + hueTicks) % 100, 25, 0},
        {3, 1, 2, hueTicks, 100, 1},
        {4, 1, 3, (75 + hueTicks) % 100, 25, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "spread " << row.spread << " direct " << int(row.direct) << " index "
                                          << row.index);
        // Index 1 is cyan. It stands for all three colours, as ChannelsOfAnElement has shown that
        // they share period and phase.
        const Lkel cyan = render(rainbow(start, row.spread, row.direct, 0), row.index, 4, mixing())[1];
        EXPECT_EQ(cyan.valueB(), row.phase);
        EXPECT_EQ(cyan.valueC(), row.stepPeriod);
        EXPECT_EQ(cyan.smallBits(), row.spreadFlag);
    }

    // The spread scale stretches the spread: two counts per period halve the offsets.
    TimelineFragment scaled = rainbow(start, 1, 1, 0);
    payload<RainbowParameters>(scaled).i32 = 0x20000;
    // The offset of 25 halves to 12.5 and is cut to 12, not rounded up.
    EXPECT_EQ(render(scaled, 1, 4, mixing())[1].valueB(), (12 + hueTicks) % 100);
}

TEST_F(RainbowPresetTest, AnticlockwiseTurnsTheHueAndTheRamp)
{
    const RGBData start = colour(0, 255, 0);
    const uint32_t hue = hueOf(start);
    struct Row
    {
        uint8_t direct;
        // Takes three values: 1 mirrors the hue and turns the ramp, while 2 turns the ramp but
        // leaves the hue as it is.
        uint8_t anticlockwise;
        // With direct 0 and 1, an anticlockwise value of 1 swaps the result, so setting both gives
        // no ramp again.
        bool ramp;
        // Mirrored on the full turn: a hue of 0x5555 becomes 0x10000 - 0x5555 = 0xAAAB.
        uint32_t hue;
    };
    for (const Row& row : {Row{0, 0, false, hue}, Row{1, 0, true, hue}, Row{0, 1, true, 0x10000 - hue},
                           Row{1, 1, false, 0x10000 - hue}, Row{0, 2, true, hue}}) {
        SCOPED_TRACE(::testing::Message() << "direct " << int(row.direct) << " anticlockwise " << int(row.anticlockwise));
        RainbowPreset renderer;
        LookAccumulator accumulator;
        ASSERT_TRUE(renderer.prepare(rainbow(start, 0, row.direct, row.anticlockwise), listSet({}), accumulator));
        // Read from the renderer after prepare(), so the mirrored hue is already in place before
        // an element is rendered.
        EXPECT_EQ(renderer.colour.hue, row.hue);
        renderer.renderElement(0, 1, 7, mixing(), 0, 10000, 0, 0, accumulator);
        const std::vector<Lkel> elements = elementsOf(accumulator);
        EXPECT_EQ(elements[0].words[2] & 2u, 0u) << "the static intensity carries no ramp";
        // Bit 1 of this word is the ramp flag; bit 0 next to it is the flag for an inverted range.
        EXPECT_EQ((elements[1].words[2] & 2u) != 0, row.ramp);
    }
}

TEST_F(RainbowPresetTest, TwoDimensionalPhasesFollowTheShape)
{
    TimelineFragment element = fragment(201);
    auto& p = payload<RainbowContourParameters>(element);
    // Red has hue 0, so the expected phases come from the shape alone, with no ticks added for the
    // start colour.
    p.colour = colour(255, 0, 0);
    p.timeFlag = true;
    // 2000 ms make a period of 200 ticks.
    p.cycleValue = 2000;
    // Along the row: 0.125, 0.375, 0.625 and 0.875.
    p.contour.type = EffectShape::Linear;
    p.contour.angle = 0;
    const QSize size(4, 1);
    // Gives the position of each pixel along the shape, from which the expected phases are worked
    // out.
    ShapeField field;
    field.init(EffectShape::fromContour(p.contour), 4, 1);
    for (const uint8_t direct : {uint8_t(0), uint8_t(1)}) {
        // p refers to the payload inside element, so this changes what the next prepare() reads.
        p.direction = direct;
        Rainbow2dPreset renderer;
        LookAccumulator accumulator;
        ASSERT_TRUE(renderer.prepare(element, size, accumulator));
        for (int32_t x = 0; x < 4; ++x) {
            // Each pixel gets its own accumulator, so the five results belong to it alone and can
            // be found by function number.
            LookAccumulator one;
            renderer.renderElement(x, 0, 7, mixing(), 0, 10000, 0, 0, one);
            const std::vector<Lkel> elements = elementsOf(one);
            ASSERT_EQ(elements.size(), 5u);
            const int64_t a = int64_t(std::trunc(200.0 * field.valueAt(x, 0)));
            // For x = 0 the value 0.125 gives 25 ticks, or 200 - 25 = 175 when direct is 0. Adding
            // the period before the last remainder keeps the result within 0 to 199, also for a
            // negative value.
            const int64_t expected = ((direct ? a : 200 - a) % 200 + 200) % 200;
            for (uint8_t function = 1; function <= 3; ++function) {
                SCOPED_TRACE(::testing::Message() << "direct " << int(direct) << " x " << x << " function "
                                                  << int(function));
                EXPECT_EQ(elements[function].valueA(), 200);
                EXPECT_EQ(elements[function].valueB(), expected);
                EXPECT_EQ(elements[function].valueC(), 200);
                EXPECT_EQ(elements[function].effectType(), 6 + function);
                EXPECT_EQ(elements[function].smallBits(), 0);
                // The ramp bit stays clear in both directions here: in two dimensions direct
                // changes the phase only, whereas in one dimension it sets the ramp as well.
                EXPECT_EQ(elements[function].words[2] & 2u, 0u);
            }
        }
    }
}

TEST_F(RainbowPresetTest, SpanBytesPerFunctionOrFromCyan)
{
    // Magenta's range is a single value: it has no span of its own.
    FixtureModelElement entry = mixing();
    // Index 2 is magenta. The entry is a copy, so the shared one from mixing() keeps its ranges.
    entry.parameters[2].ranges = {ParamRange(50, 50, QString(), ParamRange::Proportional)};
    std::vector<Lkel> oneD = render(rainbow(colour(255, 0, 0), 0, 0, 0), 0, 1, entry);
    EXPECT_EQ(oneD[1].subIndexByte(), 128);
    EXPECT_EQ(oneD[2].subIndexByte(), 0) << "magenta from its own range";
    EXPECT_EQ(oneD[3].subIndexByte(), 128);

    TimelineFragment element = fragment(201);
    // Cycle and contour keep the values that fragment() gave them, as only the spans are compared
    // here.
    auto& p = payload<RainbowContourParameters>(element);
    p.colour = colour(255, 0, 0);
    Rainbow2dPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(element, QSize(1, 1), accumulator));
    renderer.renderElement(0, 0, 7, entry, 0, 10000, 0, 0, accumulator);
    const std::vector<Lkel> twoD = elementsOf(accumulator);
    // Magenta is included: it gets 128 although its own range has no width, where the
    // one-dimensional renderer gave 0.
    for (uint8_t function = 1; function <= 3; ++function)
        EXPECT_EQ(twoD[function].subIndexByte(), 128) << "every span from the cyan range";

    // With identical ranges both give the same.
    oneD = render(rainbow(colour(255, 0, 0), 0, 0, 0), 0, 1, mixing());
    for (uint8_t function = 1; function <= 3; ++function)
        EXPECT_EQ(oneD[function].subIndexByte(), 128);
}

// One renderer over the elements of several fixture types, in turn, gives each element
// what a renderer of that element alone gives: the spans kept from one element are not
// carried to a type with other ranges, even when its entry lies where the last one did.
TEST_F(RainbowPresetTest, SpansFollowEachElementsType)
{
    const TimelineFragment element = rainbow(colour(255, 64, 0), 1, 1, 0);
    // Only cyan and yellow get other ranges; magenta keeps that of mixing(). A span taken over
    // from the wrong type or the wrong function would therefore show.
    FixtureModelElement narrow = mixing();
    narrow.parameters[1].ranges = {ParamRange(20, 120, QString(), ParamRange::Proportional)};
    narrow.parameters[3].ranges = {ParamRange(10, 200, QString(), ParamRange::Proportional | ParamRange::Inverted)};
    const FixtureModelElement inverted = modelElement(FixtureModelElement::CmyMixing, false, true);
    // The second and third element have the same type, so spans may be kept between them. The last
    // one returns to the first type after two others have been used.
    const FixtureModelElement* order[] = {&mixing(), &narrow, &narrow, &inverted, &mixing()};
    RainbowPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(element, listSet({}), accumulator));
    // Keeps one address while its contents change, so a renderer that told types apart by address
    // alone would fail.
    FixtureModelElement reused;
    std::vector<Lkel> expected;
    for (uint32_t i = 0; i < 5; ++i) {
        // The same entry object with the contents of each type in turn.
        reused = *order[i];
        renderer.renderElement(i, 5, 7 + i, reused, 0, 10000, 0, 0, accumulator);
        RainbowPreset alone;
        LookAccumulator own;
        ASSERT_TRUE(alone.prepare(element, listSet({}), own));
        // Uses the same index, count and element id as the shared renderer, so phases and ids
        // agree and only wrongly kept spans can make a difference.
        alone.renderElement(i, 5, 7 + i, *order[i], 0, 10000, 0, 0, own);
        const std::vector<Lkel> elements = elementsOf(own);
        expected.insert(expected.end(), elements.begin(), elements.end());
    }
    const std::vector<Lkel> together = elementsOf(accumulator);
    ASSERT_EQ(together.size(), expected.size());
    // Compares the whole Lkel byte by byte, so flags and fields that the other tests do not read
    // count as well.
    for (size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(std::memcmp(&together[i], &expected[i], sizeof(Lkel)), 0) << "element " << i;
    // Each of the first two elements gives five results, so index 1 is cyan of the first and index
    // 6 cyan of the second. If these spans were equal, the comparison above would prove nothing.
    EXPECT_NE(together[1].subIndexByte(), together[6].subIndexByte()) << "the types' spans differ";
}

TEST_F(RainbowPresetTest, KindsDispatchToTheirBuilders)
{
    addFixture(1, 100);
    // A key that is no fixture. It is linked next to fixture 1 below and must add nothing to the
    // written list.
    const FixOrGroupKey controller = FixOrGroupKey::fromBytes({10, 0, 3, 0, 0, 0, 0, 0});
    TimelineFragment chase = rainbow(colour(255, 0, 0), 1, 1, 0);
    payload<RainbowParameters>(chase).firstU16 = 2;  // one block of two elements
    chase.timelineEl().linkedRows = {FixOrGroupKey::fixture(1), controller};
    LookAccumulator accumulator;
    // Picks the renderer from the fragment's kind, where the tests above create theirs directly.
    accumulateActive(chase, accumulator);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    // Pairs of element and function. Element 100 has colour mixing and gets all five functions,
    // while 101 gets its intensity only.
    ASSERT_EQ(writtenOf(accumulator),
              (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {101, 0}}));
    EXPECT_EQ(accumulator.targetEntries().size(), 1u) << "kind 3 records its direct targets";

    // The matrix holds the same two elements as the fixture, so the two-dimensional kind must
    // write the same pairs.
    addMatrix(8, 1, {100, 101});
    TimelineFragment halo = fragment(201);
    payload<RainbowContourParameters>(halo).colour = colour(255, 0, 0);
    halo.timelineEl().linkedRows = {FixOrGroupKey::pixelMatrix(8)};
    LookAccumulator matrix;
    accumulateActive(halo, matrix);
    EXPECT_EQ(writtenOf(matrix), (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {101, 0}}));
    // Type 7 is cyan's, the same as from the one-dimensional renderer.
    EXPECT_EQ(elementsOf(matrix)[1].effectType(), 7);
}

} // namespace rainbow_preset_test
