/*
 * Checks how the effect templates turn a property edit into fields of a parameter record and back
 * again. A test builds a template on a TestLibrary, takes its default ParameterValue and edits it
 * through setValue. checkEdits then compares the stored field, read straight from the record, and
 * the value that the template reads back. The rows of a table work on the same value in turn, so a
 * row depends on those above it. Some templates also remember a fraction between edits, and
 * prepare() derives it anew from a record that was changed by other means.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/colour_conversion.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "preset_template_test_support.h"
#include "programming/colour_gradient.h"
#include "ru_dev/presets/chase_preset_templates.h"
#include "ru_dev/presets/colour_blur_preset_templates.h"
#include "ru_dev/presets/colour_list_wave_preset_templates.h"
#include "ru_dev/presets/colour_sample_preset_template.h"
#include "ru_dev/presets/colour_sequence_contour_preset_templates.h"
#include "ru_dev/presets/colour_sequence_preset_templates.h"
#include "ru_dev/presets/drops_preset_templates.h"
#include "ru_dev/presets/escape_velocity_preset_template.h"
#include "ru_dev/presets/flicker_preset_templates.h"
#include "ru_dev/presets/halo_preset_template.h"
#include "ru_dev/presets/lichtenstein_preset_template.h"
#include "ru_dev/presets/noise_preset_templates.h"
#include "ru_dev/presets/outbreak_preset_template.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/rainbow_preset_templates.h"
#include "ru_dev/presets/single_chase_preset_templates.h"
#include "ru_dev/presets/single_colour_preset_templates.h"
#include "ru_dev/presets/strobe_preset_templates.h"
#include "ru_dev/presets/two_colour_pattern_preset_templates.h"

// The families of the effect templates: per family one table of edits (property, input,
// stored value, value read back) and the edge cases of their rules.
namespace effect_preset_families_test {

using namespace PresetTemplates;
using preset_test::defaultsOf;
using preset_test::TestLibrary;

// NaN is unequal to itself, so a row marked with it has to be recognised by isnan and not by
// comparison. It is used where the value read back is no number: an invalid variant, because the
// template does not offer the property, or a colour.
constexpr double NO_CHECK = std::numeric_limits<double>::quiet_NaN();
constexpr RGBData BLACK = presetColour(0, 0, 0);
constexpr RGBData WHITE_COLOUR = presetColour(255, 255, 255);

// One edit and what it must leave: the stored field, as the family's accessor reads it for
// the key, and the value read back (not checked when NaN).
struct EditRow
{
    // The type says which property is meant and the index which one of several, as in {Colour, 4};
    // rows for a property that occurs once use index 0.
    PropertyKey key;
    QVariant input;
    // Kept in 64 bits because some accessors pack two stored numbers into one, for example a
    // period × 100000 + an on-time.
    int64_t stored;
    double readBack;
};

// One accessor can serve several properties by switching on the key. Where its default branch
// returns -1, a row for a property that it does not cover fails instead of passing by chance.
template <class Record>
using Field = std::function<int64_t(const Record&, const PropertyKey&)>;

// The rows apply in order to one value.
template <class Record>
void checkEdits(AbstractPresetTemplate& preset, ParameterValue& value, const Field<Record>& field,
                std::initializer_list<EditRow> rows)
{
    // Callers name the record type, because a lambda cannot be matched to a std::function while
    // that type is still being deduced. The record is fetched anew for each row, after the edit,
    // so nothing here depends on the record staying at the same address.
    for (const EditRow& row : rows) {
        preset.setValue(value, row.key, row.input);
        // Reads like property 7.0 <- 25, with the type as a plain number, and tells which row of a
        // table failed.
        const std::string label = "property " + std::to_string(row.key.type) + "." + std::to_string(row.key.index)
            + " <- " + row.input.toString().toStdString();
        EXPECT_EQ(field(*value.record<Record>(), row.key), row.stored) << label;
        if (!std::isnan(row.readBack)) {
            // The tolerance takes up rounding in double arithmetic and no more. A value cut on its
            // way into an integer field shows through it: 655 / 65536 is 0.00999 and not 0.01, so
            // a row has to name the value that really comes back.
            EXPECT_NEAR(preset.value(value, row.key).toDouble(), row.readBack, 1e-9) << label;
        }
    }
}

std::vector<uint16_t> positionsOf(const ColourGradient& gradient)
{
    // Positions come in the gradient's own order, which the expected lists write ascending.
    std::vector<uint16_t> positions;
    for (const auto& [position, point] : gradient.gradientPoints)
        positions.push_back(position);
    return positions;
}

std::vector<RGBData> coloursOf(const ColourGradient& gradient)
{
    // Walks the points in the same order as positionsOf, so entry i of both lists belongs to the
    // same point.
    std::vector<RGBData> colours;
    for (const auto& [position, point] : gradient.gradientPoints)
        colours.push_back(point.colour);
    return colours;
}

// --- Halo ------------------------------------------------------------------------------------

TEST(HaloPresetTemplate, EditsConvertAndClamp)
{
    TestLibrary library;
    HaloPresetTemplate haloTemplate(library);
    AbstractPresetTemplate& halo = haloTemplate;
    ParameterValue value = defaultsOf(halo);
    // Count is stored in 16.16 fixed point and read as its whole part, so half a ring reads as 0.
    // An edit cannot bring that value about, since edits start at 1.
    EXPECT_EQ(halo.value(value, {Count, 0}).toUInt(), 0u) << "the default stores half a ring";
    EXPECT_EQ(halo.value(value, {ColourCount, 0}).toInt(), 2);
    EXPECT_EQ(halo.value(value, {Colour, 4}).value<RGBData>(), presetColour(255, 255, 255));

    const Field<TwoColourContourParameters> field = [](const TwoColourContourParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case LoopTime: return int64_t(r.cycleValue);
        case Count: return int64_t(r.contour.u32);
        case Style: return int64_t(r.style);
        default: return int64_t(-1);
        }
    };
    // A count of 3 is stored as 3 × 65536 = 0x30000, and 25 is cut to 20, stored as 1310720.
    // Styles are stored as codes with gaps: 2 as 4 and 3 as 6, while an unknown 9 ends as code 1,
    // which reads as style 0. The loop time is kept to 1000 to 3600000 ms.
    checkEdits<TwoColourContourParameters>(halo, value, field,
                                           {
                                               {{Count, 0}, 3, 0x30000, 3},
                                               {{Count, 0}, 0, 0x10000, 1},   // kept to the description's 1..20
                                               {{Count, 0}, 25, 20 << 16, 20},
                                               {{Style, 0}, 2, 4, 2},
                                               {{Style, 0}, 3, 6, 3},
                                               {{Style, 0}, 9, 1, 0},
                                               {{LoopTime, 0}, 0, 1000, 1000},
                                               {{LoopTime, 0}, 4000000, 3600000, 3600000},
                                           });
    // Code 5 is not among the codes that the rows above store. Reading it gives style 0 and not an
    // invalid value, unlike in Nebula or Oscillate further down.
    value.record<TwoColourContourParameters>()->style = 5;
    EXPECT_EQ(halo.value(value, {Style, 0}).toUInt(), 0u);
}

// --- Colour sequences ------------------------------------------------------------------------

const Field<ColourSequenceParameters> SEQUENCE_FIELD = [](const ColourSequenceParameters& r, const PropertyKey& key) {
    // The record keeps neither a step time nor a fraction: cycleValue holds the whole loop and i32
    // the fade in milliseconds. The rows therefore give a converted number as stored and the
    // user's number as read back.
    switch (key.type) {
    case ColourCount: return int64_t(r.colours.size());
    case StepTime: return int64_t(r.cycleValue);
    case FadeFraction: return int64_t(r.i32);
    case Direction: return int64_t(r.direction);
    default: return int64_t(-1);
    }
};

TEST(ColourSequencePresetTemplate, StepFadeAndCountFollowEachOther)
{
    TestLibrary library;
    ColourSequencePresetTemplate sequenceTemplate(library);
    AbstractPresetTemplate& sequence = sequenceTemplate;
    // With the four default colours a step of 50 ms is raised to 100 and stored as a loop of 4 ×
    // 100 = 400. A fraction of 1.5 is cut to 1.0, a fade of one whole step, 100 ms. At a step of
    // 2000 the loop is 8000 and half a step is 1000. A count of 2 becomes 3, so a step of 1000
    // then stores 3000. Direction is ignored here and its field stays 0.
    ParameterValue value = defaultsOf(sequence);
    EXPECT_DOUBLE_EQ(sequence.value(value, {StepTime, 0}).toDouble(), 2000.0);
    EXPECT_DOUBLE_EQ(sequence.value(value, {FadeFraction, 0}).toDouble(), 0.125);
    EXPECT_FALSE(sequence.value(value, {Direction, 0}).isValid()) << "only the chase has a direction";

    // The stored field of Step time is the loop time and of Fade fraction the fade time.
    checkEdits<ColourSequenceParameters>(sequence, value, SEQUENCE_FIELD,
                                         {
                                             {{StepTime, 0}, 50, 400, 100},
                                             {{FadeFraction, 0}, 1.5, 100, 1.0},
                                             {{StepTime, 0}, 2000, 8000, 2000},
                                             {{FadeFraction, 0}, 0.5, 1000, 0.5},
                                             {{ColourCount, 0}, 2, 3, 3},
                                             {{StepTime, 0}, 1000, 3000, 1000},
                                             {{ColourCount, 0}, 12, 10, 10},
                                             {{FadeFraction, 0}, -1.0, 0, 0.0},
                                             {{Direction, 0}, 1, 0, NO_CHECK},
                                         });
    // Raising the count from 3 to 10 kept the step of 1000 ms and stretched the loop to 10 × 1000:
    // a count edit changes the loop, not the step.
    EXPECT_EQ(value.record<ColourSequenceParameters>()->cycleValue, 10000u);
}

TEST(ColourSequencePresetTemplate, LoweringAndRaisingTheCountBringsColoursBack)
{
    TestLibrary library;
    ColourSequenceChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    ParameterValue value = defaultsOf(chase);
    // The count goes 6, 3, 5, 6. The colours dropped at 3 live on in a working list, so raising
    // the count has to bring back what was set at indexes 4 and 5. Index 3 is not edited and
    // returns with its default.
    chase.setValue(value, {ColourCount, 0}, 6);
    // Named by its index, not by its place: this one goes to index 4, the fifth entry of the list.
    const RGBData fourth = presetColour(1, 2, 3);
    const RGBData fifth = presetColour(4, 5, 6);
    chase.setValue(value, {Colour, 4}, QVariant::fromValue(fourth));
    chase.setValue(value, {Colour, 5}, QVariant::fromValue(fifth));
    chase.setValue(value, {ColourCount, 0}, 3);
    chase.setValue(value, {Colour, 5}, QVariant::fromValue(BLACK));   // beyond the count: ignored
    chase.setValue(value, {ColourCount, 0}, 5);
    const auto& colours = value.record<ColourSequenceParameters>()->colours;
    ASSERT_EQ(colours.size(), 5u);
    EXPECT_EQ(colours[3], presetColour(255, 66, 97)) << "the default fourth colour, kept by the working list";
    EXPECT_EQ(colours[4], fourth);
    // Had the edit made at count 3 reached the working list, this entry would now be BLACK.
    chase.setValue(value, {ColourCount, 0}, 6);
    EXPECT_EQ(value.record<ColourSequenceParameters>()->colours[5], fifth);

    chase.setValue(value, {Direction, 0}, 7);
    EXPECT_EQ(chase.value(value, {Direction, 0}).toInt(), 1);
    EXPECT_EQ(value.record<ColourSequenceParameters>()->direction, 1);
}

// --- Colour sequences along a shape ----------------------------------------------------------

const Field<ColourSequenceContourParameters> CONTOUR_FIELD = [](const ColourSequenceContourParameters& r,
                                                                const PropertyKey& key) {
    // Several templates share this record but not its rules: Acid Symmetry turns the angle, while
    // Wipe mirrors it. Acid Symmetry and the Halo sequence store direction 0 as lastFlag 1 and
    // direction 1 as 0, whereas Revolution further down puts its rotation into the same field
    // unchanged.
    switch (key.type) {
    case ColourCount: return int64_t(r.colours.size());
    case LoopTime: return int64_t(r.cycleValue);
    case FadeFraction: return int64_t(r.i32);
    case Direction: return int64_t(r.lastFlag);
    case Angle: return int64_t(r.contour.angle);
    default: return int64_t(-1);
    }
};

TEST(AcidSymmetryPresetTemplate, CompassAnglesInOutAndAnIntegerStep)
{
    TestLibrary library;
    AcidSymmetryPresetTemplate acidTemplate(library);
    AbstractPresetTemplate& acid = acidTemplate;
    // The stored angle is 90 minus the compass angle, brought into 0 to 359: 0 gives 90, 90 gives
    // 0, and 300 gives 90 - 300 + 360 = 150. An input of 400 is first cut to 359 and then gives 90
    // - 359 + 360 = 91.
    ParameterValue value = defaultsOf(acid);
    EXPECT_EQ(acid.value(value, {Angle, 0}).toUInt(), 0u);
    EXPECT_DOUBLE_EQ(acid.value(value, {FadeFraction, 0}).toDouble(), 0.5);
    EXPECT_EQ(acid.value(value, {ColourCount, 0}).toInt(), 4);
    EXPECT_FALSE(acid.value(value, {LoopTime, 0}).isValid());
    // The loop is fixed at 5000 ms and the count at four, so a fade of one whole step is 5000 / 4
    // = 1250. Edits of the count and the loop are dropped without an error: the rows expect the
    // old 4 and 5000 in the record. Direction 5 is taken as 1.
    checkEdits<ColourSequenceContourParameters>(acid, value, CONTOUR_FIELD,
                                                {
                                                    {{Angle, 0}, 0, 90, 0},
                                                    {{Angle, 0}, 90, 0, 90},
                                                    {{Angle, 0}, 300, 150, 300},
                                                    {{Angle, 0}, 400, 91, 359},
                                                    {{FadeFraction, 0}, 1.0, 1250, 1.0},
                                                    {{Direction, 0}, 0, 1, 0},
                                                    {{Direction, 0}, 5, 0, 1},
                                                    {{ColourCount, 0}, 7, 4, 4},
                                                    {{LoopTime, 0}, 20000, 5000, NO_CHECK},
                                                });
}

TEST(DreamingCityPresetTemplate, FadeOfAWholeMillisecondShare)
{
    TestLibrary library;
    DreamingCityPresetTemplate cityTemplate(library);
    AbstractPresetTemplate& city = cityTemplate;
    // A loop of 5000 is raised to 10000. At 10001 ms the integer share is 3333, and 0.9 of it,
    // 2999.7, is cut to 2999. Dividing back would give 2999 / 3333 = 0.8998, which the tolerance
    // would not pass, so the 0.9 read back has to come from the fraction that was set. Angle is
    // not offered, and its stored 0 stays.
    ParameterValue value = defaultsOf(city);
    EXPECT_NEAR(city.value(value, {FadeFraction, 0}).toDouble(), 0.9999, 1e-9);
    EXPECT_EQ(city.value(value, {ColourCount, 0}).toInt(), 3);
    // 10001 ms over three colours: a share of 3333 ms in integers (3333.67 in real numbers).
    checkEdits<ColourSequenceContourParameters>(city, value, CONTOUR_FIELD,
                                                {
                                                    {{LoopTime, 0}, 5000, 10000, 10000},
                                                    {{LoopTime, 0}, 10001, 10001, 10001},
                                                    {{FadeFraction, 0}, 0.9, 2999, 0.9},
                                                    {{Angle, 0}, 45, 0, NO_CHECK},
                                                });
}

TEST(ColourSequenceHaloPresetTemplate, RealShareWorkingListAndDirection)
{
    TestLibrary library;
    ColourSequenceHaloPresetTemplate haloTemplate(library);
    AbstractPresetTemplate& halo = haloTemplate;
    // In contrast to Dreaming City the share of a step is a real number here: 10001 / 3 = 3333.67,
    // of which 0.9 is 3000.3, stored as 3000 and not as 2999. The two ways of dividing must not be
    // merged into one.
    ParameterValue value = defaultsOf(halo);
    EXPECT_DOUBLE_EQ(halo.value(value, {FadeFraction, 0}).toDouble(), 1.0);
    // A copy for comparing the whole value, so a trace that the ignored colour left in another
    // field would show as well.
    const ParameterValue before = value;
    halo.setValue(value, {Colour, 6}, QVariant::fromValue(BLACK));
    EXPECT_TRUE(value.equals(before)) << "colour 6 lies beyond the count of 4";
    // The count is kept to at least 3 and the loop to at least 500 ms. Direction is inverted on
    // its way into the record, 1 as 0 and 0 as 1, and the reading turns it back.
    checkEdits<ColourSequenceContourParameters>(halo, value, CONTOUR_FIELD,
                                                {
                                                    {{ColourCount, 0}, 7, 7, 7},
                                                    {{FadeFraction, 0}, 0.5, 357, 0.5},
                                                    {{ColourCount, 0}, 3, 3, 3},
                                                    {{LoopTime, 0}, 10001, 10001, 10001},
                                                    {{FadeFraction, 0}, 0.9, 3000, 0.9},
                                                    {{LoopTime, 0}, 100, 500, 500},
                                                    {{ColourCount, 0}, 1, 3, 3},
                                                    {{Direction, 0}, 1, 0, 1},
                                                    {{Direction, 0}, 0, 1, 0},
                                                });
}

TEST(ColourSequenceWipePresetTemplate, MirrorAngles)
{
    TestLibrary library;
    ColourSequenceWipePresetTemplate wipeTemplate(library);
    AbstractPresetTemplate& wipe = wipeTemplate;
    // The angle is stored mirrored as 360 minus the input: 90 gives 270, 0 gives 360, and 1000 is
    // cut to 359 and gives 1. So 0 and 360 stay distinct: the stored default 0 reads as 360, while
    // an input of 0 stores 360 and reads as 0.
    ParameterValue value = defaultsOf(wipe);
    EXPECT_EQ(wipe.value(value, {Angle, 0}).toInt(), 360) << "the default stores 0";
    EXPECT_DOUBLE_EQ(wipe.value(value, {FadeFraction, 0}).toDouble(), 0.0);
    checkEdits<ColourSequenceContourParameters>(wipe, value, CONTOUR_FIELD,
                                                {
                                                    {{Angle, 0}, 0, 360, 0},
                                                    {{Angle, 0}, 90, 270, 90},
                                                    {{Angle, 0}, 1000, 1, 359},
                                                    {{LoopTime, 0}, 500, 1000, 1000},
                                                    {{Direction, 0}, 1, 0, NO_CHECK},
                                                });
}

// --- Colour blur and gradient ----------------------------------------------------------------

TEST(ColourBlurPresetTemplate, CountEditsRebuildAnEvenlySpacedGradient)
{
    TestLibrary library;
    ColourBlurPresetTemplate blurTemplate(library);
    AbstractPresetTemplate& blur = blurTemplate;
    ParameterValue value = defaultsOf(blur);
    // Refers into the record and is read after many edits, so it relies on setValue changing the
    // gradient in place. A template that put a new record into the value would leave this
    // reference dangling.
    const auto& gradient = value.record<GradientContourParameters>()->gradient;
    EXPECT_EQ(blur.value(value, {ColourCount, 0}).toUInt(), 3u);
    EXPECT_EQ(blur.value(value, {Colour, 1}).value<RGBData>(), presetColour(0, 0, 255));
    EXPECT_FALSE(blur.value(value, {Colour, 3}).isValid());

    struct Row
    {
        // Points are spread as i × 65535 / (count - 1), cut to a whole number. For five colours
        // the second lies at 16383.75, stored as 16383; for ten the spacing is 7281.67, so the
        // second lies at 7281 and the third at 14563. The first and the last lie at 0 and 65535.
        uint32_t count;
        uint32_t stored;
        std::vector<uint16_t> positions;
    } rows[] = {
        {5, 5, {0, 16383, 32767, 49151, 65535}},
        {1, 2, {0, 65535}},
        {12, 10, {0, 7281, 14563, 21845, 29126, 36408, 43690, 50971, 58253, 65535}},
        {5, 5, {0, 16383, 32767, 49151, 65535}},
    };
    // The order of the rows matters: the second one leaves two colours, and the colours checked
    // after the loop follow from that. A count of 1 ends as 2 and 12 as 10, and reading gives the
    // count that was kept, not the one asked for.
    for (const Row& row : rows) {
        blur.setValue(value, {ColourCount, 0}, row.count);
        EXPECT_EQ(blur.value(value, {ColourCount, 0}).toUInt(), row.stored) << row.count;
        EXPECT_EQ(positionsOf(gradient), row.positions) << row.count;
    }
    // Lowered to 2 and raised again: the dropped colours come back black.
    const std::vector<RGBData> expected{presetColour(0, 255, 255), presetColour(0, 0, 255), BLACK, BLACK, BLACK};
    EXPECT_EQ(coloursOf(gradient), expected);

    // Index 4 is the last of five points, so its colour lands at position 65535.
    blur.setValue(value, {Colour, 4}, QVariant::fromValue(presetColour(9, 9, 9)));
    EXPECT_EQ(gradient.gradientPoints.at(65535).colour, presetColour(9, 9, 9));
}

TEST(ColourBlurPresetTemplate, StylesWriteTheirShapeAndSpread)
{
    TestLibrary library;
    ColourBlurPresetTemplate blurTemplate(library);
    AbstractPresetTemplate& blur = blurTemplate;
    ParameterValue value = defaultsOf(blur);
    // Some fields are set to odd values by hand between the edits, which makes visible which of
    // them a style writes and which it leaves. The reference into the record has to stay good
    // through the edits for this.
    auto& contour = value.record<GradientContourParameters>()->contour;

    blur.setValue(value, {Style, 0}, 3);
    EXPECT_EQ(contour.type, 2);
    contour.u32 = 0x20000;
    contour.u16 = 5;
    // Style 2 stores type 7 and a strength of 40960, which is 0.625 in 16.16 fixed point, and
    // touches neither u32 nor u16. Going on to style 1 sets strength, angle and u16 to 0 and u32
    // to 0x10000, or 1.0. What the fields hold under style 2 therefore depends on the style chosen
    // before.
    blur.setValue(value, {Style, 0}, 2);
    EXPECT_EQ(contour.type, 7);
    EXPECT_EQ(contour.strength, 40960u);
    EXPECT_EQ(contour.u32, 0x20000u) << "the vignette leaves the scale";
    EXPECT_EQ(contour.u16, 5) << "and the last word";
    EXPECT_EQ(blur.value(value, {Style, 0}).toUInt(), 2u);
    blur.setValue(value, {Style, 0}, 1);
    EXPECT_EQ(contour.type, 3);
    EXPECT_EQ(contour.strength, 0u);
    EXPECT_EQ(contour.angle, 0);
    EXPECT_EQ(contour.u32, 0x10000u);
    EXPECT_EQ(contour.u16, 0);
    // A style number that does not exist writes type 1. In the other direction the unknown type 5
    // reads as style 0, so a foreign record still gives a valid number.
    blur.setValue(value, {Style, 0}, 8);
    EXPECT_EQ(contour.type, 1);
    contour.type = 5;
    EXPECT_EQ(blur.value(value, {Style, 0}).toUInt(), 0u);
}

TEST(GradientPresetTemplate, ColourZeroIsTheEndAndAnglesAreMirrored)
{
    TestLibrary library;
    GradientPresetTemplate gradientTemplate(library);
    AbstractPresetTemplate& gradient = gradientTemplate;
    ParameterValue value = defaultsOf(gradient);
    EXPECT_EQ(gradient.value(value, {Angle, 0}).toInt(), 360);
    EXPECT_EQ(gradient.value(value, {Colour, 0}).value<RGBData>(), presetColour(255, 255, 0));
    EXPECT_EQ(gradient.value(value, {Colour, 1}).value<RGBData>(), presetColour(255, 0, 0));
    EXPECT_EQ(gradient.value(value, {ColourCount, 0}).toInt(), 2);
    // Index 3 lands on the same point as colour 1, the start at position 0, and not on the end
    // point that colour 0 stands for.
    gradient.setValue(value, {Colour, 3}, QVariant::fromValue(presetColour(1, 2, 3)));
    EXPECT_EQ(value.record<GradientContourParameters>()->gradient.gradientPoints.at(0).colour, presetColour(1, 2, 3));
    // An input of 90 is stored as 360 - 90 = 270. The field i16 must stay 0, so the write may not
    // be widened beyond the 16 bits of the angle.
    gradient.setValue(value, {Angle, 0}, 90);
    EXPECT_EQ(value.record<GradientContourParameters>()->contour.angle, 270);
    EXPECT_EQ(value.record<GradientContourParameters>()->contour.i16, 0) << "the low 16 bits only";
    EXPECT_EQ(gradient.value(value, {Angle, 0}).toInt(), 90);
}

// --- Colour sample ---------------------------------------------------------------------------

TEST(ColourSamplePresetTemplate, CountStepAndSampleRegenerateThePalette)
{
    TestLibrary library;
    ColourSamplePresetTemplate sampleTemplate(library);
    AbstractPresetTemplate& sample = sampleTemplate;
    // At 20 samples a step of 500 is raised to 1000 and stored as a loop of 20 × 1000 = 20000. A
    // count of 2 becomes 3 and 41 becomes 40. With 40 samples the longest step of 3600000 gives a
    // loop of 144000000. Lowering the count to 20 keeps the step, so a fraction of 0.5 is a fade
    // of 1800000.
    ParameterValue value = defaultsOf(sample);
    const auto& record = *value.record<ColourSampleParameters>();
    EXPECT_DOUBLE_EQ(sample.value(value, {StepTime, 0}).toDouble(), 2000.0);
    EXPECT_DOUBLE_EQ(sample.value(value, {FadeFraction, 0}).toDouble(), 0.0);
    EXPECT_FALSE(sample.value(value, {ColourCount, 0}).isValid()) << "the editor shows the one sample";
    EXPECT_EQ(record.colours.size(), 20u);

    // Count rows pack two numbers, since the palette and the count have to change together: 3003
    // means 3 colours and a sampleCount of 3. The factor 1000 leaves room enough, as the count
    // ends at 40.
    const Field<ColourSampleParameters> field = [](const ColourSampleParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case Count: return int64_t(r.colours.size() * 1000 + r.sampleCount);
        case StepTime: return int64_t(r.cycleValue);
        case FadeFraction: return int64_t(r.firstI32);
        default: return int64_t(-1);
        }
    };
    // Count rows store list length × 1000 + count.
    checkEdits<ColourSampleParameters>(sample, value, field,
                                       {
                                           {{StepTime, 0}, 500, 20000, 1000},
                                           {{Count, 0}, 2, 3003, 3},
                                           {{Count, 0}, 41, 40040, 40},
                                           {{StepTime, 0}, 4000000, 40 * 3600000ll, 3600000},
                                           {{Count, 0}, 20, 20020, 20},
                                           {{FadeFraction, 0}, 0.5, 1800000, 0.5},
                                       });
    // A copy, not a reference like record: otherwise the comparison below would hold the palette
    // against itself.
    const std::vector<RGBData> before = record.colours;
    sample.setValue(value, {Colour, 5}, QVariant::fromValue(presetColour(255, 0, 0)));
    EXPECT_EQ(record.colours.front(), presetColour(255, 0, 0)) << "any index sets the sample";
    EXPECT_NE(record.colours, before) << "and the palette follows it";
    EXPECT_EQ(sample.value(value, {Colour, 7}).value<RGBData>(), presetColour(255, 0, 0));
}

// --- Noise -----------------------------------------------------------------------------------

TEST(AmorphousPresetTemplate, SpeedIsAPeriodAndScaleFillsBothAxes)
{
    TestLibrary library;
    AmorphousPresetTemplate amorphousTemplate(library);
    AbstractPresetTemplate& amorphous = amorphousTemplate;
    // Speed is stored as a period that gets shorter as the speed rises. The rows fit 105000 -
    // speed × 100000, so 0.5 gives 55000 and 0.6 gives 45000. Inputs are first kept to 0.02 to
    // 1.0, which makes 103000 the longest period and 5000 the shortest and keeps the period above
    // zero.
    ParameterValue value = defaultsOf(amorphous);
    EXPECT_DOUBLE_EQ(amorphous.value(value, {Speed, 0}).toDouble(), 0.5);
    EXPECT_EQ(amorphous.value(value, {Colour, 1}).value<RGBData>(), presetColour(0, 0, 255));
    EXPECT_FALSE(amorphous.value(value, {Colour, 2}).isValid());
    const Field<NoiseParameters> field = [](const NoiseParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case Speed: return int64_t(r.cycleValue);
        // Both axes are packed into one number to catch an edit that sets just one of them. A
        // scale of 3.5 gives 3500 × 100000 + 3500 = 350003500. Scales are kept to 1 to 8, so the
        // low part is at most 8000 and fits its five digits.
        case Scale: return int64_t(r.scale * 1000) * 100000 + int64_t(r.secondFloat * 1000);
        default: return int64_t(-1);
        }
    };
    // Scale rows store scale x × 1000, then scale y × 1000 in the low five digits.
    checkEdits<NoiseParameters>(amorphous, value, field,
                                {
                                    {{Speed, 0}, 0.01, 103000, 0.02},
                                    {{Speed, 0}, 0.5, 55000, 0.5},
                                    {{Speed, 0}, 0.6, 45000, 0.6},
                                    {{Speed, 0}, 3.0, 5000, 1.0},
                                    {{Scale, 0}, 3.5, 3500 * 100000ll + 3500, 3.5},
                                    {{Scale, 0}, 20.0, 8000 * 100000ll + 8000, 8.0},
                                    {{Scale, 0}, 0.1, 1000 * 100000ll + 1000, 1.0},
                                    {{Scale, 0}, QStringLiteral("big"), 1000 * 100000ll + 1000, 1.0},
                                });
    // Colour 1 is the end point of the gradient at 65535; the reading above showed that there is
    // no colour 2.
    amorphous.setValue(value, {Colour, 1}, QVariant::fromValue(BLACK));
    EXPECT_EQ(value.record<NoiseParameters>()->gradient.gradientPoints.at(65535).colour, BLACK);
}

TEST(NoisePresetTemplates, LoopTimesAndTheStormsColourList)
{
    TestLibrary library;
    ColdWaterPresetTemplate coldTemplate(library);
    AbstractPresetTemplate& cold = coldTemplate;
    ParameterValue water = defaultsOf(cold);
    // The loop of Cold Water has a lower bound of 30000, so 20000 is raised to it. The upper bound
    // shows below with Colour Storm, where 400000 is cut to 300000.
    cold.setValue(water, {LoopTime, 0}, 20000);
    EXPECT_EQ(water.record<NoiseParameters>()->cycleValue, 30000u);
    EXPECT_FALSE(cold.value(water, {Colour, 0}).isValid());

    ColourStormPresetTemplate stormTemplate(library);
    AbstractPresetTemplate& storm = stormTemplate;
    ParameterValue value = defaultsOf(storm);
    EXPECT_EQ(storm.value(value, {ColourCount, 0}).toUInt(), 6u);
    storm.setValue(value, {ColourCount, 0}, 3);
    const auto& gradient = value.record<NoiseParameters>()->gradient;
    // Three colours lie at 0, at 65535 / 2 = 32767.5, cut to 32767, and at 65535, the same spacing
    // rule as in Colour Blur.
    EXPECT_EQ(positionsOf(gradient), (std::vector<uint16_t>{0, 32767, 65535}));
    EXPECT_EQ(coloursOf(gradient),
              (std::vector<RGBData>{presetColour(166, 0, 255), presetColour(55, 0, 255), presetColour(255, 0, 0)}));
    storm.setValue(value, {ColourCount, 0}, 11);
    EXPECT_EQ(storm.value(value, {ColourCount, 0}).toUInt(), 10u);
    storm.setValue(value, {LoopTime, 0}, 400000);
    EXPECT_EQ(value.record<NoiseParameters>()->cycleValue, 300000u);
}

// --- Colour list waves -----------------------------------------------------------------------

TEST(ColourListWavePresetTemplates, UserColoursMapOntoTheirEntries)
{
    TestLibrary library;
    const RGBData red = presetColour(255, 0, 0);

    AuroraPresetTemplate auroraTemplate(library);
    AbstractPresetTemplate& aurora = auroraTemplate;
    ParameterValue value = defaultsOf(aurora);
    // A copy of the whole list, changed by hand in the one entry expected to move. Comparing
    // complete lists shows that colour 1 went to entry 3 and that no other entry was written.
    std::vector<RGBData> colours = value.record<ColourListWaveParameters>()->colours;
    aurora.setValue(value, {Colour, 1}, QVariant::fromValue(red));
    colours[3] = red;
    EXPECT_EQ(value.record<ColourListWaveParameters>()->colours, colours) << "colour 1 is entry 3";
    // Three colours are offered, at indexes 0 to 2. An index past them is dropped and not wrapped
    // round, unlike in Single Halo, where index 5 counts as 1.
    aurora.setValue(value, {Colour, 3}, QVariant::fromValue(red));
    EXPECT_EQ(value.record<ColourListWaveParameters>()->colours, colours) << "there is no colour 3";
    EXPECT_EQ(aurora.value(value, {Colour, 2}).value<RGBData>(), presetColour(117, 0, 77));
    EXPECT_EQ(aurora.value(value, {ColourCount, 0}).toInt(), 3);

    CurtainsInTheBreezePresetTemplate curtainsTemplate(library);
    AbstractPresetTemplate& curtains = curtainsTemplate;
    ParameterValue curtain = defaultsOf(curtains);
    curtains.setValue(curtain, {Colour, 0}, QVariant::fromValue(BLACK));
    EXPECT_EQ(curtain.record<ColourListWaveParameters>()->colours.front(), BLACK);
    // These templates have lower bounds of their own for the loop: Curtains raises 1 to 10000, and
    // Fluctuation raises 10000 to 16000. A bound shared by both would break one of them.
    curtains.setValue(curtain, {LoopTime, 0}, 1);
    EXPECT_EQ(curtain.record<ColourListWaveParameters>()->cycleValue, 10000u);

    FluctuationPresetTemplate fluctuationTemplate(library);
    AbstractPresetTemplate& fluctuation = fluctuationTemplate;
    ParameterValue fluctuating = defaultsOf(fluctuation);
    fluctuation.setValue(fluctuating, {LoopTime, 0}, 10000);
    EXPECT_EQ(fluctuating.record<ColourListWaveParameters>()->cycleValue, 16000u);
    fluctuation.setValue(fluctuating, {ColourCount, 0}, 5);
    EXPECT_EQ(fluctuation.value(fluctuating, {ColourCount, 0}).toUInt(), 5u);
    EXPECT_EQ(fluctuating.record<ColourListWaveParameters>()->colours[4], BLACK);
}

TEST(BarcodePresetTemplate, OrientationSetsTheRepeatsAndSpeedThePeriod)
{
    TestLibrary library;
    BarcodePresetTemplate barcodeTemplate(library);
    AbstractPresetTemplate& barcode = barcodeTemplate;
    // Orientation is stored as a pair of repeats: 1 gives 1 and 10, packed as 1 × 100 + 10 = 110,
    // and 2 gives 10 and 1, packed as 1001. An unknown 5 ends as 1. Qt::Vertical has the value 2
    // and so works like the plain number.
    ParameterValue value = defaultsOf(barcode);
    EXPECT_EQ(barcode.value(value, {Orientation, 0}).toInt(), 2) << "vertical bars by default";
    // Speed becomes a period here too. The rows fit 120000 - speed × 100000, so 0.45 gives 75000,
    // and 1.2, cut to 1.0, gives 20000.
    EXPECT_DOUBLE_EQ(barcode.value(value, {Speed, 0}).toDouble(), 0.6);
    const Field<ColourListWaveParameters> field = [](const ColourListWaveParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case Orientation: return int64_t(r.firstU16) * 100 + r.secondU16;
        case Speed: return int64_t(r.cycleValue);
        // Entries 3 and 4 are packed together because one user colour fills both, even with an
        // index of 7: a red of 9 gives 9 × 1000 + 9 = 9009.
        case Colour: return int64_t(r.colours[3].red) * 1000 + r.colours[4].red;
        default: return int64_t(-1);
        }
    };
    // Orientation rows store repeat x × 100 + repeat y.
    checkEdits<ColourListWaveParameters>(barcode, value, field,
                                         {
                                             {{Orientation, 0}, 1, 110, 1},
                                             {{Orientation, 0}, 2, 1001, 2},
                                             {{Orientation, 0}, 5, 110, 1},
                                             {{Orientation, 0}, QVariant::fromValue(Qt::Vertical), 1001, 2},
                                             {{Speed, 0}, 1.2, 20000, 1.0},
                                             {{Speed, 0}, 0.45, 75000, 0.45},
                                             {{Colour, 7}, QVariant::fromValue(presetColour(9, 0, 0)), 9009, NO_CHECK},
                                         });
}

// --- Fire ------------------------------------------------------------------------------------

TEST(FirePresetTemplates, TheStyleIsKnownByItsPeriodAlone)
{
    TestLibrary library;
    BrimstonePresetTemplate brimstoneTemplate(library);
    AbstractPresetTemplate& brimstone = brimstoneTemplate;
    FlickerPresetTemplate flickerTemplate(library);
    AbstractPresetTemplate& flicker = flickerTemplate;

    // A record does not say which style it has; the reading compares its period with those the
    // template knows. Flicker uses 100000 for style 1 and 30000 for style 2, Brimstone 600000,
    // 240000 and 45000 for styles 0 to 2. A period must therefore stay unique among the styles of
    // one template.
    ParameterValue flickering = defaultsOf(flicker);
    EXPECT_EQ(flicker.value(flickering, {Style, 0}).toUInt(), 2u) << "the default period 30000 is Flames";

    ParameterValue value = defaultsOf(brimstone);
    // Packs the period with one of the noise values, so a style that changed the period but not
    // the noise would fail: style 1 gives 240000 × 1000 + 87 = 240000087.
    const Field<FlickerParameters> field = [](const FlickerParameters& r, const PropertyKey&) {
        return int64_t(r.period) * 1000 + r.fourU16[0];
    };
    // Rows store the period × 1000 + the first noise value.
    checkEdits<FlickerParameters>(brimstone, value, field,
                                  {
                                      {{Style, 0}, 1, 240000ll * 1000 + 87, 1},
                                      {{Style, 0}, 2, 45000ll * 1000 + 154, 2},
                                      {{Style, 0}, 3, 45000ll * 1000 + 154, 2},
                                      {{Style, 0}, 0, 600000ll * 1000 + 33, 0},
                                  });
    flicker.setValue(flickering, {Style, 1}, 1);
    EXPECT_EQ(flickering.record<FlickerParameters>()->period, 100000);
    // Puts a period into the record that belongs to the other template. Brimstone cannot name it
    // and has to return an invalid value, not the nearest style.
    value.record<FlickerParameters>()->period = 30000;
    EXPECT_FALSE(brimstone.value(value, {Style, 0}).isValid()) << "Flicker's Flames period is no Brimstone style";
    EXPECT_FALSE(brimstone.value(value, {LoopTime, 0}).isValid());
}

// --- Escape velocity -------------------------------------------------------------------------

TEST(EscapeVelocityPresetTemplate, SpeedCountAndTheOneColour)
{
    TestLibrary library;
    EscapeVelocityPresetTemplate escapeTemplate(library);
    AbstractPresetTemplate& escape = escapeTemplate;
    // The stored speed falls as the property rises. The rows fit 21000 - speed × 20000, so 0.6
    // gives 9000 and 1.0 gives 1000. An input of 0.01 is first raised to 0.02 and gives 20600. The
    // count is kept to 1 to 1000.
    ParameterValue value = defaultsOf(escape);
    EXPECT_NEAR(escape.value(value, {Speed, 0}).toDouble(), 0.9, 1e-12);
    const Field<EscapeParameters> field = [](const EscapeParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case Speed: return int64_t(r.speed);
        case Count: return int64_t(r.count);
        // The one user colour lives in secondColour, and a key with index 3 writes it too.
        // firstColour is the background, which a colour edit may not touch.
        case Colour: return int64_t(r.secondColour.red);
        default: return int64_t(-1);
        }
    };
    checkEdits<EscapeParameters>(escape, value, field,
                                 {
                                     {{Speed, 0}, 0.01, 20600, 0.02},
                                     {{Speed, 0}, 1.0, 1000, 1.0},
                                     {{Speed, 0}, 0.6, 9000, 0.6},
                                     {{Count, 0}, 0, 1, 1},
                                     {{Count, 0}, 5000, 1000, 1000},
                                     {{Colour, 3}, QVariant::fromValue(presetColour(7, 0, 0)), 7, NO_CHECK},
                                 });
    EXPECT_EQ(value.record<EscapeParameters>()->firstColour, BLACK) << "the background stays";
    EXPECT_EQ(escape.value(value, {ColourCount, 0}).toInt(), 1);
}

// --- Single colour and white -----------------------------------------------------------------

TEST(SingleColourPresetTemplates, ColourIntensityAndTemperature)
{
    TestLibrary library;
    SingleColourPresetTemplate singleTemplate(library);
    AbstractPresetTemplate& single = singleTemplate;
    WhitePresetTemplate whiteTemplate(library);
    AbstractPresetTemplate& white = whiteTemplate;

    ParameterValue colour = defaultsOf(single);
    EXPECT_EQ(single.value(colour, {Colour, 3}).value<RGBData>(), presetColour(255, 0, 0));
    EXPECT_EQ(single.value(colour, {ColourCount, 0}).toInt(), 1);
    // A text does not convert to a colour, and the edit stores UNSET_COLOUR. It is not ignored, as
    // a text given for the density of Single Chase is.
    single.setValue(colour, {Colour, 2}, QStringLiteral("no colour"));
    EXPECT_EQ(colour.record<SingleColourParameters>()->colour, UNSET_COLOUR);

    ParameterValue value = defaultsOf(white);
    EXPECT_EQ(white.value(value, {Intensity, 0}).toInt(), 255);
    EXPECT_EQ(white.value(value, {Temperature, 0}).toInt(), 128);
    EXPECT_FALSE(white.value(value, {ColourCount, 0}).isValid());
    EXPECT_FALSE(white.value(value, {Colour, 0}).isValid());
    const Field<SingleColourParameters> field = [](const SingleColourParameters& r, const PropertyKey& key) {
        // Intensity fills red, green and blue alike. The accessor gives -1 when they differ, so a
        // row fails if one of the three was missed. Temperature sits apart in level.
        const RGBData& c = r.colour;
        if (key.type == Intensity)
            return (c.red == c.green && c.green == c.blue) ? int64_t(c.red) : int64_t(-1);
        return int64_t(c.level);
    };
    // The limit has to be applied before the cast to a byte: cast first, 256 would become 0 and
    // 300 would become 44, while both must end as 255. A temperature of 1000 ends as 255 for the
    // same reason.
    checkEdits<SingleColourParameters>(white, value, field,
                                       {
                                           {{Temperature, 0}, 1000, 255, 255},
                                           {{Intensity, 0}, 100, 100, 100},
                                           {{Intensity, 0}, 256, 255, 255},   // kept to a byte, not 256 mod 256
                                           {{Intensity, 0}, 300, 255, 255},
                                           {{Temperature, 0}, 0, 0, 0},
                                       });
    // Setting marks what it set.
    value.record<SingleColourParameters>()->colour = UNSET_COLOUR;
    // Starting from a colour with nothing chosen, an intensity edit adds the bits 0x07 to the mask
    // and nothing more, so the temperature still counts as unset.
    white.setValue(value, {Intensity, 0}, 10);
    EXPECT_EQ(value.record<SingleColourParameters>()->colour.componentMask, RGBData::UNSET_MASK | 0x07);
}

TEST(WhitePresetTemplate, TheIconIsTheTintOfItsTemperatureOutlinedInBlack)
{
    struct Row
    {
        // Rows give intensity, temperature and the expected tint. Temperature 0 is orange, 255 is
        // blue and 128 is nearly white. The last row has an intensity of 51, a fifth of 255, and
        // the whole tint is darkened with it: its strongest part, blue, is 51.
        uint8_t level;
        uint8_t temperature;
        QColor expected;
    } rows[] = {
        {255, 0, QColor(255, 128, 0)},
        {255, 128, QColor(254, 255, 255)},
        {255, 255, QColor(0, 128, 255)},
        {255, 64, QColor(255, 192, 128)},
        {51, 200, QColor(22, 36, 51)},
    };
    for (const Row& row : rows) {
        // The fifth argument is the level, which carries the temperature; alpha stays at 255, and
        // the mask says that all parts are chosen.
        const RGBData colour(row.level, row.level, row.level, 255, row.temperature, RGBData::COMPLETE);
        EXPECT_EQ(whitePreviewColour(colour), row.expected) << int(row.temperature);
        const QImage image = drawTintedPixmap(colour, 16, 12).toImage();
        // Stops the test on a wrong size, because the pixel reads below would fall outside a
        // smaller image.
        ASSERT_EQ(image.size(), QSize(16, 12));
        // The middle pixel has the tint and two opposite corners the outline. The corner at 15, 11
        // is the last pixel of a 16 × 12 image, so an outline drawn one pixel too far right or
        // down would fail there.
        EXPECT_EQ(image.pixelColor(8, 6), row.expected) << int(row.temperature);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(15, 11), QColor(Qt::black));
    }
}

// --- Single chase, halo and wipe -------------------------------------------------------------

TEST(SingleChasePresetTemplates, ColoursLoopDensityAndAngle)
{
    TestLibrary library;
    SingleChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    // Density is stored in whole percent from 1 to 100. 0.29 × 100 is 28.999999999999996 in a
    // double, so the conversion has to round; cutting would store 28. The text row leaves the 29
    // of the row above, as an input that is no number is ignored.
    ParameterValue value = defaultsOf(chase);
    const Field<SingleChaseParameters> field = [](const SingleChaseParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case LoopTime: return int64_t(r.cycleValue);
        case Density: return int64_t(r.density);
        case Direction: return int64_t(r.direction);
        default: return int64_t(-1);
        }
    };
    checkEdits<SingleChaseParameters>(chase, value, field,
                                      {
                                          {{Density, 0}, 0.005, 1, 0.01},
                                          {{Density, 0}, 2.0, 100, 1.0},
                                          {{Density, 0}, 0.29, 29, 0.29},
                                          {{Density, 0}, QStringLiteral("x"), 29, 0.29},
                                          {{LoopTime, 0}, 500, 1000, 1000},
                                          {{LoopTime, 0}, 4000000, 3600000, 3600000},
                                          {{Direction, 0}, 7, 1, 1},
                                      });

    SingleHaloPresetTemplate haloTemplate(library);
    AbstractPresetTemplate& halo = haloTemplate;
    ParameterValue haloValue = defaultsOf(halo);
    // Index 5 is taken as colour 1, so the write reaches firstColour, while colour 0 still reads
    // blue. The numbers run against the field names: firstColour is number 1, not number 0.
    halo.setValue(haloValue, {Colour, 5}, QVariant::fromValue(BLACK));
    EXPECT_EQ(haloValue.record<SingleContourParameters>()->firstColour, BLACK) << "index 5 is colour number 1";
    EXPECT_EQ(halo.value(haloValue, {Colour, 0}).value<RGBData>(), presetColour(0, 0, 255));
    EXPECT_FALSE(halo.value(haloValue, {Angle, 0}).isValid());
    EXPECT_FALSE(halo.value(haloValue, {Density, 0}).isValid());

    SingleWipePresetTemplate wipeTemplate(library);
    AbstractPresetTemplate& wipe = wipeTemplate;
    ParameterValue wipeValue = defaultsOf(wipe);
    EXPECT_EQ(wipe.value(wipeValue, {Angle, 0}).toInt(), 360);
    // The mirror rule of the other wipes holds here too: 90 is stored as 270, 0 as 360, and 70000
    // is cut to 359 and stored as 1.
    const Field<SingleContourParameters> angle = [](const SingleContourParameters& r, const PropertyKey&) {
        return int64_t(r.contour.angle);
    };
    checkEdits<SingleContourParameters>(wipe, wipeValue, angle,
                                        {{{Angle, 0}, 90, 270, 90}, {{Angle, 0}, 0, 360, 0}, {{Angle, 0}, 70000, 1, 359}});
}

// --- Rainbows --------------------------------------------------------------------------------

TEST(RainbowPresetTemplates, LoopDirectionColourAndAngle)
{
    TestLibrary library;
    RainbowChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    RainbowPresetTemplate rainbowTemplate(library);
    AbstractPresetTemplate& rainbow = rainbowTemplate;

    ParameterValue chased = defaultsOf(chase);
    ParameterValue uniform = defaultsOf(rainbow);
    // Points into the record and is used through the edits that follow, so it relies on setValue
    // keeping the record in place.
    auto* uniformRecord = uniform.record<RainbowParameters>();
    // Makes uniform look like the chase for one comparison of whole records. The field goes back
    // to 0 right after it, because the edits below are meant for a Rainbow record that is not a
    // chase.
    uniformRecord->u32 = 1;
    EXPECT_EQ(*uniformRecord, *chased.record<RainbowParameters>()) << "they differ only in the chase field";
    uniformRecord->u32 = 0;

    chase.setValue(chased, {Direction, 0}, 7);
    EXPECT_EQ(chased.record<RainbowParameters>()->direction, 1);
    EXPECT_EQ(chase.value(chased, {Direction, 0}).toInt(), 1);
    EXPECT_FALSE(chase.value(chased, {Colour, 0}).isValid());
    EXPECT_FALSE(rainbow.value(uniform, {Direction, 0}).isValid());
    // The record has a direction field although the template does not offer the property. Reading
    // gives an invalid value, and setting must leave the field at 0.
    rainbow.setValue(uniform, {Direction, 0}, 1);
    EXPECT_EQ(uniformRecord->direction, 0) << "Rainbow has no direction";
    EXPECT_EQ(rainbow.value(uniform, {ColourCount, 0}).toInt(), 1);
    rainbow.setValue(uniform, {Colour, 2}, QVariant::fromValue(presetColour(0, 9, 0)));
    EXPECT_EQ(uniformRecord->colour, presetColour(0, 9, 0));
    rainbow.setValue(uniform, {LoopTime, 0}, 999);
    EXPECT_EQ(uniformRecord->cycleValue, 1000u);

    RainbowWipePresetTemplate wipeTemplate(library);
    AbstractPresetTemplate& wipe = wipeTemplate;
    ParameterValue value = defaultsOf(wipe);
    EXPECT_EQ(wipe.value(value, {Angle, 0}).toInt(), 360);
    const Field<RainbowContourParameters> field = [](const RainbowContourParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case Angle: return int64_t(r.contour.angle);
        case LoopTime: return int64_t(r.cycleValue);
        case Direction: return int64_t(r.direction);
        default: return int64_t(-1);
        }
    };
    // The wipe mirrors its angle, 90 to 270, cuts the loop to 3600000 and takes a direction of 2
    // as 1.
    checkEdits<RainbowContourParameters>(wipe, value, field,
                                         {
                                             {{Angle, 0}, 90, 270, 90},
                                             {{LoopTime, 0}, 4000000, 3600000, 3600000},
                                             {{Direction, 0}, 2, 1, 1},
                                         });
    RainbowHaloPresetTemplate haloTemplate(library);
    AbstractPresetTemplate& halo = haloTemplate;
    ParameterValue haloValue = defaultsOf(halo);
    EXPECT_FALSE(halo.value(haloValue, {Angle, 0}).isValid());
    // Halo shares its record type with the wipe, so an angle would have a field to go to. The
    // template has to drop the edit, and the stored angle stays 0.
    halo.setValue(haloValue, {Angle, 0}, 90);
    EXPECT_EQ(haloValue.record<RainbowContourParameters>()->contour.angle, 0);
}

// --- Strobe and shimmer ----------------------------------------------------------------------

TEST(StrobePresetTemplate, TheDensityIsKeptAndTheOnTimeFollowsThePeriod)
{
    TestLibrary library;
    StrobePresetTemplate strobeTemplate(library);
    AbstractPresetTemplate& strobe = strobeTemplate;
    // The on-time in secondI32 is period × density: 5000 × 0.1 = 500 and 5000 × 0.29 = 1450. When
    // the period changes, the density is kept and the on-time is worked out anew from the limited
    // period: 50 is raised to 200, which at 0.5 gives 100 and not 25. Density is kept to 0.1 to
    // 1.0, and a text leaves it as it was.
    ParameterValue value = defaultsOf(strobe);
    EXPECT_DOUBLE_EQ(strobe.value(value, {Density, 0}).toDouble(), 0.1);
    EXPECT_EQ(strobe.value(value, {ColourCount, 0}).toInt(), 1);
    // Period and on-time are packed together because an edit of either property has to leave both
    // consistent: 5000 × 100000 + 500 = 500000500.
    const Field<StrobeParameters> field = [](const StrobeParameters& r, const PropertyKey&) {
        return int64_t(r.loopTime) * 100000 + r.secondI32;
    };
    // Rows store the period × 100000 + the on-time.
    checkEdits<StrobeParameters>(strobe, value, field,
                                 {
                                     {{LoopTime, 0}, 5000, 5000 * 100000ll + 500, 5000},
                                     {{Density, 0}, 0.05, 5000 * 100000ll + 500, 0.1},
                                     {{Density, 0}, 0.29, 5000 * 100000ll + 1450, 0.29},
                                     {{Density, 0}, 3.0, 5000 * 100000ll + 5000, 1.0},
                                     {{Density, 0}, QStringLiteral("dense"), 5000 * 100000ll + 5000, 1.0},
                                     {{Density, 0}, 0.5, 5000 * 100000ll + 2500, 0.5},
                                     // Kept to 200..10000 ms before the on-time is worked out.
                                     {{LoopTime, 0}, 50, 200 * 100000ll + 100, 200},
                                     {{LoopTime, 0}, 70000, 10000 * 100000ll + 5000, 10000},
                                 });

    // Another record is prepared before it is edited: its share is derived again.
    ParameterValue other = defaultsOf(strobe);
    // The record is changed without the template, so the density that it remembers no longer fits
    // until prepare() has run. The default loop of 1000 ms with 250 ms on then gives 250 / 1000 =
    // 0.25.
    other.record<StrobeParameters>()->secondI32 = 250;
    strobe.prepare(other);
    EXPECT_DOUBLE_EQ(strobe.value(other, {Density, 0}).toDouble(), 0.25);
    // A share cannot be worked out from a period of 0, since that would divide by zero; after
    // prepare() the density is 0.1, the same as by default.
    other.record<StrobeParameters>()->loopTime = 0;
    strobe.prepare(other);
    EXPECT_DOUBLE_EQ(strobe.value(other, {Density, 0}).toDouble(), 0.1) << "no period, no share";
}

TEST(ShimmerPresetTemplate, SpeedIsAPeriodAndDensityASixteenSixteenFraction)
{
    TestLibrary library;
    ShimmerPresetTemplate shimmerTemplate(library);
    AbstractPresetTemplate& shimmer = shimmerTemplate;
    // Speed is stored as the period 500 / speed: 0.2 gives 2500, 1.0 gives 500, and 0 is raised to
    // 0.01 and gives 50000. 0.3 gives 1666.67, cut to 1666. Dividing back would read 0.30012, so
    // the 0.3 expected in that row has to come from the speed that the template remembers.
    ParameterValue value = defaultsOf(shimmer);
    EXPECT_DOUBLE_EQ(shimmer.value(value, {Density, 0}).toDouble(), 19660.0 / 65536.0);
    EXPECT_DOUBLE_EQ(shimmer.value(value, {Speed, 0}).toDouble(), 0.05);
    EXPECT_EQ(shimmer.value(value, {Colour, 0}).value<RGBData>(), BLACK);
    EXPECT_EQ(shimmer.value(value, {Colour, 3}).value<RGBData>(), presetColour(255, 235, 185));
    const Field<ShimmerParameters> field = [](const ShimmerParameters& r, const PropertyKey& key) {
        // Density is a 16.16 fraction cut to a whole number: 0.5 gives 32768, and the lower bound
        // 0.01 gives 655.36, stored as 655. It is read back from the record, hence 655 / 65536 and
        // not 0.01, unlike the speed.
        return key.type == Speed ? int64_t(r.speed) : int64_t(r.density);
    };
    checkEdits<ShimmerParameters>(shimmer, value, field,
                                  {
                                      {{Speed, 0}, 0.2, 2500, 0.2},
                                      {{Speed, 0}, 0, 50000, 0.01},
                                      {{Speed, 0}, 1.5, 500, 1.0},
                                      {{Speed, 0}, 0.3, 1666, 0.3},
                                      {{Density, 0}, 0.5, 32768, 0.5},
                                      {{Density, 0}, 0, 655, 655.0 / 65536.0},
                                      {{Density, 0}, 2.0, 65536, 1.0},
                                  });
    // 0.2 gives a whole period of 2500, so a second template that has not seen the edit can win
    // the speed back without loss once prepare() has run: 500 / 2500 = 0.2.
    shimmer.setValue(value, {Speed, 0}, 0.2);
    ShimmerPresetTemplate freshTemplate(library);
    AbstractPresetTemplate& fresh = freshTemplate;
    fresh.prepare(value);
    EXPECT_DOUBLE_EQ(fresh.value(value, {Speed, 0}).toDouble(), 0.2)
        << "the period gives the speed back";
    // Colour 1 is secondColour, and firstColour must stay BLACK beside it.
    shimmer.setValue(value, {Colour, 1}, QVariant::fromValue(WHITE_COLOUR));
    EXPECT_EQ(value.record<ShimmerParameters>()->secondColour, WHITE_COLOUR);
    EXPECT_EQ(value.record<ShimmerParameters>()->firstColour, BLACK);
}

// --- The kind-204 patterns -------------------------------------------------------------------

const Field<TwoColourContourParameters> PATTERN_FIELD = [](const TwoColourContourParameters& r,
                                                           const PropertyKey& key) {
    // Five templates on the same record share this accessor. A template that does not offer a
    // property has to leave its field alone; a row checks that by giving the old number as stored
    // together with NO_CHECK, as Radioactive Decay does for the loop time.
    switch (key.type) {
    case LoopTime: return int64_t(r.cycleValue);
    case Density: return int64_t(r.density);
    case RotationDirection: return int64_t(r.rotation);
    case Angle: return int64_t(r.contour.angle);
    case Count: return int64_t(r.contour.u32);
    case Style: return int64_t(r.style);
    default: return int64_t(-1);
    }
};

TEST(PatternPresetTemplates, RadarWipeAndYinYangEditsConvertAndClamp)
{
    TestLibrary library;
    RadarPresetTemplate radarTemplate(library);
    AbstractPresetTemplate& radar = radarTemplate;
    // Density is in whole percent from 1 to 100, so 0.0 reads back as 0.01 and 7.0 as 1.0, and
    // 0.29 again needs rounding to reach 29. A rotation of 5 ends as 1.
    ParameterValue value = defaultsOf(radar);
    EXPECT_EQ(radar.value(value, {Colour, 0}).value<RGBData>(), BLACK);
    EXPECT_EQ(radar.value(value, {Colour, 1}).value<RGBData>(), presetColour(0, 255, 0));
    EXPECT_EQ(radar.value(value, {LoopTime, 0}).toUInt(), 2000u);
    EXPECT_DOUBLE_EQ(radar.value(value, {Density, 0}).toDouble(), 0.25);
    EXPECT_EQ(radar.value(value, {RotationDirection, 0}).toInt(), 0);
    checkEdits<TwoColourContourParameters>(radar, value, PATTERN_FIELD,
                                           {
                                               {{Density, 0}, 0.29, 29, 0.29},
                                               {{Density, 0}, 0.0, 1, 0.01},
                                               {{Density, 0}, 7.0, 100, 1.0},
                                               {{RotationDirection, 0}, 5, 1, 1},
                                               {{RotationDirection, 0}, 0, 0, 0},
                                               {{LoopTime, 0}, 500, 1000, 1000},
                                           });

    WipePresetTemplate wipeTemplate(library);
    AbstractPresetTemplate& wipe = wipeTemplate;
    ParameterValue wiping = defaultsOf(wipe);
    // Wipe mirrors its angle, so a stored 0 reads as 360 - 0. In the rows below 400 is cut to 359
    // and stored as 1, which reads back as 359.
    EXPECT_EQ(wipe.value(wiping, {Angle, 0}).toInt(), 360) << "the stored angle 0 reads 360";
    checkEdits<TwoColourContourParameters>(wipe, wiping, PATTERN_FIELD,
                                           {
                                               {{LoopTime, 0}, 500, 1000, 1000},
                                               {{Angle, 0}, 90, 270, 90},
                                               {{Angle, 0}, 400, 1, 359},
                                               {{Density, 0}, 0.5, 50, 0.5},
                                           });
    EXPECT_FALSE(wipe.value(wiping, {RotationDirection, 0}).isValid());

    YinYangPresetTemplate yinYangTemplate(library);
    AbstractPresetTemplate& yinYang = yinYangTemplate;
    ParameterValue turning = defaultsOf(yinYang);
    // The loop has its upper bound at 3600000 here too. Density is not offered, although the
    // record has a field for it that Radar and Wipe use.
    checkEdits<TwoColourContourParameters>(yinYang, turning, PATTERN_FIELD,
                                           {
                                               {{RotationDirection, 0}, 1, 1, 1},
                                               {{LoopTime, 0}, 4000000, 3600000, 3600000},
                                           });
    EXPECT_FALSE(yinYang.value(turning, {Density, 0}).isValid());
}

TEST(PatternPresetTemplates, StripesCountAngleStyleAndANeverZeroLoop)
{
    TestLibrary library;
    StripesPresetTemplate stripesTemplate(library);
    AbstractPresetTemplate& stripes = stripesTemplate;
    // Count is in 16.16 fixed point and kept to 1 to 25: 40 ends as 25 << 16 = 1638400. Halo uses
    // the same field with a limit of 20, so the limit belongs to the template and not to the
    // record. An angle of 45 is stored as 360 - 45 = 315.
    ParameterValue value = defaultsOf(stripes);
    EXPECT_EQ(stripes.value(value, {Count, 0}).toUInt(), 2u);
    EXPECT_EQ(stripes.value(value, {Angle, 0}).toInt(), 360);
    EXPECT_EQ(stripes.value(value, {Style, 0}).toUInt(), 0u);
    // Style 1 is stored as code 3 and style 3 as code 6; an unknown 8 ends as code 1, which reads
    // as style 0. A text given for the loop time ends at the lower bound of 1000 and not at 0.
    checkEdits<TwoColourContourParameters>(stripes, value, PATTERN_FIELD,
                                           {
                                               {{Style, 0}, 3, 6, 3},
                                               {{Style, 0}, 1, 3, 1},
                                               {{Style, 0}, 8, 1, 0},
                                               {{Count, 0}, 5, 5 << 16, 5},
                                               {{Count, 0}, 0, 1 << 16, 1},
                                               {{Count, 0}, 40, 25 << 16, 25},
                                               {{Angle, 0}, 45, 315, 45},
                                               {{LoopTime, 0}, 500, 1000, 1000},
                                               {{LoopTime, 0}, QStringLiteral("later"), 1000, 1000},
                                               {{LoopTime, 0}, 2500, 2500, 2500},
                                           });
    EXPECT_FALSE(stripes.value(value, {Density, 0}).isValid());
}

TEST(PatternPresetTemplates, RadioactiveDecaysGroundTakesTheColoursTemperature)
{
    TestLibrary library;
    RadioactiveDecayPresetTemplate decayTemplate(library);
    AbstractPresetTemplate& decay = decayTemplate;
    ParameterValue value = defaultsOf(decay);
    EXPECT_FALSE(decay.value(value, {ColourCount, 0}).isValid()) << "one colour, no count";
    EXPECT_EQ(decay.value(value, {Colour, 1}).value<RGBData>(), presetColour(255, 0, 255));

    // The colour goes to firstColour whole, and its level of 200, the temperature, is copied to
    // the ground in secondColour. The ground's own red, green and blue of 0, 0 and 10 stay as they
    // were.
    decay.setValue(value, {Colour, 0}, QVariant::fromValue(RGBData(10, 20, 30, 255, 200, RGBData::COMPLETE)));
    const auto& record = *value.record<TwoColourContourParameters>();
    EXPECT_EQ(record.firstColour, RGBData(10, 20, 30, 255, 200, RGBData::COMPLETE));
    EXPECT_EQ(record.secondColour, RGBData(0, 0, 10, 255, 200, RGBData::COMPLETE));

    // A ground without a chosen temperature gains the bit.
    value.record<TwoColourContourParameters>()->secondColour.componentMask = RGBData::RED_BIT;
    // The mask of the ground names red alone at this point. Copying the temperature must add
    // LEVEL_BIT and keep the rest of the mask; without the bit the copied level would not count as
    // chosen.
    decay.setValue(value, {Colour, 2}, QVariant::fromValue(presetColour(1, 2, 3)));
    EXPECT_EQ(value.record<TwoColourContourParameters>()->secondColour.componentMask,
              RGBData::RED_BIT | RGBData::LEVEL_BIT);

    // The lower bound of the density is 0.1 here and not the 0.01 of Radar, so 0.05 is stored as
    // 10. The loop time is not offered and stays 10000.
    checkEdits<TwoColourContourParameters>(decay, value, PATTERN_FIELD,
                                           {
                                               {{Density, 0}, 0.05, 10, 0.1},
                                               {{Density, 0}, 0.55, 55, 0.55},
                                               {{Density, 0}, 1.5, 100, 1.0},
                                               {{LoopTime, 0}, 5000, 10000, NO_CHECK},
                                           });
}

// --- Drops -----------------------------------------------------------------------------------

TEST(DropsPresetTemplates, DensitiesCountsAndTheColoursOfTheGradient)
{
    TestLibrary library;
    RaindropsPresetTemplate raindropsTemplate(library);
    AbstractPresetTemplate& raindrops = raindropsTemplate;
    // Raindrops puts its density into the period. The rows fit 110000 - density × 100000: 0.5
    // gives 60000, 0.33 gives 77000, and 0 is raised to 0.01 and gives 109000. A higher density
    // means a shorter period.
    ParameterValue rain = defaultsOf(raindrops);
    EXPECT_DOUBLE_EQ(raindrops.value(rain, {Density, 0}).toDouble(), 1.0);
    EXPECT_EQ(raindrops.value(rain, {Colour, 2}).value<RGBData>(), presetColour(34, 123, 229));
    EXPECT_FALSE(raindrops.value(rain, {Colour, 3}).isValid());
    const Field<DropsParameters> field = [](const DropsParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case Density: return key.index == 0 ? int64_t(r.cycleValue) : int64_t(r.q);
        case LoopTime: return int64_t(r.cycleValue);
        case Count: return int64_t(r.q);
        default: return int64_t(-1);
        }
    };
    checkEdits<DropsParameters>(raindrops, rain, field,
                                {
                                    {{Density, 0}, 0.5, 60000, 0.5},
                                    {{Density, 0}, 0, 109000, 0.01},
                                    {{Density, 0}, 0.33, 77000, 0.33},
                                });
    raindrops.setValue(rain, {Colour, 1}, QVariant::fromValue(WHITE_COLOUR));
    // The middle one of the three colours lies at 24192 and not at half of 65535: this gradient is
    // not evenly spaced, and a colour edit has to find the existing point.
    EXPECT_EQ(rain.record<DropsParameters>()->gradient.gradientPoints.at(24192).colour, WHITE_COLOUR);

    SteamCloudPresetTemplate steamTemplate(library);
    AbstractPresetTemplate& steam = steamTemplate;
    ParameterValue cloud = defaultsOf(steam);
    EXPECT_EQ(steam.value(cloud, {Colour, 1}).value<RGBData>(), presetColour(124, 221, 255));
    // Steam Cloud stores its density in whole percent: 0.333 becomes 33 and reads back as 0.33.
    // The check after the table makes sure that the period, where Raindrops puts the density,
    // stays at 5000.
    checkEdits<DropsParameters>(steam, cloud, [](const DropsParameters& r, const PropertyKey&) { return int64_t(r.q); },
                                {
                                    {{Density, 0}, 0.333, 33, 0.33},
                                    {{Density, 0}, 0, 1, 0.01},
                                    {{Density, 0}, 4, 100, 1.0},
                                });
    EXPECT_EQ(cloud.record<DropsParameters>()->cycleValue, 5000u) << "the period stays";

    SunshotPresetTemplate sunshotTemplate(library);
    AbstractPresetTemplate& sunshot = sunshotTemplate;
    ParameterValue sun = defaultsOf(sunshot);
    // The count is kept to 3 to 16 and the loop to 10000 to 300000 ms, so each of these rows shows
    // one end of a range.
    checkEdits<DropsParameters>(sunshot, sun, field,
                                {
                                    {{Count, 0}, 2, 3, 3},
                                    {{Count, 0}, 40, 16, 16},
                                    {{LoopTime, 0}, 5000, 10000, 10000},
                                    {{LoopTime, 0}, 400000, 300000, 300000},
                                });
    const RGBData blue = presetColour(0, 0, 255);
    // Colour 0 is held twice, in the colour field and in the first point of the gradient, and both
    // must change together. Colour 1 is the last point alone and may not touch the colour field.
    sunshot.setValue(sun, {Colour, 0}, QVariant::fromValue(blue));
    EXPECT_EQ(sun.record<DropsParameters>()->colour, blue);
    EXPECT_EQ(sun.record<DropsParameters>()->gradient.gradientPoints.at(0).colour, blue);
    sunshot.setValue(sun, {Colour, 1}, QVariant::fromValue(WHITE_COLOUR));
    EXPECT_EQ(sun.record<DropsParameters>()->gradient.gradientPoints.at(65535).colour, WHITE_COLOUR);
    EXPECT_EQ(sun.record<DropsParameters>()->colour, blue);
    // The whole value is compared, so an index past the two colours would be noticed wherever it
    // wrote, also if it wrapped round to colour 0.
    const ParameterValue before = sun;
    sunshot.setValue(sun, {Colour, 2}, QVariant::fromValue(BLACK));
    EXPECT_TRUE(sun.equals(before)) << "Sunshot has two colours";
}

// --- Gradient noises and Nebula --------------------------------------------------------------

TEST(MagmaFlowPresetTemplate, TheStrengthBendsTheFirePalette)
{
    TestLibrary library;
    MagmaFlowPresetTemplate magmaTemplate(library);
    AbstractPresetTemplate& magma = magmaTemplate;
    // The strength moves the nine points of the palette, to higher positions at 1.0 than at 0.5,
    // while the first point stays white. It also sets thirdFloat to strength × 100 + 20, which is
    // 70 at 0.5 and 120 at 1.0.
    ParameterValue value = defaultsOf(magma);
    EXPECT_DOUBLE_EQ(magma.value(value, {Strength, 0}).toDouble(), 0.5);
    const std::vector<uint16_t> atHalf{8085, 12341, 17234, 22341, 27734, 32980, 37235, 41916, 64471};
    const std::vector<uint16_t> atFull{14923, 20124, 25485, 30619, 35677, 40327, 43940, 47778, 64780};
    for (const auto& [strength, positions] : {std::pair{0.5, atHalf}, std::pair{1.0, atFull}}) {
        magma.setValue(value, {Strength, 0}, strength);
        const NoiseParameters& record = *value.record<NoiseParameters>();
        EXPECT_EQ(positionsOf(record.gradient), positions) << strength;
        EXPECT_EQ(record.gradient.gradientPoints.begin()->second.colour, presetColour(255, 255, 255));
        EXPECT_FLOAT_EQ(record.thirdFloat, float(strength * 100 + 20));
    }
    magma.setValue(value, {Strength, 0}, 0);
    EXPECT_NEAR(magma.value(value, {Strength, 0}).toDouble(), 0.01, 1e-9);
    const ParameterValue before = value;
    // A text is ignored and not read as 0. The comparison covers the whole value, so the gradient
    // and thirdFloat must both stay at what the strength of 0.01 gave them.
    magma.setValue(value, {Strength, 0}, QStringLiteral("hot"));
    EXPECT_TRUE(value.equals(before));
}

TEST(NeoPresetTemplate, OneColourMakesTwoRampsToItsDarkShade)
{
    TestLibrary library;
    NeoPresetTemplate neoTemplate(library);
    AbstractPresetTemplate& neo = neoTemplate;
    ParameterValue value = defaultsOf(neo);
    EXPECT_DOUBLE_EQ(neo.value(value, {Speed, 0}).toDouble(), 0.5);
    EXPECT_FALSE(neo.value(value, {ColourCount, 0}).isValid());

    // One colour makes two ramps from amber down to its dark shade. The second begins at 32768,
    // right after the first ends at 32767, so the colour jumps back from dark to amber within a
    // single position.
    const RGBData amber = presetColour(200, 100, 0);
    const RGBData dark = presetColour(31, 16, 0);
    // Set twice: the second edit rebuilds the same four points.
    for (int i = 0; i < 2; ++i) {
        // The index is 0 in the first pass and 3 in the second; both set the one colour. The
        // second pass must replace the four points and not add to them. Ids count from 0 in order
        // of position, so the third point, at 32768, has id 2.
        neo.setValue(value, {Colour, uint16_t(i * 3)}, QVariant::fromValue(amber));
        const ColourGradient& gradient = value.record<NoiseParameters>()->gradient;
        EXPECT_EQ(positionsOf(gradient), (std::vector<uint16_t>{0, 32767, 32768, 65535}));
        EXPECT_EQ(coloursOf(gradient), (std::vector<RGBData>{amber, dark, amber, dark}));
        EXPECT_EQ(gradient.gradientPoints.at(32768).id, 2u) << "ids follow the positions";
        EXPECT_EQ(neo.value(value, {Colour, 0}).value<RGBData>(), amber);
    }
    // A colour without red, green and blue chosen is its own shade.
    const RGBData partial(200, 100, 0, 255, 128, RGBData::RED_BIT | RGBData::ALPHA_BIT);
    // The mask names red and alpha but neither green nor blue, so no dark shade is worked out: the
    // last point gets the colour itself, mask included.
    neo.setValue(value, {Colour, 0}, QVariant::fromValue(partial));
    EXPECT_EQ(value.record<NoiseParameters>()->gradient.gradientPoints.at(65535).colour, partial);

    // The rows fit 130000 - speed × 100000: 0.7 gives 60000, and 0.01, raised to 0.02, gives
    // 128000. Amorphous has the same slope but starts from 105000, so the two conversions cannot
    // share one constant.
    checkEdits<NoiseParameters>(neo, value, [](const NoiseParameters& r, const PropertyKey&) { return int64_t(r.cycleValue); },
                                {
                                    {{Speed, 0}, 0.01, 128000, 0.02},
                                    {{Speed, 0}, 1.0, 30000, 1.0},
                                    {{Speed, 0}, 0.7, 60000, 0.7},
                                });
    // A gradient written elsewhere without the first point has no colour to show.
    value.record<NoiseParameters>()->gradient = ColourGradient();
    // The gradient has no points at all now. The reading must check for that and return an invalid
    // value, as there is no first point to take the colour from.
    EXPECT_FALSE(neo.value(value, {Colour, 0}).isValid());
}

TEST(PlasmaWebPresetTemplate, ColoursOneAndTwoAreMirroredAboutTheMiddle)
{
    TestLibrary library;
    PlasmaWebPresetTemplate plasmaTemplate(library);
    AbstractPresetTemplate& plasma = plasmaTemplate;
    // Colours 1 and 2 each fill a pair of points whose positions add up to 65535: 28937 + 36598
    // and 12341 + 53194. An edit that reached one point of a pair would break the mirror.
    ParameterValue value = defaultsOf(plasma);
    EXPECT_NEAR(plasma.value(value, {Speed, 0}).toDouble(), 0.9, 1e-12);
    EXPECT_EQ(plasma.value(value, {Colour, 0}).value<RGBData>(), presetColour(0, 245, 255));
    EXPECT_FALSE(plasma.value(value, {Colour, 3}).isValid());

    // Copied before the edit in order of position, to serve as the expected colours of the points
    // that must stay.
    const std::vector<RGBData> before = coloursOf(value.record<NoiseParameters>()->gradient);
    plasma.setValue(value, {Colour, 1}, QVariant::fromValue(WHITE_COLOUR));
    const ColourGradient& gradient = value.record<NoiseParameters>()->gradient;
    for (const auto& [position, point] : gradient.gradientPoints) {
        const bool changed = position == 28937 || position == 36598;
        // The place of a point counted from the start of the gradient is its index in the copy
        // taken before. This works because the edit keeps the number and the positions of the
        // points.
        const std::size_t i = std::size_t(std::distance(gradient.gradientPoints.begin(),
                                                        gradient.gradientPoints.find(position)));
        EXPECT_EQ(point.colour, changed ? WHITE_COLOUR : before[i]) << position;
    }
    plasma.setValue(value, {Colour, 2}, QVariant::fromValue(BLACK));
    EXPECT_EQ(gradient.gradientPoints.at(12341).colour, BLACK);
    EXPECT_EQ(gradient.gradientPoints.at(53194).colour, BLACK);
    // Index 3 is past the user colours. It may neither repaint the ground at 24681 nor add a
    // point, so the gradient still has seven.
    plasma.setValue(value, {Colour, 3}, QVariant::fromValue(WHITE_COLOUR));
    EXPECT_EQ(gradient.gradientPoints.at(24681).colour, BLACK) << "the ground is not a user colour";
    EXPECT_EQ(gradient.gradientPoints.size(), 7u);
}

TEST(NebulaPresetTemplate, TheColourAndItsHalfShadeAndThreeStyles)
{
    TestLibrary library;
    NebulaPresetTemplate nebulaTemplate(library);
    AbstractPresetTemplate& nebula = nebulaTemplate;
    ParameterValue value = defaultsOf(nebula);
    EXPECT_EQ(nebula.value(value, {Style, 0}).toUInt(), 2u);
    EXPECT_EQ(nebula.value(value, {ColourCount, 0}).toInt(), 1);

    // The half shade is rounded up: 201 / 2 = 100.5 becomes 101, and 99 / 2 = 49.5 becomes 50. One
    // edit has to write both points, the colour at 20119 and its shade at 36503.
    nebula.setValue(value, {Colour, 0}, QVariant::fromValue(presetColour(201, 0, 99)));
    const ColourGradient& gradient = value.record<FlickerParameters>()->gradient;
    EXPECT_EQ(gradient.gradientPoints.at(20119).colour, presetColour(201, 0, 99));
    EXPECT_EQ(gradient.gradientPoints.at(36503).colour, presetColour(101, 0, 50));
    EXPECT_EQ(nebula.value(value, {Colour, 4}).value<RGBData>(), presetColour(201, 0, 99));

    // As with the fire templates the style shows in the period: 360000 for style 0 and 240000 for
    // style 1. Packing in a noise value checks that the noise was written along with it, 240000 ×
    // 1000 + 89 for style 1. An input of 5 leaves style 1 in place.
    const Field<FlickerParameters> field = [](const FlickerParameters& r, const PropertyKey&) {
        return int64_t(r.period) * 1000 + r.fourU16[3];
    };
    // Rows store the period × 1000 + the fourth noise value.
    checkEdits<FlickerParameters>(nebula, value, field,
                                  {
                                      {{Style, 0}, 0, 360000ll * 1000 + 190, 0},
                                      {{Style, 0}, 1, 240000ll * 1000 + 89, 1},
                                      {{Style, 0}, 5, 240000ll * 1000 + 89, 1},
                                  });
    // None of the styles has a period of 1000, so the reading is invalid and not the style that
    // was set last.
    value.record<FlickerParameters>()->period = 1000;
    EXPECT_FALSE(nebula.value(value, {Style, 0}).isValid());
}

// --- Templates on other families' records ----------------------------------------------------

TEST(OscillatePresetTemplate, RampIsCodeFive)
{
    TestLibrary library;
    OscillatePresetTemplate oscillateTemplate(library);
    AbstractPresetTemplate& oscillate = oscillateTemplate;
    // The record is the one that the chases use, but the codes differ: Oscillate stores style 3 as
    // 5, not as 6. Styles 1 and 2 are stored as 3 and 4, and an input of 4 ends as style 3. A loop
    // of 100 is raised to 500.
    ParameterValue value = defaultsOf(oscillate);
    EXPECT_EQ(oscillate.value(value, {Style, 0}).toInt(), 0);
    EXPECT_EQ(oscillate.value(value, {LoopTime, 0}).toUInt(), 4000u);
    EXPECT_FALSE(oscillate.value(value, {Direction, 0}).isValid());
    checkEdits<ChaseParameters>(oscillate, value,
                                [](const ChaseParameters& r, const PropertyKey& key) {
                                    return key.type == Style ? int64_t(r.style) : int64_t(r.cycleValue);
                                },
                                {
                                    {{Style, 0}, 3, 5, 3},
                                    {{Style, 0}, 4, 5, 3},
                                    {{Style, 0}, 2, 4, 2},
                                    {{Style, 0}, 1, 3, 1},
                                    {{LoopTime, 0}, 100, 500, 500},
                                });
    value.record<ChaseParameters>()->style = 6;
    EXPECT_FALSE(oscillate.value(value, {Style, 0}).isValid()) << "the chases' Ramp is no Oscillate style";
}

TEST(RevolutionPresetTemplate, FadeOfHalfTheLoopRepeatsAndRotation)
{
    TestLibrary library;
    RevolutionPresetTemplate revolutionTemplate(library);
    AbstractPresetTemplate& revolution = revolutionTemplate;
    // The fade is a fraction of half the loop, the step of two colours: at 7001 ms it is 1750 for
    // 0.5 and 3500 for 1.0. The fraction outlives a change of the loop: 10 is raised to 1000, and
    // at 1.0 the fade becomes 500. Repeats are kept to 1 to 10 in 16.16 fixed point, so 30 is
    // stored as 10 << 16 = 655360.
    ParameterValue value = defaultsOf(revolution);
    EXPECT_EQ(revolution.value(value, {ColourCount, 0}).toInt(), 2);
    EXPECT_EQ(revolution.value(value, {RepeatCount, 0}).toUInt(), 1u);
    // LoopTime and FadeFraction share a branch, since both edits have to leave the right fade
    // time; the loop itself is checked through the value read back.
    const Field<ColourSequenceContourParameters> field = [](const ColourSequenceContourParameters& r,
                                                            const PropertyKey& key) {
        switch (key.type) {
        case LoopTime:
        case FadeFraction: return int64_t(r.i32);
        case RepeatCount: return int64_t(r.contour.u32);
        // The rotation goes into lastFlag unchanged, not inverted like the direction of Acid
        // Symmetry. A rotation of 2 ends as 0, whereas Radar turns its 5 into 1.
        case RotationDirection: return int64_t(r.lastFlag);
        default: return int64_t(-1);
        }
    };
    // Loop and fade rows store the fade time.
    checkEdits<ColourSequenceContourParameters>(revolution, value, field,
                                                {
                                                    {{FadeFraction, 0}, 0.5, 2500, 0.5},
                                                    {{LoopTime, 0}, 7001, 1750, 7001},
                                                    {{FadeFraction, 0}, 1.5, 3500, 1.0},
                                                    {{LoopTime, 0}, 10, 500, 1000},
                                                    {{RotationDirection, 0}, 1, 1, 1},
                                                    {{RotationDirection, 0}, 2, 0, 0},
                                                    {{RepeatCount, 0}, 4, 4 << 16, 4},
                                                    {{RepeatCount, 0}, 0, 1 << 16, 1},
                                                    {{RepeatCount, 0}, 30, 10 << 16, 10},
                                                });
    EXPECT_FALSE(revolution.value(value, {Direction, 0}).isValid());
    EXPECT_FALSE(revolution.value(value, {Colour, 2}).isValid());
}

TEST(ShowTheWayPresetTemplate, DirectionIsTheAngleAndStrengthAWord)
{
    TestLibrary library;
    ShowTheWayPresetTemplate wayTemplate(library);
    AbstractPresetTemplate& way = wayTemplate;
    // Direction is the angle itself, neither turned nor mirrored: 180 is stored as 180. An angle
    // other than the four ways leaves the record as it was. 65536 + 270 would become 270 if it
    // were narrowed to 16 bits first, so the check has to come before the cast.
    ParameterValue value = defaultsOf(way);
    EXPECT_DOUBLE_EQ(way.value(value, {FadeFraction, 0}).toDouble(), 0.2);
    EXPECT_EQ(way.value(value, {Direction, 0}).toInt(), 90);
    EXPECT_NEAR(way.value(value, {Strength, 0}).toDouble(), 0.4, 1e-12);
    EXPECT_FALSE(way.value(value, {LoopTime, 0}).isValid());
    // Strength is stored as 10 + strength × 50: 1.0 gives 60, 0.3 gives 25, and -2.0 is raised to
    // 0 and gives 10. By the same rule the default of 0.4 stands for 30.
    const Field<ColourSequenceContourParameters> field = [](const ColourSequenceContourParameters& r,
                                                            const PropertyKey& key) {
        switch (key.type) {
        case Direction: return int64_t(r.contour.angle);
        case Strength: return int64_t(r.contour.i16);
        case FadeFraction: return int64_t(r.i32);
        // Reads the loop, which this template does not offer: an edit to 9000 leaves 1000. Half of
        // that loop is a step of 500, so a fade fraction of 0.75 is stored as 375.
        default: return int64_t(r.cycleValue);
        }
    };
    checkEdits<ColourSequenceContourParameters>(way, value, field,
                                                {
                                                    {{Strength, 0}, 1.0, 60, 1.0},
                                                    {{Strength, 0}, 0.3, 25, 0.3},
                                                    {{Strength, 0}, -2.0, 10, 0.0},
                                                    {{Direction, 0}, 180, 180, 180},
                                                    {{Direction, 0}, 0, 0, 0},
                                                    // Only the four ways are taken.
                                                    {{Direction, 0}, 45, 0, 0},
                                                    {{Direction, 0}, 65536 + 270, 0, 0},
                                                    {{FadeFraction, 0}, 0.75, 375, 0.75},
                                                    {{LoopTime, 0}, 9000, 1000, NO_CHECK},
                                                });
}

TEST(VignettePresetTemplate, CentreAndEdgeColoursAndTheStrength)
{
    TestLibrary library;
    VignettePresetTemplate vignetteTemplate(library);
    AbstractPresetTemplate& vignette = vignetteTemplate;
    // Strength is a 16.16 fraction kept to 0.1 to 1.0. 0.25 gives 16384, and 0.0 becomes 0.1,
    // whose 6553.6 is cut to 6553, so it reads back as 6553 / 65536 and not as 0.1.
    ParameterValue value = defaultsOf(vignette);
    EXPECT_EQ(vignette.value(value, {Colour, 0}).value<RGBData>(), presetColour(255, 255, 0));
    EXPECT_EQ(vignette.value(value, {Colour, 1}).value<RGBData>(), presetColour(255, 0, 0));
    EXPECT_DOUBLE_EQ(vignette.value(value, {Strength, 0}).toDouble(), 0.5);
    checkEdits<GradientContourParameters>(vignette, value,
                                          [](const GradientContourParameters& r, const PropertyKey&) {
                                              return int64_t(r.contour.strength);
                                          },
                                          {
                                              {{Strength, 0}, 0.25, 16384, 0.25},
                                              {{Strength, 0}, 0.0, 6553, 6553.0 / 65536.0},
                                              {{Strength, 0}, 3.0, 65536, 1.0},
                                          });
    // Index 5 counts as colour 1, the edge, which lies at position 65535. Type 7 is the shape that
    // Colour Blur writes for its style 2, and a colour edit has to leave it.
    vignette.setValue(value, {Colour, 5}, QVariant::fromValue(BLACK));
    EXPECT_EQ(value.record<GradientContourParameters>()->gradient.gradientPoints.at(65535).colour, BLACK);
    EXPECT_EQ(value.record<GradientContourParameters>()->contour.type, 7);
}

// --- Lichtenstein and Outbreak ---------------------------------------------------------------

TEST(BlendColours, MixesCompleteColoursAndFadesALoneOne)
{
    const RGBData red = presetColour(255, 0, 0);
    const RGBData green = presetColour(0, 255, 0);
    struct Row
    {
        // The first colour is the result at x = 0 and the second the result at x = 1. An x outside
        // that range is brought to the nearer end, so -1.0 gives the first colour and 2.0 the
        // second.
        RGBData a;
        RGBData b;
        double x;
        RGBData expected;
    };
    // Mixing works on each component, alpha and level included, and cuts: red to green at 0.25
    // gives 255 × 0.75 = 191.25, stored as 191, and 63.75, stored as 63. A lone complete colour
    // keeps its components and fades by alpha alone, out to 191 if it is the first and in to 63 if
    // it is the second.
    const Row rows[] = {
        {BLACK, red, 0.5, presetColour(127, 0, 0)},
        {red, BLACK, 0.5, presetColour(127, 0, 0)},
        {red, green, 0.25, presetColour(191, 63, 0)},
        {RGBData(0, 0, 0, 0, 0, RGBData::COMPLETE), RGBData(100, 0, 0, 255, 255, RGBData::COMPLETE), 0.5,
         RGBData(50, 0, 0, 127, 127, RGBData::COMPLETE)},
        {red, green, 0.0, red},
        {red, green, -1.0, red},
        {red, green, 1.0, green},
        {red, green, 2.0, green},
        {red, red, 0.5, red},
        // Only a is complete: it fades out through its alpha.
        {red, UNSET_COLOUR, 0.25, RGBData(255, 0, 0, 191, 128, RGBData::COMPLETE)},
        // Neither is complete: b.
        {UNSET_COLOUR, RGBData(0, 255, 0, 255, 128, RGBData::GREEN_BIT), 0.25,
         RGBData(0, 255, 0, 255, 128, RGBData::GREEN_BIT)},
        // Only b is complete: it fades in.
        {UNSET_COLOUR, green, 0.25, RGBData(0, 255, 0, 63, 128, RGBData::COMPLETE)},
        {RGBData(1, 2, 3, 255, 128, RGBData::RED_BIT), green, 0.5, RGBData(0, 255, 0, 127, 128, RGBData::COMPLETE)},
        {RGBData(1, 2, 3, 255, 128, RGBData::RED_BIT), RGBData(4, 5, 6, 10, 128, RGBData::BLUE_BIT), 0.5,
         RGBData(4, 5, 6, 10, 128, RGBData::BLUE_BIT)},
    };
    for (const Row& row : rows) {
        const RGBData blended = blendColours(row.a, row.b, row.x);
        EXPECT_EQ(blended, row.expected) << int(row.a.red) << "," << int(row.b.green) << " at " << row.x << " gives "
                                         << int(blended.red) << "," << int(blended.green) << " alpha "
                                         << int(blended.alpha) << " flags " << int(blended.componentMask);
    }
}

TEST(LichtensteinPresetTemplate, BandsFadeOfAStepAndCellCounts)
{
    TestLibrary library;
    LichtensteinPresetTemplate lichtensteinTemplate(library);
    AbstractPresetTemplate& lichtenstein = lichtensteinTemplate;
    // The loop has four steps and the fade is a fraction of one: 20000 / 4 × 0.5 = 2500. The
    // fraction is kept when the loop changes, so at 0.3 a loop of 1000, raised to 10000, gives
    // 2500 × 0.3 = 750, and 500000, cut to 300000, gives 75000 × 0.3 = 22500. Fractions outside 0
    // to 1 are brought to the nearer end.
    ParameterValue value = defaultsOf(lichtenstein);
    EXPECT_DOUBLE_EQ(lichtenstein.value(value, {FadeFraction, 0}).toDouble(), 0.5);
    EXPECT_EQ(lichtenstein.value(value, {Width, 0}).toInt(), 3);
    EXPECT_EQ(lichtenstein.value(value, {Height, 0}).toInt(), 4);
    EXPECT_EQ(lichtenstein.value(value, {LoopTime, 0}).toUInt(), 60000u);
    EXPECT_EQ(lichtenstein.value(value, {ColourCount, 0}).toInt(), 3);
    EXPECT_EQ(lichtenstein.value(value, {Colour, 2}).value<RGBData>(), presetColour(255, 125, 0));

    const Field<DotPatternParameters> field = [](const DotPatternParameters& r, const PropertyKey& key) {
        switch (key.type) {
        case LoopTime:
        case FadeFraction: return int64_t(r.i32);
        // The width is kept to 1 to 100, so 0 is stored as 1 and 250 as 100.
        case Width: return int64_t(r.width);
        case Height: return int64_t(r.height);
        default: return int64_t(-1);
        }
    };
    // Loop and fade rows store the fade time.
    checkEdits<DotPatternParameters>(lichtenstein, value, field,
                                     {
                                         {{LoopTime, 0}, 20000, 2500, 20000},
                                         {{FadeFraction, 0}, 1.5, 5000, 1.0},
                                         {{FadeFraction, 0}, -1, 0, 0.0},
                                         {{FadeFraction, 0}, 0.3, 1500, 0.3},
                                         {{LoopTime, 0}, 1000, 750, 10000},
                                         {{LoopTime, 0}, 500000, 22500, 300000},
                                         {{Width, 0}, 0, 1, 1},
                                         {{Width, 0}, 250, 100, 100},
                                         {{Height, 0}, 1, 1, 1},
                                         {{Height, 0}, 42, 42, 42},
                                     });

    // A band of even colour is a pair of points with the same colour. Colour 1 is the second band
    // and fills entries 2 and 3 of the six; writing just one of them would turn the band into a
    // ramp.
    lichtenstein.setValue(value, {Colour, 1}, QVariant::fromValue(WHITE_COLOUR));
    const ColourGradient& gradient = value.record<DotPatternParameters>()->gradient;
    EXPECT_EQ(coloursOf(gradient), (std::vector<RGBData>{presetColour(255, 0, 0), presetColour(255, 0, 0), WHITE_COLOUR,
                                                         WHITE_COLOUR, presetColour(255, 125, 0),
                                                         presetColour(255, 125, 0)}));
    EXPECT_FALSE(lichtenstein.value(value, {Colour, 3}).isValid());
    const ParameterValue before = value;
    lichtenstein.setValue(value, {Colour, 3}, QVariant::fromValue(BLACK));
    EXPECT_TRUE(value.equals(before));

    // A record without steps has no step to fade over.
    value.record<DotPatternParameters>()->firstByte = 0;
    // firstByte is the number of steps. prepare() has to see the 0 before the edit; the fade is
    // then stored as 0, with no division by the step count.
    lichtenstein.prepare(value);
    lichtenstein.setValue(value, {FadeFraction, 0}, 0.5);
    EXPECT_EQ(value.record<DotPatternParameters>()->i32, 0);
}

TEST(OutbreakPresetTemplate, ColourZeroLiesLastAndTheDensityIsInThousandths)
{
    TestLibrary library;
    OutbreakPresetTemplate outbreakTemplate(library);
    AbstractPresetTemplate& outbreak = outbreakTemplate;
    // The user's order differs from the record's: colour 0 is thirdColour and colour 1 is
    // firstColour. Setting colour 0 must therefore leave firstColour red.
    ParameterValue value = defaultsOf(outbreak);
    EXPECT_EQ(outbreak.value(value, {Colour, 0}).value<RGBData>(), BLACK);
    EXPECT_EQ(outbreak.value(value, {Colour, 1}).value<RGBData>(), presetColour(255, 0, 0));
    EXPECT_EQ(outbreak.value(value, {Colour, 2}).value<RGBData>(), presetColour(255, 128, 0));
    EXPECT_FALSE(outbreak.value(value, {Colour, 3}).isValid());
    EXPECT_DOUBLE_EQ(outbreak.value(value, {Density, 0}).toDouble(), 0.1);

    outbreak.setValue(value, {Colour, 0}, QVariant::fromValue(WHITE_COLOUR));
    EXPECT_EQ(value.record<OutbreakParameters>()->thirdColour, WHITE_COLOUR);
    EXPECT_EQ(value.record<OutbreakParameters>()->firstColour, presetColour(255, 0, 0));
    const ParameterValue before = value;
    // Colour 3 does not exist, and the edit is dropped; wrapped round to colour 0 it would turn
    // thirdColour black.
    outbreak.setValue(value, {Colour, 3}, QVariant::fromValue(BLACK));
    EXPECT_TRUE(value.equals(before));

    // Density is stored in thousandths here and not in percent as in Radar: 0.37 gives 370. It is
    // kept to 0.05 to 1.0, so 0.01 is stored as 50. The loop time is kept to 1000 to 300000 ms.
    checkEdits<OutbreakParameters>(outbreak, value,
                                   [](const OutbreakParameters& r, const PropertyKey& key) {
                                       return key.type == Density ? int64_t(r.density) : int64_t(r.cycleValue);
                                   },
                                   {
                                       {{Density, 0}, 0.37, 370, 0.37},
                                       {{Density, 0}, 0.01, 50, 0.05},
                                       {{Density, 0}, 2.0, 1000, 1.0},
                                       {{LoopTime, 0}, 10, 1000, 1000},
                                       {{LoopTime, 0}, 900000, 300000, 300000},
                                   });
}

} // namespace effect_preset_families_test
