/*
 * Maps one stored colour to two kinds of preset: a freely chosen colour, and a white edited as
 * intensity and temperature. Both use the same record layout and the same defaults apart from the
 * colour. The white template keeps red, green and blue equal to the intensity and puts the
 * temperature in the colour's level byte, setting the matching mask bits with each write. Its icon
 * does not come from the common preview renderer but from the drawing functions at the end, which
 * turn those two bytes into a screen colour.
 */
#include "ru_dev/presets/single_colour_preset_templates.h"

#include <algorithm>

#include <QtGui/QPainter>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

namespace single_colour {

QStringList staticColourCategories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Static"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"), QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

// The fields after the colour are the effect renderer's; both templates write the same.
void writeSingleColourDefaults(SingleColourParameters& record, const RGBData& colour)
{
    record.colour = colour;
    // Neither template offers a property for the fields from here on, and randomise leaves them
    // alone too, so they keep these values while the colour is edited.
    record.timeFlag = true;
    record.cycleValue = 1000;
    record.style = 0;
    record.firstU16 = 128;
    record.secondU16 = 128;
    record.u32 = 0;
    record.flag = 0;
    record.thirdU16 = 1;
    record.fourthU16 = 1;
}

// The mask bits that have to accompany a write to the three colour channels.
constexpr uint8_t RGB_BITS = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;

} // namespace single_colour

// --- Single Colour ---------------------------------------------------------------------------

PRESET_TEMPLATE_ID(SingleColourPresetTemplate, "{136F71D0-A483-4705-AF41-3803608DECF8}")

QStringList SingleColourPresetTemplate::categories()
{
    return single_colour::staticColourCategories();
}

const PropertyDescriptions& SingleColourPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE}};
    return properties;
}

void SingleColourPresetTemplate::writeDefaults(Payload& record)
{
    single_colour::writeSingleColourDefaults(record, presetColour(255, 0, 0));
}

QVariant SingleColourPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(record.colour);
    case ColourCount:
        return 1;
    default:
        // An invalid QVariant tells the caller that this template has no such property.
        return {};
    }
}

void SingleColourPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour)
        record.colour = colourFromVariant(variant);
}

void SingleColourPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.colour = randomFullValueColour(random);
}

QIcon SingleColourPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderSingleColour(record, size.width(), size.height()));
}

// --- White -----------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(WhitePresetTemplate, "{14DEE066-6E25-4282-B443-58FE721A7D03}")

QStringList WhitePresetTemplate::categories()
{
    return single_colour::staticColourCategories();
}

const PropertyDescriptions& WhitePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{IntensityProperty{{Intensity, 0}},
                                                 ColourTemperatureProperty{{Temperature, 0}}};
    return properties;
}

void WhitePresetTemplate::writeDefaults(Payload& record)
{
    single_colour::writeSingleColourDefaults(record, presetColour(255, 255, 255));
}

QVariant WhitePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Intensity:
        // Red stands for all three channels, which setValue and randomise keep equal. For a record
        // whose channels differ, the red one is what the editor shows.
        return int(record.colour.red);
    case Temperature:
        return int(record.colour.level);
    default:
        return {};
    }
}

void WhitePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Intensity: {
        // Kept to the byte's range: an intensity above full is full, not its low byte.
        const auto level = uint8_t(clampedUnsigned(variant, 0, 255));
        record.colour.red = level;
        record.colour.green = level;
        record.colour.blue = level;
        // Or-ed in, so a temperature bit that is already set survives a change of intensity.
        record.colour.componentMask |= single_colour::RGB_BITS;
        break;
    }
    case Temperature:
        // Clamped before the cast for the same reason as the intensity: 300 becomes 255, where the
        // bare cast would give 44.
        record.colour.level = uint8_t(clampedUnsigned(variant, 0, 255));
        record.colour.componentMask |= RGBData::LEVEL_BIT;
        break;
    default:
        break;
    }
}

void WhitePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // The shift and the cast keep bits 24 to 31 of a draw, a value from 0 to 255. One draw serves
    // all three channels, since separate draws would give a tint instead of a white; the
    // temperature takes a second draw.
    const auto level = uint8_t(random.next() >> 24);
    record.colour.red = level;
    record.colour.green = level;
    record.colour.blue = level;
    record.colour.componentMask |= single_colour::RGB_BITS;
    record.colour.level = uint8_t(random.next() >> 24);
    record.colour.componentMask |= RGBData::LEVEL_BIT;
}

QIcon WhitePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(drawTintedPixmap(record.colour, size.width(), size.height()));
}

// Two straight ramps that meet near white at 128. Below it red is full while green climbs from 128
// and blue from 0; from 128 on blue is full while red falls to 0 and green back to 128. At
// temperature 64 the ramp gives 255, 192, 128, and an intensity of 128 scales that to 128, 96, 64.
QColor whitePreviewColour(const RGBData& colour)
{
    // The brightest channel is taken as the intensity, so a record with unequal channels still
    // gets a preview.
    const int level = std::max({colour.red, colour.green, colour.blue});
    const int t = colour.level;
    const int red = t >= 128 ? 510 - 2 * t : 255;
    const int green = t >= 128 ? 383 - t : t + 128;
    const int blue = t >= 128 ? 255 : 2 * t;
    // Multiplied before the division, as level / 255 in integers would be 0 for anything below
    // full.
    return QColor(red * level / 255, green * level / 255, blue * level / 255, 255);
}

QPixmap drawTintedPixmap(const RGBData& colour, int width, int height)
{
    // At least one pixel each way, because a QPainter cannot paint on a null pixmap.
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    // A new pixmap has undefined contents until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(whitePreviewColour(colour));
    // The outline of a QPainter rectangle lies one pixel beyond its width and height. For a 32
    // pixel icon the width of 31 puts the right edge on column 31, the last one.
    painter.drawRect(0, 0, width - 1, height - 1);
    return pixmap;
}

} // namespace PresetTemplates
