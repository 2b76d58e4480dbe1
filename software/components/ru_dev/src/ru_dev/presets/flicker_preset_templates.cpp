/*
 * Fills the kind-9 record for three noise effects that differ in their gradient, their style table
 * and two fixed fields. The shared functions in namespace fire do the work: each template passes
 * its own table of three styles, and a style is written as a period together with four noise
 * values. No style number is stored, so reading it back means looking the period up in the same
 * table. Nebula adds an editable colour, which it keeps at two gradient points, and hands its
 * other keys on to the fire functions.
 */
#include "ru_dev/presets/flicker_preset_templates.h"

#include <array>
#include <optional>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

namespace fire {

// What a style writes.
struct FireStyle
{
    // Doubles as the style's identity when a record is read back, so the three periods in one
    // table must differ.
    int32_t period;
    // Written together with the period but not compared when the style is looked up.
    std::array<uint16_t, 4> noise;
};
using FireStyles = std::array<FireStyle, 3>;

constexpr std::array<uint16_t, 4> BRIMSTONE_NOISE{33, 128, 106, 51};
constexpr std::array<uint16_t, 4> LAVA_NOISE{87, 55, 119, 77};
constexpr std::array<uint16_t, 4> FLAMES_NOISE{154, 112, 89, 65};

// By option: "Brimstone", "Lava", "Flames".
constexpr FireStyles BRIMSTONE_STYLES{{{600000, BRIMSTONE_NOISE}, {240000, LAVA_NOISE}, {45000, FLAMES_NOISE}}};
// Options 0 and 2 share one noise set, so their periods, 300000 and 30000, are all that separates
// them.
constexpr FireStyles FLICKER_STYLES{{{300000, BRIMSTONE_NOISE}, {100000, LAVA_NOISE}, {30000, BRIMSTONE_NOISE}}};
// By option: "Nebula", "Cosmos", "SolarSystem".
constexpr FireStyles NEBULA_STYLES{
    {{360000, {50, 130, 50, 190}}, {240000, {107, 130, 0, 89}}, {1200000, {114, 100, 134, 198}}}};

const PropertyDescriptions& fireProperties()
{
    // QT_TRANSLATE_NOOP only marks the names for translation and leaves them as they are, which
    // suits a list built once and kept for the whole run. The option numbers are indexes into the
    // style tables, so their order must match.
    static const PropertyDescriptions properties{DiscreteProperty{{Style, 0},
                                                                  {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Brimstone")},
                                                                   {1, QT_TRANSLATE_NOOP("PresetTemplates", "Lava")},
                                                                   {2, QT_TRANSLATE_NOOP("PresetTemplates", "Flames")}}}};
    return properties;
}

void writeFireDefaults(FlickerParameters& record, std::initializer_list<GradientPoint> points, const FireStyle& style,
                       uint16_t word, uint8_t flag)
{
    // The gradient is set here and not by a later change of style: writeStyle leaves it alone,
    // along with the word and the flag.
    fillGradient(record.gradient, points);
    record.period = style.period;
    record.firstU16 = word;
    record.flag = flag;
    record.fourU16 = style.noise;
    record.legacyFlag = false;
}

// Finds the option whose period equals the record's. With the Nebula table, 240000 gives option 1;
// a period that is in no row, such as 50000, gives nullopt. Passing another template's table would
// give a wrong option or none.
std::optional<uint32_t> styleOf(const FlickerParameters& record, const FireStyles& styles)
{
    for (uint32_t option = 0; option < styles.size(); ++option) {
        if (styles[option].period == record.period)
            return option;
    }
    return std::nullopt;
}

QVariant fireValue(const FlickerParameters& record, const PropertyKey& key, const FireStyles& styles)
{
    if (key.type != Style)
        return {};
    const std::optional<uint32_t> option = styleOf(record, styles);
    // An unknown period gives an invalid QVariant, so a record written with other timing shows no
    // style instead of a wrong one.
    return option ? QVariant(*option) : QVariant();
}

// Period and noise have to change together: with the period alone changed, the record would report
// the new style while keeping the old one's noise.
void writeStyle(FlickerParameters& record, const FireStyle& style)
{
    record.period = style.period;
    record.fourU16 = style.noise;
}

void setFireValue(FlickerParameters& record, const PropertyKey& key, const QVariant& variant, const FireStyles& styles)
{
    if (key.type != Style)
        return;
    const uint32_t option = variant.toUInt();
    // An option outside the table leaves the record as it was; the test also keeps the index in
    // range.
    if (option < styles.size())
        writeStyle(record, styles[option]);
}

// Always another style when the current one is known, each of the two with even odds.
void randomiseFire(FlickerParameters& record, PresetRandom& random, const FireStyles& styles)
{
    const std::optional<uint32_t> current = styleOf(record, styles);
    // Adding 1 or 2 modulo 3 can't land on the current option: from 2 it gives 0 or 1. An unknown
    // style has nothing to avoid, so all three options are open. The 3 is the size of FireStyles
    // and must follow it.
    const uint32_t option = current ? (*current + 1 + (random.topBit() ? 1 : 0)) % 3 : random.uniform(3);
    writeStyle(record, styles[option]);
}

QIcon fireIcon(const FlickerParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderBrimstone(record, size.width(), size.height()));
}

} // namespace fire

// --- Brimstone -------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(BrimstonePresetTemplate, "{2D4FFCAB-E1DE-46F2-BB8D-5EA1B188D088}")

QStringList BrimstonePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Fire"), QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

const PropertyDescriptions& BrimstonePresetTemplate::staticProperties()
{
    return fire::fireProperties();
}

void BrimstonePresetTemplate::writeDefaults(Payload& record)
{
    // Starts in option 0, with period 600000. The gradient climbs from black through dark red and
    // red to orange, and no property changes it afterwards.
    fire::writeFireDefaults(record,
                      {{8912, presetColour(0, 0, 0)},
                       {26082, presetColour(60, 5, 0)},
                       {43449, presetColour(255, 0, 0)},
                       {61406, presetColour(255, 125, 0)}},
                      fire::BRIMSTONE_STYLES[0], 23527, 0);
}

QVariant BrimstonePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return fire::fireValue(record, key, fire::BRIMSTONE_STYLES);
}

void BrimstonePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    fire::setFireValue(record, key, variant, fire::BRIMSTONE_STYLES);
}

void BrimstonePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    fire::randomiseFire(record, random, fire::BRIMSTONE_STYLES);
}

QIcon BrimstonePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return fire::fireIcon(record, size);
}

// --- Flicker ---------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(FlickerPresetTemplate, "{FF80A0AE-95CF-4920-BA40-D9EA7A645948}")

QStringList FlickerPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Fire"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& FlickerPresetTemplate::staticProperties()
{
    return fire::fireProperties();
}

void FlickerPresetTemplate::writeDefaults(Payload& record)
{
    // Unlike Brimstone, this starts in the last option, whose period is 30000, the shortest in its
    // table.
    fire::writeFireDefaults(record,
                      {{9830, presetColour(255, 0, 0)},
                       {32768, presetColour(255, 191, 30)},
                       {55705, presetColour(255, 234, 0)}},
                      fire::FLICKER_STYLES[2], 42911, 1);
}

QVariant FlickerPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return fire::fireValue(record, key, fire::FLICKER_STYLES);
}

void FlickerPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    fire::setFireValue(record, key, variant, fire::FLICKER_STYLES);
}

void FlickerPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    fire::randomiseFire(record, random, fire::FLICKER_STYLES);
}

QIcon FlickerPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return fire::fireIcon(record, size);
}

// --- Nebula ----------------------------------------------------------------------------------

namespace nebula {

// The colour's point, and the point of its half-bright shade.
constexpr uint16_t COLOUR_POSITION = 20119;
// Both positions are used by the defaults and by setColour, and the first by value as well. They
// must stay the positions of real points in the default gradient, or a colour change would miss
// the points it is meant to replace.
constexpr uint16_t SHADE_POSITION = 36503;

// Half of each channel, rounded up, when red, green and blue are chosen.
RGBData halfShade(const RGBData& colour)
{
    // A colour whose red, green and blue are not chosen has no channels to halve, so the shade
    // point gets the same colour as the main one.
    if (!rgbChosen(colour))
        return colour;
    RGBData half = colour;
    // The sum is worked out as int, so 255 + 1 doesn't wrap: 255 gives 128, 170 gives 85 and 0
    // stays 0. These are the values of the default shade of (170, 0, 255).
    half.red = uint8_t((colour.red + 1) >> 1);
    half.green = uint8_t((colour.green + 1) >> 1);
    half.blue = uint8_t((colour.blue + 1) >> 1);
    return half;
}

// Keeps the shade in step with the colour. The two black points of the default gradient are not
// touched, so the dark gaps stay whatever colour is chosen.
void setColour(FlickerParameters& record, const RGBData& colour)
{
    setGradientColourAt(record.gradient, COLOUR_POSITION, colour);
    setGradientColourAt(record.gradient, SHADE_POSITION, halfShade(colour));
}

} // namespace nebula

PRESET_TEMPLATE_ID(NebulaPresetTemplate, "{6D5F2211-C02F-4D17-AE87-92627046F10E}")

QStringList NebulaPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Space")});
}

const PropertyDescriptions& NebulaPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        DiscreteProperty{{Style, 0},
                         {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Nebula")},
                          {1, QT_TRANSLATE_NOOP("PresetTemplates", "Cosmos")},
                          {2, QT_TRANSLATE_NOOP("PresetTemplates", "SolarSystem")}}}};
    return properties;
}

void NebulaPresetTemplate::writeDefaults(Payload& record)
{
    // Starts as option 2, with period 1200000. The shade is written out by hand here and has to
    // equal halfShade of the main colour, or the first edit would change the look of the gradient
    // by more than its hue.
    fire::writeFireDefaults(record,
                            {{nebula::COLOUR_POSITION, presetColour(170, 0, 255)},
                             {22085, presetColour(0, 0, 0)},
                             {nebula::SHADE_POSITION, presetColour(85, 0, 128)},
                             {45416, presetColour(0, 0, 0)}},
                            fire::NEBULA_STYLES[2], 61851, 0);
}

QVariant NebulaPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // Only the full colour is reported; the shade is derived from it and is no property of its
        // own. The key's index is not looked at, as there is a single colour.
        return QVariant::fromValue(record.gradient.colourAt(nebula::COLOUR_POSITION, false));
    case ColourCount:
        return 1;
    default:
        return fire::fireValue(record, key, fire::NEBULA_STYLES);
    }
}

void NebulaPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour)
        nebula::setColour(record, colourFromVariant(variant));
    else
        fire::setFireValue(record, key, variant, fire::NEBULA_STYLES);
}

void NebulaPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // Full saturation and value, with a random hue. The shade follows through setColour, and the
    // style is then drawn separately.
    nebula::setColour(record, fullValueColour(random.floatFraction(), 1.0f));
    fire::randomiseFire(record, random, fire::NEBULA_STYLES);
}

QIcon NebulaPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return fire::fireIcon(record, size);
}

} // namespace PresetTemplates
