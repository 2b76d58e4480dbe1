/*
 * Implements three two-colour templates that share one record type and differ in the settings they
 * expose. writeDefaults() fills the record through writeKind7Defaults(), while value() and
 * setValue() deal with a template's own keys and leave the rest to shared helpers. For Chase and
 * Follow these are commonValue() and setCommonValue(), which add the direction to the colour and
 * loop handling; Oscillate has no direction and calls the two-colour helpers itself. The methods
 * keep no state between calls: settings are read from and written to the record passed in.
 */
#include "ru_dev/presets/chase_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QtCore/QCoreApplication>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

namespace chase_detail {

using namespace std::chrono_literals;

// The settings both chases write; the rest of the record is the template's own.
struct Kind7Defaults
{
    RGBData firstColour;    // property 1, index 0
    RGBData secondColour;   // property 1, other indexes
    // Goes into firstU16: 1 for Chase and Oscillate, 0 for Follow. None of the three property
    // lists offers it.
    uint16_t variantWord;
    // Goes into secondU16, which Follow exposes as its repeat count; the other two write 1.
    uint16_t repeatCount;
    uint16_t styleCode;
    // Oscillate alone overrides this, with 4000, and the next field, with 0.
    uint32_t loopTime = 10000;
    uint32_t fixedWord = 1;
};

void writeKind7Defaults(ChaseParameters& record, const Kind7Defaults& defaults)
{
    // The names cross over, since property index 0 lives in the record's secondColour. Chase's
    // yellow default (255, 255, 0) lands in secondColour and its red in firstColour; assigning
    // them straight would swap the two colours in the editor.
    record.secondColour = defaults.firstColour;
    record.firstColour = defaults.secondColour;
    record.cycleValue = defaults.loopTime;
    record.firstU16 = defaults.variantWord;
    record.secondU16 = defaults.repeatCount;
    record.timeFlag = true;
    record.u32 = defaults.fixedWord;
    record.style = defaults.styleCode;
    record.direction = 0;
    record.flag = 0;
    // In hundredths, so 100 reads back as 1.0 in Chase. Follow and Oscillate do not offer a
    // density.
    record.density = 100;
    record.lastU16 = 0;
}

// The direction, colours, colour count and loop time, which both chases answer alike; an
// invalid variant for other keys.
QVariant commonValue(const ChaseParameters& record, const PropertyKey& key)
{
    // Any non-zero stored direction reads as 1, so the answer is one of two options whatever the
    // record holds.
    if (key.type == Direction)
        return record.direction != 0 ? 1 : 0;
    return twoColourLoopValue(record, key);
}

// True when the key was one of the common ones.
bool setCommonValue(ChaseParameters& record, const PropertyKey& key, const QVariant& variant,
                    std::chrono::milliseconds minimumLoop)
{
    if (key.type == Direction) {
        record.direction = directionFlag(variant);
        return true;
    }
    // False tells the caller that the key is still open and may be one of its own. The minimum
    // differs by template: 500 ms for Chase, 1000 ms for Follow.
    return setTwoColourLoopValue(record, key, variant, minimumLoop);
}

// The colour pair and the loop time, (U{0..29} + 1) seconds.
void randomiseColoursAndLoop(ChaseParameters& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    record.cycleValue = randomSeconds(random, 30);
}

QIcon chaseIcon(const ChaseParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderChase(record, size.width(), size.height()));
}

} // namespace chase_detail

// --- Chase ----------------------------------------------------------------------------------

const QUuid& ChasePresetTemplate::staticId()
{
    // Built at the first call and kept. The text repeats the id in this template's row of the
    // built-in table, and the two must stay equal.
    static const QUuid id(QStringLiteral("{43904DD5-7170-47A6-8DAF-DF0E7C506A5A}"));
    return id;
}

QStringList ChasePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                               QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                                               QT_TRANSLATE_NOOP("PresetTemplates", "Wave")});
}

const PropertyDescriptions& ChasePresetTemplate::staticProperties()
{
    // The lower loop limit of 500 appears again as 500ms in setValue(); the two have to change
    // together, so that the range offered is the range accepted.
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 500, 3600000},
        PercentProperty{{Density, 0}, 0.01, 1.0, 0.01, 0},
        forwardsBackwardsProperty(),
    };
    return properties;
}

void ChasePresetTemplate::writeDefaults(Payload& record)
{
    // The values are positional: the colours for index 0 and the other indexes, then variant word,
    // repeat count and style code. Loop time and fixed word keep their defaults of 10000 and 1.
    chase_detail::writeKind7Defaults(record, {presetColour(255, 255, 0), presetColour(255, 0, 0), 1, 1, 1});
}

QVariant ChasePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == Density)
        return double(record.density) / 100.0;
    return chase_detail::commonValue(record, key);
}

void ChasePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    using namespace std::chrono_literals;
    // The shared keys come first, and a handled one ends the call; what remains is compared with
    // the density.
    if (chase_detail::setCommonValue(record, key, variant, 500ms))
        return;
    if (key.type == Density) {
        // Kept within the description's 1 % to 100 %: a stored 0 would read back as 100 %.
        if (const auto density = densityHundredths(variant))
            record.density = *density;
    }
}

void ChasePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    chase_detail::randomiseColoursAndLoop(record, random);
    // uniform(100) gives 0 to 99, so the stored density is 1 to 100 and stays within the described
    // range.
    record.density = uint16_t(random.uniform(100) + 1);
    record.direction = random.topBit() ? 1 : 0;
}

QIcon ChasePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return chase_detail::chaseIcon(record, size);
}

// --- Follow ---------------------------------------------------------------------------------

const QUuid& FollowPresetTemplate::staticId()
{
    static const QUuid id(QStringLiteral("{96BF13BD-CDAE-482D-93B2-3C1682134BB1}"));
    return id;
}

QStringList FollowPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"), QT_TRANSLATE_NOOP("PresetTemplates", "Wave")});
}

const PropertyDescriptions& FollowPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 1000, 3600000},
        UnsignedIntegerProperty{{RepeatCount, 0}, 2, 20, false},
        movementStyleProperty(),
        forwardsBackwardsProperty(),
    };
    return properties;
}

void FollowPresetTemplate::writeDefaults(Payload& record)
{
    // Cyan for index 0 and blue for the others, variant word 0, three repeats and style code 3.
    chase_detail::writeKind7Defaults(record, {presetColour(0, 255, 255), presetColour(0, 0, 255), 0, 3, 3});
}

QVariant FollowPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case RepeatCount:
        return int(record.secondU16);
    case Style:
        return styleOptionOf(record.style);
    default:
        return chase_detail::commonValue(record, key);
    }
}

void FollowPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    using namespace std::chrono_literals;
    if (chase_detail::setCommonValue(record, key, variant, 1000ms))
        return;
    switch (key.type) {
    case RepeatCount:
        // Clamped to the limits in staticProperties() before the cast, so the narrowing to 16 bits
        // loses nothing.
        record.secondU16 = uint16_t(clampedUnsigned(variant, 2, 20));
        break;
    case Style:
        // toUInt() gives 0 for a variant that does not convert, so such input is treated as option
        // 0 and not ignored.
        record.style = styleCodeOf(variant.toUInt());
        break;
    default:
        break;
    }
}

void FollowPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    chase_detail::randomiseColoursAndLoop(record, random);
    // Two bits give 0 to 3, so the count is 2 to 5, a small part of the 2 to 20 a user can set.
    record.secondU16 = uint16_t(random.top2Bits() + 2);
    // This is not Oscillate's member of the same name, which has a different last code; the two
    // tables must not be exchanged.
    record.style = STYLE_CODES[random.top2Bits()];
    record.direction = random.topBit() ? 1 : 0;
}

QIcon FollowPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return chase_detail::chaseIcon(record, size);
}

// --- Oscillate ------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(OscillatePresetTemplate, "{746C7D05-A216-4811-805D-B1895E4930DA}")

QStringList OscillatePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& OscillatePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 500, 3600000},
        movementStyleProperty(),
    };
    return properties;
}

void OscillatePresetTemplate::writeDefaults(Payload& record)
{
    chase_detail::writeKind7Defaults(record,
                                     {presetColour(255, 255, 0), presetColour(255, 0, 0), 1, 1, STYLE_CODES[0], 4000, 0});
}

QVariant OscillatePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    // Keys other than the style bypass commonValue(), because this template has no direction
    // property.
    if (key.type != Style)
        return twoColourLoopValue(record, key);
    // A code that is none of the four is no option.
    const auto* found = std::find(std::begin(STYLE_CODES), std::end(STYLE_CODES), record.style);
    // The option is the position in the table: code 4 gives 2 and code 5 gives 3, while 6 is not
    // found and gives an invalid variant.
    return found == std::end(STYLE_CODES) ? QVariant() : QVariant(int(found - std::begin(STYLE_CODES)));
}

void OscillatePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    using namespace std::chrono_literals;
    if (setTwoColourLoopValue(record, key, variant, 500ms))
        return;
    if (key.type == Style) {
        const uint32_t option = variant.toUInt();
        // Options from 4 upwards are ignored and leave the style as it was, which also keeps the
        // index inside the table.
        if (option < std::size(STYLE_CODES))
            record.style = STYLE_CODES[option];
    }
}

void OscillatePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    randomiseTwoColours(record, random);
    // One to ten seconds, against up to thirty for the other two templates.
    record.cycleValue = randomSeconds(random, 10);
    // The fifth choice keeps the style.
    const uint32_t choice = random.uniform(5);
    if (choice < std::size(STYLE_CODES))
        record.style = STYLE_CODES[choice];
}

QIcon OscillatePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return chase_detail::chaseIcon(record, size);
}

} // namespace PresetTemplates
