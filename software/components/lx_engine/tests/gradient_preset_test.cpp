/*
 * Checks how the gradient presets turn a position on a colour gradient into static intensity,
 * cyan, magenta, yellow and colour-temperature values. A test fills the payload of a timeline
 * fragment, prepare() takes it over, and renderElement() writes the channels the model element can
 * use into a LookAccumulator, from which they are read back. The one-dimensional preset takes its
 * position from an element's index and the count, the two-dimensional one from a shape laid over
 * the pixel matrix. Where linked rows, blocks or matrix cells matter, accumulateActive() runs the
 * whole path instead of a renderer called directly.
 */
#include <gtest/gtest.h>

#include "effect_renderer_test_support.h"
#include "framebuilding/element_contributions.h"
#include "framebuilding/element_target_set.h"
#include "framebuilding/preset_builders.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/colour_gradient_preset.h"
#include "programming/presets/fx_element.h"

namespace gradient_preset_test {

using namespace effect_renderer_test;

// Intensity, cyan, magenta, yellow and colour-temperature DMX values of one element.
using Values = std::vector<uint16_t>;

class GradientPresetTest : public EffectRendererTest
{
protected:
    // Checks as it collects, so a test that reads its values through here also fails if a channel
    // carries an effect or is no plain value. The values keep the order in which the accumulator's
    // elements are listed, which the expected lists rely on.
    static Values valuesOf(const LookAccumulator& accumulator)
    {
        Values values;
        for (const Lkel& e : elementsOf(accumulator)) {
            EXPECT_EQ(e.getType(), Lkel::LKEL_VALUE);
            EXPECT_EQ(e.effectType(), 0) << "static values";
            values.push_back(e.value());
        }
        return values;
    }

    // The values of element i of n of a kind-1 preset over the gradient.
    static Values render(const ColourGradient& gradient, uint32_t i, uint32_t n,
                         const FixtureModelElement& entry = modelElement(FixtureModelElement::CmyMixing, true))
    {
        TimelineFragment element = fragment(1);
        payload<GradientParameters>(element).gradient = gradient;
        // A new renderer and accumulator for each call keep one result from leaking into the next.
        // The index and count go straight to renderElement(), so the empty list given to prepare()
        // does not limit them.
        ColourGradientPreset renderer;
        LookAccumulator accumulator;
        EXPECT_TRUE(renderer.prepare(element, listSet({}), accumulator));
        renderer.renderElement(i, n, 7, entry, 0, 5000, 0, 0, accumulator);
        return valuesOf(accumulator);
    }

    static ColourGradient redToBlue()
    {
        // The points sit at both ends of the position range, so the first and last element hit
        // them exactly. Their fourth colour values differ, 0 and 255, and come out as the fifth
        // channel; colours made without one give 128 there.
        ColourGradient gradient;
        gradient.pointIndex(0, colour(255, 0, 0, 0));
        gradient.pointIndex(65535, colour(0, 0, 255, 255));
        return gradient;
    }
};

TEST_F(GradientPresetTest, PositionsOverTheIndexes)
{
    struct Row
    {
        uint32_t index;
        uint32_t count;
        uint16_t position;
    };
    // Each position is index * 65535 / (count - 1), rounded down: 1 of 3 gives 32767 and 1 of 4
    // gives 21845. A count of 1 would make the divisor 0, and its position is 0.
    for (const Row& row : {Row{0, 1, 0}, Row{0, 2, 0}, Row{1, 2, 65535}, Row{1, 3, 32767}, Row{2, 3, 65535},
                           Row{1, 4, 21845}})
        EXPECT_EQ(ColourGradientPreset::positionOf(row.index, row.count), row.position)
            << row.index << " of " << row.count;
}

TEST_F(GradientPresetTest, ColoursAtFullBrightness)
{
    // The ends of the gradient on the first and the last element.
    EXPECT_EQ(render(redToBlue(), 0, 2), (Values{255, 0, 255, 255, 0}));
    EXPECT_EQ(render(redToBlue(), 1, 2), (Values{255, 255, 255, 0, 255}));
    EXPECT_EQ(render(redToBlue(), 0, 1), (Values{255, 0, 255, 255, 0})) << "a single element takes the start";

    // A dim colour: the intensity carries its brightness, the colour is at full brightness.
    ColourGradient dim;
    dim.pointIndex(0, colour(128, 0, 0));
    // Red 128 is scaled up to 255, so cyan is 255 - 255 = 0 and the dimming is left to the
    // intensity alone. Without the scaling the element would be dimmed twice.
    EXPECT_EQ(render(dim, 0, 1), (Values{128, 0, 255, 255, 128}));

    // Black cannot be brought to full brightness: intensity 0 and full cyan, magenta and
    // yellow.
    ColourGradient black;
    black.pointIndex(0, colour(0, 0, 0));
    black.pointIndex(65535, colour(0, 0, 0));
    EXPECT_EQ(render(black, 1, 3), (Values{0, 255, 255, 255, 128}));

    // An empty gradient gives black too.
    EXPECT_EQ(render(ColourGradient(), 0, 1), (Values{0, 255, 255, 255, 128}));

    // Between the points, the interpolated colour with the interpolated brightness.
    ColourGradient ramp;
    ramp.pointIndex(0, colour(0, 0, 0));
    ramp.pointIndex(65535, colour(255, 255, 255));
    // Index 1 of 3 is at 32767, where intensity and colour parts are both 127, and 255 - 127 =
    // 128. Brightness is thus divided out at the points, before interpolating: black stays 0 and
    // white 255. Scaling the interpolated grey instead would give white, with cyan, magenta and
    // yellow at 0.
    EXPECT_EQ(render(ramp, 1, 3), (Values{127, 128, 128, 128, 128}));
}

TEST_F(GradientPresetTest, ChannelsByCapability)
{
    ColourGradient dim;
    dim.pointIndex(0, colour(128, 0, 0));
    // A model element without mixing gets one value, CmyMixing adds three, and the second argument
    // of modelElement(), left out here, adds the colour temperature.
    EXPECT_EQ(render(dim, 0, 1, modelElement(0)), (Values{128})) << "Intensity only: the brightness alone";
    EXPECT_EQ(render(dim, 0, 1, modelElement(FixtureModelElement::CmyMixing)), (Values{128, 0, 255, 255}));

    // Word 0 and the times come from the builder.
    TimelineFragment element = fragment(1);
    payload<GradientParameters>(element).gradient = dim;
    // Set before prepare(), since the renderer is given the fragment there and not in
    // renderElement(); it comes back as the fade curve.
    element.timelineEl().firstValue = 5;
    ColourGradientPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(element, listSet({}), accumulator));
    renderer.renderElement(0, 1, 9, modelElement(0), 33, 5000, 40, 50, accumulator);
    const Lkel e = elementsOf(accumulator).front();
    EXPECT_EQ(e.fixelId(), 9);
    EXPECT_EQ(e.orderKey(), 33);
    EXPECT_EQ(e.fadeCurve(), 5);
    EXPECT_EQ(e.timeA(), 40u);
    EXPECT_EQ(e.timeB(), 50u);
}

TEST_F(GradientPresetTest, TheRendererKeepsItsOwnGradient)
{
    TimelineFragment element = fragment(1);
    payload<GradientParameters>(element).gradient = redToBlue();
    ColourGradientPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(element, listSet({}), accumulator));
    // Clearing the payload after prepare() shows that rendering no longer depends on the fragment.
    // If it did, the empty gradient would give intensity 0 and full cyan, magenta and yellow.
    payload<GradientParameters>(element).gradient.clear();
    renderer.renderElement(0, 1, 7, modelElement(FixtureModelElement::CmyMixing), 0, 5000, 0, 0, accumulator);
    EXPECT_EQ(valuesOf(accumulator), (Values{255, 0, 255, 255}));
}

TEST_F(GradientPresetTest, TwoDimensionalPositionsFromTheShape)
{
    addFixture(1, 100);
    addMatrix(8, 1, {100, 101});
    TimelineFragment element = fragment(202);
    auto& p = payload<GradientContourParameters>(element);
    p.gradient = redToBlue();
    // A linear shape across two pixels: 0.25 and 0.75.
    p.contour.type = EffectShape::Linear;
    p.contour.angle = 0;
    element.timelineEl().linkedRows = {FixOrGroupKey::pixelMatrix(8)};
    ShapeField field;
    field.init(EffectShape::fromContour(p.contour), 2, 1);
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);
    const std::vector<Lkel> elements = elementsOf(accumulator);
    // Element 101 gets intensity only, as it mixes no colour. The assertion also guarantees the
    // six entries that the indexing below relies on.
    ASSERT_EQ(writtenOf(accumulator), (std::vector<Written>{{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {101, 0}}));

    // The mixing element in cell 0 shows what the 1D rule gives at the same position.
    LookAccumulator expected;
    Lkel reference;
    FxElement::begin(reference, 100, pixelMatrixSlot(8), 0, 0, 0);
    // The reference uses the position the field itself reports for cell 0, 0.25 * 65535 cut to
    // 16383, so the comparison covers the whole element, its identity and slot included, and not
    // just its values.
    ColourGradientPreset::addGradientChannels(reference, redToBlue(), uint16_t(field.valueAt(0, 0) * 65535.0),
                                              modelElement(FixtureModelElement::CmyMixing, true), 10000, expected);
    const std::vector<Lkel> wanted = elementsOf(expected);
    ASSERT_EQ(wanted.size(), 5u);
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_TRUE(elements[i] == wanted[i]) << i;
    EXPECT_NE(elements[1].value(), 0) << "cell 0 lies away from the red end";

    // The default shape maps every pixel to 0: the gradient's start.
    Gradient2dPreset renderer;
    // The contour has to be reset before prepare(). With the linear shape still in place, column 1
    // would stand at 0.75, near the blue end, and not give red.
    payload<GradientContourParameters>(element).contour = ContourParameters();
    LookAccumulator start;
    ASSERT_TRUE(renderer.prepare(element, QSize(2, 1), start));
    renderer.renderElement(1, 0, 7, modelElement(FixtureModelElement::CmyMixing), 0, 5000, 0, 0, start);
    EXPECT_EQ(valuesOf(start), (Values{255, 0, 255, 255}));
}

TEST_F(GradientPresetTest, KindOneIsBlockedAndRecordsNoDirectTargets)
{
    addFixture(1, 100);
    addFixture(2, 102);
    TimelineFragment element = fragment(1);
    auto& p = payload<GradientParameters>(element);
    p.gradient = redToBlue();
    p.firstU16 = 2;  // blocks of two: each fixture is one block, the first red, the second blue
    element.timelineEl().linkedRows = {FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(2),
                                       FixOrGroupKey::fromBytes({10, 0, 3, 0, 0, 0, 0, 0})};
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);
    // Fixtures are linked directly here, yet kind 1 leaves no target entries; its output is found
    // among the accumulator's elements alone.
    EXPECT_TRUE(accumulator.targetEntries().empty());
    Values cyan;
    for (const Lkel& e : elementsOf(accumulator))
        if (e.funcId() == 1)
            cyan.push_back(e.value());
    // Two blocks stand at positions 0 and 65535, hence red with cyan 0 and blue with cyan 255.
    // Counted singly, the second fixture's first element would be index 2 of 4, at 43690, with a
    // cyan near 170.
    EXPECT_EQ(cyan, (Values{0, 255}));
}

} // namespace gradient_preset_test
