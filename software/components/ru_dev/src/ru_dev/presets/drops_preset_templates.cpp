#include "ru_dev/presets/drops_preset_templates.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>

#include "programming/colour_gradient.h"
#include "programming/presets/preset_preview.h"
#include "ru_dev/presets/preset_building_blocks.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace drops {

const ColourProperty COLOUR{{Colour, 0}, 0};
const PercentProperty DENSITY{{Density, 0}, 0.01, 1.0, 0.01, 0};

// The fields after the gradient that only the defaults write, with the drop count.
struct DropsDefaults
{
    uint32_t cycleTime;
    RGBData colour;
    std::initializer_list<GradientPoint> gradient;
    int32_t life;
    float ringSpeed;
    uint16_t ringWidth;
    uint16_t amount;
    uint16_t seed;
    std::array<uint16_t, 4> modes;   // antialias, fade, colour mode, ring mode
};

void writeDropsDefaults(DropsParameters& record, const DropsDefaults& defaults)
{
    record.timeFlag = true;
    record.cycleValue = defaults.cycleTime;
    record.colour = defaults.colour;
    fillGradient(record.gradient, defaults.gradient);
    record.i32 = defaults.life;
    record.value = defaults.ringSpeed;
    record.p = defaults.ringWidth;
    record.q = defaults.amount;
    record.r = defaults.seed;
    record.s = defaults.modes[0];
    record.t = defaults.modes[1];
    record.u = defaults.modes[2];
    record.v = defaults.modes[3];
}

// Colour 0 is the background; colours 1 and 2 the gradient points at the two positions.
QVariant threeColourValue(const DropsParameters& record, const PropertyKey& key, uint16_t first, uint16_t second)
{
    switch (key.type) {
    case Colour:
        if (key.index == 0)
            return QVariant::fromValue(record.colour);
        if (key.index > 2)
            return {};
        return QVariant::fromValue(record.gradient.colourAt(key.index == 1 ? first : second, false));
    case ColourCount:
        return 3;
    default:
        return {};
    }
}

// True when the key was a colour or the colour count.
bool setThreeColourValue(DropsParameters& record, const PropertyKey& key, const QVariant& variant, uint16_t first,
                         uint16_t second)
{
    if (key.type == ColourCount)
        return true;
    if (key.type != Colour)
        return false;
    const RGBData colour = colourFromVariant(variant);
    if (key.index == 0)
        record.colour = colour;
    else if (key.index <= 2)
        setGradientColourAt(record.gradient, key.index == 1 ? first : second, colour);
    return true;
}

// Raindrops' density is the period: 110000 - density × 100000 ms.
uint32_t raindropsCycleOf(double density)
{
    return uint32_t(truncatable(110000.0 - std::clamp(density, 0.01, 1.0) * 100000.0));
}

constexpr uint16_t RAINDROPS_FIRST = 24192;
constexpr uint16_t RAINDROPS_SECOND = 49371;
constexpr uint16_t STEAM_FIRST = 16383;
constexpr uint16_t STEAM_SECOND = 65535;

QIcon dropsIcon(const DropsParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderRaindrops(record, size.width(), size.height()));
}

} // namespace drops

// --- Raindrops -------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RaindropsPresetTemplate, "{A9AF42BF-5B3F-4798-871C-A857162AB896}")

QStringList RaindropsPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Water")});
}

const PropertyDescriptions& RaindropsPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{drops::COLOUR, drops::DENSITY};
    return properties;
}

void RaindropsPresetTemplate::writeDefaults(Payload& record)
{
    drops::writeDropsDefaults(record, {10000,
                                       presetColour(32, 70, 218),
                                       {{drops::RAINDROPS_FIRST, presetColour(38, 208, 255)},
                                        {drops::RAINDROPS_SECOND, presetColour(34, 123, 229)}},
                                       2000,
                                       4.0f,
                                       4,
                                       50,
                                       4966,
                                       {1, 1, 1, 1}});
}

QVariant RaindropsPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == Density)
        return (110000.0 - double(record.cycleValue)) / 100000.0;
    return drops::threeColourValue(record, key, drops::RAINDROPS_FIRST, drops::RAINDROPS_SECOND);
}

void RaindropsPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (drops::setThreeColourValue(record, key, variant, drops::RAINDROPS_FIRST, drops::RAINDROPS_SECOND))
        return;
    if (key.type == Density) {
        if (const std::optional<double> density = limitedNumber(variant, 0.01, 1.0))
            record.cycleValue = drops::raindropsCycleOf(*density);
    }
}

void RaindropsPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.cycleValue = drops::raindropsCycleOf(randomTwentieths(random));
}

QIcon RaindropsPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return drops::dropsIcon(record, size);
}

// --- Steam Cloud -----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(SteamCloudPresetTemplate, "{A9FF3C17-B6DB-408D-BB54-A3ABF0DDE8FA}")

QStringList SteamCloudPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Nature"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

const PropertyDescriptions& SteamCloudPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{drops::COLOUR, drops::DENSITY};
    return properties;
}

void SteamCloudPresetTemplate::writeDefaults(Payload& record)
{
    drops::writeDropsDefaults(
        record,
        {5000,
         presetColour(0, 0, 0),
         {{drops::STEAM_FIRST, presetColour(124, 221, 255)}, {drops::STEAM_SECOND, presetColour(0, 157, 211)}},
         4000,
         2.0f,
         3,
         50,
         40685,
         {1, 1, 0, 1}});
}

QVariant SteamCloudPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    if (key.type == Density)
        return double(record.q) / 100.0;
    return drops::threeColourValue(record, key, drops::STEAM_FIRST, drops::STEAM_SECOND);
}

void SteamCloudPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (drops::setThreeColourValue(record, key, variant, drops::STEAM_FIRST, drops::STEAM_SECOND))
        return;
    if (key.type == Density) {
        if (const std::optional<uint16_t> density = densityHundredths(variant))
            record.q = *density;
    }
}

void SteamCloudPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.q = densityHundredths(randomTwentieths(random));
}

QIcon SteamCloudPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return drops::dropsIcon(record, size);
}

// --- Sunshot ---------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(SunshotPresetTemplate, "{E97582A6-5F82-4ABF-8B00-AB491A029C5C}")

QStringList SunshotPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract")});
}

const PropertyDescriptions& SunshotPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{drops::COLOUR, TimeProperty{{LoopTime, 0}, 10000, 300000},
                                                 UnsignedIntegerProperty{{Count, 0}, 3, 16, false}};
    return properties;
}

namespace drops {

// Colour 0 is the background and the gradient's start alike.
void setSunshotColour(DropsParameters& record, uint16_t index, const RGBData& colour)
{
    if (index == 0) {
        record.colour = colour;
        setGradientColourAt(record.gradient, 0, colour);
    } else if (index == 1) {
        setGradientColourAt(record.gradient, 65535, colour);
    }
}

uint32_t sunshotLoopTime(const QVariant& variant)
{
    return clampedTime(variant, 10000ms, 300000ms);
}

} // namespace drops

void SunshotPresetTemplate::writeDefaults(Payload& record)
{
    const RGBData yellow = presetColour(255, 212, 0);
    drops::writeDropsDefaults(record, {10000,
                                       yellow,
                                       {{0, yellow}, {65535, presetColour(255, 0, 0)}},
                                       5000,
                                       10.0f,
                                       8,
                                       8,
                                       50785,
                                       {1, 0, 1, 0}});
}

QVariant SunshotPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        if (key.index == 0)
            return QVariant::fromValue(record.colour);
        if (key.index == 1)
            return QVariant::fromValue(record.gradient.colourAt(65535, false));
        return {};
    case ColourCount:
        return 2;
    case LoopTime:
        return uint32_t(record.cycleValue);
    case Count:
        return int(record.q);
    default:
        return {};
    }
}

void SunshotPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        drops::setSunshotColour(record, key.index, colourFromVariant(variant));
        break;
    case LoopTime:
        record.cycleValue = drops::sunshotLoopTime(variant);
        break;
    case Count:
        record.q = uint16_t(clampedUnsigned(variant, 3, 16));
        break;
    default:
        break;
    }
}

void SunshotPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    drops::setSunshotColour(record, 0, pair.first);
    drops::setSunshotColour(record, 1, pair.second);
    record.cycleValue = std::clamp(10000u + 1000u * random.uniform(111), 10000u, 300000u);
    // More rays for longer loops: the loop time's place within its 10 to 300 s.
    const double place = (double(record.cycleValue) / 1000.0 - 10.0) / 290.0;
    const double rays = (double(random.uniform(5)) - 2.0) + (9.0 * place + 5.0);
    record.q = uint16_t(std::clamp(std::trunc(rays), 3.0, 16.0));
}

QIcon SunshotPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return drops::dropsIcon(record, size);
}

} // namespace PresetTemplates
