#include "ru_dev/presets/noise_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace noise {

// Amorphous's period from its Speed: 105000 - speed × 100000.
constexpr SpeedScale AMORPHOUS_SPEED{105000.0, 100000.0};

const TimeProperty LONG_LOOP_TIME{{LoopTime, 0}, 30000, 300000};

// The fields after the gradient; the period is a time and the field's scale is 2 both ways.
void writeNoiseDefaults(NoiseParameters& record, uint32_t period, float factor, uint16_t word, uint16_t lastWord)
{
    record.timeFlag = true;
    record.cycleValue = period;
    record.u16 = 0;
    record.scale = 2.0f;
    record.secondFloat = 2.0f;
    record.thirdFloat = factor;
    record.secondU16 = word;
    record.byte = 1;
    record.lastU16 = lastWord;
}

uint32_t randomLongLoop(PresetRandom& random)
{
    return random.uniform(91) * 1000 + 30000;
}

QIcon noiseIcon(const NoiseParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderAmorphous(record, size.width(), size.height()));
}

} // namespace noise

// --- Amorphous -------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(AmorphousPresetTemplate, "{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}")

QStringList AmorphousPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

const PropertyDescriptions& AmorphousPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, speedProperty(),
                                                 FloatingPointProperty{{Scale, 0}, 1.0, 8.0, 0.1, 3}};
    return properties;
}

void AmorphousPresetTemplate::writeDefaults(Payload& record)
{
    fillGradient(record.gradient, {{0, presetColour(255, 0, 0)}, {65535, presetColour(0, 0, 255)}});
    noise::writeNoiseDefaults(record, 55000, 10.0f, 1, 1);
}

QVariant AmorphousPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        if (key.index > 1)
            return {};
        return QVariant::fromValue(record.gradient.colourAt(key.index == 0 ? 0 : 65535, false));
    case ColourCount:
        return 2;
    case Speed:
        return noise::AMORPHOUS_SPEED.speedOf(record.cycleValue);
    case Scale:
        return double(record.scale);
    default:
        return {};
    }
}

void AmorphousPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        if (key.index <= 1)
            setGradientColourAt(record.gradient, key.index == 0 ? 0 : 65535, colourFromVariant(variant));
        break;
    case Speed:
        record.cycleValue = noise::AMORPHOUS_SPEED.periodOf(variant);
        break;
    case Scale: {
        bool ok = false;
        const double scale = variant.toDouble(&ok);
        if (!ok || std::isnan(scale))
            break;
        // Kept to the description's 1 to 8.
        record.scale = float(std::clamp(scale, 1.0, 8.0));
        record.secondFloat = record.scale;
        break;
    }
    default:
        break;
    }
}

void AmorphousPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    setGradientColourAt(record.gradient, 0, pair.first);
    setGradientColourAt(record.gradient, 65535, pair.second);
    record.cycleValue = noise::AMORPHOUS_SPEED.periodOfSpeed(double(random.uniform(19) + 2) / 20.0);
    record.scale = float(random.top3Bits() + 1);
    record.secondFloat = record.scale;
}

QIcon AmorphousPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Cold Water ------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColdWaterPresetTemplate, "{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}")

QStringList ColdWaterPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Water")});
}

const PropertyDescriptions& ColdWaterPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{noise::LONG_LOOP_TIME};
    return properties;
}

void ColdWaterPresetTemplate::writeDefaults(Payload& record)
{
    fillGradient(record.gradient, {{0, presetColour(0, 17, 255)},
                                   {16383, presetColour(37, 142, 255)},
                                   {32767, presetColour(59, 203, 255)},
                                   {45874, presetColour(40, 137, 255)},
                                   {58981, presetColour(255, 255, 255)}});
    noise::writeNoiseDefaults(record, 60000, 8.0f, 2, 7463);
}

QVariant ColdWaterPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    return key.type == LoopTime ? QVariant(uint32_t(record.cycleValue)) : QVariant();
}

void ColdWaterPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 30000ms, 300000ms);
}

void ColdWaterPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.cycleValue = noise::randomLongLoop(random);
}

QIcon ColdWaterPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

// --- Colour Storm ----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourStormPresetTemplate, "{B24FB586-0DFA-4A67-9315-BAB63AF58F5E}")

QStringList ColourStormPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract")});
}

const PropertyDescriptions& ColourStormPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{UnsignedIntegerProperty{{ColourCount, 0}, 3, 10, false},
                                                 ColourProperty{{Colour, 0}, 0}, noise::LONG_LOOP_TIME};
    return properties;
}

void ColourStormPresetTemplate::writeDefaults(Payload& record)
{
    fillGradient(record.gradient, {{0, presetColour(166, 0, 255)},
                                   {13107, presetColour(55, 0, 255)},
                                   {26214, presetColour(255, 0, 0)},
                                   {39321, presetColour(242, 255, 0)},
                                   {52428, presetColour(0, 112, 255)},
                                   {65535, presetColour(255, 0, 0)}});
    noise::writeNoiseDefaults(record, 60000, 24.0f, 1, 1015);
}

void ColourStormPresetTemplate::prepare(const Payload& record)
{
    m_colours.prepare(record.gradient);
}

QVariant ColourStormPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == LoopTime)
        return uint32_t(record.cycleValue);
    return m_colours.value(key);
}

void ColourStormPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 30000ms, 300000ms);
    else
        m_colours.setValue(record.gradient, key, variant, 3);
}

void ColourStormPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    m_colours.setCount(random.top3Bits() + 3);
    m_colours.replaceColours(hueWalk(random, m_colours.colours().size()));
    record.cycleValue = noise::randomLongLoop(random);
    m_colours.rebuild(record.gradient);
}

QIcon ColourStormPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return noise::noiseIcon(record, size);
}

} // namespace PresetTemplates
