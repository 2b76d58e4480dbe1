#include "ru_dev/presets/colour_sequence_contour_preset_templates.h"

#include <algorithm>
#include <chrono>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

namespace sequence_contour {

using AngleForm = ColourSequenceContourTraits::AngleForm;

const ColourProperty COLOURS{{Colour, 0}, ColourProperty::WITH_TEMPERATURE};
const UnsignedIntegerProperty COLOUR_COUNT{{ColourCount, 0}, 3, 10, false};

std::vector<RGBData> sequenceColours()
{
    return {presetColour(190, 229, 255), presetColour(175, 87, 255), presetColour(103, 253, 255),
            presetColour(255, 66, 97)};
}

// Inward when the bit is clear.
uint8_t randomInward(PresetRandom& random)
{
    return random.topBit() ? 0 : 1;
}

} // namespace sequence_contour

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
    if (traits().fixedCount == 0)
        m_working.prepare(record.colours);
    const double step = record.colours.empty() ? 0.0 : double(record.cycleValue) / double(record.colours.size());
    m_fade.prepare(uint32_t(std::max(record.i32, 0)), step);
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::rewriteFade(Payload& record) const
{
    const auto count = uint32_t(record.colours.size());
    if (count == 0)
        return;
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
        if (traits().fixedCount != 0)
            return int(traits().fixedCount);
        return uint32_t(record.colours.size());
    case LoopTime:
        return traits().minimumLoop != 0 ? QVariant(uint32_t(record.cycleValue)) : QVariant();
    case FadeFraction:
        return m_fade.value();
    case Direction:
        return traits().inOut ? QVariant(record.lastFlag == 1 ? 0 : 1) : QVariant();
    case Angle:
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
    m_working.setCount(record.colours, std::clamp(count, 3u, 10u));
    rewriteFade(record);
}

template <class Derived>
void ColourSequenceContourTemplate<Derived>::replaceColours(Payload& record, const std::vector<RGBData>& colours)
{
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

template <class Derived>
void ColourSequenceContourTemplate<Derived>::setFadeFraction(Payload& record, double fraction)
{
    m_fade.set(fraction);
    rewriteFade(record);
}

template <class Derived>
QIcon ColourSequenceContourTemplate<Derived>::icon(const Payload& record, const QSize& size) const
{
    return QIcon(PresetPreview::renderAcidSymmetry(record, size.width(), size.height()));
}

template class ColourSequenceContourTemplate<AcidSymmetryPresetTemplate>;
template class ColourSequenceContourTemplate<DreamingCityPresetTemplate>;
template class ColourSequenceContourTemplate<ColourSequenceHaloPresetTemplate>;
template class ColourSequenceContourTemplate<ColourSequenceWipePresetTemplate>;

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
    setFadeFraction(record, double(random.uniform(3)) * 0.5);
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
    writeContourDefaults(
        record,
        {{presetColour(93, 179, 255), presetColour(181, 255, 222), presetColour(228, 216, 255)}, 10000, 3333, 3, 0,
         0x10000, 1, 0});
}

void DreamingCityPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    replaceColours(record, randomPalette(random, 3, 0.25));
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
    writeContourDefaults(record, {sequence_contour::sequenceColours(), 5000, 1250, 1, 0, 0x8000, 1, 0});
}

void ColourSequenceHaloPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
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
    writeContourDefaults(record, {sequence_contour::sequenceColours(), 8000, 0, 0, 0, 0x4000, 1, 0});
}

void ColourSequenceWipePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    setCount(record, random.top3Bits() + 3);
    replaceColours(record, randomPalette(random, record.colours.size()));
    setLoopTime(record, randomSeconds(random, 20));
    setFadeFraction(record, random.weightedFadeFraction());
    record.contour.angle = mirrorAngleToStored(int(45 * random.top3Bits()));
}

} // namespace PresetTemplates
