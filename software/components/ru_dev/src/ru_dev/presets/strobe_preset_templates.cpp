/*
 * Implements a strobe and a shimmer, whose edited fractions are stored in the record as times.
 * Each template therefore keeps one fraction in a member: prepare derives it from the record,
 * value reports it, and the setters update member and record together. Calling prepare for a
 * record has to come before reading or editing it, or the fraction of the previous record would be
 * used. The shimmer's density needs no such member, as it is stored directly as a fraction of
 * 65536.
 */
#include "ru_dev/presets/strobe_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace flashing {

constexpr double MINIMUM_STROBE_DENSITY = 0.1;
constexpr double MINIMUM_SHIMMER_FRACTION = 0.01;

// The on-time of a period at a density; the record keeps its low 16 bits only.
int32_t onTimeOf(int32_t period, double density)
{
    // A period of 1000 at density 0.25 gives 250. The longest period the editor allows, 10000,
    // fits in 16 bits even at density 1.0; a period of 70000 would come out as 4464.
    return int32_t(uint16_t(uint32_t(truncatable(double(period) * density))));
}

// The speed must not be 0. setSpeed clamps it to 0.01 or more first, which bounds the period to
// between 500 and 50000 milliseconds.
uint32_t shimmerPeriodOf(double speed)
{
    return uint32_t(truncatable(500.0 / speed));
}

// A fraction drawn in twentieths: (U{0..19} + 1) / 20.
double randomTwentieth(PresetRandom& random)
{
    return double(random.uniform(20) + 1) / 20.0;
}

uint32_t shimmerDensityOf(double fraction)
{
    // The product is cut to a whole number: 0.3 gives 19660 and the minimum of 0.01 gives 655.
    // Full density is 65536, one more than 16 bits can hold, hence the 32-bit result.
    return uint32_t(truncatable(std::clamp(fraction, MINIMUM_SHIMMER_FRACTION, 1.0) * 65536.0));
}

} // namespace flashing

// --- Strobe ----------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(StrobePresetTemplate, "{428C3902-A7E7-428D-8B04-35985E62A588}")

QStringList StrobePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& StrobePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 200, 10000},
        PercentProperty{{Density, 0}, flashing::MINIMUM_STROBE_DENSITY, 1.0, 0.01, 0},
    };
    return properties;
}

void StrobePresetTemplate::writeDefaults(Payload& record)
{
    record.colour = presetColour(255, 255, 255);
    record.loopTime = 1000;
    // 100 of 1000 milliseconds, which prepare turns into a density of 0.1, the least the editor
    // offers.
    record.secondI32 = 100;
    record.flag = 0;
}

// The quotient is not clamped, so a record from elsewhere shows its real share: 50 of 1000 is
// reported as 0.05 although the editor starts at 0.1.
void StrobePresetTemplate::prepare(const Payload& record)
{
    // A record without a period has no share to show; the editor then starts from the least.
    m_density = record.loopTime > 0 ? double(record.secondI32) / double(record.loopTime)
                                    : flashing::MINIMUM_STROBE_DENSITY;
}

QVariant StrobePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(record.colour);
    case ColourCount:
        return 1;
    case LoopTime:
        return int(record.loopTime);
    case Density:
        // Taken from the member, not from the record, because the on-time is cut to whole
        // milliseconds. At a period of 250 a density of 0.33 is stored as 82, which would read
        // back as 0.328.
        return m_density;
    default:
        return {};
    }
}

void StrobePresetTemplate::setDensity(Payload& record, double density)
{
    // The member is updated first, since the on-time is computed from the clamped density and the
    // two have to agree.
    m_density = std::clamp(density, flashing::MINIMUM_STROBE_DENSITY, 1.0);
    record.secondI32 = flashing::onTimeOf(record.loopTime, m_density);
}

void StrobePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        record.colour = colourFromVariant(variant);
        break;
    case LoopTime:
        // Kept to the description's range before the on-time follows it.
        record.loopTime = int32_t(clampedTime(variant, 200ms, 10000ms));
        // The density is what stays fixed when the period changes. At 0.25, going from 1000 to
        // 4000 moves the on-time from 250 to 1000; without this line the flash would keep its
        // length and the share would drift.
        record.secondI32 = flashing::onTimeOf(record.loopTime, m_density);
        break;
    case Density:
        // An empty result leaves both the member and the record untouched.
        if (const std::optional<double> density = limitedNumber(variant, flashing::MINIMUM_STROBE_DENSITY, 1.0))
            setDensity(record, *density);
        break;
    default:
        break;
    }
}

void StrobePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.colour = fullValueColour(random.floatFraction(), 1.0f);
    record.loopTime = int32_t(randomSeconds(random, 10));
    record.secondI32 = flashing::onTimeOf(record.loopTime, m_density);
    // Has to follow the new loop time, of which the on-time is a share. uniform(10) yields 0 to 9,
    // so the density is a whole tenth from 0.1 to 1.0, and the on-time ends up matching it.
    setDensity(record, double(random.uniform(10) + 1) / 10.0);
}

QIcon StrobePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderStrobe(record, size.width(), size.height()));
}

// --- Shimmer ---------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ShimmerPresetTemplate, "{85513E28-D873-4C74-993D-A33D19CA23E9}")

QStringList ShimmerPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Organic"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& ShimmerPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        PercentProperty{{Speed, 0}, flashing::MINIMUM_SHIMMER_FRACTION, 1.0, 0.01, 0},
        PercentProperty{{Density, 0}, flashing::MINIMUM_SHIMMER_FRACTION, 1.0, 0.01, 0},
    };
    return properties;
}

void ShimmerPresetTemplate::writeDefaults(Payload& record)
{
    record.firstColour = presetColour(0, 0, 0);
    record.secondColour = presetColour(255, 235, 185);
    // This field holds a period, so a larger number means a slower shimmer; 10000 reads back as a
    // speed of 0.05.
    record.speed = 10000;
    record.density = 19660;
}

void ShimmerPresetTemplate::prepare(const Payload& record)
{
    // The inverse of 500 / speed, rounded to whole hundredths to undo the truncation of the stored
    // period: 0.33 is stored as 1515, and 50000 / 1515 rounds to 33, again 0.33. A period of 0 or
    // less gives speed 0.0 instead of a division by zero.
    m_speed = record.speed > 0 ? std::round(50000.0 / double(record.speed)) / 100.0 : 0.0;
}

QVariant ShimmerPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // Index 0 is the first colour and any other index the second; setValue chooses the same
        // way.
        return QVariant::fromValue(key.index == 0 ? record.firstColour : record.secondColour);
    case ColourCount:
        return 2;
    case Speed:
        return m_speed;
    case Density:
        return double(record.density) / 65536.0;
    default:
        return {};
    }
}

void ShimmerPresetTemplate::setSpeed(Payload& record, double speed)
{
    // Clamped before the division in shimmerPeriodOf, and kept so that value() returns the speed
    // as set.
    m_speed = std::clamp(speed, flashing::MINIMUM_SHIMMER_FRACTION, 1.0);
    record.speed = int32_t(flashing::shimmerPeriodOf(m_speed));
}

void ShimmerPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        (key.index == 0 ? record.firstColour : record.secondColour) = colourFromVariant(variant);
        break;
    case Speed:
        if (const std::optional<double> speed = limitedNumber(variant, flashing::MINIMUM_SHIMMER_FRACTION, 1.0))
            setSpeed(record, *speed);
        break;
    case Density:
        // No member to update here: value() works the density out from the record each time.
        if (const std::optional<double> density = limitedNumber(variant, flashing::MINIMUM_SHIMMER_FRACTION, 1.0))
            record.density = flashing::shimmerDensityOf(*density);
        break;
    default:
        break;
    }
}

void ShimmerPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    record.firstColour = pair.first;
    record.secondColour = pair.second;
    // Goes through setSpeed so that the member follows the record. Twentieths run from 0.05 to
    // 1.0, which gives periods from 10000 down to 500 milliseconds.
    setSpeed(record, flashing::randomTwentieth(random));
    record.density = flashing::shimmerDensityOf(flashing::randomTwentieth(random));
}

QIcon ShimmerPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderShimmer(record, size.width(), size.height()));
}

} // namespace PresetTemplates
