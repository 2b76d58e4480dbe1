#include "ru_dev/presets/preset_building_blocks.h"

#include <algorithm>

#include "programming/colour_gradient.h"

namespace PresetTemplates {

RGBData colourFromVariant(const QVariant& variant)
{
    if (!variant.canConvert<RGBData>())
        return UNSET_COLOUR;
    return variant.value<RGBData>();
}

uint32_t clampedTime(const QVariant& variant, std::chrono::milliseconds minimum, std::chrono::milliseconds maximum)
{
    if (variant.metaType() == QMetaType::fromType<std::chrono::milliseconds>())
        return uint32_t(std::clamp(variant.value<std::chrono::milliseconds>(), minimum, maximum).count());
    bool ok = false;
    const qlonglong milliseconds = variant.toLongLong(&ok);
    const std::chrono::milliseconds time{ok ? milliseconds : 0};
    return uint32_t(std::clamp(time, minimum, maximum).count());
}

void assignColourList(std::vector<RGBData>& list, const std::vector<RGBData>& colours)
{
    list.resize(colours.size(), UNSET_COLOUR);
    std::copy(colours.begin(), colours.end(), list.begin());
}

void WorkingColourList::prepare(const std::vector<RGBData>& recordColours)
{
    if (m_colours.size() < recordColours.size())
        m_colours.resize(recordColours.size(), GROWN_COLOUR);
    std::copy(recordColours.begin(), recordColours.end(), m_colours.begin());
}

void WorkingColourList::setCount(std::vector<RGBData>& recordColours, std::size_t count)
{
    if (m_colours.size() < count)
        m_colours.resize(count, GROWN_COLOUR);
    const std::size_t before = recordColours.size();
    recordColours.resize(count, GROWN_COLOUR);
    for (std::size_t i = before; i < count; ++i)
        recordColours[i] = m_colours[i];
}

void WorkingColourList::setColour(std::vector<RGBData>& recordColours, std::size_t index, const RGBData& colour)
{
    if (index >= recordColours.size())
        return;
    if (m_colours.size() <= index)
        m_colours.resize(index + 1, GROWN_COLOUR);
    m_colours[index] = colour;
    recordColours[index] = colour;
}

void setEvenlySpacedGradient(ColourGradient& gradient, const std::vector<RGBData>& colours)
{
    gradient.clear();
    const std::size_t n = colours.size();
    for (std::size_t i = 0; i < n; ++i) {
        const uint16_t position = n > 1 ? uint16_t(i * 65535 / (n - 1)) : 0;
        gradient.setPoint(gradient.pointIndex(position, colours[i]), colours[i]);
    }
}

uint32_t fadeTimeOf(double step, double fraction)
{
    const double fade = step * fraction;
    return fade > 0.0 ? uint32_t(fade) : 0;
}

double fadeFractionOf(uint32_t fadeTime, double step)
{
    return step > 0.0 ? double(fadeTime) / step : 0.0;
}

double clampedFraction(double fraction)
{
    if (!(fraction > 0.0))
        return 0.0;
    return fraction > 1.0 ? 1.0 : fraction;
}

namespace {
int reduced360(int value)
{
    const int r = value % 360;
    return r < 0 ? r + 360 : r;
}
} // namespace

uint16_t compassAngleToStored(int angle)
{
    return uint16_t(reduced360(450 - angle));
}

int compassAngleFromStored(uint16_t stored)
{
    return reduced360(450 - int(stored));
}

uint16_t mirrorAngleToStored(int angle)
{
    return uint16_t(360 - angle);
}

int mirrorAngleFromStored(uint16_t stored)
{
    return 360 - int(stored);
}

} // namespace PresetTemplates
