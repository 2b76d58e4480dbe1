/*
 * Keeps one point colour, a speed and a count in the kind-203 record and reads them back for an
 * editor. The property key picks the field in both value and setValue; a key neither knows gives
 * an empty QVariant or changes nothing. Speed is the one converted property: the record holds a
 * period, and reading, setting and randomising go through the same SPEED scale so that they agree.
 */
#include "ru_dev/presets/escape_velocity_preset_template.h"

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

namespace escape_velocity {
// The record's period in milliseconds from the Speed: 21000 - speed × 20000.
constexpr SpeedScale SPEED{21000.0, 20000.0};
} // namespace escape_velocity

PRESET_TEMPLATE_ID(EscapeVelocityPresetTemplate, "{95892934-BDA0-4712-86BA-DEFEB19B7232}")

QStringList EscapeVelocityPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Nature"), QT_TRANSLATE_NOOP("PresetTemplates", "Space")});
}

const PropertyDescriptions& EscapeVelocityPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, speedProperty(),
                                                 UnsignedIntegerProperty{{Count, 0}, 1, 1000, false}};
    return properties;
}

void EscapeVelocityPresetTemplate::writeDefaults(Payload& record)
{
    // The background: neither setValue nor randomise touches firstColour, so it stays black once
    // the defaults are written.
    record.firstColour = presetColour(0, 0, 0);
    record.secondColour = presetColour(255, 235, 185);
    // A period, not a speed: 21000 - 0.9 × 20000 = 3000, so the editor starts at speed 0.9.
    record.speed = 3000;
    record.count = 200;
    record.u16 = 55068;
    record.flag = 0;
    record.fraction = 1.0f;
}

QVariant EscapeVelocityPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(record.secondColour);
    case ColourCount:
        return 1;
    case Count:
        return int(record.count);
    case Speed:
        return escape_velocity::SPEED.speedOf(record.speed);
    default:
        return {};
    }
}

void EscapeVelocityPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        record.secondColour = colourFromVariant(variant);
        break;
    case Count:
        // The limits repeat those in staticProperties and must change with them. They also keep
        // the value within 16 bits before the cast.
        record.count = uint16_t(clampedUnsigned(variant, 1, 1000));
        break;
    case Speed:
        record.speed = uint16_t(escape_velocity::SPEED.periodOf(variant));
        break;
    default:
        break;
    }
}

void EscapeVelocityPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.secondColour = randomFullValueColour(random);
    // Twenty even steps from 0.05 to 1.0, so the period runs from 20000 down to 1000 and fits the
    // 16-bit field. Speed 0 is never drawn.
    record.speed = uint16_t(escape_velocity::SPEED.periodOfSpeed(double(random.uniform(20) + 1) * 0.05));
    record.count = uint16_t(random.uniform(1000) + 1);
}

QIcon EscapeVelocityPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderEscapeVelocity(record, size.width(), size.height()));
}

} // namespace PresetTemplates
