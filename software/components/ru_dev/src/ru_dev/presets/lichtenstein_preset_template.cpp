/*
 * Fills the kind-214 record with three flat colours, a looping step sequence and a grid of cells.
 * Each colour is stored at both ends of its gradient band, which keeps the band flat. The record
 * holds the fade as a time, while the editor sees a fraction of one step; m_fade carries that
 * fraction between calls. So prepare has to load m_fade from the record before the fade is read or
 * edited, and a change to the loop time or the fraction must be followed by rewriteFade.
 */
#include "ru_dev/presets/lichtenstein_preset_template.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "programming/colour_gradient.h"
#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace lichtenstein {

// The first and last position of each colour's band.
struct Band
{
    uint16_t first;
    // Inclusive, with the next band starting one position later, so the colour turns within a
    // single unit, for example from 21845 to 21846.
    uint16_t last;
};
constexpr std::array<Band, 3> BANDS{{{0, 21845}, {21846, 43690}, {43691, 65535}}};

constexpr uint32_t MAXIMUM_CELLS = 100;

// The share of the loop per step, in real milliseconds; 0 without steps.
double stepOf(const DotPatternParameters& record)
{
    // The defaults give 60000 / 4 = 15000 per step. The test for zero avoids a division that would
    // yield infinity or NaN.
    return record.firstByte != 0 ? double(record.cycleValue) / double(record.firstByte) : 0.0;
}

uint8_t cellCount(const QVariant& variant)
{
    // Limiting to 100 before the cast matters: 300 would otherwise wrap to 44 in eight bits.
    return uint8_t(clampedUnsigned(variant, 1, MAXIMUM_CELLS));
}

// Whole seconds from 10 to 120.
uint32_t randomLoopTime(PresetRandom& random)
{
    return 10000 + 1000 * random.uniform(111);
}

} // namespace lichtenstein

PRESET_TEMPLATE_ID(LichtensteinPresetTemplate, "{582EE5CB-07DE-4D58-9C58-7028B9C1F7B9}")

QStringList LichtensteinPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& LichtensteinPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        TimeProperty{{LoopTime, 0}, 10000, 300000},
        fadeFractionProperty(),
        UnsignedIntegerProperty{{Width, 0}, 1, lichtenstein::MAXIMUM_CELLS, false},
        UnsignedIntegerProperty{{Height, 0}, 1, lichtenstein::MAXIMUM_CELLS, false},
    };
    return properties;
}

// Writes both ends alike; with only one changed, the band would blend between two colours. The
// index is not checked here, so callers must pass 0 to 2.
void LichtensteinPresetTemplate::setBand(Payload& record, uint16_t band, const RGBData& colour) const
{
    setGradientColourAt(record.gradient, lichtenstein::BANDS[band].first, colour);
    setGradientColourAt(record.gradient, lichtenstein::BANDS[band].last, colour);
}

void LichtensteinPresetTemplate::rewriteFade(Payload& record) const
{
    // Needs the record's new loop time and m_fade's new fraction to be in place already.
    record.i32 = int32_t(m_fade.fadeTimeFor(lichtenstein::stepOf(record)));
}

void LichtensteinPresetTemplate::writeDefaults(Payload& record)
{
    // Points left over from an earlier gradient at other positions would break up the flat bands.
    record.gradient.clear();
    setBand(record, 0, presetColour(255, 0, 0));
    setBand(record, 1, presetColour(0, 0, 255));
    setBand(record, 2, presetColour(255, 125, 0));
    record.timeFlag = true;
    record.cycleValue = 60000;
    // Half of the 15000 step that follows from 60000 and 4 steps, so the fade fraction starts at
    // 0.5. Changing the loop time or firstByte here calls for a new value.
    record.i32 = 7500;
    record.firstByte = 4;
    record.secondByte = 6;
    record.width = 3;
    record.height = 4;
    record.fifthByte = 1;
    record.lastU16 = 34625;
}

void LichtensteinPresetTemplate::prepare(const Payload& record)
{
    // A negative stored time is taken as 0, since the cast to unsigned would otherwise turn it
    // into a huge one.
    m_fade.prepare(uint32_t(std::max(record.i32, 0)), lichtenstein::stepOf(record));
}

QVariant LichtensteinPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        if (key.index >= lichtenstein::BANDS.size())
            return {};
        // Either end would do, as setBand keeps them equal; the first is read.
        return QVariant::fromValue(record.gradient.colourAt(lichtenstein::BANDS[key.index].first, false));
    case ColourCount:
        return 3;
    case LoopTime:
        return uint32_t(record.cycleValue);
    case FadeFraction:
        // Comes from m_fade and not from the record, so it is right only for the record last given
        // to prepare or edited since.
        return m_fade.value();
    case Width:
        return int(record.width);
    case Height:
        return int(record.height);
    default:
        return {};
    }
}

void LichtensteinPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        if (key.index < lichtenstein::BANDS.size())
            setBand(record, key.index, colourFromVariant(variant));
        break;
    case LoopTime:
        record.cycleValue = clampedTime(variant, 10000ms, 300000ms);
        // Keeps the fraction and moves the fade time: at 0.5, going from a 60000 to a 120000 loop
        // with 4 steps takes the fade from 7500 to 15000.
        rewriteFade(record);
        break;
    case FadeFraction:
        m_fade.set(variant);
        rewriteFade(record);
        break;
    case Width:
        record.width = lichtenstein::cellCount(variant);
        break;
    case Height:
        record.height = lichtenstein::cellCount(variant);
        break;
    default:
        break;
    }
}

void LichtensteinPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    for (uint16_t band = 0; band < lichtenstein::BANDS.size(); ++band)
        setBand(record, band, fullValueColour(random.floatFraction(), 1.0f));
    record.cycleValue = lichtenstein::randomLoopTime(random);
    rewriteFade(record);
    m_fade.set(double(random.uniform(5)) * 0.25);
    // The fade time that stays in the record is this one, worked out after both the loop time and
    // the fraction have their new values. The fraction is one of 0, 0.25, 0.5, 0.75 and 1.
    rewriteFade(record);
    record.width = uint8_t(random.uniform(10) + 1);
    record.height = uint8_t(random.uniform(10) + 1);
}

QIcon LichtensteinPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderPomaric(record, size.width(), size.height()));
}

} // namespace PresetTemplates
