/*
 * Maps the halo's two colours, loop time, ring count and movement style to the fields of the
 * kind-204 record. The shared two-colour loop helpers deal with the colours and the time, and this
 * code adds the count and the style around them. The count sits in the upper 16 bits of the
 * contour value, so reading and writing it must use the same shift.
 */
#include "ru_dev/presets/halo_preset_template.h"

#include <chrono>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

PRESET_TEMPLATE_ID(HaloPresetTemplate, "{7CA088C7-CAC6-452B-A45F-022357373392}")

QStringList HaloPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Halo"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& HaloPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 1000, 3600000},
        UnsignedIntegerProperty{{Count, 0}, 1, 20, false},
        movementStyleProperty(),
    };
    return properties;
}

void HaloPresetTemplate::writeDefaults(Payload& record)
{
    record.firstColour = presetColour(255, 255, 255);
    record.secondColour = presetColour(0, 0, 255);
    record.timeFlag = true;
    record.cycleValue = 5000;
    record.u16 = 0;
    // Half a ring: the Count editor, whose minimum is 1, shows 1 until the user sets it.
    record.contour = shapeValue(1, 0, 0, 0x8000, 1);
    // A stored style code, not an editor option; styleOptionOf and styleCodeOf convert between the
    // two.
    record.style = 1;
    record.density = 100;
    record.rotation = 0;
    record.flag = 0;
}

QVariant HaloPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Count:
        // Drops the fraction in the lower 16 bits: 0x00030000 reads as 3, while the default half
        // ring, 0x8000, reads as 0.
        return uint32_t(record.contour.u32 >> 16);
    case Style:
        return styleOptionOf(record.style);
    default:
        return twoColourLoopValue(record, key);
    }
}

void HaloPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // The shared setter goes first and returns true for a key it has dealt with; the rest falls
    // through to the two keys below. The loop time's lower limit is passed in and matches the 1000
    // in staticProperties.
    if (setTwoColourLoopValue(record, key, variant, 1000ms))
        return;
    if (key.type == Count) {
        // Whole rings, kept within the description's 1 to 20.
        record.contour.u32 = clampedUnsigned(variant, 1, 20) << 16;
    } else if (key.type == Style) {
        record.style = styleCodeOf(variant.toUInt());
    }
}

void HaloPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    record.cycleValue = randomSeconds(random, 120);
    // One to five whole rings, well inside the editor's 20. The shift clears the fraction, so a
    // default half ring doesn't survive.
    record.contour.u32 = (random.uniform(5) + 1) << 16;
    // Two bits give 0 to 3, so STYLE_CODES needs at least four entries.
    record.style = STYLE_CODES[random.top2Bits()];
}

QIcon HaloPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderHalo(record, size.width(), size.height()));
}

} // namespace PresetTemplates
