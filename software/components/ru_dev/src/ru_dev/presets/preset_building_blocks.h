#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "core/rgb_data.h"
#include "ru_dev/presets/preset_template.h"

class ColourGradient;
struct ContourParameters;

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
// An unsigned edit kept to the description's range.
uint32_t clampedUnsigned(const QVariant& variant, uint32_t minimum, uint32_t maximum);
// A Direction edit: 1 for any value but 0.
inline uint8_t directionFlag(const QVariant& variant)
{
    return variant.toUInt() != 0 ? 1 : 0;
}

// The category texts, translated in the context "PresetTemplates".
QStringList translatedCategories(std::initializer_list<const char*> texts);

// Descriptions several templates share.
// Direction: 0 "Forwards", 1 "Backwards".
const DiscreteProperty& forwardsBackwardsProperty();
// Direction: 0 "In", 1 "Out".
const DiscreteProperty& inOutProperty();
// Style: 0 "Smooth", 1 "Snap", 2 "Bounce", 3 "Ramp".
const DiscreteProperty& movementStyleProperty();
// Rotation direction: 0 "Clockwise", 1 "Anticlockwise".
const DiscreteProperty& rotationDirectionProperty();
// Angle: 0 to 359 degrees, wrapping.
const UnsignedIntegerProperty& angleProperty();
// Fade fraction: 0 to 100 % in steps of 10 %, two decimals.
const PercentProperty& fadeFractionProperty();
// Speed: 2 % to 100 % in steps of 10 %, two decimals.
const PercentProperty& speedProperty();

// The movement style codes of the records by Style option: Smooth, Snap, Bounce, Ramp.
inline constexpr uint16_t STYLE_CODES[] = {1, 3, 4, 6};
// The option of a stored code; a code that is none of them reads as Smooth.
uint32_t styleOptionOf(uint16_t code);
// The code of an option; any other option is Smooth.
uint16_t styleCodeOf(uint32_t option);

// A speed shown as a fraction and stored as a period: period = base - speed × span.
struct SpeedScale
{
    double base;
    double span;

    double speedOf(uint32_t period) const { return (base - double(period)) / span; }
    // The speed kept to the description's 0.02 to 1.0 and truncated to whole milliseconds;
    // a value that does not convert counts as 0 before the clamp.
    uint32_t periodOf(const QVariant& variant) const;
    uint32_t periodOfSpeed(double speed) const;
};

// Whole seconds from 1 to count, in milliseconds: (U{0..count-1} + 1) × 1000.
uint32_t randomSeconds(PresetRandom& random, uint32_t count);
// (U{0..18} + 2) / 20: 10 % to 100 % in steps of 5 %.
double randomTwentieths(PresetRandom& random);

// A product of a fraction that is truncated to whole units: a hair above the product, so
// that steps such as 0.29 × 100 or 0.6 × 100000, which doubles hold a little short of the
// whole number, are not truncated one unit low.
double truncatable(double product);

// A number edit kept to the description's range; nothing for a value that does not convert.
std::optional<double> limitedNumber(const QVariant& variant, double minimum, double maximum);

// A density in hundredths: trunc(fraction × 100) of the fraction kept to 0.01..1.0.
uint16_t densityHundredths(double fraction);
// A Density edit; nothing for a value that does not convert.
std::optional<uint16_t> densityHundredths(const QVariant& variant);

// Angle edits are kept to the description's 0 to 359 degrees.
int clampedAngle(const QVariant& variant);

// A tagged shape value with its angle, signed word, 32-bit value and last word.
ContourParameters shapeValue(uint16_t type, uint16_t angle, int16_t word, uint32_t value, uint16_t lastWord);

// The shape value's first payload field as the records hold it: the angle in the low 16
// bits and the signed word in the high 16; the shapes without an angle keep it as their
// strength.
void setContourLong(ContourParameters& contour, uint32_t value);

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
    // Both lists become the colours, as when a new palette is drawn.
    void replace(std::vector<RGBData>& recordColours, const std::vector<RGBData>& colours);

    const std::vector<RGBData>& colours() const { return m_colours; }

private:
    std::vector<RGBData> m_colours;
};

// Sets the colour of the point at a position, adding a point there when none exists.
void setGradientColourAt(ColourGradient& gradient, uint16_t position, const RGBData& colour);
// Colour pair: its first colour at the gradient's start, its second at its end.
void randomiseGradientEnds(ColourGradient& gradient, const PresetRandom& random);
// A default gradient: cleared, then one point per entry.
struct GradientPoint
{
    uint16_t position;
    RGBData colour;
};
void fillGradient(ColourGradient& gradient, std::initializer_list<GradientPoint> points);

// Colour i of n at i · 65535 / (n - 1) (integer division): the first at 0, the last at
// 65535. The gradient is cleared first; one colour sits at 0.
void setEvenlySpacedGradient(ColourGradient& gradient, const std::vector<RGBData>& colours);

// trunc(step × fraction) milliseconds.
uint32_t fadeTimeOf(double step, double fraction);
// fade time / step; 0 for a step of 0.
double fadeFractionOf(uint32_t fadeTime, double step);
// Kept to [0, 1].
double clampedFraction(double fraction);

// The colours that the random settings draw.
// Palette of n: n colours of one random saturation at full value, the hue walking by up to
// half a turn either way, from the generator's colour seed.
std::vector<RGBData> randomPalette(const PresetRandom& random, std::size_t count, double saturationSpread = 0.0);
// Hue walk: from a random hue, each colour 1/6 to 5/6 of a turn on, at full saturation and
// value.
std::vector<RGBData> hueWalk(PresetRandom& random, std::size_t count);
// Any hue at any saturation, at full value: a saturation and then a hue fraction.
RGBData randomFullValueColour(PresetRandom& random);
// The colour of a hue, saturation and value, each channel × 255 truncated and kept to 255.
RGBData hsvColour(float hue, float saturation, float value);
// The same at full value.
RGBData fullValueColour(float hue, float saturation);

// Whether red, green and blue are all chosen.
constexpr bool rgbChosen(const RGBData& colour)
{
    constexpr uint8_t RGB = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    return (colour.componentMask & RGB) == RGB;
}

// A colour between a and b at the fraction x (a at 0 or less, b at 1 or more). Two complete
// colours mix red, green, blue, alpha and temperature; when only one is complete, that one
// fades in or out through its alpha; when neither is, b.
RGBData blendColours(const RGBData& a, const RGBData& b, double x);

// The two-colour records name the colour of index 0 secondColour and every other index
// firstColour.
template <class Record>
RGBData& twoColourAt(Record& record, uint16_t index)
{
    return index == 0 ? record.secondColour : record.firstColour;
}
template <class Record>
const RGBData& twoColourAt(const Record& record, uint16_t index)
{
    return index == 0 ? record.secondColour : record.firstColour;
}
// What the two-colour records with a loop time answer alike: the colours, a colour count of
// 2 and the loop time; invalid for other keys.
template <class Record>
QVariant twoColourLoopValue(const Record& record, const PropertyKey& key)
{
    switch (key.type) {
    case Colour:
        return QVariant::fromValue(twoColourAt(record, key.index));
    case ColourCount:
        return 2;
    case LoopTime:
        return uint32_t(record.cycleValue);
    default:
        return {};
    }
}
// Sets those; the loop time kept to minimumLoop..3600000 ms. False for other keys.
template <class Record>
bool setTwoColourLoopValue(Record& record, const PropertyKey& key, const QVariant& variant,
                           std::chrono::milliseconds minimumLoop)
{
    switch (key.type) {
    case Colour:
        twoColourAt(record, key.index) = colourFromVariant(variant);
        return true;
    case ColourCount:
        return true;
    case LoopTime:
        record.cycleValue = clampedTime(variant, minimumLoop, std::chrono::milliseconds(3600000));
        return true;
    default:
        return false;
    }
}

// Colour pair: its first colour to index 0, its second to the other.
template <class Record>
void randomiseTwoColours(Record& record, const PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    record.secondColour = pair.first;
    record.firstColour = pair.second;
}

// The fade of a colour list shown as a fraction of one step: the template keeps the
// fraction, and the record's fade time follows it whenever the step changes.
class FadeCoupling
{
public:
    // fade time / step.
    void prepare(uint32_t fadeTime, double step) { m_fraction = fadeFractionOf(fadeTime, step); }
    // Kept to [0, 1]; a value that does not convert counts as 0.
    void set(const QVariant& variant);
    void set(double fraction) { m_fraction = clampedFraction(fraction); }
    double value() const { return m_fraction; }
    // trunc(step × fraction).
    uint32_t fadeTimeFor(double step) const { return fadeTimeOf(step, m_fraction); }

private:
    double m_fraction = 0.0;
};

// The colours of a template that keeps its colour list in a gradient, evenly spaced: the
// count and a working list that may be longer than the count.
class GradientColourList
{
public:
    // The count and the colours of the gradient's points, in position order.
    void prepare(const ColourGradient& gradient);
    // The count; the working list is cut to it or extended with black colours.
    void setCount(std::size_t count);
    // Ignored at or beyond the working list's length.
    void setColour(std::size_t index, const RGBData& colour);
    // The first count working colours, evenly spaced.
    void rebuild(ColourGradient& gradient) const;
    void replaceColours(std::vector<RGBData> colours) { m_colours = std::move(colours); }
    // Working colour i; invalid at or beyond the working list's length.
    QVariant colourValue(std::size_t index) const;
    // The Colour and Colour count properties; invalid for other keys.
    QVariant value(const PropertyKey& key) const;
    // Sets a colour, or the count kept to minimumCount..10, and rebuilds the gradient. False
    // for other keys.
    bool setValue(ColourGradient& gradient, const PropertyKey& key, const QVariant& variant, uint32_t minimumCount);

    std::size_t count() const { return m_count; }
    const std::vector<RGBData>& colours() const { return m_colours; }

private:
    std::size_t m_count = 0;
    std::vector<RGBData> m_colours;
};

// Compass form: stored = (450 - angle) reduced to 0..359, and back the same way.
uint16_t compassAngleToStored(int angle);
int compassAngleFromStored(uint16_t stored);
// Mirror form: stored = 360 - angle in 16 bits; read back as 360 - stored.
uint16_t mirrorAngleToStored(int angle);
int mirrorAngleFromStored(uint16_t stored);

} // namespace PresetTemplates
