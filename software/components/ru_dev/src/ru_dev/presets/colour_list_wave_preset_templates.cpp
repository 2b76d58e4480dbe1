/*
 * Builds and edits four looks that share one record layout: a colour list, a loop period, two
 * repeat counts and several further fields. Each look's writeDefaults fills a whole record, and
 * from then on value, setValue and randomise touch only the entries and fields that the look
 * exposes. Three of the looks keep no state, so the record alone carries their settings;
 * Fluctuation also holds a working colour list, which prepare loads from the record and which its
 * colour and count edits go through. Icons for all four come from the same aurora preview
 * renderer.
 */
#include "ru_dev/presets/colour_list_wave_preset_templates.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <type_traits>

#include "programming/presets/preset_preview.h"

namespace PresetTemplates {

using namespace std::chrono_literals;

namespace colour_wave {

constexpr RGBData BLACK = presetColour(0, 0, 0);
constexpr RGBData WHITE = presetColour(255, 255, 255);

// Barcode's period from its Speed: 120000 - speed × 100000.
constexpr SpeedScale BARCODE_SPEED{120000.0, 100000.0};

// The fields after the colour list; the period is a time.
struct WaveDefaults
{
    // Becomes cycleValue, in milliseconds like the loop time setters below, so 60000 is one
    // minute.
    uint32_t period;
    // The repeats land in firstU16 and secondU16, the pair that Barcode later swaps to turn its
    // bars.
    uint16_t repeatX;
    uint16_t repeatY;
    // The fields from here on are only copied into the record; no getter or setter below reads or
    // changes them afterwards. The callers fill this struct by position, so reordering members
    // would silently move their numbers into other fields.
    uint8_t byteA;
    uint16_t wordB;
    uint32_t longC;
    uint32_t longD;
    uint8_t byteE;
    uint16_t wordF;
    uint16_t wordG;
};

// Sets the time flag along with the period, because the templates here read and write cycleValue
// as a time. Everything that the looks don't expose gets its value here, and later edits leave it
// as it was.
void writeWaveDefaults(ColourListWaveParameters& record, const std::vector<RGBData>& colours,
                       const WaveDefaults& defaults)
{
    assignColourList(record.colours, colours);
    record.timeFlag = true;
    record.cycleValue = defaults.period;
    record.firstU16 = defaults.repeatX;
    record.secondU16 = defaults.repeatY;
    record.firstFlag = defaults.byteA;
    record.thirdU16 = defaults.wordB;
    record.firstU32 = defaults.longC;
    record.secondU32 = defaults.longD;
    record.secondFlag = defaults.byteE;
    record.twoU16 = {defaults.wordF, defaults.wordG};
}

// Shared by Aurora and Curtains, whose setValue clamps to the same 10000 to 300000 ms; change the
// limits in both places or the editor's range and the stored value will disagree.
const TimeProperty WAVE_LOOP_TIME{{LoopTime, 0}, 10000, 300000};

// The colour of the list entry, if the list holds it.
QVariant entry(const ColourListWaveParameters& record, std::size_t index)
{
    // The bounds check matters because a record may hold a shorter list than the look's defaults;
    // an invalid QVariant then stands for "no such colour".
    return index < record.colours.size() ? QVariant::fromValue(record.colours[index]) : QVariant();
}

void setEntry(ColourListWaveParameters& record, std::size_t index, const RGBData& colour)
{
    // An index past the end is dropped rather than growing the list, so an edit can't change the
    // number of entries or the place of the black ones.
    if (index < record.colours.size())
        record.colours[index] = colour;
}

QVariant loopValue(const ColourListWaveParameters& record, const PropertyKey& key)
{
    // Serves as the fallback of the value methods: a key that is neither handled there nor
    // LoopTime ends as an invalid QVariant.
    return key.type == LoopTime ? QVariant(uint32_t(record.cycleValue)) : QVariant();
}

uint32_t randomWaveLoop(PresetRandom& random)
{
    // Whole seconds counted up from the 10 second minimum: a draw of 0 gives 10000 ms and a draw
    // of 50 gives 60000 ms.
    return random.uniform(111) * 1000 + 10000;
}

// Vertical bars repeat across, horizontal ones along.
void setBarcodeOrientation(ColourListWaveParameters& record, Qt::Orientation orientation)
{
    // Writes both repeats, so that one of them is always 10 and the other 1.
    // BarcodePresetTemplate::value tells the orientations apart by firstU16 alone, which works
    // only while the horizontal value stays below 2.
    const bool vertical = orientation == Qt::Vertical;
    record.firstU16 = vertical ? 10 : 1;
    record.secondU16 = vertical ? 1 : 10;
}

QIcon waveIcon(const ColourListWaveParameters& record, const QSize& size)
{
    return QIcon(PresetPreview::renderAurora(record, size.width(), size.height()));
}

} // namespace colour_wave

// --- Aurora ----------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(AuroraPresetTemplate, "{E0EF1E77-80AA-4BBC-BCC8-9F5203B540B8}")

QStringList AuroraPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Space"),
                                 QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")});
}

const PropertyDescriptions& AuroraPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, colour_wave::WAVE_LOOP_TIME};
    return properties;
}

void AuroraPresetTemplate::writeDefaults(Payload& record)
{
    using colour_wave::BLACK;
    // Black stands at the even entries 0, 2, 4 and 6 and the user's colours at 1, 3 and 5. The
    // accessors below rely on that layout, so the list can't be reordered on its own.
    colour_wave::writeWaveDefaults(record,
                                   {BLACK, presetColour(0, 193, 0), BLACK, presetColour(0, 81, 255), BLACK,
                                    presetColour(117, 0, 77), BLACK},
                                   {60000, 8, 2, 0, 8, 65536, 32768, 1, 4, 28313});
}

QVariant AuroraPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // Maps the user's index to its list entry with 2 × index + 1, so 0, 1 and 2 become 1, 3
        // and 5. The limit of 3 keeps a longer list from answering for a fourth colour.
        return key.index < 3 ? colour_wave::entry(record, 2 * std::size_t(key.index) + 1) : QVariant();
    case ColourCount:
        // Counts the user's colours, not the seven list entries, since the black separators aren't
        // editable.
        return 3;
    default:
        return colour_wave::loopValue(record, key);
    }
}

void AuroraPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    // Uses the same index mapping as value, so a colour written here is read back under the same
    // key. Keys that match neither branch leave the record unchanged.
    if (key.type == Colour && key.index < 3)
        colour_wave::setEntry(record, 2 * std::size_t(key.index) + 1, colourFromVariant(variant));
    else if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 10000ms, 300000ms);
}

void AuroraPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // Only the three coloured entries are replaced; the black ones between them stay, which keeps
    // the bands apart.
    const std::vector<RGBData> palette = randomPalette(random, 3);
    for (std::size_t i = 0; i < palette.size(); ++i)
        colour_wave::setEntry(record, 2 * i + 1, palette[i]);
    record.cycleValue = colour_wave::randomWaveLoop(random);
}

QIcon AuroraPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_wave::waveIcon(record, size);
}

// --- Barcode ---------------------------------------------------------------------------------

PRESET_TEMPLATE_ID(BarcodePresetTemplate, "{8A8BDF62-5AD0-42A5-8494-3E839BB442DF}")

QStringList BarcodePresetTemplate::categories()
{
    return translatedCategories(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Linear")});
}

const PropertyDescriptions& BarcodePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        ColourProperty{{Colour, 0}, 0},
        speedProperty(),
        DiscreteProperty{{Orientation, 0},
                         {{Qt::Horizontal, QT_TRANSLATE_NOOP("PresetTemplates", "Horizontal")},
                          {Qt::Vertical, QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")}}},
    };
    return properties;
}

void BarcodePresetTemplate::writeDefaults(Payload& record)
{
    using colour_wave::BLACK;
    using colour_wave::WHITE;
    // The colour sits in entries 3 and 4 with three black ones before it. The repeats of 10 and 1
    // make the default vertical, and the 60000 ms period is a speed of 0.6, from 120000 - 0.6 ×
    // 100000.
    colour_wave::writeWaveDefaults(record, {BLACK, BLACK, BLACK, WHITE, WHITE},
                                   {60000, 10, 1, 1, 32, 65536, 65536, 1, 16, 1});
}

QVariant BarcodePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // Entry 3 stands for both coloured entries, which setValue and randomise keep equal. The
        // key's index isn't looked at, as there is only one colour.
        return colour_wave::entry(record, 3);
    case ColourCount:
        return 1;
    case Orientation:
        // The orientation isn't stored as such but worked out from the horizontal repeat: 1 reads
        // as horizontal, 10 as vertical.
        return int(record.firstU16 < 2 ? Qt::Horizontal : Qt::Vertical);
    case Speed:
        return colour_wave::BARCODE_SPEED.speedOf(record.cycleValue);
    default:
        return {};
    }
}

void BarcodePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour: {
        // Converted once and written to both entries; setting only one would leave the bar in two
        // colours while value still reported entry 3.
        const RGBData colour = colourFromVariant(variant);
        colour_wave::setEntry(record, 3, colour);
        colour_wave::setEntry(record, 4, colour);
        break;
    }
    case Orientation: {
        // Through the registered converter; anything that is not vertical is horizontal.
        // The converted value is read as its number: a number that names no orientation
        // (5, say) must not be loaded as a Qt::Orientation.
        QVariant converted = variant;
        // Starts as horizontal, so a variant that can't be converted falls back to that instead of
        // leaving the number unset.
        std::underlying_type_t<Qt::Orientation> orientation = Qt::Horizontal;
        // The memcpy below copies sizeof(orientation) bytes out of the variant's stored enum, so
        // both types must have the same size.
        static_assert(sizeof(orientation) == sizeof(Qt::Orientation));
        if (converted.convert(QMetaType::fromType<Qt::Orientation>()))
            std::memcpy(&orientation, converted.constData(), sizeof(orientation));
        // Reduces the number to one of the two real enumerators before the cast-free call: 5, for
        // instance, becomes horizontal.
        colour_wave::setBarcodeOrientation(record, orientation == Qt::Vertical ? Qt::Vertical : Qt::Horizontal);
        break;
    }
    case Speed:
        record.cycleValue = colour_wave::BARCODE_SPEED.periodOf(variant);
        break;
    default:
        break;
    }
}

void BarcodePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    const RGBData colour = randomPalette(random, 1).front();
    colour_wave::setEntry(record, 3, colour);
    colour_wave::setEntry(record, 4, colour);
    // Speeds go in steps of one twentieth and start at 0.05, never 0: a draw of 0 gives 0.05 and a
    // period of 115000 ms, a draw of 19 gives 1.0 and 20000 ms.
    record.cycleValue = colour_wave::BARCODE_SPEED.periodOfSpeed(double(random.uniform(20) + 1) / 20.0);
    colour_wave::setBarcodeOrientation(record, random.topBit() ? Qt::Vertical : Qt::Horizontal);
}

QIcon BarcodePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_wave::waveIcon(record, size);
}

// --- Curtains In The Breeze ------------------------------------------------------------------

PRESET_TEMPLATE_ID(CurtainsInTheBreezePresetTemplate, "{53E082E4-4066-4627-99BF-2F436BBB14B9}")

QStringList CurtainsInTheBreezePresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")});
}

const PropertyDescriptions& CurtainsInTheBreezePresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0}, colour_wave::WAVE_LOOP_TIME};
    return properties;
}

void CurtainsInTheBreezePresetTemplate::writeDefaults(Payload& record)
{
    // Just two entries, the user's colour first and black second, so entry 0 is the only one that
    // edits may change.
    colour_wave::writeWaveDefaults(record, {presetColour(255, 0, 0), colour_wave::BLACK},
                                   {60000, 16, 2, 1, 4, 65536, 65536, 1, 16, 1});
}

QVariant CurtainsInTheBreezePresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // Index 1 would reach the black entry, so it is refused here and in setValue.
        return key.index == 0 ? colour_wave::entry(record, 0) : QVariant();
    case ColourCount:
        return 1;
    default:
        return colour_wave::loopValue(record, key);
    }
}

void CurtainsInTheBreezePresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    if (key.type == Colour && key.index == 0)
        colour_wave::setEntry(record, 0, colourFromVariant(variant));
    else if (key.type == LoopTime)
        record.cycleValue = clampedTime(variant, 10000ms, 300000ms);
}

void CurtainsInTheBreezePresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    colour_wave::setEntry(record, 0, randomPalette(random, 1).front());
    record.cycleValue = colour_wave::randomWaveLoop(random);
}

QIcon CurtainsInTheBreezePresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_wave::waveIcon(record, size);
}

// --- Fluctuation -----------------------------------------------------------------------------

PRESET_TEMPLATE_ID(FluctuationPresetTemplate, "{407BBB7C-5670-46B5-8D55-63E2BFE30AA3}")

QStringList FluctuationPresetTemplate::categories()
{
    return translatedCategories({QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

const PropertyDescriptions& FluctuationPresetTemplate::staticProperties()
{
    // The limits of 3 to 10 colours and 16000 to 300000 ms are repeated as clamps in setValue and
    // must be changed together with them.
    static const PropertyDescriptions properties{ColourProperty{{Colour, 0}, 0},
                                                 UnsignedIntegerProperty{{ColourCount, 0}, 3, 10, false},
                                                 TimeProperty{{LoopTime, 0}, 16000, 300000}};
    return properties;
}

void FluctuationPresetTemplate::writeDefaults(Payload& record)
{
    colour_wave::writeWaveDefaults(
        record, {presetColour(84, 255, 45), presetColour(54, 255, 185), presetColour(62, 106, 255)},
        {64000, 1, 1, 0, 32, 14641, 62175, 0, 1, 15611});
}

void FluctuationPresetTemplate::prepare(const Payload& record)
{
    // Gives the working list the record's colours to start from, as setValue and randomise hand
    // their colour changes to it rather than editing record.colours directly.
    m_working.prepare(record.colours);
}

QVariant FluctuationPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Colour:
        // With no black entries in the list, the key's index is the list index and the count is
        // simply the list's size.
        return colour_wave::entry(record, key.index);
    case ColourCount:
        return uint32_t(record.colours.size());
    default:
        return colour_wave::loopValue(record, key);
    }
}

void FluctuationPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Colour:
        m_working.setColour(record.colours, key.index, colourFromVariant(variant));
        break;
    case ColourCount:
        // The clamp also covers a variant that isn't a number: toUInt then returns 0, which
        // becomes 3.
        m_working.setCount(record.colours, std::clamp(variant.toUInt(), 3u, 10u));
        break;
    case LoopTime:
        record.cycleValue = clampedTime(variant, 16000ms, 300000ms);
        break;
    default:
        break;
    }
}

void FluctuationPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    // The count is set first because the palette on the next line is sized from record.colours; a
    // draw of 0 asks for 3 colours and a draw of 7 for 10.
    m_working.setCount(record.colours, random.top3Bits() + 3);
    m_working.replace(record.colours, randomPalette(random, record.colours.size()));
    // Starts at this look's own 16 second minimum instead of using randomWaveLoop, which could go
    // down to 10000 ms.
    record.cycleValue = random.uniform(105) * 1000 + 16000;
}

QIcon FluctuationPresetTemplate::icon(const Payload& record, const QSize& size) const
{
    return colour_wave::waveIcon(record, size);
}

} // namespace PresetTemplates
