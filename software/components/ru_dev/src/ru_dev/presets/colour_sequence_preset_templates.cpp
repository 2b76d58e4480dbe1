#include "ru_dev/presets/colour_sequence_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace colour_sequence {

const std::vector<RGBData>& defaultSequenceColours()
{
    static const std::vector<RGBData> colours{presetColour(190, 229, 255), presetColour(175, 87, 255),
                                              presetColour(103, 253, 255), presetColour(255, 66, 97)};
    return colours;
}

// The four properties both list; the chase adds its Direction.
PropertyDescriptions sequenceProperties(bool withDirection)
{
    PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, ColourProperty::WITH_TEMPERATURE},
        UnsignedIntegerProperty{{ColourCount, 0}, 3, 10, false},
        TimeProperty{{StepTime, 0}, 100, 3600000},
        fadeFractionProperty(),
    };
    if (withDirection)
        properties.push_back(forwardsBackwardsProperty());
    return properties;
}

} // namespace colour_sequence

template <class Derived>
void ColourSequenceTemplateBase<Derived>::writeSequenceDefaults(Payload& record, uint32_t loopTime, int32_t fadeTime,
                                                                uint32_t mode)
{
    assignColourList(record.colours, colour_sequence::defaultSequenceColours());
    record.timeFlag = true;
    record.cycleValue = loopTime;
    record.i32 = fadeTime;
    record.u32 = mode;
    record.firstU16 = 1;
    record.secondU16 = 1;
    record.direction = 0;
    record.mode = 0;
}

template <class Derived>
void ColourSequenceTemplateBase<Derived>::prepare(const Payload& record)
{
    m_working.prepare(record.colours);
    m_step = record.colours.empty() ? 0.0 : double(record.cycleValue) / double(record.colours.size());
    m_fade.prepare(uint32_t(std::max(record.i32, 0)), m_step);
}

template <class Derived>
QVariant ColourSequenceTemplateBase<Derived>::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return key.index < record.colours.size() ? QVariant::fromValue(record.colours[key.index]) : QVariant();
    case ColourCount:
        return uint32_t(record.colours.size());
    case StepTime:
        return m_step;
    case FadeFraction:
        return m_fade.value();
    case Direction:
        if constexpr (std::is_same_v<Derived, ColourSequenceChasePresetTemplate>)
            return int(record.direction != 0 ? 1 : 0);
        return {};
    default:
        return {};
    }
}

template <class Derived>
void ColourSequenceTemplateBase<Derived>::rewriteFade(Payload& record) const
{
    record.i32 = int32_t(m_fade.fadeTimeFor(m_step));
}

template <class Derived>
void ColourSequenceTemplateBase<Derived>::setCount(Payload& record, uint32_t count)
{
    m_working.setCount(record.colours, std::clamp(count, 3u, 10u));
    record.cycleValue = uint32_t(double(record.colours.size()) * m_step);
    rewriteFade(record);
}

template <class Derived>
void ColourSequenceTemplateBase<Derived>::setStep(Payload& record, double step)
{
    m_step = step;
    record.cycleValue = uint32_t(double(record.colours.size()) * m_step);
    rewriteFade(record);
}

template <class Derived>
void ColourSequenceTemplateBase<Derived>::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        m_working.setColour(record.colours, key.index, colourFromVariant(variant));
        break;
    case ColourCount:
        setCount(record, variant.toUInt());
        break;
    case StepTime:
        setStep(record, double(clampedTime(variant, 100ms, 3600000ms)));
        break;
    case FadeFraction:
        m_fade.set(variant);
        rewriteFade(record);
        break;
    case Direction:
        if constexpr (std::is_same_v<Derived, ColourSequenceChasePresetTemplate>)
            record.direction = directionFlag(variant);
        break;
    default:
        break;
    }
}

template <class Derived>
void ColourSequenceTemplateBase<Derived>::randomise(Payload& record, PresetRandom& random)
{
    setCount(record, random.top3Bits() + 3);
    m_working.replace(record.colours, randomPalette(random, record.colours.size()));
    setStep(record, double(randomSeconds(random, 10)));
    m_fade.set(random.weightedFadeFraction());
    rewriteFade(record);
    if constexpr (std::is_same_v<Derived, ColourSequenceChasePresetTemplate>)
        record.direction = random.topBit() ? 1 : 0;
}

template <class Derived>
QIcon ColourSequenceTemplateBase<Derived>::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderColourSequence(record, size.width(), size.height()));
}

template class ColourSequenceTemplateBase<ColourSequencePresetTemplate>;
template class ColourSequenceTemplateBase<ColourSequenceChasePresetTemplate>;

// --- Colour Sequence -------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourSequencePresetTemplate, "{57B7E3DD-C696-4EAD-971C-F01BBFFADA26}")

QStringList ColourSequencePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& ColourSequencePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties = colour_sequence::sequenceProperties(false);
    return properties;
}

void ColourSequencePresetTemplate::writeDefaults(Payload& record)
{
    writeSequenceDefaults(record, 8000, 250, 0);
}

// --- Colour Sequence Chase -------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourSequenceChasePresetTemplate, "{067FB6E4-4C65-486B-A680-11F61E1670C1}")

QStringList ColourSequenceChasePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& ColourSequenceChasePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties = colour_sequence::sequenceProperties(true);
    return properties;
}

void ColourSequenceChasePresetTemplate::writeDefaults(Payload& record)
{
    writeSequenceDefaults(record, 32000, 0, 1);
}

} // namespace PresetTemplates
