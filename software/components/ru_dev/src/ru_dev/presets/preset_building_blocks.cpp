/*
 * Supplies the shared parts from which preset templates are assembled: reading loosely typed
 * property values into bounded record numbers, common property descriptions, random colours, and
 * gradient and angle arithmetic. Edits typically pass from a variant through a clamp into a record
 * field, with unreadable input falling back to a bound or giving no value. Two list classes hold
 * working colours between edits: one rebuilds a gradient from its list, the other mirrors a
 * record's own list. Both need prepare() to load the record's colours before edits are applied.
 */
#include "ru_dev/presets/preset_building_blocks.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QCoreApplication>

#include "core/colour_conversion.h"
#include "presets/structured_parameter_records.h"
#include "programming/colour_gradient.h"

namespace PresetTemplates {

RGBData colourFromVariant(const QVariant& variant)
{
    if (!variant.canConvert<RGBData>())
        return UNSET_COLOUR;
    return variant.value<RGBData>();
}

// The clamp comes before the narrowing to 32 bits, so both limits must fit uint32_t. A variant
// with no conversion counts as zero and ends at the minimum, if that is above zero.
uint32_t clampedTime(const QVariant& variant, std::chrono::milliseconds minimum, std::chrono::milliseconds maximum)
{
    // Numbers and texts reach milliseconds through the converters of the preset value types.
    const std::chrono::milliseconds time =
        variant.canConvert<std::chrono::milliseconds>() ? variant.value<std::chrono::milliseconds>()
                                                        : std::chrono::milliseconds(0);
    return uint32_t(std::clamp(time, minimum, maximum).count());
}

uint32_t clampedUnsigned(const QVariant& variant, uint32_t minimum, uint32_t maximum)
{
    return std::clamp(variant.toUInt(), minimum, maximum);
}

QStringList translatedCategories(std::initializer_list<const char*> texts)
{
    QStringList categories;
    // Translation happens on each call, so the result follows the translators installed at that
    // moment; the texts must be marked under the same "PresetTemplates" context to be found.
    for (const char* text : texts)
        categories.append(QCoreApplication::translate("PresetTemplates", text));
    return categories;
}

const DiscreteProperty& forwardsBackwardsProperty()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const DiscreteProperty property{{Direction, 0}, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")},
                                                            {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}}};
    return property;
}

const DiscreteProperty& inOutProperty()
{
    static const DiscreteProperty property{
        {Direction, 0}, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "In")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Out")}}};
    return property;
}

const DiscreteProperty& movementStyleProperty()
{
    static const DiscreteProperty property{{Style, 0},
                                           {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Smooth")},
                                            {1, QT_TRANSLATE_NOOP("PresetTemplates", "Snap")},
                                            {2, QT_TRANSLATE_NOOP("PresetTemplates", "Bounce")},
                                            {3, QT_TRANSLATE_NOOP("PresetTemplates", "Ramp")}}};
    return property;
}

const DiscreteProperty& rotationDirectionProperty()
{
    static const DiscreteProperty property{{RotationDirection, 0},
                                           {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Clockwise")},
                                            {1, QT_TRANSLATE_NOOP("PresetTemplates", "Anticlockwise")}}};
    return property;
}

const UnsignedIntegerProperty& angleProperty()
{
    static const UnsignedIntegerProperty property{{Angle, 0}, 0, 359, true};
    return property;
}

const PercentProperty& fadeFractionProperty()
{
    static const PercentProperty property{{FadeFraction, 0}, 0.0, 1.0, 0.1, 2};
    return property;
}

const PercentProperty& speedProperty()
{
    static const PercentProperty property{{Speed, 0}, 0.02, 1.0, 0.1, 2};
    return property;
}

// The option is the code's position in STYLE_CODES. An unknown code reads as option 0, and
// styleCodeOf() likewise answers an option past the end with the first code.
uint32_t styleOptionOf(uint16_t code)
{
    const auto* found = std::find(std::begin(STYLE_CODES), std::end(STYLE_CODES), code);
    return uint32_t(found == std::end(STYLE_CODES) ? 0 : found - std::begin(STYLE_CODES));
}

uint16_t styleCodeOf(uint32_t option)
{
    return option < std::size(STYLE_CODES) ? STYLE_CODES[option] : STYLE_CODES[0];
}

uint32_t SpeedScale::periodOf(const QVariant& variant) const
{
    bool ok = false;
    const double speed = variant.toDouble(&ok);
    // NaN has to be caught here because std::clamp would let it through, and converting it to an
    // integer is undefined. Unreadable input becomes 0.0, which the next step raises to 0.02.
    return periodOfSpeed(ok && !std::isnan(speed) ? speed : 0.0);
}

uint32_t SpeedScale::periodOfSpeed(double speed) const
{
    // The period falls linearly with speed when span is positive; base must be at least as large
    // as span, or full speed would give a negative number.
    return uint32_t(truncatable(base - std::clamp(speed, 0.02, 1.0) * span));
}

uint32_t randomSeconds(PresetRandom& random, uint32_t count)
{
    // With 120 the draws 0 to 119 become 1000 to 120000 ms, so zero never results.
    return (random.uniform(count) + 1) * 1000;
}

double randomTwentieths(PresetRandom& random)
{
    // Draws of 0 to 18 become 2 to 20 twentieths, which is 0.1 to 1.0 in steps of 0.05.
    return double(random.uniform(19) + 2) / 20.0;
}

double truncatable(double product)
{
    // The small addition makes up for binary rounding: 0.29 * 100.0 comes out just under 29 and
    // would otherwise be cut to 28.
    return std::trunc(product + 1e-6);
}

uint16_t densityHundredths(double fraction)
{
    return uint16_t(truncatable(std::clamp(fraction, 0.01, 1.0) * 100.0));
}

// Empty for text that is no number and for NaN, so a caller can tell bad input from a value at the
// limit and keep what it has.
std::optional<double> limitedNumber(const QVariant& variant, double minimum, double maximum)
{
    bool ok = false;
    const double number = variant.toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    return std::clamp(number, minimum, maximum);
}

std::optional<uint16_t> densityHundredths(const QVariant& variant)
{
    const std::optional<double> fraction = limitedNumber(variant, 0.01, 1.0);
    if (!fraction)
        return std::nullopt;
    return densityHundredths(*fraction);
}

int clampedAngle(const QVariant& variant)
{
    // The angle is limited, not wrapped: 360 becomes 359, not 0.
    return int(clampedUnsigned(variant, 0, 359));
}

ContourParameters shapeValue(uint16_t type, uint16_t angle, int16_t word, uint32_t value, uint16_t lastWord)
{
    ContourParameters contour;
    contour.type = type;
    contour.angle = angle;
    contour.i16 = word;
    contour.u32 = value;
    contour.u16 = lastWord;
    return contour;
}

// Stores the number twice: whole in strength, and split over two 16-bit fields. 0x00012345 puts
// 0x2345 in angle and 1 in i16; a high half of 0x8000 or more shows as a negative i16 with the
// same bits.
void setContourLong(ContourParameters& contour, uint32_t value)
{
    contour.angle = uint16_t(value & 0xffffu);
    contour.i16 = int16_t(uint16_t(value >> 16));
    contour.strength = value;
}

std::vector<RGBData> randomPalette(const PresetRandom& random, std::size_t count, double saturationSpread)
{
    RandomColourSettings settings(int32_t(count), int32_t(random.colourSeed()));
    settings.saturationSpread = saturationSpread;
    return randomColourList(settings);
}

RGBData hsvColour(float hue, float saturation, float value)
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    hueToRgbF(hue, saturation, value, red, green, blue);
    // Fractions are cut, not rounded, so 0.5 gives 127; the cap keeps a result slightly above 1.0
    // from leaving the range of a byte.
    const auto channel = [](float fraction) { return uint8_t(std::min(fraction * 255.0f, 255.0f)); };
    return presetColour(channel(red), channel(green), channel(blue));
}

RGBData fullValueColour(float hue, float saturation)
{
    return hsvColour(hue, saturation, 1.0f);
}

RGBData blendColours(const RGBData& a, const RGBData& b, double x)
{
    // Written as a negation so that NaN also returns the first colour. Returning the ends directly
    // keeps them exact, even for colours with only some components set.
    if (a == b || !(x > 0.0))
        return a;
    if (x >= 1.0)
        return b;
    const bool aComplete = (a.componentMask & RGBData::COMPLETE) == RGBData::COMPLETE;
    const bool bComplete = (b.componentMask & RGBData::COMPLETE) == RGBData::COMPLETE;
    if (aComplete && bComplete) {
        // Working in double lets the difference be negative; from 0 to 255 at 0.5 gives 127.5,
        // stored as 127.
        const auto mix = [x](uint8_t from, uint8_t to) { return uint8_t((double(to) - double(from)) * x + from); };
        return RGBData(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha),
                       mix(a.level, b.level), RGBData::COMPLETE);
    }
    // Only one colour is chosen: it shows in the share it has, over whatever lies beneath.
    const auto faded = [](RGBData colour, double share) {
        colour.alpha = uint8_t(std::min(share * 255.0, 255.0));
        colour.componentMask |= RGBData::ALPHA_BIT;
        return colour;
    };
    // The first colour's share shrinks as x grows: at 0.25 it keeps 0.75, an alpha of 191. This
    // replaces the alpha it had.
    if (aComplete)
        return faded(a, 1.0 - x);
    if (bComplete)
        return faded(b, x);
    return b;
}

std::vector<RGBData> hueWalk(PresetRandom& random, std::size_t count)
{
    std::vector<RGBData> colours;
    colours.reserve(count);
    float hue = random.floatFraction();
    for (std::size_t i = 0; i < count; ++i) {
        // Each step is between one sixth and five sixths of a turn, so neighbouring colours stay
        // at least 60 degrees apart whichever way round is measured. The running hue grows past 1,
        // and only its fractional part is converted.
        hue += 1.0f / 6.0f + random.floatFraction() * (2.0f / 3.0f);
        colours.push_back(fullValueColour(hue - std::floor(hue), 1.0f));
    }
    return colours;
}

RGBData randomFullValueColour(PresetRandom& random)
{
    // The two draws stand in separate statements because C++ does not fix the order in which
    // arguments are evaluated; swapping them would change the colours a given random sequence
    // yields.
    const float saturation = random.floatFraction();
    const float hue = random.floatFraction();
    return fullValueColour(hue, saturation);
}

void FadeCoupling::set(const QVariant& variant)
{
    bool ok = false;
    const double fraction = variant.toDouble(&ok);
    set(ok ? fraction : 0.0);
}

// Only the colours are taken, in the order of the points; their positions are lost, and the next
// rebuild spaces them evenly.
void GradientColourList::prepare(const ColourGradient& gradient)
{
    m_colours.clear();
    for (const auto& [position, point] : gradient.gradientPoints)
        m_colours.push_back(point.colour);
    m_count = m_colours.size();
}

void GradientColourList::setCount(std::size_t count)
{
    m_count = count;
    // Shrinking discards the colours beyond the new count: going from 5 to 3 and back to 5 brings
    // back two GROWN_COLOUR entries, unlike WorkingColourList.
    m_colours.resize(count, GROWN_COLOUR);
}

void GradientColourList::setColour(std::size_t index, const RGBData& colour)
{
    if (index < m_colours.size())
        m_colours[index] = colour;
}

QVariant GradientColourList::colourValue(std::size_t index) const
{
    return index < m_colours.size() ? QVariant::fromValue(m_colours[index]) : QVariant();
}

QVariant GradientColourList::value(const PropertyKey& key) const
{
    if (key.type == Colour)
        return colourValue(key.index);
    if (key.type == ColourCount)
        return uint32_t(m_count);
    return {};
}

// Returns false, with the gradient untouched, for keys other than colour and colour count, leaving
// those to the caller. An unreadable count becomes minimumCount, which must not exceed 10 because
// std::clamp needs ordered limits. A colour index out of range changes no colour but still
// rebuilds and returns true.
bool GradientColourList::setValue(ColourGradient& gradient, const PropertyKey& key, const QVariant& variant,
                                  uint32_t minimumCount)
{
    if (key.type == Colour)
        setColour(key.index, colourFromVariant(variant));
    else if (key.type == ColourCount)
        setCount(std::clamp(variant.toUInt(), minimumCount, 10u));
    else
        return false;
    rebuild(gradient);
    return true;
}

void GradientColourList::rebuild(ColourGradient& gradient) const
{
    const std::size_t count = std::min(m_count, m_colours.size());
    setEvenlySpacedGradient(gradient, std::vector<RGBData>(m_colours.begin(), m_colours.begin() + std::ptrdiff_t(count)));
}

void assignColourList(std::vector<RGBData>& list, const std::vector<RGBData>& colours)
{
    list.resize(colours.size(), UNSET_COLOUR);
    std::copy(colours.begin(), colours.end(), list.begin());
}

void WorkingColourList::prepare(const std::vector<RGBData>& recordColours)
{
    // The working list is never shortened here, so colours beyond the record's present count
    // survive for a later increase.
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
    // Only the newly added places are filled from the working list. After a cut from 5 colours to
    // 2, a count of 4 restores colours 2 and 3 as they were.
    for (std::size_t i = before; i < count; ++i)
        recordColours[i] = m_colours[i];
}

void WorkingColourList::setColour(std::vector<RGBData>& recordColours, std::size_t index, const RGBData& colour)
{
    // The record's length is the limit, so a colour kept only in the working list cannot be edited
    // while it is hidden.
    if (index >= recordColours.size())
        return;
    if (m_colours.size() <= index)
        m_colours.resize(index + 1, GROWN_COLOUR);
    m_colours[index] = colour;
    recordColours[index] = colour;
}

// Drops the hidden colours too, so raising the count afterwards adds GROWN_COLOUR and not
// leftovers of the earlier list.
void WorkingColourList::replace(std::vector<RGBData>& recordColours, const std::vector<RGBData>& colours)
{
    m_colours = colours;
    recordColours = colours;
}

void setGradientColourAt(ColourGradient& gradient, uint16_t position, const RGBData& colour)
{
    gradient.setPoint(gradient.pointIndex(position, colour), colour);
}

// Writes at the two end positions only, so points in between keep their colours.
void randomiseGradientEnds(ColourGradient& gradient, const PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    setGradientColourAt(gradient, 0, pair.first);
    setGradientColourAt(gradient, 65535, pair.second);
}

void fillGradient(ColourGradient& gradient, std::initializer_list<GradientPoint> points)
{
    gradient.clear();
    for (const GradientPoint& point : points)
        setGradientColourAt(gradient, point.position, point.colour);
}

void setEvenlySpacedGradient(ColourGradient& gradient, const std::vector<RGBData>& colours)
{
    gradient.clear();
    const std::size_t n = colours.size();
    // Multiplying before dividing puts the last colour exactly on 65535: three colours land on 0,
    // 32767 and 65535. A single colour goes to 0, which also avoids dividing by zero, and an empty
    // list leaves the gradient cleared.
    for (std::size_t i = 0; i < n; ++i)
        setGradientColourAt(gradient, n > 1 ? uint16_t(i * 65535 / (n - 1)) : 0, colours[i]);
}

uint32_t fadeTimeOf(double step, double fraction)
{
    const double fade = step * fraction;
    // Zero, negative and NaN products all fail the comparison and give 0, which keeps the
    // conversion to unsigned defined.
    return fade > 0.0 ? uint32_t(fade) : 0;
}

double fadeFractionOf(uint32_t fadeTime, double step)
{
    // A step of zero has no meaningful share, so the answer is 0.0 instead of a division by zero.
    // For a step of 1000, a fade time of 250 gives 0.25.
    return step > 0.0 ? double(fadeTime) / step : 0.0;
}

double clampedFraction(double fraction)
{
    // The negated test sends NaN to 0.0 as well.
    if (!(fraction > 0.0))
        return 0.0;
    return fraction > 1.0 ? 1.0 : fraction;
}

namespace {
int reduced360(int value)
{
    // The remainder takes the sign of the dividend in C++, so -90 stays -90 and needs a full turn
    // added to become 270.
    const int r = value % 360;
    return r < 0 ? r + 360 : r;
}
} // namespace

// Swaps the zero direction and the sense of rotation: 0 is stored as 90, 90 as 0 and 180 as 270.
uint16_t compassAngleToStored(int angle)
{
    return uint16_t(reduced360(450 - angle));
}

int compassAngleFromStored(uint16_t stored)
{
    // The same formula undoes itself for angles from 0 to 359: a stored 270 gives 180 again.
    return reduced360(450 - int(stored));
}

uint16_t mirrorAngleToStored(int angle)
{
    // An angle of 0 is stored as 360, not 0, and mirrorAngleFromStored() turns it back into 0.
    return uint16_t(360 - angle);
}

int mirrorAngleFromStored(uint16_t stored)
{
    return 360 - int(stored);
}

} // namespace PresetTemplates
