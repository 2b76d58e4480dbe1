/*
 * Describes most parameter records as constexpr tuples of fields, from which the generic read,
 * write and merge walks are made for each class. A few operations are written by hand where a
 * tuple is not enough: the merge of colour samples, which may regenerate the list, the read of the
 * old white record, and all of the named values. Merges treat marker values as unchanged, while
 * reads use the context's version to pick the stored form. At the end, a lookup by kind number
 * gives callers the operations of the matching class.
 */
#include "presets/parameter_records.h"

#include <algorithm>
#include <stdexcept>

#include "core/colour_conversion.h"
#include "presets/parameter_record_fields.h"
#include "programming/seeded_random.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// Each record's fields in stream order, with their sorts, unset markers and version gates.
namespace SimpleLayouts {

using namespace RecordFields;
using namespace ParameterMarker;

// Kind 9's streams up to 56 lack the legacy flag, and so does 62 although it is newer.
bool recordLacksNewerFlag(uint16_t version)
{
    // Versions 57 to 61 and everything from 63 on carry the flag.
    return version <= 56 || version == 62;
}

// Kind 1.
constexpr auto layout(const GradientParameters*)
{
    using R = GradientParameters;
    // The pointer parameter has no name and is never read; its type alone selects the overload,
    // which is why callers can pass this. The order of the tuple is the order in the stream, so
    // moving a field changes the stored format.
    return std::tuple{gradient(&R::gradient), scalar(&R::firstU16, U16), scalar(&R::secondU16, U16)};
}

// Kind 2. Its first colour merges by its set flags; the list of a target without colours
// is taken whole.
constexpr auto layout(const ColourSampleParameters*)
{
    using R = ColourSampleParameters;
    return std::tuple{
        mergedBy(colourList(&R::colours),
                 [](R& target, const R& change) {
                     // When both lists hold colours, only the first one of the change counts. The
                     // others are derived from the first by regenerateColours, which mergeFrom
                     // calls after this step when it is needed.
                     if (target.colours.empty())
                         target.colours = change.colours;
                     else if (!change.colours.empty())
                         mergeColour(target.colours.front(), change.colours.front());
                 }),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::sampleCount, U16),
        scalar(&R::firstI32, I32),
        scalar(&R::seed, U16),
        scalar(&R::threeU16, U16),
        since(121, flag(&R::lastFlag), otherwise(1)),
    };
}

// Kind 3. A change of i32 to 0 is no change; the i32 is streamed unsigned.
constexpr auto layout(const RainbowParameters*)
{
    using R = RainbowParameters;
    // As 0 is the unset marker of i32, a merge can turn 5 into 7 but can never bring it back to 0.
    return std::tuple{
        colour(&R::colour, 0),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::u32, U32),
        flag(&R::direction),
        scalar(&R::firstU16, U16),
        scalar(&R::secondU16, U16),
        scalar(&R::threeValued, THREE_VALUED),
        since(R::I32_FROM_VERSION, scalarAs<uint32_t>(&R::i32, 0), otherwise(R::OLDER_STREAMS_I32)),
    };
}

// Kind 4.
constexpr auto layout(const StrobeParameters*)
{
    using R = StrobeParameters;
    return std::tuple{colour(&R::colour, 0), scalar(&R::loopTime, I32), scalar(&R::secondI32, I32), flag(&R::flag)};
}

// Kind 5: the second colour first, then the speed and the density.
constexpr auto layout(const ShimmerParameters*)
{
    using R = ShimmerParameters;
    // Palette entry 0 belongs to the second colour and entry 1 to the first, the reverse of kinds
    // 7, 10, 12 and 13. Exchanging the numbers would swap the two colours of old streams.
    return std::tuple{colour(&R::secondColour, 0), colour(&R::firstColour, 1), scalar(&R::speed, I32),
                      scalar(&R::density, U32)};
}

// Kind 6.
constexpr auto layout(const ColourSequenceParameters*)
{
    using R = ColourSequenceParameters;
    // The rescaling stands last because it works on the record once its fields have been read.
    return std::tuple{
        colourList(&R::colours),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::i32, I32),
        scalar(&R::u32, U32),
        scalar(&R::firstU16, U16),
        scalar(&R::secondU16, U16),
        flag(&R::direction),
        scalar(&R::mode, THREE_VALUED),
        afterRead(rescaleOneWayCycle<R>),
    };
}

// Kind 7. A density of 0 reads as 100.
constexpr auto layout(const ChaseParameters*)
{
    using R = ChaseParameters;
    return std::tuple{
        colour(&R::firstColour, 0),
        colour(&R::secondColour, 1),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::firstU16, U16),
        scalar(&R::secondU16, U16),
        since(R::U32_FROM_VERSION, scalar(&R::u32, U32), otherwise(1)),
        scalar(&R::style, SEVEN_VALUED),
        scalar(&R::direction, THREE_VALUED),
        scalar(&R::density, U16),
        scalar(&R::lastU16, U16),
        flag(&R::flag),
        afterRead([](R& r, const ParameterReadContext&) {
            // This applies to reads only. The unset marker of the density is 0xffff, so a merge
            // can still store a 0.
            if (r.density == 0)
                r.density = 100;
        }),
    };
}

// Kinds 8 and 11 (kind 8 before 111 holds the white record instead).
constexpr auto layout(const SingleColourParameters*)
{
    using R = SingleColourParameters;
    // This layout serves every write and merge of the class, and every read except that of the old
    // white record, which read sends elsewhere.
    return std::tuple{
        colour(&R::colour, 0),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::style, SEVEN_VALUED),
        scalar(&R::firstU16, U16),
        scalar(&R::secondU16, U16),
        scalar(&R::u32, U32),
        flag(&R::flag),
        scalar(&R::thirdU16, U16),
        scalar(&R::fourthU16, U16),
    };
}

// Kind 9. The legacy flag is set where older streams lack it and cleared by every merge.
constexpr auto layout(const FlickerParameters*)
{
    using R = FlickerParameters;
    return std::tuple{
        gradient(&R::gradient),
        scalar(&R::period, I32),
        scalar(&R::firstU16, U16),
        flag(&R::flag),
        scalar(&R::fourU16, U16),
        custom(
            [](R& r, InStream& in, const ParameterReadContext& context) {
                // Nothing may be taken from the stream for these versions, or whatever follows
                // would be read from the wrong position.
                if (recordLacksNewerFlag(context.version))
                    r.legacyFlag = true;
                else
                    in >> r.legacyFlag;
            },
            [](const R& r, OutStream& out) { out << r.legacyFlag; },
            [](R& target, const R&) { target.legacyFlag = false; }),
    };
}

// Kind 10.
constexpr auto layout(const ColourPairParameters*)
{
    using R = ColourPairParameters;
    return std::tuple{colour(&R::firstColour, 0), colour(&R::secondColour, 1), flag(&R::flag)};
}

// Kind 12.
constexpr auto layout(const SingleChaseParameters*)
{
    using R = SingleChaseParameters;
    // Unlike in kind 7, the density follows the flag and has no step after the read, so a stored 0
    // stays 0.
    return std::tuple{
        colour(&R::firstColour, 0),
        colour(&R::secondColour, 1),
        cycle(&R::timeFlag, &R::cycleValue),
        scalar(&R::firstU16, U16),
        scalar(&R::secondU16, U16),
        scalar(&R::style, SEVEN_VALUED),
        scalar(&R::direction, THREE_VALUED),
        scalar(&R::thirdU16, U16),
        flag(&R::flag),
        scalar(&R::density, U16),
        scalar(&R::lastU16, U16),
    };
}

// Kind 13.
constexpr auto layout(const TwoColourParameters*)
{
    using R = TwoColourParameters;
    return std::tuple{colour(&R::firstColour, 0), colour(&R::secondColour, 1)};
}

// Kind 15.
constexpr auto layout(const DmxRecordingParameters*)
{
    using R = DmxRecordingParameters;
    // The two ends form one field because a change of one may have to move the other.
    return std::tuple{scalar(&R::recordingId, U32), cycle(&R::timeFlag, &R::cycleValue),
                      range(&R::rangeStart, &R::rangeEnd)};
}

// Kind 100.
constexpr auto layout(const StaticSceneParameters*)
{
    using R = StaticSceneParameters;
    return std::tuple{scalar(&R::staticSceneId, U32)};
}

// Kinds 300 and 301.
constexpr auto layout(const DaliByteParameters*)
{
    using R = DaliByteParameters;
    return std::tuple{scalar(&R::value, BYTE), scalar(&R::fadeTimeCode, FADE_TIME_CODE)};
}

// Kind 302. Its colour was in the stream in every version; it is copied whole when the
// change's differs from the unset colour and from the target's.
constexpr auto layout(const DaliColourParameters*)
{
    using R = DaliColourParameters;
    return std::tuple{
        mergedBy(plain(&R::colour),
                 [](R& target, const R& change) {
                     // The component mask does not select single bytes here as it does in
                     // mergeColour: components that the change left at their defaults overwrite
                     // the target's as well.
                     if (change.colour != RGBData() && change.colour != target.colour)
                         target.colour = change.colour;
                 }),
        scalar(&R::fadeTimeCode, FADE_TIME_CODE),
    };
}

// Kind 303: the value was a byte before 305.
constexpr auto layout(const DaliValueParameters*)
{
    using R = DaliValueParameters;
    return std::tuple{
        scalar(&R::first, BYTE),
        since(R::WIDE_VALUE_FROM, scalar(&R::value, R::VALUE_MARKER),
              [](R& r, InStream& in, const ParameterReadContext&) {
                  // Reading through a byte consumes just what the older stream holds; a stored 200
                  // becomes a value of 200 in the wider field.
                  uint8_t narrow = 0;
                  in >> narrow;
                  r.value = narrow;
              }),
        scalar(&R::fadeTimeCode, FADE_TIME_CODE),
    };
}

} // namespace SimpleLayouts

// The layouts have deduced return types, so they must be defined before any code that uses them.
// These lines therefore have to stay below the namespace.
PARAMETER_RECORD_WALKS(SimpleLayouts, GradientParameters)

// Kind 2: the list is regenerated when its length, the count, the seed or the first
// colour changed.
void ColourSampleParameters::mergeFrom(const ColourSampleParameters& change)
{
    // The comparisons must come before the merge, which overwrites the count and the seed. An
    // unset marker in the change does not count as a difference.
    const bool countChanged = change.sampleCount != ParameterMarker::U16 && change.sampleCount != sampleCount;
    const bool seedChanged = change.seed != ParameterMarker::U16 && change.seed != seed;
    const bool hadColours = !colours.empty();
    // A copy, not a reference, since the merge may alter the first colour in place or replace the
    // whole list.
    const RGBData firstBefore = hadColours ? colours.front() : RGBData();
    RecordFields::mergeRecord(*this, change, SimpleLayouts::layout(this));
    // A list just taken over from the change is not a changed first colour. It stays as it came if
    // its length matches the count and neither the count nor the seed changed.
    const bool firstColourChanged = hadColours && colours.front() != firstBefore;
    if (colours.size() != sampleCount || countChanged || seedChanged || firstColourChanged)
        regenerateColours();
}

void ColourSampleParameters::regenerateColours()
{
    // Without a first colour there is nothing to derive the others from, so an empty list stays
    // empty whatever the count says.
    if (colours.empty())
        return;
    // Resizing keeps the first colour and must precede the reference taken below, which a
    // reallocation would leave dangling. A count of 0 empties the list, and later merges can fill
    // it again only with colours of their own.
    colours.resize(sampleCount, RGBData());
    if (colours.empty())
        return;

    const RGBData& first = colours.front();
    uint32_t hue = 0;
    uint32_t saturation = 0;
    uint32_t value = 0;
    rgbToHsv8(first.red, first.green, first.blue, hue, saturation, value);
    // Seeds 0 and 1 give the same colours. A multiplicative generator whose state is 0 would never
    // leave it.
    const int32_t start = seed == 0 ? 1 : seed;
    // Hue and level have a generator each, so the draws for one do not shift the sequence of the
    // other. Both restart from the seed on every call, which makes the list repeatable for the
    // same first colour, seed and count.
    MinstdDraws hueDraws(start);
    MinstdDraws levelDraws(start);
    uint32_t level = first.level;
    for (std::size_t i = 1; i < colours.size(); ++i) {
        // Each hue steps on from the previous one, not from the first, while saturation and value
        // stay those of the first colour. The mask wraps the hue at 65536: 65000 plus a step of
        // 1000 gives 464.
        hue = (hue + hueDraws.between(HUE_STEP_MIN, HUE_STEP_MAX)) & 0xffff;
        uint32_t r = 0;
        uint32_t g = 0;
        uint32_t b = 0;
        hueToRgb8(hue, saturation, value, r, g, b);
        RGBData& colour = colours[i];
        // The limit comes before the narrowing, as a 256 cast to a byte would turn into 0.
        colour.red = uint8_t(std::min(r, 255u));
        colour.green = uint8_t(std::min(g, 255u));
        colour.blue = uint8_t(std::min(b, 255u));
        // The level also builds on the previous one and ends up between 0 and 254: 200 plus a draw
        // of 100 gives 300, which leaves 45.
        level = (level + levelDraws.between(0, 255)) % 255;
        colour.level = uint8_t(level);
        // Alpha and its bit are not touched, so an entry that existed before keeps them.
        colour.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::LEVEL_BIT;
    }
}

// Only the read and the write come from the layout here, because mergeFrom above wraps the generic
// merge.
PARAMETER_RECORD_READ(SimpleLayouts, ColourSampleParameters)
PARAMETER_RECORD_WRITE(SimpleLayouts, ColourSampleParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, RainbowParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, StrobeParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, ShimmerParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, ColourSequenceParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, ChaseParameters)

// Kinds 8 and 11.

PARAMETER_RECORD_MERGE(SimpleLayouts, SingleColourParameters)
PARAMETER_RECORD_WRITE(SimpleLayouts, SingleColourParameters)

SingleColourParameters SingleColourParameters::legacyDefaults()
{
    // Sets every field of the layout except the colour, which keeps its value from construction.
    // None of the numbers is an unset marker.
    SingleColourParameters p;
    p.timeFlag = true;
    p.cycleValue = 1000;
    p.style = 0;
    p.firstU16 = 128;
    p.secondU16 = 128;
    p.u32 = 0;
    p.flag = 0;
    p.thirdU16 = 1;
    p.fourthU16 = 1;
    return p;
}

void SingleColourParameters::read(InStream& in, const ParameterReadContext& context)
{
    // The class serves two kinds, so the version alone cannot decide: kind 11 uses the ordinary
    // layout at any version.
    if (context.kind == WHITE_KIND && context.version < WHITE_RECORD_BEFORE)
        readWhiteRecord(in);
    else
        RecordFields::readRecord(*this, in, context, SimpleLayouts::layout(this));
}

void SingleColourParameters::readWhiteRecord(InStream& in)
{
    // The widths of these variables and their order in the extraction below define the old
    // record's format. The time flag and the cycle value go straight into the members.
    uint16_t level = 0;
    uint16_t temperature = 0;
    uint16_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    uint8_t d = 0;
    uint16_t e = 0;
    uint16_t f = 0;
    in >> level >> temperature >> timeFlag >> cycleValue >> a >> b >> c >> d >> e >> f;

    colour = RGBData();
    colour.red = colour.green = colour.blue = 255;
    // The value read as temperature becomes the colour's level, limited to 255 so that 300 does
    // not wrap to 44. The value read as level goes to firstU16 instead.
    colour.level = uint8_t(std::min<uint16_t>(temperature, 255));
    colour.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::LEVEL_BIT;
    style = a;
    firstU16 = level;
    secondU16 = b;
    u32 = c;
    flag = d;
    thirdU16 = e;
    fourthU16 = f;
    // Other styles keep full white and carry the level in firstU16 alone.
    if (style == 0) {
        // The old record kept white at full and dimmed it by the level, in 32-bit signed
        // arithmetic (its wrap-around included).
        const int32_t u = int32_t(uint32_t(level) << 16) / 255;
        // The factor is the level over 255 in 16.16 fixed point, and adding 32768 rounds to the
        // nearest. For a level of 128, u is 32896; 255 times that plus 32768 is 8421248, and the
        // shift gives 128. Multiplying as unsigned keeps an overflow well defined.
        const auto dim = [u](uint8_t component) {
            return uint8_t(int32_t(uint32_t(component) * uint32_t(u) + 32768u) >> 16);
        };
        colour.red = dim(colour.red);
        colour.green = dim(colour.green);
        colour.blue = dim(colour.blue);
    }
}

PARAMETER_RECORD_WALKS(SimpleLayouts, FlickerParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, ColourPairParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, SingleChaseParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, TwoColourParameters)

// Kind 14.

void NamedValueParameters::mergeFrom(const NamedValueParameters& change)
{
    // An empty change clears the list, whereas in the other records an unset field means no
    // change.
    if (change.entries.empty()) {
        entries.clear();
        return;
    }
    for (const Entry& entry : change.entries) {
        // An entry without a value neither adds nor removes its name. A change made up only of
        // such entries therefore leaves the list as it is, unlike an empty one.
        if (!entry.value)
            continue;
        // Names are matched one by one and new ones go to the end: a=1, b=2 merged with a=5, c=3
        // gives a=5, b=2, c=3. If a name occurs twice in the target, the first is updated.
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&entry](const Entry& e) { return e.name == entry.name; });
        if (same != entries.end()) {
            same->value = entry.value;
        } else {
            // The limit concerns new names only, so a full list still accepts new values for its
            // entries. When this throws, the entries handled earlier in the loop stay merged.
            if (entries.size() >= MAX_ENTRIES)
                throw std::length_error("A list of named parameter values holds at most 65535 entries");
            entries.push_back(entry);
        }
    }
}

void NamedValueParameters::read(InStream& in, const ParameterReadContext&)
{
    entries.clear();
    uint16_t count = in.readCount<uint16_t>(1);
    for (uint16_t i = 0; i < count; ++i) {
        bool hasValue = false;
        in >> hasValue;
        // An entry without a value consists of this one flag, with no name after it. It still
        // counts towards the stored count, so the list can end up shorter than that.
        if (!hasValue)
            continue;
        Entry entry;
        uint32_t value = 0;
        in >> entry.name >> value;
        entry.value = value;
        entries.push_back(std::move(entry));
    }
}

void NamedValueParameters::write(OutStream& out) const
{
    // The count is 16 bits wide: a list that outgrew it (only by filling it from
    // outside the merge) is written up to the count that the stream can say.
    const std::size_t count = std::min(entries.size(), MAX_ENTRIES);
    // The limit above makes this cast lossless.
    out << uint16_t(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = entries[i];
        // Entries without a value must still write their flag, as the count includes them. A list
        // of two with one value is written as 2, true, name, value, false, and reads back as a
        // single entry.
        out << entry.value.has_value();
        if (entry.value)
            out << entry.name << *entry.value;
    }
}

// Kind 15.

PARAMETER_RECORD_WALKS(SimpleLayouts, DmxRecordingParameters)

bool DmxRecordingParameters::fragmentFieldsDiffer(const DmxRecordingParameters& other) const
{
    // The time flag and the cycle value are left out, so records that differ only in those compare
    // as equal here.
    return recordingId != other.recordingId || rangeStart != other.rangeStart || rangeEnd != other.rangeEnd;
}

PARAMETER_RECORD_WALKS(SimpleLayouts, StaticSceneParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, DaliByteParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, DaliColourParameters)
PARAMETER_RECORD_WALKS(SimpleLayouts, DaliValueParameters)

const ParameterKindOps* simpleParameterRecordOps(int32_t kind)
{
    // A record class is found by its kind only if it is listed here, so a new one needs an entry
    // as well as its layout and walks.
    return kindOpsOf<GradientParameters, ColourSampleParameters, RainbowParameters, StrobeParameters, ShimmerParameters,
                     ColourSequenceParameters, ChaseParameters, SingleColourParameters, FlickerParameters,
                     ColourPairParameters, SingleChaseParameters, TwoColourParameters, NamedValueParameters,
                     DmxRecordingParameters, StaticSceneParameters, DaliByteParameters, DaliColourParameters,
                     DaliValueParameters>(kind);
}
