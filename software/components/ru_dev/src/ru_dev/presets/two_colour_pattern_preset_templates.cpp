/*
 * Provides a family of two-colour patterns that share one record layout and differ in the contour,
 * style and properties they use. Each template's defaults choose the contour and style that make
 * the pattern; later edits change colours, times, densities, angles or rotation within it. Reading
 * and writing a property first sorts out the template's own keys and leaves colours and loop time
 * to common helpers. Radioactive Decay is the exception: it shows one colour, has no loop time and
 * handles its keys alone. The icon for every pattern comes from one renderer that is given the
 * whole record.
 */
#include "ru_dev/presets/two_colour_pattern_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace two_colour_pattern {

// In milliseconds, one second to one hour; the lower bound matches the 1000ms that the setValue
// methods pass on.
const TimeProperty LOOP_TIME{{LoopTime, 0}, 1000, 3600000};
const PercentProperty DENSITY{{Density, 0}, 0.01, 1.0, 0.01, 0};
const ColourProperty COLOUR{{Colour, 0}, ColourProperty::WITH_TEMPERATURE};

// Radioactive Decay keeps its density to 10 % and more.
constexpr double DECAY_MINIMUM_DENSITY = 0.1;

// What every pattern's defaults write; colours as the record names them.
struct PatternDefaults
{
    RGBData firstColour;    // property 1 with an index other than 0
    RGBData secondColour;   // property 1 with index 0
    // In milliseconds; ends up in cycleValue.
    uint32_t loopTime;
    ContourParameters shape;
    // Style and density are neighbours of the same type, so swapping them in an initialiser would
    // compile without a word.
    uint16_t style;
    // In hundredths: 25 is shown as 0.25.
    uint16_t density;
    // 0 or 1, the two values that the rotation property shows.
    uint8_t rotation;
    // Goes to the record's flag; Radioactive Decay is the one pattern that passes 1.
    uint8_t spareHigh;
};

void writePatternDefaults(TwoColourContourParameters& record, const PatternDefaults& defaults)
{
    record.firstColour = defaults.firstColour;
    record.secondColour = defaults.secondColour;
    record.timeFlag = true;
    record.cycleValue = defaults.loopTime;
    record.u16 = 0;
    record.contour = defaults.shape;
    record.style = defaults.style;
    record.density = defaults.density;
    record.rotation = defaults.rotation;
    record.flag = defaults.spareHigh;
}

// Shape code 4 carries four words instead of an angle and a long.
ContourParameters fourWordShape(uint16_t type, std::array<uint16_t, 4> words)
{
    ContourParameters contour;
    contour.type = type;
    contour.fourU16 = words;
    return contour;
}

QVariant densityValue(const TwoColourContourParameters& record)
{
    // The record counts hundredths, the editor works with fractions, so 25 becomes 0.25.
    return double(record.density) / 100.0;
}

void setDensity(TwoColourContourParameters& record, const QVariant& variant)
{
    // Without a usable number the result is empty and the old density stays.
    if (const std::optional<uint16_t> density = densityHundredths(variant))
        record.density = *density;
}

QVariant rotationValue(const TwoColourContourParameters& record)
{
    // Any value other than 0 counts as 1, so a record from elsewhere still selects one of the two
    // directions.
    return record.rotation != 0 ? 1 : 0;
}

QVariant angleValue(const TwoColourContourParameters& record)
{
    // The counterpart of setAngle. The stored angle is mirrored, so a change to one conversion
    // needs the same change in the other.
    return mirrorAngleFromStored(record.contour.angle);
}

void setAngle(TwoColourContourParameters& record, const QVariant& variant)
{
    // Clamped first, then mirrored, so that the conversion receives an angle within the editor's
    // range.
    record.contour.angle = mirrorAngleToStored(clampedAngle(variant));
}

// A density drawn in hundredths, 1 to 100.
uint16_t randomDensity(PresetRandom& random)
{
    return densityHundredths(double(random.uniform(100) + 1) / 100.0);
}

uint16_t randomMirrorAngle(PresetRandom& random)
{
    // 0 to 7 times 45 gives one of eight directions, 0 to 315 degrees, stored mirrored like an
    // edited one.
    return mirrorAngleToStored(int(45 * random.top3Bits()));
}

QIcon patternIcon(const TwoColourContourParameters& record, const QSize& size)
{
    // Nothing here depends on the pattern: the renderer learns it from the contour and style in
    // the record.
    return QIcon(PresetPreview::renderHalo(record, size.width(), size.height()));
}

} // namespace two_colour_pattern

// --- Radar -----------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RadarPresetTemplate, "{803A0192-B801-4DFF-A794-46DD855F7498}")

QStringList RadarPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Rotating"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& RadarPresetTemplate::staticProperties()
{
    // Built once, on the first call, from the constants shared by the patterns; callers get a
    // reference to the same list each time.
    static const PropertyDescriptions properties{two_colour_pattern::COLOUR, two_colour_pattern::LOOP_TIME,
                                                 two_colour_pattern::DENSITY, rotationDirectionProperty()};
    return properties;
}

void RadarPresetTemplate::writeDefaults(Payload& record)
{
    // Green and black, two seconds a loop, with a density of 25 hundredths. Contour and style are
    // set here and not by setValue or randomise, so they are what keeps the preset a radar.
    two_colour_pattern::writePatternDefaults(
        record, {presetColour(0, 255, 0), presetColour(0, 0, 0), 2000, shapeValue(2, 90, 0, 0x10000, 2), 6, 25, 0, 0});
}

QVariant RadarPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Density:
        return two_colour_pattern::densityValue(record);
    case RotationDirection:
        return two_colour_pattern::rotationValue(record);
    default:
        // Whatever is not particular to the radar, such as the colours and the loop time, is
        // answered from the common part of the record.
        return twoColourLoopValue(record, key);
    }
}

void RadarPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The helper returns true for the keys it has handled, which ends the call; density and
    // rotation are tried only after that.
    if (setTwoColourLoopValue(record, key, variant, 1000ms))
        return;
    if (key.type == Density)
        two_colour_pattern::setDensity(record, variant);
    else if (key.type == RotationDirection)
        record.rotation = directionFlag(variant);
}

void RadarPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    // One second to two minutes, well inside the hour that the editor allows.
    record.cycleValue = randomSeconds(random, 120);
    record.density = two_colour_pattern::randomDensity(random);
    record.rotation = random.topBit() ? 1 : 0;
}

QIcon RadarPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return two_colour_pattern::patternIcon(record, size);
}

// --- Radioactive Decay -----------------------------------------------------------------------

PRESET_TEMPLATE_ID(RadioactiveDecayPresetTemplate, "{151BC41E-B889-4048-A93B-57C54B3487A6}")

QStringList RadioactiveDecayPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Organic"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& RadioactiveDecayPresetTemplate::staticProperties()
{
    // There is no loop time among the properties, so the 10000 milliseconds from writeDefaults
    // stay in the record.
    static const PropertyDescriptions properties{
        two_colour_pattern::COLOUR,
        PercentProperty{{Density, 0}, two_colour_pattern::DECAY_MINIMUM_DENSITY, 1.0, 0.01, 0}};
    return properties;
}

namespace two_colour_pattern {

// The exposed colour; the dark ground follows its temperature.
void setDecayColour(TwoColourContourParameters& record, const RGBData& colour)
{
    record.firstColour = colour;
    // Only the temperature is copied. The ground keeps its own red, green and blue, by default 0,
    // 0, 10, so it stays dark whatever colour is chosen.
    record.secondColour.level = colour.level;
    record.secondColour.componentMask |= RGBData::LEVEL_BIT;
}

uint16_t decayDensity(double fraction)
{
    // The clamp is needed because randomise passes its draw in directly: 0.05 would be raised to
    // 0.1 and stored as 10. An edited value has already been limited by setValue.
    return uint16_t(truncatable(std::clamp(fraction, DECAY_MINIMUM_DENSITY, 1.0) * 100.0));
}

} // namespace two_colour_pattern

void RadioactiveDecayPresetTemplate::writeDefaults(Payload& record)
{
    // The fourWordShape contour has no angle to edit, in line with the properties above, which
    // offer none.
    two_colour_pattern::writePatternDefaults(record, {presetColour(255, 0, 255), presetColour(0, 0, 10), 10000,
                                                      two_colour_pattern::fourWordShape(4, {0, 0, 0, 1}), 5, 25, 0, 1});
}

QVariant RadioactiveDecayPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    // One colour only: no colour count, so the colour editor shows one.
    switch (key.type) {
    case Colour:
        // The first colour is the exposed one; the ground in secondColour cannot be reached
        // through any key.
        return QVariant::fromValue(record.firstColour);
    case Density:
        return two_colour_pattern::densityValue(record);
    default:
        return {};
    }
}

void RadioactiveDecayPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour) {
        // Not a plain assignment, since the ground's temperature has to change along with the
        // colour.
        two_colour_pattern::setDecayColour(record, colourFromVariant(variant));
    } else if (key.type == Density) {
        // An empty result means that there is no number to store, and the density stays as it is.
        if (const std::optional<double> density =
                limitedNumber(variant, two_colour_pattern::DECAY_MINIMUM_DENSITY, 1.0))
            record.density = two_colour_pattern::decayDensity(*density);
    }
}

void RadioactiveDecayPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // A palette of one colour is asked for and its single entry used. It takes the same path as an
    // edited colour, so the ground's temperature follows here too.
    two_colour_pattern::setDecayColour(record, randomPalette(random, 1).front());
    record.density = two_colour_pattern::decayDensity(randomTwentieths(random));
}

QIcon RadioactiveDecayPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return two_colour_pattern::patternIcon(record, size);
}

// --- Stripes ---------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(StripesPresetTemplate, "{92B3D4E6-9CC9-477D-83B7-3AE564BE047E}")

QStringList StripesPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Linear"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& StripesPresetTemplate::staticProperties()
{
    // Density is left out: the stripes keep the 100 that writeDefaults stores.
    static const PropertyDescriptions properties{two_colour_pattern::COLOUR, two_colour_pattern::LOOP_TIME,
                                                 UnsignedIntegerProperty{{Count, 0}, 1, 25, false}, angleProperty(),
                                                 movementStyleProperty()};
    return properties;
}

void StripesPresetTemplate::writeDefaults(Payload& record)
{
    // The long 0x20000 holds the number of stripes in its upper 16 bits, so the preset starts with
    // two.
    two_colour_pattern::writePatternDefaults(record, {presetColour(0, 0, 255), presetColour(255, 255, 255), 1000,
                                                      shapeValue(0, 0, 0, 0x20000, 1), 1, 100, 0, 0});
}

QVariant StripesPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Count:
        // The count sits in the upper half of the long and the lower half is dropped: 0x30000 and
        // 0x38000 both read as 3.
        return uint32_t(record.contour.u32 >> 16);
    case Angle:
        return two_colour_pattern::angleValue(record);
    case Style:
        // The record stores a style code while the editor works with an option number; styleCodeOf
        // in setValue goes the other way.
        return styleOptionOf(record.style);
    default:
        return twoColourLoopValue(record, key);
    }
}

void StripesPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The loop time is kept to the description's range too: a loop of 0 would never move.
    if (setTwoColourLoopValue(record, key, variant, 1000ms))
        return;
    switch (key.type) {
    case Count:
        // Clamped before the shift, so the result is between 1 << 16 and 25 << 16 and fits easily.
        // The whole long is replaced, which clears its lower half.
        record.contour.u32 = clampedUnsigned(variant, 1, 25) << 16;
        break;
    case Angle:
        two_colour_pattern::setAngle(record, variant);
        break;
    case Style:
        // toUInt gives 0 for a variant that is not a number, so such input selects the code of
        // option 0.
        record.style = styleCodeOf(variant.toUInt());
        break;
    default:
        break;
    }
}

void StripesPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    record.cycleValue = randomSeconds(random, 30);
    // One to five stripes, although the editor allows 25: a draw of 2 gives 3 << 16, or 0x30000.
    record.contour.u32 = (random.uniform(5) + 1) << 16;
    record.contour.angle = two_colour_pattern::randomMirrorAngle(random);
    // Two bits give an index from 0 to 3, so the table must keep at least four entries. It holds
    // the stored codes, so no conversion is needed.
    record.style = STYLE_CODES[random.top2Bits()];
}

QIcon StripesPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return two_colour_pattern::patternIcon(record, size);
}

// --- Wipe ------------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(WipePresetTemplate, "{B7CBB6F1-CC8D-494D-98D6-09AF957B38BB}")

QStringList WipePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Linear"), QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"), QT_TRANSLATE_NOOP("PresetTemplates", "Wipe")});
}

const PropertyDescriptions& WipePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{two_colour_pattern::COLOUR, two_colour_pattern::LOOP_TIME,
                                                 two_colour_pattern::DENSITY, angleProperty()};
    return properties;
}

void WipePresetTemplate::writeDefaults(Payload& record)
{
    // White and blue over four seconds at a quarter density. The angle starts at a stored 0 and is
    // the one part of the contour that setValue and randomise change.
    two_colour_pattern::writePatternDefaults(record, {presetColour(255, 255, 255), presetColour(0, 0, 255), 4000,
                                                      shapeValue(0, 0, 0, 6553, 1), 1, 25, 0, 0});
}

QVariant WipePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Density:
        return two_colour_pattern::densityValue(record);
    // Answered before the common helper is asked, because the angle lies in the contour and not
    // among the colour and loop time fields.
    case Angle:
        return two_colour_pattern::angleValue(record);
    default:
        return twoColourLoopValue(record, key);
    }
}

void WipePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // Colours and loop time end here; what remains is density or angle, and any other key leaves
    // the record as it is.
    if (setTwoColourLoopValue(record, key, variant, 1000ms))
        return;
    if (key.type == Density)
        two_colour_pattern::setDensity(record, variant);
    else if (key.type == Angle)
        two_colour_pattern::setAngle(record, variant);
}

void WipePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    // Drawn from one to 120 seconds. Colours, loop time, density and angle are drawn in this
    // order, and changing it would give other presets from the same random sequence.
    record.cycleValue = randomSeconds(random, 120);
    record.density = two_colour_pattern::randomDensity(random);
    record.contour.angle = two_colour_pattern::randomMirrorAngle(random);
}

QIcon WipePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return two_colour_pattern::patternIcon(record, size);
}

// --- Yin Yang --------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(YinYangPresetTemplate, "{70D2C628-9921-4369-8790-CDCC3AF6D8C1}")

QStringList YinYangPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Rotating"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& YinYangPresetTemplate::staticProperties()
{
    // The pattern has no density property, so the 100 from writeDefaults remains in the record.
    static const PropertyDescriptions properties{two_colour_pattern::COLOUR, two_colour_pattern::LOOP_TIME,
                                                 rotationDirectionProperty()};
    return properties;
}

void YinYangPresetTemplate::writeDefaults(Payload& record)
{
    // The shape's first long: 45 in its low half, 135 in its high half.
    two_colour_pattern::writePatternDefaults(record, {presetColour(255, 255, 255), presetColour(0, 0, 0), 4000,
                                                      shapeValue(2, 45, 135, 0x10000, 2), 3, 100, 0, 0});
}

QVariant YinYangPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == RotationDirection)
        return two_colour_pattern::rotationValue(record);
    // The rotation is the only key of its own; the others go to the common helper.
    return twoColourLoopValue(record, key);
}

void YinYangPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The 1000ms keeps the loop time at one second or more, as the property describes.
    if (setTwoColourLoopValue(record, key, variant, 1000ms))
        return;
    if (key.type == RotationDirection)
        record.rotation = directionFlag(variant);
}

void YinYangPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    // Drawn here and not with randomSeconds, whose range starts at one second. uniform(17) yields
    // 0 to 16, so the loop lasts 4 to 20 whole seconds; a draw of 6 gives 10000.
    record.cycleValue = 4000 + 1000 * random.uniform(17);
    record.rotation = random.topBit() ? 1 : 0;
}

QIcon YinYangPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return two_colour_pattern::patternIcon(record, size);
}

} // namespace PresetTemplates
