/*
 * Implements three still templates on a record made of a colour gradient and a contour that shapes
 * it. Colour Blur has a variable number of colours and works through m_colours, a working copy
 * that prepare() loads from the record and that value() reads, so prepare() has to run before
 * colours are asked for. Gradient and Vignette have exactly two colours and read and write the
 * gradient's ends directly, with opposite meanings for index 0. The three draw their icons through
 * blurIcon(), straight from the record.
 */
#include "ru_dev/presets/colour_blur_preset_templates.h"

#include <algorithm>
#include <optional>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

namespace colour_blur {

// The vignette's spread, a 16.16 fraction.
constexpr uint32_t VIGNETTE_SPREAD = 40960;

// Reverse lookup from stored code to option number, which is the position in SHAPE_CODES. A code
// not in the table gives 0, shown as Halo, so the editor has an option to display for any record.
uint32_t styleOptionOfShape(uint16_t code)
{
    const auto& codes = ColourBlurPresetTemplate::SHAPE_CODES;
    const auto* found = std::find(std::begin(codes), std::end(codes), code);
    return uint32_t(found == std::end(codes) ? 0 : found - std::begin(codes));
}

// The vignette changes only its shape and spread; the other shapes also reset the scale
// and the last word.
void applyStyle(GradientContourParameters& record, uint32_t option)
{
    // The early return leaves u32 and u16 as the previous shape set them. The spread of 40960 is
    // 40960 / 65536 = 0.625.
    if (option == 2) {
        record.contour.type = ColourBlurPresetTemplate::SHAPE_CODES[2];
        setContourLong(record.contour, VIGNETTE_SPREAD);
        return;
    }
    // Options 1 and 3 take their own code and anything else, 0 as well as an unknown 7, takes the
    // first, so a number out of range does not index the table.
    record.contour.type = option == 1 || option == 3 ? ColourBlurPresetTemplate::SHAPE_CODES[option]
                                                     : ColourBlurPresetTemplate::SHAPE_CODES[0];
    // Clears the spread a vignette may have left: going from Vignette to Box takes it from 40960
    // to 0.
    setContourLong(record.contour, 0);
    // 1.0 as a 16.16 fraction, the same scale that writeDefaults() passes.
    record.contour.u32 = 0x10000;
    record.contour.u16 = 0;
}

QIcon blurIcon(const GradientContourParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderColourBlur(record, size.width(), size.height()));
}

// Colour 0 is the end of the gradient and every other index its start.
uint16_t gradientEnd(uint16_t index)
{
    return index == 0 ? 65535 : 0;
}

} // namespace colour_blur

// --- Colour Blur -----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourBlurPresetTemplate, "{8047642C-2F05-4463-81F9-FD6957926784}")

QStringList ColourBlurPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Static"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& ColourBlurPresetTemplate::staticProperties()
{
    // The list is built once and kept, so the style labels are just marked for translation; text
    // translated here would stay in the language of the first call. The count range of 2 to 10 is
    // relied on by randomise(), and its lower end by setValue().
    static const PropertyDescriptions properties{
        UnsignedIntegerProperty{{ColourCount, 0}, 2, 10, false},
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        DiscreteProperty{{Style, 0},
                         {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Halo")},
                          {1, QT_TRANSLATE_NOOP("PresetTemplates", "Box")},
                          {2, QT_TRANSLATE_NOOP("PresetTemplates", "Vignette")},
                          {3, QT_TRANSLATE_NOOP("PresetTemplates", "Ray")}}},
    };
    return properties;
}

void ColourBlurPresetTemplate::writeDefaults(Payload& record)
{
    // Three stops, at the start, the middle and the end of the 0 to 65535 range.
    fillGradient(record.gradient, {{0, presetColour(0, 255, 255)},
                                   {32767, presetColour(0, 0, 255)},
                                   {65535, presetColour(200, 200, 255)}});
    record.contour = shapeValue(1, 0, 0, 0x10000, 0);
}

void ColourBlurPresetTemplate::prepare(const Payload& record)
{
    // Loads the working colours from this record. Without it value() would answer from whatever
    // record was prepared before.
    m_colours.prepare(record.gradient);
}

QVariant ColourBlurPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == Style)
        return colour_blur::styleOptionOfShape(record.contour.type);
    // Colours and their count come from the working copy and not from the record argument; the
    // style above is the one key read from the record.
    return m_colours.value(key);
}

void ColourBlurPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // A style change touches the contour alone, while other keys go through the working colours,
    // which get the gradient to update and 2 as the smallest count.
    if (key.type == Style)
        colour_blur::applyStyle(record, variant.toUInt());
    else
        m_colours.setValue(record.gradient, key, variant, 2);
}

void ColourBlurPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // uniform(9) gives 0 to 8, so there are 2 to 10 colours. The count is set first because the
    // next line sizes the hue walk by it.
    m_colours.setCount(random.uniform(9) + 2);
    m_colours.replaceColours(hueWalk(random, m_colours.colours().size()));
    colour_blur::applyStyle(record, random.top2Bits());
    // Last, since the new colours exist only in the working copy until the gradient is rebuilt
    // from them.
    m_colours.rebuild(record.gradient);
}

QIcon ColourBlurPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_blur::blurIcon(record, size);
}

// --- Gradient --------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(GradientPresetTemplate, "{C4C9B8DC-1B4F-4726-AED7-257D023AA268}")

QStringList GradientPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Static"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& GradientPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
                                                 angleProperty()};
    return properties;
}

void GradientPresetTemplate::writeDefaults(Payload& record)
{
    // Red sits at the start and yellow at the end, so index 0 reads back as yellow.
    fillGradient(record.gradient, {{0, presetColour(255, 0, 0)}, {65535, presetColour(255, 255, 0)}});
    record.contour = shapeValue(0, 0, 0, 0x10000, 2);
}

QVariant GradientPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(record.gradient.colourAt(colour_blur::gradientEnd(key.index), false));
    case ColourCount:
        // Answered although the count is not in the property list; setValue() has no branch for
        // it, so it stays fixed at 2.
        return 2;
    case Angle:
        // Stored angles are mirrored, so reading and writing must go through the matching pair of
        // conversions; using one without the other would turn the gradient at each edit.
        return mirrorAngleFromStored(record.contour.angle);
    default:
        return {};
    }
}

void GradientPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour)
        setGradientColourAt(record.gradient, colour_blur::gradientEnd(key.index), colourFromVariant(variant));
    else if (key.type == Angle)
        record.contour.angle = mirrorAngleToStored(clampedAngle(variant));
}

void GradientPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseGradientEnds(record.gradient, random);
    // Three bits give 0 to 7, so the angle is a multiple of 45 from 0 to 315 and needs no
    // clamping.
    record.contour.angle = mirrorAngleToStored(int(45 * random.top3Bits()));
}

QIcon GradientPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_blur::blurIcon(record, size);
}

// --- Vignette --------------------------------------------------------------------------------

namespace colour_blur {

constexpr uint16_t VIGNETTE_SHAPE = 7;
// Used for both the described range and the limit in setValue(), so the two cannot disagree.
constexpr double MINIMUM_VIGNETTE_STRENGTH = 0.1;

// The centre colour (0) at the gradient's start and the edge colour at its end.
uint16_t vignettePosition(uint16_t index)
{
    // The reverse of gradientEnd(): here index 0 is the start. Exchanging the two helpers would
    // swap centre and edge.
    return index == 0 ? 0 : 65535;
}

// A 16.16 fraction.
uint32_t vignetteStrength(double strength)
{
    // 0.5 becomes 32768 and 1.0 becomes 65536; value() divides by the same 65536 to get the
    // fraction back.
    return uint32_t(truncatable(strength * 65536.0));
}

} // namespace colour_blur

PRESET_TEMPLATE_ID(VignettePresetTemplate, "{DC43AA24-2833-4FE7-B095-45ECA209A8D9}")

QStringList VignettePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Static"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& VignettePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        PercentProperty{{Strength, 0}, colour_blur::MINIMUM_VIGNETTE_STRENGTH, 1.0, 0.1, 2}};
    return properties;
}

void VignettePresetTemplate::writeDefaults(Payload& record)
{
    fillGradient(record.gradient, {{0, presetColour(255, 255, 0)}, {65535, presetColour(255, 0, 0)}});
    // Resets the whole contour first, so that nothing from an earlier shape remains beside the two
    // fields set below.
    record.contour = ContourParameters{};
    record.contour.type = colour_blur::VIGNETTE_SHAPE;
    record.contour.strength = colour_blur::vignetteStrength(0.5);
}

QVariant VignettePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(record.gradient.colourAt(colour_blur::vignettePosition(key.index), false));
    case ColourCount:
        return 2;
    case Strength:
        return double(record.contour.strength) / 65536.0;
    default:
        return {};
    }
}

void VignettePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour) {
        setGradientColourAt(record.gradient, colour_blur::vignettePosition(key.index), colourFromVariant(variant));
    } else if (key.type == Strength) {
        // When limitedNumber() yields no number, the stored strength stays as it was.
        if (const std::optional<double> strength =
                limitedNumber(variant, colour_blur::MINIMUM_VIGNETTE_STRENGTH, 1.0))
            record.contour.strength = colour_blur::vignetteStrength(*strength);
    }
}

void VignettePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseGradientEnds(record.gradient, random);
    // Colours and strength are all that change; the shape set by writeDefaults() is left alone.
    record.contour.strength = colour_blur::vignetteStrength(randomTwentieths(random));
}

QIcon VignettePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_blur::blurIcon(record, size);
}

} // namespace PresetTemplates
