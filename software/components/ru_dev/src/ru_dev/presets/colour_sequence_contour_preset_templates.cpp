/*
 * Implements six looks on one shared template: a colour sequence moving through a contour shape,
 * with a loop time and a fade. The template's traits decide which properties a look answers and
 * accepts, and whether its number of colours is fixed; a derived class adds its defaults, its
 * randomising and, for two of them, properties of its own that it handles before passing the rest
 * to the base. The record stores the fade as a time while the user sets a fraction of a step, so
 * prepare recovers the fraction into a member, and changes to the loop time or colour count must
 * be followed by rewriting the fade.
 */
#include "ru_dev/presets/colour_sequence_contour_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

namespace sequence_contour {

using AngleForm = ColourSequenceContourTraits::AngleForm;

// Shared by the looks below, so a change to either description shows up in each look that lists
// it.
const ColourProperty COLOURS{{Colour, 0}, ColourProperty::WITH_TEMPERATURE};
// The 3 to 10 range is the one setCount clamps to.
const UnsignedIntegerProperty COLOUR_COUNT{{ColourCount, 0}, 3, 10, false};

// Four colours, which the Halo and Wipe defaults share; their loop times of 5000 and 8000 ms thus
// give steps of 1250 and 2000 ms.
std::vector<RGBData> sequenceColours()
{
    return {presetColour(190, 229, 255), presetColour(175, 87, 255), presetColour(103, 253, 255),
            presetColour(255, 66, 97)};
}

// Inward when the bit is clear.
uint8_t randomInward(PresetRandom& random)
{
    // The result goes straight into lastFlag, where 1 is read back by value as Direction option 0
    // and 0 as option 1.
    return random.topBit() ? 0 : 1;
}

} // namespace sequence_contour

// Overwrites the whole contour, so a look that needs another contour field must set it after this
// call, as Show The Way does with its strength. The fade is given as a time that should suit the
// step: Acid Symmetry's 625 ms is half of its 5000 / 4 = 1250 ms.
template <class Derived>
void ColourSequenceContourTemplate<Derived>::writeContourDefaults(Payload& record, const Defaults& defaults)
{
    assignColourList(record.colours, defaults.colours);
    record.timeFlag = true;
    record.cycleValue = defaults.loopTime;
    record.u16 = 0;
    record.i32 = defaults.fadeTime;
    record.mode = 0;
    record.contour = shapeValue(defaults.shape, defaults.angle, 0, defaults.scale, defaults.lastWord);
    record.lastFlag = defaults.inward;
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::prepare(const Payload& record)
{
    // Looks with a fixed count edit record.colours directly and never use the working list, so it
    // is loaded only for the others.
    if (traits().fixedCount == 0)
        m_working.prepare(record.colours);
    // The time per colour, for example 10000 / 4 = 2500 ms; an empty list gives 0 rather than a
    // division by zero.
    const double step = record.colours.empty() ? 0.0 : double(record.cycleValue) / double(record.colours.size());
    // The max turns a negative stored fade into 0 before the cast, which would otherwise wrap it
    // to a huge unsigned time.
    m_fade.prepare(uint32_t(std::max(record.i32, 0)), step);
}

// Turns the kept fraction back into the fade time for the record's present loop time and colour
// count. It reads both from the record, so they must be updated before the call.
template <class Derived>
void ColourSequenceContourTemplate<Derived>::rewriteFade(Payload& record) const
{
    const auto count = uint32_t(record.colours.size());
    // Without colours there is no step to divide out, and the stored fade stays as it was.
    if (count == 0)
        return;
    // Some looks drop the step's fraction and others keep it: 10000 ms over 3 colours is 3333 in
    // the first case and 3333.33 in the second.
    const double step =
        traits().integerStep ? double(record.cycleValue / count) : double(record.cycleValue) / double(count);
    record.i32 = int32_t(m_fade.fadeTimeFor(step));
}

template <class Derived>
QVariant ColourSequenceContourTemplate<Derived>::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        return key.index < record.colours.size() ? QVariant::fromValue(record.colours[key.index]) : QVariant();
    case ColourCount:
        // A fixed count is answered from the traits, whatever length the record's list has.
        if (traits().fixedCount != 0)
            return int(traits().fixedCount);
        return uint32_t(record.colours.size());
    case LoopTime:
        // A minimum loop of 0 marks a look that doesn't offer its loop time, so the property is
        // answered as invalid here and ignored in setValue.
        return traits().minimumLoop != 0 ? QVariant(uint32_t(record.cycleValue)) : QVariant();
    case FadeFraction:
        return m_fade.value();
    case Direction:
        // The option numbers run opposite to the stored flag: 1 in the record is option 0,
        // everything else option 1. setValue applies the same swap in reverse.
        return traits().inOut ? QVariant(record.lastFlag == 1 ? 0 : 1) : QVariant();
    case Angle:
        // The angle is stored in one of two forms, and each needs its own conversion. Reading and
        // writing choose by the same trait, and a look with neither form answers nothing here.
        switch (traits().angle) {
        case sequence_contour::AngleForm::Compass:
            return uint32_t(compassAngleFromStored(record.contour.angle));
        case sequence_contour::AngleForm::Mirror:
            return mirrorAngleFromStored(record.contour.angle);
        default:
            return {};
        }
    default:
        return {};
    }
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    using namespace std::chrono_literals;
    switch (key.type) {
    case Colour:
        // Looks with a variable count go through the working list so that it stays in step with
        // the record. For fixed ones the index is checked, and one past the end is ignored.
        if (traits().fixedCount == 0)
            m_working.setColour(record.colours, key.index, colourFromVariant(variant));
        else if (key.index < record.colours.size())
            record.colours[key.index] = colourFromVariant(variant);
        break;
    case ColourCount:
        if (traits().fixedCount == 0)
            setCount(record, variant.toUInt());
        break;
    case LoopTime:
        // The lower limit comes from the look's traits and the upper one is an hour for every look
        // on this template.
        if (traits().minimumLoop != 0)
            setLoopTime(record, clampedTime(variant, std::chrono::milliseconds(traits().minimumLoop), 3600000ms));
        break;
    case FadeFraction:
        m_fade.set(variant);
        rewriteFade(record);
        break;
    case Direction:
        if (traits().inOut)
            record.lastFlag = variant.toUInt() == 0 ? 1 : 0;
        break;
    case Angle:
        if (traits().angle == sequence_contour::AngleForm::Compass)
            record.contour.angle = compassAngleToStored(clampedAngle(variant));
        else if (traits().angle == sequence_contour::AngleForm::Mirror)
            record.contour.angle = mirrorAngleToStored(clampedAngle(variant));
        break;
    default:
        break;
    }
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::setCount(Payload& record, uint32_t count)
{
    // More or fewer colours share the same loop time, so the step changes and the fade has to be
    // rewritten: 6000 ms over 3 colours is 2000 ms each, over 6 it is 1000 ms.
    m_working.setCount(record.colours, std::clamp(count, 3u, 10u));
    rewriteFade(record);
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::replaceColours(Payload& record, const std::vector<RGBData>& colours)
{
    // Doesn't rewrite the fade. The randomise methods call setFadeFraction later, which takes care
    // of it; a new caller that changes the list's length must do the same. For a fixed count the
    // caller must also pass the right number of colours, as nothing here checks it.
    if (traits().fixedCount == 0)
        m_working.replace(record.colours, colours);
    else
        record.colours = colours;
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::setLoopTime(Payload& record, uint32_t loopTime)
{
    record.cycleValue = loopTime;
    rewriteFade(record);
}

// For callers that already have the fraction as a number; setValue does the same two steps with a
// variant.
template <class Derived>
void ColourSequenceContourTemplate<Derived>::setFadeFraction(Payload& record, double fraction)
{
    m_fade.set(fraction);
    rewriteFade(record);
}

template <class Derived>
QIcon ColourSequenceContourTemplate<Derived>::icon(const Payload& record, const QSize& size) const
{
    // One renderer draws the icons of all looks on this template, not just Acid Symmetry's.
    return QIcon(PresetPreview::renderAcidSymmetry(record, size.width(), size.height()));
}

// The template's members are defined in this source file, so other files can link only against the
// instantiations listed here. A new look built on the template needs its own line.
template class ColourSequenceContourTemplate<AcidSymmetryPresetTemplate>;
template class ColourSequenceContourTemplate<DreamingCityPresetTemplate>;
template class ColourSequenceContourTemplate<ColourSequenceHaloPresetTemplate>;
template class ColourSequenceContourTemplate<ColourSequenceWipePresetTemplate>;
template class ColourSequenceContourTemplate<RevolutionPresetTemplate>;
template class ColourSequenceContourTemplate<ShowTheWayPresetTemplate>;

// --- Acid Symmetry ---------------------------------------------------------------------------

PRESET_TEMPLATE_ID(AcidSymmetryPresetTemplate, "{15458E19-3BDC-4973-86D9-C1AD488CAC65}")

QStringList AcidSymmetryPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Linear"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")});
}

const PropertyDescriptions& AcidSymmetryPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{sequence_contour::COLOURS, fadeFractionProperty(), angleProperty(),
                                                 inOutProperty()};
    return properties;
}

void AcidSymmetryPresetTemplate::writeDefaults(Payload& record)
{
    // Loop time, fade time, shape, angle, scale, last word and inward flag follow the colours by
    // position, here and in the other looks' defaults.
    writeContourDefaults(record, {{presetColour(255, 0, 174), presetColour(255, 120, 0), presetColour(18, 255, 0),
                                   presetColour(0, 255, 217)},
                                  5000,
                                  625,
                                  6,
                                  90,
                                  0x10000,
                                  2,
                                  1});
}

void AcidSymmetryPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    replaceColours(record, randomPalette(random, 4));
    // Draws of 0, 1 and 2 give no fade, half and full. The loop time isn't randomised, so the step
    // stays as it was.
    setFadeFraction(record, double(random.uniform(3)) * 0.5);
    // Multiples of 45 degrees, so a draw of 3 gives 135. It must go through the compass
    // conversion, as writing the plain angle would bypass the stored form.
    record.contour.angle = compassAngleToStored(int(45 * random.top3Bits()));
    record.lastFlag = sequence_contour::randomInward(random);
}

// --- Dreaming City ---------------------------------------------------------------------------

PRESET_TEMPLATE_ID(DreamingCityPresetTemplate, "{EA7D0A02-BDD8-4CE5-AD1B-1BD32EF72848}")

QStringList DreamingCityPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& DreamingCityPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{sequence_contour::COLOURS, TimeProperty{{LoopTime, 0}, 10000, 3600000},
                                                 fadeFractionProperty()};
    return properties;
}

void DreamingCityPresetTemplate::writeDefaults(Payload& record)
{
    // Three colours over 10000 ms leave 3333 ms a step in whole numbers, and the fade of 3333
    // fills it.
    writeContourDefaults(
        record,
        {{presetColour(93, 179, 255), presetColour(181, 255, 222), presetColour(228, 216, 255)}, 10000, 3333, 3, 0,
         0x10000, 1, 0});
}

void DreamingCityPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    replaceColours(record, randomPalette(random, 3, 0.25));
    // Whole seconds from the property's 10 second minimum: a draw of 20 gives 30000 ms. The fade
    // that this call writes still uses the old fraction, and the next line replaces it.
    setLoopTime(record, random.uniform(111) * 1000 + 10000);
    setFadeFraction(record, double(random.uniform(5)) * 0.25);
}

// --- Colour Sequence Halo --------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourSequenceHaloPresetTemplate, "{93F0C0C3-82A7-4CC7-BD4D-B1F65EDBFCAA}")

QStringList ColourSequenceHaloPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Halo")});
}

const PropertyDescriptions& ColourSequenceHaloPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{sequence_contour::COLOURS, sequence_contour::COLOUR_COUNT,
                                                 TimeProperty{{LoopTime, 0}, 500, 3600000}, fadeFractionProperty(),
                                                 inOutProperty()};
    return properties;
}

void ColourSequenceHaloPresetTemplate::writeDefaults(Payload& record)
{
    // The fade of 1250 ms is as long as the step, 5000 / 4.
    writeContourDefaults(record, {sequence_contour::sequenceColours(), 5000, 1250, 1, 0, 0x8000, 1, 0});
}

void ColourSequenceHaloPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // Sets the count before the palette is drawn, since the palette takes its size from the
    // record; a draw of 7 gives 10 colours.
    setCount(record, random.top3Bits() + 3);
    replaceColours(record, randomPalette(random, record.colours.size()));
    setLoopTime(record, randomSeconds(random, 120));
    setFadeFraction(record, random.weightedFadeFraction());
    record.lastFlag = sequence_contour::randomInward(random);
}

// --- Colour Sequence Wipe --------------------------------------------------------------------

PRESET_TEMPLATE_ID(ColourSequenceWipePresetTemplate, "{ED5EBD15-5250-4612-BAC4-F475AFF286CD}")

QStringList ColourSequenceWipePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Basic"), QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"), QT_TRANSLATE_NOOP("PresetTemplates", "Wipe")});
}

const PropertyDescriptions& ColourSequenceWipePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{sequence_contour::COLOURS, sequence_contour::COLOUR_COUNT,
                                                 TimeProperty{{LoopTime, 0}, 1000, 3600000}, fadeFractionProperty(),
                                                 angleProperty()};
    return properties;
}

void ColourSequenceWipePresetTemplate::writeDefaults(Payload& record)
{
    // A fade of 0 makes the default change colour without blending.
    writeContourDefaults(record, {sequence_contour::sequenceColours(), 8000, 0, 0, 0, 0x4000, 1, 0});
}

void ColourSequenceWipePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    setCount(record, random.top3Bits() + 3);
    replaceColours(record, randomPalette(random, record.colours.size()));
    setLoopTime(record, randomSeconds(random, 20));
    setFadeFraction(record, random.weightedFadeFraction());
    // Uses the mirror form where Acid Symmetry uses the compass one; the conversion has to be the
    // one that the look's angle trait selects, or the angle would read back differently.
    record.contour.angle = mirrorAngleToStored(int(45 * random.top3Bits()));
}

// --- Revolution ------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(RevolutionPresetTemplate, "{FFB543D3-975B-483B-AE7C-18AE07BF20D9}")

QStringList RevolutionPresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Rotating"), QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& RevolutionPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        sequence_contour::COLOURS,
        TimeProperty{{LoopTime, 0}, 1000, 3600000},
        fadeFractionProperty(),
        UnsignedIntegerProperty{{RepeatCount, 0}, 1, 10, false},
        rotationDirectionProperty()};
    return properties;
}

// The scale 0x10000 is 1 << 16, a repeat count of 1, and the flag of 0 reads back as rotation
// option 0.
void RevolutionPresetTemplate::writeDefaults(Payload& record)
{
    // The shape's scale holds the repeat count in its integer part; "inward" the rotation.
    writeContourDefaults(record, {{presetColour(177, 255, 74), presetColour(175, 87, 255)}, 10000, 0, 2, 0, 0x10000, 1, 0});
}

QVariant RevolutionPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case RepeatCount:
        // Drops the lower 16 bits, so 0x30000 reads as 3 repeats.
        return uint32_t(record.contour.u32 >> 16);
    case RotationDirection:
        // Here the flag and the option have the same sense, unlike the base's Direction, which
        // swaps them. Both use lastFlag, so this look has to answer the key itself.
        return record.lastFlag == 1 ? 1 : 0;
    default:
        return ColourSequenceContourTemplate::value(record, key);
    }
}

void RevolutionPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case RepeatCount:
        // Replaces the whole scale, which also clears its lower 16 bits: 3 repeats are stored as
        // 0x30000.
        record.contour.u32 = clampedUnsigned(variant, 1, 10) << 16;
        break;
    case RotationDirection:
        // Only exactly 1 is anticlockwise.
        record.lastFlag = variant.toUInt() == 1 ? 1 : 0;
        break;
    default:
        ColourSequenceContourTemplate::setValue(record, key, variant);
        break;
    }
}

void RevolutionPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    // Two colours, the same number as in the defaults.
    replaceColours(record, {pair.first, pair.second});
    setLoopTime(record, randomSeconds(random, 60));
    setFadeFraction(record, random.weightedFadeFraction());
    // The added 1 keeps a draw of 0 from storing no repeats; a draw of 4 stores 5 << 16.
    record.contour.u32 = (random.uniform(10) + 1) << 16;
    record.lastFlag = random.topBit() ? 1 : 0;
}

// --- Show The Way ----------------------------------------------------------------------------

namespace sequence_contour {

// The Direction options are the angles they store.
constexpr int32_t WAY_ANGLES[] = {180, 0, 270, 90};

// The strength word keeps 10 + 50 × strength.
int16_t strengthWord(double strength)
{
    // The clamp keeps the word between 10 and 60, well inside 16 bits; a strength of 0.4 gives 30.
    return int16_t(truncatable(std::clamp(strength, 0.0, 1.0) * 50.0 + 10.0));
}

} // namespace sequence_contour

PRESET_TEMPLATE_ID(ShowTheWayPresetTemplate, "{096805BD-393A-48E0-97EF-B26907FC0AC5}")

QStringList ShowTheWayPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

const PropertyDescriptions& ShowTheWayPresetTemplate::staticProperties()
{
    // The option values are taken from WAY_ANGLES by position, so the labels Up, Down, Left and
    // Right depend on that array's order.
    static const PropertyDescriptions properties{
        sequence_contour::COLOURS, fadeFractionProperty(),
        DiscreteProperty{{Direction, 0},
                         {{sequence_contour::WAY_ANGLES[0], QT_TRANSLATE_NOOP("PresetTemplates", "Up")},
                          {sequence_contour::WAY_ANGLES[1], QT_TRANSLATE_NOOP("PresetTemplates", "Down")},
                          {sequence_contour::WAY_ANGLES[2], QT_TRANSLATE_NOOP("PresetTemplates", "Left")},
                          {sequence_contour::WAY_ANGLES[3], QT_TRANSLATE_NOOP("PresetTemplates", "Right")}}},
        PercentProperty{{Strength, 0}, 0.0, 1.0, 0.1, 2}};
    return properties;
}

void ShowTheWayPresetTemplate::writeDefaults(Payload& record)
{
    writeContourDefaults(record, {{presetColour(0, 0, 0), presetColour(255, 255, 0)}, 1000, 100, 8, 90, 0x10000, 1, 0});
    // Must come after writeContourDefaults, which replaces the contour as a whole. The stored word
    // is 0.4 × 50 + 10 = 30.
    record.contour.i16 = sequence_contour::strengthWord(0.4);
}

QVariant ShowTheWayPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Direction:
        // The stored angle is itself the option value, so it is returned without the base's
        // compass or mirror conversion.
        return int(record.contour.angle);
    case Strength:
        // Undoes strengthWord: 30 becomes (30 - 10) / 50 = 0.4.
        return (double(record.contour.i16) - 10.0) / 50.0;
    default:
        return ColourSequenceContourTemplate::value(record, key);
    }
}

void ShowTheWayPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Direction: {
        // Only the four ways are directions; any other angle is left as it was.
        bool ok = false;
        const uint32_t angle = variant.toUInt(&ok);
        const auto& ways = sequence_contour::WAY_ANGLES;
        // The ok flag is needed because toUInt returns 0 when it fails, and 0 is a real direction,
        // Down. An angle such as 45 converts but isn't in the list, so it is ignored too.
        if (ok && std::find(std::begin(ways), std::end(ways), int32_t(angle)) != std::end(ways))
            record.contour.angle = uint16_t(angle);
        break;
    }
    case Strength:
        // When limitedNumber yields no number, the stored strength stays as it is.
        if (const std::optional<double> strength = limitedNumber(variant, 0.0, 1.0))
            record.contour.i16 = sequence_contour::strengthWord(*strength);
        break;
    default:
        ColourSequenceContourTemplate::setValue(record, key, variant);
        break;
    }
}

void ShowTheWayPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const PresetColourPair pair = randomColourPair(random);
    replaceColours(record, {pair.first, pair.second});
    setFadeFraction(record, random.weightedFadeFraction());
    // Two bits give 0 to 3 and so 0, 90, 180 or 270, exactly the four angles in WAY_ANGLES.
    record.contour.angle = uint16_t(90 * random.top2Bits());
    // Strength in tenths: a draw of 4 gives 0.4 and a stored word of 30.
    record.contour.i16 = sequence_contour::strengthWord(double(random.uniform(11)) / 10.0);
}

} // namespace PresetTemplates
