#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QtCore/QVariant>

#include "core/rgb_data.h"

class ColourGradient;

// What the built-in effect templates share: colour conventions, the working colour list,
// the coupling of fade time and fade fraction, the two angle forms and the time clamps.
namespace PresetTemplates {

// A colour a template writes as a default or draws at random: opaque, neutral
// temperature, every component set.
constexpr RGBData presetColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return RGBData(red, green, blue, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}
// A list entry not assigned yet.
inline constexpr RGBData UNSET_COLOUR{};
// What a list grown by a count edit gets.
inline constexpr RGBData GROWN_COLOUR = presetColour(0, 0, 0);

// A colour edit's value; one that does not convert is the unset colour.
RGBData colourFromVariant(const QVariant& variant);
// A time edit's value in milliseconds, clamped to the description's range; one that does
// not convert counts as 0 before the clamp.
uint32_t clampedTime(const QVariant& variant, std::chrono::milliseconds minimum, std::chrono::milliseconds maximum);

// The defaults' colour list: cut or extended with unset colours to the count, then assigned.
void assignColourList(std::vector<RGBData>& list, const std::vector<RGBData>& colours);

// The colours a template keeps beyond the record's count, so that lowering the count and
// raising it again brings the earlier colours back.
class WorkingColourList
{
public:
    // At least as long as the record's list, its first entries the record's colours.
    void prepare(const std::vector<RGBData>& recordColours);
    // The record list takes the count; entries it gains come from the working list, which
    // grows with black colours where it is shorter.
    void setCount(std::vector<RGBData>& recordColours, std::size_t count);
    // Writes both lists; an index at or beyond the record's count is ignored.
    void setColour(std::vector<RGBData>& recordColours, std::size_t index, const RGBData& colour);

    const std::vector<RGBData>& colours() const { return m_colours; }

private:
    std::vector<RGBData> m_colours;
};

// Colour i of n at i · 65535 / (n - 1) (integer division): the first at 0, the last at
// 65535. The gradient is cleared first; one colour sits at 0.
void setEvenlySpacedGradient(ColourGradient& gradient, const std::vector<RGBData>& colours);

// trunc(step × fraction) milliseconds.
uint32_t fadeTimeOf(double step, double fraction);
// fade time / step; 0 for a step of 0.
double fadeFractionOf(uint32_t fadeTime, double step);
// Kept to [0, 1].
double clampedFraction(double fraction);

// Compass form: stored = (450 - angle) reduced to 0..359, and back the same way.
uint16_t compassAngleToStored(int angle);
int compassAngleFromStored(uint16_t stored);
// Mirror form: stored = 360 - angle in 16 bits; read back as 360 - stored.
uint16_t mirrorAngleToStored(int angle);
int mirrorAngleFromStored(uint16_t stored);

} // namespace PresetTemplates
