/*
 * Builds the two-colour presets that move over a loop time, and translates between their packed
 * records and the values an editor shows. Each template writes a default record, reads and writes
 * single properties by key, randomises the record and draws its icon from it. The templates here
 * hold no state of their own, so the record is the one source of every value shown. Colours and
 * loop time go through shared helpers, and a template handles just the keys those helpers do not
 * cover: density and direction for the chase, the angle for the wipe.
 */
#include "ru_dev/presets/single_chase_preset_templates.h"

#include <chrono>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace single_chase {

// In milliseconds, one second to one hour. The setValue methods below pass the same lower bound
// again as 1000ms, so the two have to change together.
const TimeProperty LOOP_TIME{{LoopTime, 0}, 1000, 3600000};
const ColourProperty TWO_COLOURS{{Colour, 0}, ColourProperty::WITH_TEMPERATURE};

// The colour pair, then 1 to 30 whole seconds of loop time.
template <class Record>
void randomiseColoursAndLoop(Record& record, PresetRandom& random)
{
    // A template, because the chase record and the contour record are different types that share
    // the field names used here. The colours are drawn before the loop time; swapping the draws
    // would turn the same random sequence into another preset.
    randomiseTwoColours(record, random);
    record.cycleValue = randomSeconds(random, 30);
}

// The halo and the wipe differ in their loop time and shape.
void writeSingleContourDefaults(SingleContourParameters& record, uint32_t loopTime, uint16_t shape,
                                uint32_t shapeValueLong)
{
    record.firstColour = presetColour(255, 255, 255);
    record.secondColour = presetColour(0, 0, 255);
    record.timeFlag = true;
    record.cycleValue = loopTime;
    // No property of the halo or the wipe edits the fields from here on, except the wipe's angle
    // inside the contour. What is written here is therefore what the renderer keeps getting.
    record.u16 = 0;
    record.contour = shapeValue(shape, 0, 0, shapeValueLong, 1);
    record.threeValued = 0;
    record.sevenValued = 1;
    record.flag = 0;
    record.twoU16 = {200, 100};
}

// One renderer serves both templates, because the record's contour already tells the halo (shape
// 1) from the wipe (shape 0).
QIcon singleContourIcon(const SingleContourParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderSingleHalo(record, size.width(), size.height()));
}

} // namespace single_chase

// --- Single Chase ----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(SingleChasePresetTemplate, "{FCA139B7-307B-45C6-874B-B4C56E3F0F5F}")

QStringList SingleChasePresetTemplate::categories()
{
    // QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves it untranslated;
    // the lookup is left to translatedCategories. The context string has to stay the same in both
    // places or the lookup finds nothing.
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& SingleChasePresetTemplate::staticProperties()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid. The
    // density range of 0.01 to 1.0 corresponds to 1 to 100 in the record.
    static const PropertyDescriptions properties{single_chase::TWO_COLOURS, single_chase::LOOP_TIME,
                                                 PercentProperty{{Density, 0}, 0.01, 1.0, 0.01, 0},
                                                 forwardsBackwardsProperty()};
    return properties;
}

void SingleChasePresetTemplate::writeDefaults(Payload& record)
{
    record.firstColour = presetColour(255, 255, 255);
    record.secondColour = presetColour(0, 0, 255);
    record.timeFlag = true;
    record.cycleValue = 10000;
    record.firstU16 = 1;
    record.secondU16 = 1;
    record.style = 1;
    record.direction = 0;
    record.thirdU16 = 0;
    record.flag = 0;
    // Stored in hundredths: value() divides by 100.0 and reports this as 1.0, the top of the
    // range.
    record.density = 100;
    record.lastU16 = 100;
}

QVariant SingleChasePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Density:
        return double(record.density) / 100.0;
    case Direction:
        return int(record.direction);
    default:
        return twoColourLoopValue(record, key);
    }
}

void SingleChasePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // True means that the key was a colour or loop time key and has been dealt with, so the code
    // below sees just the remaining keys.
    if (setTwoColourLoopValue(record, key, variant, 1000ms))
        return;
    if (key.type == Density) {
        // An empty result leaves the stored density as it was instead of replacing it with a
        // made-up number.
        if (const auto density = densityHundredths(variant))
            record.density = *density;
    } else if (key.type == Direction) {
        record.direction = directionFlag(variant);
    }
}

void SingleChasePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    single_chase::randomiseColoursAndLoop(record, random);
    // uniform(91) yields 0 to 90, so the density falls between 10 % and 100 %: a draw of 40
    // becomes 0.5 and is stored as 50. The editor allows 1 %, but a random chase does not go that
    // low.
    record.density = densityHundredths(double(random.uniform(91) + 10) / 100.0);
    record.direction = random.topBit() ? 1 : 0;
}

QIcon SingleChasePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderSingleChase(record, size.width(), size.height()));
}

// --- Single Halo -----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(SingleHaloPresetTemplate, "{7A4E6C12-FE00-4853-9626-0E77EDE72F26}")

QStringList SingleHaloPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Halo"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& SingleHaloPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{single_chase::TWO_COLOURS, single_chase::LOOP_TIME};
    return properties;
}

void SingleHaloPresetTemplate::writeDefaults(Payload& record)
{
    // A loop of five seconds.
    single_chase::writeSingleContourDefaults(record, 5000, 1, 32768);
}

QVariant SingleHaloPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return twoColourLoopValue(record, key);
}

void SingleHaloPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The result is ignored because the halo has no further keys to try.
    setTwoColourLoopValue(record, key, variant, 1000ms);
}

void SingleHaloPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    single_chase::randomiseColoursAndLoop(record, random);
}

QIcon SingleHaloPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return single_chase::singleContourIcon(record, size);
}

// --- Single Wipe -----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(SingleWipePresetTemplate, "{84AA7D3B-4D20-4B7F-8754-56684EC96801}")

QStringList SingleWipePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Linear"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Wipe")});
}

const PropertyDescriptions& SingleWipePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{single_chase::TWO_COLOURS, single_chase::LOOP_TIME, angleProperty()};
    return properties;
}

void SingleWipePresetTemplate::writeDefaults(Payload& record)
{
    single_chase::writeSingleContourDefaults(record, 4000, 0, 65536);
}

QVariant SingleWipePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    // The stored angle is not the one shown. Reading and writing have to use the matching pair of
    // mirror functions, or an angle would change each time it is read and written back.
    if (key.type == Angle)
        return mirrorAngleFromStored(record.contour.angle);
    return twoColourLoopValue(record, key);
}

void SingleWipePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The angle is clamped before it is mirrored, so the conversion works on a value within the
    // editor's range.
    if (key.type == Angle)
        record.contour.angle = mirrorAngleToStored(clampedAngle(variant));
    else
        setTwoColourLoopValue(record, key, variant, 1000ms);
}

void SingleWipePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    single_chase::randomiseColoursAndLoop(record, random);
    // Three bits give 0 to 7, hence one of the eight directions from 0 to 315 degrees in steps of
    // 45; a draw of 3 gives 135. The result is mirrored like an edited angle.
    record.contour.angle = mirrorAngleToStored(int(45 * random.top3Bits()));
}

QIcon SingleWipePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return single_chase::singleContourIcon(record, size);
}

} // namespace PresetTemplates
