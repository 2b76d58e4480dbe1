/*
 * Keeps a three-colour particle preset entirely in its record: the colour properties, loop time
 * and density are read from and written to the record's fields, with no working state in the
 * template. Reads and edits share one index-to-field mapping, so a colour index means the same
 * field in both directions. Density is a fraction outside and whole thousandths inside. Defaults
 * also fill fields that no property exposes, and randomising leaves those as they are.
 */
#include "ru_dev/presets/outbreak_preset_template.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "core/colour_conversion.h"
#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace outbreak {

constexpr double MINIMUM_DENSITY = 0.05;

// Colour 0 is the record's last colour field, 1 its first and 2 its second; none beyond.
template <class Record>
auto colourAt(Record& record, uint16_t index) -> decltype(&record.thirdColour)
{
    // Being a template on the record type, a const record gives a pointer to const and a mutable
    // one a writable pointer, so reading and editing share this mapping.
    switch (index) {
    case 0:
        return &record.thirdColour;
    case 1:
        return &record.firstColour;
    case 2:
        return &record.secondColour;
    default:
        return nullptr;
    }
}

// Thousandths.
uint16_t densityOf(double fraction)
{
    // A fraction of 0.05 becomes 50 and 1.0 becomes 1000, which value() divides by 1000 again.
    return uint16_t(truncatable(fraction * 1000.0));
}

// Across the hue circle from the colour: half a turn and up to a further sixth either way,
// at the colour's saturation and value (black when its red, green and blue are not all
// chosen).
RGBData oppositeColour(const RGBData& colour, PresetRandom& random)
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
    if (rgbChosen(colour))
        rgbToHsvF(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, hue, saturation, value);
    // A draw of 0.75 gives an offset of about 0.083 and so a turn of 0.583; a draw of 0.25 gives
    // -0.083 and so -0.583. Copying the sign pushes both away from the starting hue.
    const float offset = random.floatFraction() / 3.0f - 1.0f / 6.0f;
    return hsvColour(hue + offset + std::copysign(0.5f, offset), saturation, value);
}

} // namespace outbreak

PRESET_TEMPLATE_ID(OutbreakPresetTemplate, "{AC7FAD51-130E-41D8-9656-671885BB4AF3}")

QStringList OutbreakPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract")});
}

const PropertyDescriptions& OutbreakPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 1000, 300000},
        PercentProperty{{Density, 0}, outbreak::MINIMUM_DENSITY, 1.0, 0.01, 0},
    };
    return properties;
}

// The density of 100 reads back as 0.1, and the cycle value is in milliseconds, so 2000 is two
// seconds.
void OutbreakPresetTemplate::writeDefaults(Payload& record)
{
    record.firstColour = presetColour(255, 0, 0);
    record.secondColour = presetColour(255, 128, 0);
    record.thirdColour = presetColour(0, 0, 0);
    record.timeFlag = true;
    record.cycleValue = 2000;
    record.density = 100;
    record.firstFloat = 1.0f;
    record.secondFloat = 2.2f;
    record.u32 = 4000;
    record.flag = 0;
    record.lastU16 = 56750;
}

QVariant OutbreakPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour: {
        const RGBData* colour = outbreak::colourAt(record, key.index);
        // An index above 2 gives an invalid QVariant instead of a colour.
        return colour ? QVariant::fromValue(*colour) : QVariant();
    }
    case ColourCount:
        return 3;
    case LoopTime:
        return uint32_t(record.cycleValue);
    case Density:
        return double(record.density) / 1000.0;
    default:
        return {};
    }
}

void OutbreakPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        if (RGBData* colour = outbreak::colourAt(record, key.index))
            *colour = colourFromVariant(variant);
        break;
    case LoopTime:
        // A value that is no time counts as zero here and so becomes 1000 ms, whereas an
        // unreadable density leaves the record unchanged.
        record.cycleValue = clampedTime(variant, 1000ms, 300000ms);
        break;
    case Density:
        if (const std::optional<double> density = limitedNumber(variant, outbreak::MINIMUM_DENSITY, 1.0))
            record.density = outbreak::densityOf(*density);
        break;
    default:
        break;
    }
}

void OutbreakPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    record.thirdColour = pair.first;
    record.firstColour = pair.second;
    // The second colour depends on the pair already stored: across the hue circle from the first
    // colour, halfway between the pair, or equal to the first.
    switch (random.uniform(3)) {
    case 0:
        record.secondColour = outbreak::oppositeColour(record.firstColour, random);
        break;
    case 1:
        record.secondColour = blendColours(record.thirdColour, record.firstColour, 0.5);
        break;
    default:
        record.secondColour = record.firstColour;
        break;
    }
    record.cycleValue = randomSeconds(random, 120);
    // Draws of 0 to 95 become 5 to 100 hundredths, so the lowest matches MINIMUM_DENSITY.
    record.density = outbreak::densityOf(double(random.uniform(96) + 5) / 100.0);
}

QIcon OutbreakPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderOutbreak(record, size.width(), size.height()));
}

} // namespace PresetTemplates
