/*
 * Edits a record whose palette is regenerated from its first colour, and converts between the
 * total cycle time that the record stores and the time per step that the user sees. prepare
 * derives the step and the fade fraction from the record and keeps them as members; the setters
 * then use those members to rewrite the stored times. prepare therefore has to run before edits,
 * or the count setter would multiply by a step of 0.
 */
#include "ru_dev/presets/colour_sample_preset_template.h"

#include <algorithm>
#include <chrono>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

PRESET_TEMPLATE_ID(ColourSamplePresetTemplate, "{989649F6-565B-4D2F-8E0A-C6821AF36A79}")

QStringList ColourSamplePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& ColourSamplePresetTemplate::staticProperties()
{
    // The count and step limits match the clamps in setCount and setValue, so a value the editor
    // offers is stored unchanged.
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        UnsignedIntegerProperty{{Count, 0}, 3, 40, false},
        TimeProperty{{StepTime, 0}, 1000, 3600000},
        fadeFractionProperty(),
    };
    return properties;
}

void ColourSamplePresetTemplate::writeDefaults(Payload& record)
{
    // A total, not a step: 40000 ms over 20 samples gives the 2000 ms that prepare works out.
    record.cycleValue = 40000;
    record.timeFlag = true;
    record.sampleCount = 20;
    record.firstI32 = 0;
    record.seed = 14375;
    record.threeU16 = {0, 1, 1};
    record.lastFlag = 0;
    // The sample alone, then the palette generated from it up to the count.
    record.colours.assign(1, presetColour(23, 131, 255));
    record.regenerateColours();
}

void ColourSamplePresetTemplate::prepare(const Payload& record)
{
    // Kept as a double so that an uneven division, such as 40000 / 7, keeps its fraction for later
    // edits. A count of 0 gives a step of 0 instead of a division by zero.
    m_step = record.sampleCount == 0 ? 0.0 : double(record.cycleValue) / double(record.sampleCount);
    // The stored fade is signed; without the max, a negative one would turn into a huge unsigned
    // time.
    m_fade.prepare(uint32_t(std::max(record.firstI32, 0)), m_step);
}

QVariant ColourSamplePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return record.colours.empty() ? QVariant() : QVariant::fromValue(record.colours.front());
    case Count:
        return int(record.sampleCount);
    case StepTime:
        // Answers the member rather than dividing again, so the getter relies on prepare or
        // setStep having set it.
        return m_step;
    case FadeFraction:
        return m_fade.value();
    default:
        return {};
    }
}

void ColourSamplePresetTemplate::rewriteFade(Payload& record) const
{
    // Has to follow a change of the step or the fraction, because the record holds only the
    // resulting fade time.
    record.firstI32 = int32_t(m_fade.fadeTimeFor(m_step));
}

void ColourSamplePresetTemplate::setCount(Payload& record, uint32_t count)
{
    // Changing the count keeps the step and stretches the cycle: going from 20 to 30 samples at
    // 2000 ms moves cycleValue from 40000 to 60000. The fade depends on the step, which is the
    // same, so it isn't rewritten. The count is stored before the palette is regenerated because
    // the palette's length follows it.
    record.sampleCount = uint16_t(std::clamp(count, 3u, 40u));
    record.regenerateColours();
    record.cycleValue = uint32_t(double(record.sampleCount) * m_step);
}

void ColourSamplePresetTemplate::setSample(Payload& record, const RGBData& colour)
{
    // The sample lives in the first entry, so an empty list needs one added before the palette can
    // be built from it.
    if (record.colours.empty())
        record.colours.push_back(colour);
    else
        record.colours.front() = colour;
    record.regenerateColours();
}

void ColourSamplePresetTemplate::setStep(Payload& record, double step)
{
    m_step = step;
    // The longest cycle, 40 colours at 3600000 ms, is 144000000 and fits in 32 bits.
    record.cycleValue = uint32_t(double(record.colours.size()) * m_step);
    rewriteFade(record);
}

void ColourSamplePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        setSample(record, colourFromVariant(variant));
        break;
    case Count:
        setCount(record, variant.toUInt());
        break;
    case StepTime:
        setStep(record, double(clampedTime(variant, 1000ms, 3600000ms)));
        break;
    case FadeFraction:
        m_fade.set(variant);
        rewriteFade(record);
        break;
    default:
        break;
    }
}

void ColourSamplePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // Count comes before step because setStep multiplies by the number of colours. The cycle time
    // that setCount writes from the old step is replaced two calls later, and the fade that
    // setStep writes from the old fraction is replaced by the last line.
    setCount(record, random.uniform(38) + 3);
    setSample(record, fullValueColour(float(random.doubleFraction()), 1.0f));
    setStep(record, double(randomSeconds(random, 60)));
    m_fade.set(random.weightedFadeFraction());
    rewriteFade(record);
}

QIcon ColourSamplePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderColourSample(record, size.width(), size.height()));
}

} // namespace PresetTemplates
