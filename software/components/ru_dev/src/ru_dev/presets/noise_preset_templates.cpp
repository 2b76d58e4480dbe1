/*
 * Six noise effects on one record type, all drawn by the same preview renderer and told apart by
 * their gradient and the values after it. Each writeDefaults fills the gradient itself and leaves
 * the remaining fields to writeNoiseDefaults. The editable properties then change single parts: a
 * period through a speed scale or a clamped loop time, or gradient points through a rule of the
 * effect's own. Most templates read their values straight from the record, but Colour Storm works
 * on m_colours, which prepare must load first.
 */
#include "ru_dev/presets/noise_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace noise {

// Amorphous's period from its Speed: 105000 - speed × 100000.
constexpr SpeedScale AMORPHOUS_SPEED{105000.0, 100000.0};

// Shared by Cold Water and Colour Storm. Their setValue methods clamp to the same 30000 and 300000
// written out again, so the three places must change together.
const TimeProperty LONG_LOOP_TIME{{LoopTime, 0}, 30000, 300000};

// The fields after the gradient; the period is a time.
struct NoiseTail
{
    // Callers fill this struct by position, so reordering the fields would silently move their
    // numbers to other record fields.
    uint32_t period;
    float scaleX;
    float scaleY;
    // Ends up in thirdFloat, where Magma Flow also keeps its strength.
    float factor;
    uint16_t word;
    uint8_t flag;
    uint16_t lastWord;
};

// Writes the fields outside the gradient, so a caller must set the gradient as well; the order of
// the two doesn't matter.
void writeNoiseDefaults(NoiseParameters& record, const NoiseTail& tail)
{
    record.timeFlag = true;
    record.cycleValue = tail.period;
    record.u16 = 0;
    record.scale = tail.scaleX;
    record.secondFloat = tail.scaleY;
    record.thirdFloat = tail.factor;
    record.secondU16 = tail.word;
    record.byte = tail.flag;
    record.lastU16 = tail.lastWord;
}

// The field's scale is 2 both ways and the flag is set.
void writeNoiseDefaults(NoiseParameters& record, uint32_t period, float factor, uint16_t word, uint16_t lastWord)
{
    // The braces build a NoiseTail, and with two arguments the call goes to the overload above,
    // not back to this one.
    writeNoiseDefaults(record, {period, 2.0f, 2.0f, factor, word, 1, lastWord});
}

uint32_t randomLongLoop(PresetRandom& random)
{
    // Whole seconds from 30000 to 120000, so the longer loops that the editor allows, up to
    // 300000, are never drawn.
    return random.uniform(91) * 1000 + 30000;
}

QIcon noiseIcon(const NoiseParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderAmorphous(record, size.width(), size.height()));
}

} // namespace noise

// --- Amorphous -------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(AmorphousPresetTemplate, "{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}")

QStringList AmorphousPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

const PropertyDescriptions& AmorphousPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, speedProperty(),
                                                 FloatingPointProperty{{Scale, 0}, 1.0, 8.0, 0.1, 3}};
    return properties;
}

void AmorphousPresetTemplate::writeDefaults(Payload& record)
{
    fillGradient(record.gradient, {{0, presetColour(255, 0, 0)}, {65535, presetColour(0, 0, 255)}});
    // Period 55000 is speed 0.5: 105000 - 0.5 × 100000.
    noise::writeNoiseDefaults(record, 55000, 10.0f, 1, 1);
}

QVariant AmorphousPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        if (key.index > 1)
            return {};
        // The two colours are the ends of the gradient, index 0 at position 0 and index 1 at
        // 65535. setValue uses the same mapping.
        return QVariant::fromValue(record.gradient.colourAt(key.index == 0 ? 0 : 65535, false));
    case ColourCount:
        return 2;
    case Speed:
        return noise::AMORPHOUS_SPEED.speedOf(record.cycleValue);
    case Scale:
        // One scale stands for both directions. This is right as long as secondFloat is kept
        // equal, which the defaults, setValue and randomise all do.
        return double(record.scale);
    default:
        return {};
    }
}

void AmorphousPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        if (key.index <= 1)
            setGradientColourAt(record.gradient, key.index == 0 ? 0 : 65535, colourFromVariant(variant));
        break;
    case Speed:
        record.cycleValue = noise::AMORPHOUS_SPEED.periodOf(variant);
        break;
    case Scale: {
        bool ok = false;
        const double scale = variant.toDouble(&ok);
        // Values that are no number leave the scale alone. NaN needs its own test because it
        // converts without an error and std::clamp would pass it through, its comparisons all
        // being false.
        if (!ok || std::isnan(scale))
            break;
        // Kept to the description's 1 to 8.
        record.scale = float(std::clamp(scale, 1.0, 8.0));
        // Copied after the clamp, so both directions get the limited value: an input of 12 stores
        // 8 in each.
        record.secondFloat = record.scale;
        break;
    }
    default:
        break;
    }
}

void AmorphousPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseGradientEnds(record.gradient, random);
    record.cycleValue = noise::AMORPHOUS_SPEED.periodOfSpeed(randomTwentieths(random));
    // Three bits give 0 to 7, so the scale is a whole number from 1 to 8, exactly the editor's
    // range.
    record.scale = float(random.top3Bits() + 1);
    record.secondFloat = record.scale;
}

QIcon AmorphousPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Cold Water ------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColdWaterPresetTemplate, "{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}")

QStringList ColdWaterPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Water")});
}

const PropertyDescriptions& ColdWaterPresetTemplate::staticProperties()
{
    // The loop time is the only property; the water colours written by the defaults are neither
    // editable nor randomised.
    static const PropertyDescriptions properties{noise::LONG_LOOP_TIME};
    return properties;
}

void ColdWaterPresetTemplate::writeDefaults(Payload& record)
{
    fillGradient(record.gradient, {{0, presetColour(0, 17, 255)},
                                   {16383, presetColour(37, 142, 255)},
                                   {32767, presetColour(59, 203, 255)},
                                   {45874, presetColour(40, 137, 255)},
                                   {58981, presetColour(255, 255, 255)}});
    noise::writeNoiseDefaults(record, 60000, 8.0f, 2, 7463);
}

QVariant ColdWaterPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return key.type == LoopTime ? QVariant(uint32_t(record.cycleValue)) : QVariant();
}

void ColdWaterPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 30000ms, 300000ms);
}

void ColdWaterPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.cycleValue = noise::randomLongLoop(random);
}

QIcon ColdWaterPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Colour Storm ----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourStormPresetTemplate, "{B24FB586-0DFA-4A67-9315-BAB63AF58F5E}")

QStringList ColourStormPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract")});
}

const PropertyDescriptions& ColourStormPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{UnsignedIntegerProperty{{ColourCount, 0}, 3, 10, false},
                                                 ColourProperty{{Colour, 0}, 0}, noise::LONG_LOOP_TIME};
    return properties;
}

void ColourStormPresetTemplate::writeDefaults(Payload& record)
{
    // Six colours spaced evenly, 65535 / 5 = 13107 apart, which lies within the 3 to 10 colours
    // the editor allows.
    fillGradient(record.gradient, {{0, presetColour(166, 0, 255)},
                                   {13107, presetColour(55, 0, 255)},
                                   {26214, presetColour(255, 0, 0)},
                                   {39321, presetColour(242, 255, 0)},
                                   {52428, presetColour(0, 112, 255)},
                                   {65535, presetColour(255, 0, 0)}});
    noise::writeNoiseDefaults(record, 60000, 24.0f, 1, 1015);
}

void ColourStormPresetTemplate::prepare(const Payload& record)
{
    // Loads the colour list from the gradient. Until this has run for a record, value and setValue
    // would work on the colours of an earlier one.
    m_colours.prepare(record.gradient);
}

QVariant ColourStormPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == LoopTime)
        return uint32_t(record.cycleValue);
    // Colour and colour count come from the list and not from the record, so the list must match
    // the gradient at this point.
    return m_colours.value(key);
}

void ColourStormPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The loop time goes straight to the record. Every other key is passed to the colour list
    // together with the gradient it has to update; the 3 matches the minimum in staticProperties.
    if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 30000ms, 300000ms);
    else
        m_colours.setValue(record.gradient, key, variant, 3);
}

void ColourStormPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // Gives 3 to 10 colours, the full range of the editor. The count comes first because the next
    // line asks the list for its size to know how many hues to make.
    m_colours.setCount(random.top3Bits() + 3);
    m_colours.replaceColours(hueWalk(random, m_colours.colours().size()));
    record.cycleValue = noise::randomLongLoop(random);
    // Until this call the new colours exist only in the list; without it the record would keep its
    // old gradient.
    m_colours.rebuild(record.gradient);
}

QIcon ColourStormPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Magma Flow ------------------------------------------------------------------------------

namespace noise {

// The fire palette: colours at bases that a strength raises to a power.
struct FirePoint
{
    // Lies between 0 and 1, so that any positive power stays in that range and its product with
    // 65535 fits a 16-bit position.
    double base;
    RGBData colour;
};
// The bases rise, and a positive power keeps their order, so the colours never change places
// whatever the strength. Two neighbouring black points form a dark stretch between the fire
// colours and the muted ones.
const FirePoint MAGMA_PALETTE[] = {
    {0.12336919203479058, presetColour(255, 255, 255)}, {0.18831158922713054, presetColour(255, 252, 198)},
    {0.26297398336766614, presetColour(255, 238, 54)},  {0.34090180819409477, presetColour(255, 158, 32)},
    {0.42319371328297856, presetColour(255, 0, 0)},     {0.503242542153048, presetColour(0, 0, 0)},
    {0.5681696803234912, presetColour(0, 0, 0)},        {0.6395971618219272, presetColour(58, 46, 84)},
    {0.983764400701915, presetColour(188, 165, 187)},
};

// Keeps the strength just above 0. It serves as the editor's lower limit and as the clamp in
// setMagmaStrength.
constexpr double MINIMUM_STRENGTH = 0.01;

// Each point at trunc(base^e × 65535) with e = 2^(0.5 - strength): a larger strength moves
// every point towards the top.
void writeMagmaPalette(ColourGradient& gradient, double strength)
{
    // At strength 0.5 the exponent is 1 and the bases are the positions themselves. At 1 it is
    // about 0.707, which lifts the first base from about 0.123 to 0.228; at 0.01 it is about
    // 1.404, which lowers it to about 0.053.
    const double exponent = std::pow(2.0, 0.5 - strength);
    // The positions move with the strength, so points from the previous strength would remain
    // between the new ones if they were not removed.
    gradient.clear();
    for (const FirePoint& point : MAGMA_PALETTE)
        setGradientColourAt(gradient, uint16_t(std::pow(point.base, exponent) * 65535.0), point.colour);
}

// The factor keeps the strength as strength × 100 + 20.
void setMagmaStrength(NoiseParameters& record, double strength)
{
    // Clamped once more here, so the factor and the palette are made from the same limited number
    // whoever calls.
    const double limited = std::clamp(strength, MINIMUM_STRENGTH, 1.0);
    // The factor runs from 21 at strength 0.01 to 120 at strength 1. It is the only place the
    // strength can be read back from, since value doesn't look at the gradient.
    record.thirdFloat = float(limited * 100.0 + 20.0);
    writeMagmaPalette(record.gradient, limited);
}

} // namespace noise

PRESET_TEMPLATE_ID(MagmaFlowPresetTemplate, "{DF214CC0-B3C1-427C-9D63-4FC53901F346}")

QStringList MagmaFlowPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Fire"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

const PropertyDescriptions& MagmaFlowPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        PercentProperty{{Strength, 0}, noise::MINIMUM_STRENGTH, 1.0, 0.1, 2}};
    return properties;
}

void MagmaFlowPresetTemplate::writeDefaults(Payload& record)
{
    noise::writeMagmaPalette(record.gradient, 0.5);
    // The factor 70 is 0.5 × 100 + 20 and belongs to the palette strength of 0.5 on the line
    // before. Changing one without the other would make the editor show a strength that the
    // gradient doesn't have.
    noise::writeNoiseDefaults(record, {60000, 3.0f, 3.0f, 70.0f, 4, 0, 1});
}

QVariant MagmaFlowPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type != Strength)
        return {};
    // The inverse of setMagmaStrength: 70 gives 0.5. The factor is stored as a float, so other
    // strengths may come back with a tiny rounding difference.
    return (double(record.thirdFloat) - 20.0) / 100.0;
}

void MagmaFlowPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type != Strength)
        return;
    // When limitedNumber yields no number, neither the factor nor the gradient changes.
    if (const std::optional<double> strength = limitedNumber(variant, noise::MINIMUM_STRENGTH, 1.0))
        noise::setMagmaStrength(record, *strength);
}

void MagmaFlowPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    noise::setMagmaStrength(record, randomTwentieths(random));
}

QIcon MagmaFlowPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Neo -------------------------------------------------------------------------------------

namespace noise {

// Neo's period from its Speed: 130000 - speed × 100000.
constexpr SpeedScale NEO_SPEED{130000.0, 100000.0};

// About 0.157 of each channel when red, green and blue are chosen; the colour as it is
// otherwise.
RGBData darkShade(const RGBData& colour)
{
    // Without chosen red, green and blue there is nothing to scale, so both ends of each ramp get
    // the same colour and the ramps turn flat.
    if (!rgbChosen(colour))
        return colour;
    RGBData dark = colour;
    // Fixed-point scaling: 10280 / 65536 is about 0.157, and adding 32768 rounds to the nearest
    // whole number. 255 gives 2654168 >> 16 = 40. The widening to 32 bits leaves ample room for
    // the product.
    const auto shade = [](uint8_t v) { return uint8_t((uint32_t(v) * 10280u + 32768u) >> 16); };
    dark.red = shade(colour.red);
    dark.green = shade(colour.green);
    dark.blue = shade(colour.blue);
    return dark;
}

// Two ramps from the colour down to its shade; the points are made in position order, so
// that their ids 0 to 3 follow the positions.
void writeNeoGradient(ColourGradient& gradient, const RGBData& colour)
{
    const RGBData dark = darkShade(colour);
    // Positions 32767 and 32768 are neighbours, so the first ramp ends dark and the second starts
    // at full colour with a hard edge between them. The default green runs from 255 down to 40
    // twice.
    fillGradient(gradient, {{0, colour}, {32767, dark}, {32768, colour}, {65535, dark}});
}

} // namespace noise

PRESET_TEMPLATE_ID(NeoPresetTemplate, "{1CCC954E-986B-4BA5-BB16-DC42FB63EBAC}")

QStringList NeoPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")});
}

const PropertyDescriptions& NeoPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, speedProperty()};
    return properties;
}

void NeoPresetTemplate::writeDefaults(Payload& record)
{
    noise::writeNeoGradient(record.gradient, presetColour(0, 255, 0));
    // Period 80000 is speed 0.5: 130000 - 0.5 × 100000. The two scales differ here, unlike in the
    // other effects, and the first is negative.
    noise::writeNoiseDefaults(record, {80000, -1.0f, 0.5f, 26.0f, 1, 1, 33807});
}

QVariant NeoPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    // One colour and no count: the colour editor shows one colour.
    switch (key.type) {
    case Colour: {
        // The colour is the first point's; a gradient written elsewhere may lack it.
        const auto found = record.gradient.idToPosition.find(0);
        if (found == record.gradient.idToPosition.end())
            return {};
        // Two lookups: id 0 leads to a position, and the position to the point. After
        // writeNeoGradient this is the point at position 0, which holds the full colour and not
        // the shade.
        return QVariant::fromValue(record.gradient.gradientPoints.at(found->second).colour);
    }
    case Speed:
        return noise::NEO_SPEED.speedOf(record.cycleValue);
    default:
        return {};
    }
}

void NeoPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour)
        noise::writeNeoGradient(record.gradient, colourFromVariant(variant));
    else if (key.type == Speed)
        record.cycleValue = noise::NEO_SPEED.periodOf(variant);
}

void NeoPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // One colour is enough, as the shade is derived from it. The palette must hold at least one
    // entry for front to be valid.
    noise::writeNeoGradient(record.gradient, randomPalette(random, 1).front());
    record.cycleValue = noise::NEO_SPEED.periodOfSpeed(randomTwentieths(random));
}

QIcon NeoPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Plasma Web ------------------------------------------------------------------------------

namespace noise {

// Plasma Web's period from its Speed: 105000 - speed × 100000, as Amorphous's.
constexpr const SpeedScale& PLASMA_SPEED = AMORPHOUS_SPEED;

// Reflects a position about the middle of the gradient: 0 becomes 65535, and 10000 becomes 55535.
// Applying it twice gives the position back.
constexpr uint16_t mirrored(uint16_t position)
{
    return uint16_t(65535 - position);
}

} // namespace noise

PRESET_TEMPLATE_ID(PlasmaWebPresetTemplate, "{D151AE10-BF09-4E8B-B0D7-88AA9DD5D6A6}")

QStringList PlasmaWebPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

const PropertyDescriptions& PlasmaWebPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, speedProperty()};
    return properties;
}

// Writes one colour in a gradient that is symmetric about its middle. Index 0 has a single point,
// while 1 to 3 are written at their position and at its mirror image; changing one side alone
// would break the symmetry. Index 3 is the ground, which only the defaults set.
void PlasmaWebPresetTemplate::setColour(NoiseParameters& record, uint16_t index, const RGBData& colour) const
{
    // Keeps the index within the four positions used; a larger one changes nothing.
    if (index > 3)
        return;
    setGradientColourAt(record.gradient, POSITIONS[index], colour);
    if (index != 0)
        setGradientColourAt(record.gradient, noise::mirrored(POSITIONS[index]), colour);
}

void PlasmaWebPresetTemplate::writeDefaults(Payload& record)
{
    // setColour only adds or replaces points at its own positions, so others from an earlier
    // gradient have to go first.
    record.gradient.clear();
    setColour(record, 3, presetColour(0, 0, 0));
    setColour(record, 0, presetColour(0, 245, 255));
    setColour(record, 1, presetColour(0, 0, 255));
    setColour(record, 2, presetColour(0, 0, 101));
    // Period 15000 is speed 0.9: 105000 - 0.9 × 100000.
    noise::writeNoiseDefaults(record, {15000, 3.0f, 3.0f, 10.0f, 1, 0, 1});
}

QVariant PlasmaWebPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // Stops at 2 although setColour accepts 3: the black ground is not offered as a colour,
        // which agrees with the count of 3 below.
        if (key.index > 2)
            return {};
        // Reads the point on the unmirrored side; setColour gives its twin the same colour.
        return QVariant::fromValue(record.gradient.colourAt(POSITIONS[key.index], false));
    case ColourCount:
        return 3;
    case Speed:
        return noise::PLASMA_SPEED.speedOf(record.cycleValue);
    default:
        return {};
    }
}

void PlasmaWebPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour) {
        // Colours beyond the three are not the user's; the ground stays black.
        if (key.index <= 2)
            setColour(record, key.index, colourFromVariant(variant));
    } else if (key.type == Speed) {
        // Uses the same scale as value does, so a speed that is set reads back as the same speed,
        // apart from rounding of the period.
        record.cycleValue = noise::PLASMA_SPEED.periodOf(variant);
    }
}

void PlasmaWebPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const float hue0 = random.floatFraction();
    const float hue1 = random.floatFraction();
    const float hue2 = random.floatFraction();
    setColour(record, 0, fullValueColour(hue0, 1.0f));
    setColour(record, 1, fullValueColour(hue1, 1.0f));
    // The third colour takes its own hue at value 0.4, so it stays darker than the other two, much
    // like the default, whose blue is 101 of 255. The ground is left as it is.
    setColour(record, 2, hsvColour(hue2, 1.0f, 0.4f));
    record.cycleValue = noise::PLASMA_SPEED.periodOfSpeed(randomTwentieths(random));
}

QIcon PlasmaWebPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

} // namespace PresetTemplates
