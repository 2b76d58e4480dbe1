/*
 * Implements four rainbow templates over two record types: Rainbow and Rainbow Chase share
 * RainbowParameters, Rainbow Halo and Rainbow Wipe share RainbowContourParameters. The typed base
 * class unpacks the ParameterValue and calls the overrides here, which mostly forward to the
 * helpers in the rainbow namespace. Each template's property list, value and setValue belong
 * together: a property offered in the list needs a branch in both. The templates keep no working
 * state, so everything they answer comes from the record passed in.
 */
#include "ru_dev/presets/rainbow_preset_templates.h"

#include <chrono>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace rainbow {

// From one second to one hour. setLoopOrDirection repeats these limits when it stores a time, so
// both places must change together.
const TimeProperty LOOP_TIME{{LoopTime, 0}, 1000, 3600000};

// The loop time and the direction, which the templates that list them answer alike; an
// invalid variant for other keys.
template <class Record>
QVariant loopOrDirection(const Record& record, const PropertyKey& key)
{
    // Only the type of the key is compared; the index matters for colour lists alone. The time
    // leaves as a plain count of milliseconds, not as a duration.
    switch (key.type) {
    case LoopTime:
        return uint32_t(record.cycleValue);
    case Direction:
        return int(record.direction);
    default:
        return {};
    }
}

// The writing counterpart of loopOrDirection, for either record type, as both have cycleValue and
// direction. The time is limited here as well, since a variant need not come from a widget that
// keeps to the described range. Any other key leaves the record unchanged.
template <class Record>
void setLoopOrDirection(Record& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 1000ms, 3600000ms);
    else if (key.type == Direction)
        record.direction = directionFlag(variant);
}

// Rainbow and Rainbow Chase differ in their defaults only in the chase field.
void writeRainbowDefaults(RainbowParameters& record, uint32_t chase)
{
    // Red, a loop of 10 s and direction 0 are the starting point of both templates.
    record.colour = presetColour(255, 0, 0);
    record.cycleValue = 10000;
    record.timeFlag = true;
    // The one field that tells the two templates' default records apart: 1 for Rainbow Chase, 0
    // for Rainbow.
    record.u32 = chase;
    record.i32 = 65536;
    record.direction = 0;
    record.threeValued = 0;
    record.firstU16 = 1;
    record.secondU16 = 1;
}

// The halo and the wipe differ in their shape.
void writeRainbowContourDefaults(RainbowContourParameters& record, uint16_t shape, uint32_t shapeValueLong)
{
    record.colour = presetColour(255, 0, 0);
    record.timeFlag = true;
    record.cycleValue = 10000;
    // Shape and size are the only differences between the two callers: the halo passes 1 and
    // 32768, the wipe 0 and 6553.
    record.contour = shapeValue(shape, 0, 0, shapeValueLong, 1);
    record.direction = 0;
}

// Shared by Rainbow and Rainbow Chase. The renderer receives only the record and the size, so what
// distinguishes the two previews has to be in the record.
QIcon rainbowIcon(const RainbowParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderRainbowChase(record, size.width(), size.height()));
}

// Serves the wipe as well as the halo, despite the renderer's name; the contour in the record
// carries the difference.
QIcon rainbowContourIcon(const RainbowContourParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderRainbowHalo(record, size.width(), size.height()));
}

} // namespace rainbow

// --- Rainbow Chase ---------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RainbowChasePresetTemplate, "{CE4A927F-172A-41AF-90A6-7FFA9E69B422}")

QStringList RainbowChasePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic")});
}

const PropertyDescriptions& RainbowChasePresetTemplate::staticProperties()
{
    // Built on the first call and then shared by all instances, as properties() returns a
    // reference to it.
    static const PropertyDescriptions properties{rainbow::LOOP_TIME, forwardsBackwardsProperty()};
    return properties;
}

void RainbowChasePresetTemplate::writeDefaults(Payload& record)
{
    rainbow::writeRainbowDefaults(record, 1);
}

QVariant RainbowChasePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return rainbow::loopOrDirection(record, key);
}

void RainbowChasePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    rainbow::setLoopOrDirection(record, key, variant);
}

// Replaces only the two properties the template offers; the other fields keep their values. The
// loop time is drawn before the direction, and swapping the two lines would change the settings
// that a fixed seed gives.
void RainbowChasePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.cycleValue = randomSeconds(random, 60);
    record.direction = random.topBit() ? 1 : 0;
}

QIcon RainbowChasePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return rainbow::rainbowIcon(record, size);
}

// --- Rainbow ---------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RainbowPresetTemplate, "{CD5E471E-C1CA-433C-9210-35E7A716057C}")

QStringList RainbowPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& RainbowPresetTemplate::staticProperties()
{
    // The colour picker gets its temperature control through the flag. Direction is not listed,
    // unlike in the other three templates.
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
                                                 rainbow::LOOP_TIME};
    return properties;
}

void RainbowPresetTemplate::writeDefaults(Payload& record)
{
    rainbow::writeRainbowDefaults(record, 0);
}

QVariant RainbowPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    // ColourCount can be read although it is not among the listed properties: the record has a
    // single colour, so the answer is the constant 1, and setValue has no branch for it.
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(record.colour);
    case ColourCount:
        return 1;
    case LoopTime:
        return uint32_t(record.cycleValue);
    default:
        return {};
    }
}

void RainbowPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The shared setter is called for the loop time only. Passing every remaining key on would let
    // a Direction key change a field this template does not offer.
    if (key.type == Colour)
        record.colour = colourFromVariant(variant);
    else if (key.type == LoopTime)
        rainbow::setLoopOrDirection(record, key, variant);
}

void RainbowPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // The colour is left alone, so a user's choice survives; the upper argument is 120 here
    // against 60 for Rainbow Chase.
    record.cycleValue = randomSeconds(random, 120);
}

QIcon RainbowPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return rainbow::rainbowIcon(record, size);
}

// --- Rainbow Halo ----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RainbowHaloPresetTemplate, "{2A556493-0F2C-4BD7-85B2-C989339615C3}")

QStringList RainbowHaloPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Halo")});
}

const PropertyDescriptions& RainbowHaloPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{rainbow::LOOP_TIME, forwardsBackwardsProperty()};
    return properties;
}

void RainbowHaloPresetTemplate::writeDefaults(Payload& record)
{
    // Shape 1 makes the contour record a halo; the wipe uses the same record with shape 0.
    rainbow::writeRainbowContourDefaults(record, 1, 32768);
}

QVariant RainbowHaloPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return rainbow::loopOrDirection(record, key);
}

void RainbowHaloPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    rainbow::setLoopOrDirection(record, key, variant);
}

// Shape, size and colour stay as they are, and just the loop time and the direction are redrawn,
// in that order.
void RainbowHaloPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.cycleValue = randomSeconds(random, 120);
    record.direction = random.topBit() ? 1 : 0;
}

QIcon RainbowHaloPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return rainbow::rainbowContourIcon(record, size);
}

// --- Rainbow Wipe ----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RainbowWipePresetTemplate, "{6397E1E0-7897-41A1-B8DD-2DB7EE5ED6B6}")

QStringList RainbowWipePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Wipe")});
}

const PropertyDescriptions& RainbowWipePresetTemplate::staticProperties()
{
    // The wipe is the one template here with an angle, which value and setValue handle themselves
    // before turning to the shared helpers.
    static const PropertyDescriptions properties{rainbow::LOOP_TIME, angleProperty(), forwardsBackwardsProperty()};
    return properties;
}

void RainbowWipePresetTemplate::writeDefaults(Payload& record)
{
    rainbow::writeRainbowContourDefaults(record, 0, 6553);
}

QVariant RainbowWipePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    // The record keeps the angle in another form than the editor shows, so it is converted here
    // and converted back in setValue. Using the field directly on either side would break the
    // round trip.
    if (key.type == Angle)
        return mirrorAngleFromStored(record.contour.angle);
    return rainbow::loopOrDirection(record, key);
}

void RainbowWipePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // Limited first, while still in the editor's form, and only then converted for storage.
    if (key.type == Angle)
        record.contour.angle = mirrorAngleToStored(clampedAngle(variant));
    else
        rainbow::setLoopOrDirection(record, key, variant);
}

void RainbowWipePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.cycleValue = randomSeconds(random, 120);
    // Three bits give 0 to 7, hence one of eight angles from 0 to 315 in steps of 45; a draw of 5
    // gives 225. The product is an editor angle, so it takes the same conversion as in setValue.
    // This draw sits between those for time and direction, and moving it would change the results
    // of a fixed seed.
    record.contour.angle = mirrorAngleToStored(int(45 * random.top3Bits()));
    record.direction = random.topBit() ? 1 : 0;
}

QIcon RainbowWipePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return rainbow::rainbowContourIcon(record, size);
}

} // namespace PresetTemplates
