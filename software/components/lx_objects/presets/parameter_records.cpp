#include "presets/parameter_records.h"

#include <algorithm>
#include <stdexcept>

#include "core/colour_conversion.h"
#include "programming/seeded_random.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace {

// Streams of these versions hold the older layout of their rule although they are
// numerically newer.
bool recordLacksNewerFlag(uint16_t version)
{
    return version <= 56 || version == 62;
}

bool sequenceCycleCountsOneWay(uint16_t version)
{
    return version <= 57 || version == 62;
}

} // namespace

// Kind 1.

void GradientParameters::mergeFrom(const GradientParameters& change)
{
    mergeGradient(gradient, change.gradient);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
}

void GradientParameters::read(InStream& in, const ParameterReadContext&)
{
    readGradient(in, gradient);
    in >> firstU16 >> secondU16;
}

void GradientParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << firstU16 << secondU16;
}

// Kind 2.

void ColourSampleParameters::mergeFrom(const ColourSampleParameters& change)
{
    bool firstColourChanged = false;
    if (colours.empty()) {
        colours = change.colours;
    } else if (!change.colours.empty()) {
        const RGBData before = colours.front();
        mergeColour(colours.front(), change.colours.front());
        firstColourChanged = colours.front() != before;
    }
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    const bool countChanged = change.sampleCount != ParameterMarker::U16 && change.sampleCount != sampleCount;
    const bool seedChanged = change.seed != ParameterMarker::U16 && change.seed != seed;
    mergeScalar(sampleCount, change.sampleCount, ParameterMarker::U16);
    mergeScalar(firstI32, change.firstI32, ParameterMarker::I32);
    mergeScalar(seed, change.seed, ParameterMarker::U16);
    for (std::size_t i = 0; i < threeU16.size(); ++i)
        mergeScalar(threeU16[i], change.threeU16[i], ParameterMarker::U16);
    mergeScalar(lastFlag, change.lastFlag, ParameterMarker::FLAG);

    if (colours.size() != sampleCount || countChanged || seedChanged || firstColourChanged)
        regenerateColours();
}

void ColourSampleParameters::regenerateColours()
{
    if (colours.empty())
        return;
    colours.resize(sampleCount, RGBData());
    if (colours.empty())
        return;

    const RGBData& first = colours.front();
    uint32_t hue = 0;
    uint32_t saturation = 0;
    uint32_t value = 0;
    rgbToHsv8(first.red, first.green, first.blue, hue, saturation, value);
    const int32_t start = seed == 0 ? 1 : seed;
    MinstdDraws hueDraws(start);
    MinstdDraws levelDraws(start);
    uint32_t level = first.level;
    for (std::size_t i = 1; i < colours.size(); ++i) {
        hue = (hue + hueDraws.between(HUE_STEP_MIN, HUE_STEP_MAX)) & 0xffff;
        uint32_t r = 0;
        uint32_t g = 0;
        uint32_t b = 0;
        hueToRgb8(hue, saturation, value, r, g, b);
        RGBData& colour = colours[i];
        colour.red = uint8_t(std::min(r, 255u));
        colour.green = uint8_t(std::min(g, 255u));
        colour.blue = uint8_t(std::min(b, 255u));
        level = (level + levelDraws.between(0, 255)) % 255;
        colour.level = uint8_t(level);
        colour.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::LEVEL_BIT;
    }
}

void ColourSampleParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColourList(in, colours);
    in >> timeFlag >> cycleValue >> sampleCount >> firstI32 >> seed >> threeU16[0] >> threeU16[1] >> threeU16[2];
    if (context.version >= 121)
        readFlag(in, lastFlag);
    else
        lastFlag = 1;
}

void ColourSampleParameters::write(OutStream& out) const
{
    writeColourList(out, colours);
    out << timeFlag << cycleValue << sampleCount << firstI32 << seed << threeU16[0] << threeU16[1] << threeU16[2];
    writeFlag(out, lastFlag);
}

// Kind 3.

void RainbowParameters::mergeFrom(const RainbowParameters& change)
{
    mergeColour(colour, change.colour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
    mergeScalar(i32, change.i32, 0);
    mergeScalar(direction, change.direction, ParameterMarker::FLAG);
    mergeScalar(threeValued, change.threeValued, ParameterMarker::THREE_VALUED);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
}

void RainbowParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, colour, 0);
    in >> timeFlag >> cycleValue >> u32;
    readFlag(in, direction);
    in >> firstU16 >> secondU16 >> threeValued;
    if (context.version >= I32_FROM_VERSION) {
        uint32_t stored = 0;
        in >> stored;
        i32 = int32_t(stored);
    } else {
        i32 = OLDER_STREAMS_I32;
    }
}

void RainbowParameters::write(OutStream& out) const
{
    out << colour << timeFlag << cycleValue << u32;
    writeFlag(out, direction);
    out << firstU16 << secondU16 << threeValued << uint32_t(i32);
}

// Kind 4.

void StrobeParameters::mergeFrom(const StrobeParameters& change)
{
    mergeColour(colour, change.colour);
    mergeScalar(loopTime, change.loopTime, ParameterMarker::I32);
    mergeScalar(secondI32, change.secondI32, ParameterMarker::I32);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
}

void StrobeParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, colour, 0);
    in >> loopTime >> secondI32;
    readFlag(in, flag);
}

void StrobeParameters::write(OutStream& out) const
{
    out << colour << loopTime << secondI32;
    writeFlag(out, flag);
}

// Kind 5.

void ShimmerParameters::mergeFrom(const ShimmerParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeScalar(density, change.density, ParameterMarker::I32);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
}

void ShimmerParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, secondColour, 0);
    context.readColour(in, firstColour, 1);
    in >> density >> u32;
}

void ShimmerParameters::write(OutStream& out) const
{
    out << secondColour << firstColour << density << u32;
}

// Kind 6.

void ColourSequenceParameters::mergeFrom(const ColourSequenceParameters& change)
{
    ParameterValue::copyRgbList(colours, change.colours);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(i32, change.i32, ParameterMarker::I32);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(direction, change.direction, ParameterMarker::FLAG);
    mergeScalar(mode, change.mode, ParameterMarker::THREE_VALUED);
}

void ColourSequenceParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColourList(in, colours);
    in >> timeFlag >> cycleValue >> i32 >> u32 >> firstU16 >> secondU16;
    readFlag(in, direction);
    in >> mode;
    // Older streams timed a back-and-forth sequence by one way through n colours; it
    // now takes 2n - 2 steps. Without colours there is nothing to rescale.
    const uint32_t n = uint32_t(colours.size());
    if (sequenceCycleCountsOneWay(context.version) && mode == 2 && timeFlag && n > 0)
        cycleValue = (n > 1 ? 2 * n - 2 : 1) * cycleValue / n;
}

void ColourSequenceParameters::write(OutStream& out) const
{
    writeColourList(out, colours);
    out << timeFlag << cycleValue << i32 << u32 << firstU16 << secondU16;
    writeFlag(out, direction);
    out << mode;
}

// Kind 7.

void ChaseParameters::mergeFrom(const ChaseParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
    mergeScalar(style, change.style, ParameterMarker::SEVEN_VALUED);
    mergeScalar(direction, change.direction, ParameterMarker::THREE_VALUED);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(density, change.density, ParameterMarker::U16);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void ChaseParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
    in >> timeFlag >> cycleValue >> firstU16 >> secondU16;
    if (context.version >= U32_FROM_VERSION)
        in >> u32;
    else
        u32 = 1;
    in >> style >> direction >> density >> lastU16;
    readFlag(in, flag);
    if (density == 0)
        density = 100;
}

void ChaseParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << timeFlag << cycleValue << firstU16 << secondU16 << u32 << style << direction
        << density << lastU16;
    writeFlag(out, flag);
}

// Kinds 8 and 11.

void SingleColourParameters::mergeFrom(const SingleColourParameters& change)
{
    mergeColour(colour, change.colour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(style, change.style, ParameterMarker::SEVEN_VALUED);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(thirdU16, change.thirdU16, ParameterMarker::U16);
    mergeScalar(fourthU16, change.fourthU16, ParameterMarker::U16);
}

SingleColourParameters SingleColourParameters::legacyDefaults()
{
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
    if (context.kind == 8 && context.version < WHITE_RECORD_BEFORE) {
        readWhiteRecord(in);
        return;
    }
    context.readColour(in, colour, 0);
    in >> timeFlag >> cycleValue >> style >> firstU16 >> secondU16 >> u32;
    readFlag(in, flag);
    in >> thirdU16 >> fourthU16;
}

void SingleColourParameters::readWhiteRecord(InStream& in)
{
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
    colour.level = uint8_t(std::min<uint16_t>(temperature, 255));
    colour.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::LEVEL_BIT;
    style = a;
    firstU16 = level;
    secondU16 = b;
    u32 = c;
    flag = d;
    thirdU16 = e;
    fourthU16 = f;
    if (style == 0) {
        // The old record kept white at full and dimmed it by the level, in 32-bit signed
        // arithmetic (its wrap-around included).
        const int32_t u = int32_t(uint32_t(level) << 16) / 255;
        const auto dim = [u](uint8_t component) {
            return uint8_t(int32_t(uint32_t(component) * uint32_t(u) + 32768u) >> 16);
        };
        colour.red = dim(colour.red);
        colour.green = dim(colour.green);
        colour.blue = dim(colour.blue);
    }
}

void SingleColourParameters::write(OutStream& out) const
{
    out << colour << timeFlag << cycleValue << style << firstU16 << secondU16 << u32;
    writeFlag(out, flag);
    out << thirdU16 << fourthU16;
}

// Kind 9.

void FlickerParameters::mergeFrom(const FlickerParameters& change)
{
    mergeGradient(gradient, change.gradient);
    mergeScalar(period, change.period, ParameterMarker::I32);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    for (std::size_t i = 0; i < fourU16.size(); ++i)
        mergeScalar(fourU16[i], change.fourU16[i], ParameterMarker::U16);
    legacyFlag = false;
}

void FlickerParameters::read(InStream& in, const ParameterReadContext& context)
{
    readGradient(in, gradient);
    in >> period >> firstU16;
    readFlag(in, flag);
    in >> fourU16[0] >> fourU16[1] >> fourU16[2] >> fourU16[3];
    if (recordLacksNewerFlag(context.version))
        legacyFlag = true;
    else
        in >> legacyFlag;
}

void FlickerParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << period << firstU16;
    writeFlag(out, flag);
    out << fourU16[0] << fourU16[1] << fourU16[2] << fourU16[3] << legacyFlag;
}

// Kind 10.

void ColourPairParameters::mergeFrom(const ColourPairParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
}

void ColourPairParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
    readFlag(in, flag);
}

void ColourPairParameters::write(OutStream& out) const
{
    out << firstColour << secondColour;
    writeFlag(out, flag);
}

// Kind 12.

void SingleChaseParameters::mergeFrom(const SingleChaseParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(style, change.style, ParameterMarker::SEVEN_VALUED);
    mergeScalar(direction, change.direction, ParameterMarker::THREE_VALUED);
    mergeScalar(thirdU16, change.thirdU16, ParameterMarker::U16);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(density, change.density, ParameterMarker::U16);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void SingleChaseParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
    in >> timeFlag >> cycleValue >> firstU16 >> secondU16 >> style >> direction >> thirdU16;
    readFlag(in, flag);
    in >> density >> lastU16;
}

void SingleChaseParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << timeFlag << cycleValue << firstU16 << secondU16 << style << direction
        << thirdU16;
    writeFlag(out, flag);
    out << density << lastU16;
}

// Kind 13.

void TwoColourParameters::mergeFrom(const TwoColourParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
}

void TwoColourParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
}

void TwoColourParameters::write(OutStream& out) const
{
    out << firstColour << secondColour;
}

// Kind 14.

void NamedValueParameters::mergeFrom(const NamedValueParameters& change)
{
    if (change.entries.empty()) {
        entries.clear();
        return;
    }
    for (const Entry& entry : change.entries) {
        if (!entry.value)
            continue;
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&entry](const Entry& e) { return e.name == entry.name; });
        if (same != entries.end()) {
            same->value = entry.value;
        } else {
            if (entries.size() >= MAX_ENTRIES)
                throw std::length_error("A list of named parameter values holds at most 65535 entries");
            entries.push_back(entry);
        }
    }
}

void NamedValueParameters::read(InStream& in, const ParameterReadContext&)
{
    entries.clear();
    uint16_t count = 0;
    in >> count;
    in.checkCount(count, 1);
    for (uint16_t i = 0; i < count; ++i) {
        bool hasValue = false;
        in >> hasValue;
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
    out << uint16_t(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = entries[i];
        out << entry.value.has_value();
        if (entry.value)
            out << entry.name << *entry.value;
    }
}

// Kind 15.

void DmxRecordingParameters::mergeFrom(const DmxRecordingParameters& change)
{
    mergeScalar(recordingId, change.recordingId, ParameterMarker::U32);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeRange(rangeStart, rangeEnd, change.rangeStart, change.rangeEnd);
}

bool DmxRecordingParameters::fragmentFieldsDiffer(const DmxRecordingParameters& other) const
{
    return recordingId != other.recordingId || rangeStart != other.rangeStart || rangeEnd != other.rangeEnd;
}

void DmxRecordingParameters::read(InStream& in, const ParameterReadContext&)
{
    in >> recordingId >> timeFlag >> cycleValue >> rangeStart >> rangeEnd;
}

void DmxRecordingParameters::write(OutStream& out) const
{
    out << recordingId << timeFlag << cycleValue << rangeStart << rangeEnd;
}

// Kind 100.

void StaticSceneParameters::mergeFrom(const StaticSceneParameters& change)
{
    mergeScalar(staticSceneId, change.staticSceneId, ParameterMarker::U32);
}

void StaticSceneParameters::read(InStream& in, const ParameterReadContext&)
{
    in >> staticSceneId;
}

void StaticSceneParameters::write(OutStream& out) const
{
    out << staticSceneId;
}

// Kinds 300 and 301.

void DaliByteParameters::mergeFrom(const DaliByteParameters& change)
{
    mergeScalar(value, change.value, ParameterMarker::BYTE);
    mergeScalar(fadeTimeCode, change.fadeTimeCode, ParameterMarker::FADE_TIME_CODE);
}

void DaliByteParameters::read(InStream& in, const ParameterReadContext&)
{
    in >> value >> fadeTimeCode;
}

void DaliByteParameters::write(OutStream& out) const
{
    out << value << fadeTimeCode;
}

// Kind 302.

void DaliColourParameters::mergeFrom(const DaliColourParameters& change)
{
    if (change.colour != RGBData() && change.colour != colour)
        colour = change.colour;
    mergeScalar(fadeTimeCode, change.fadeTimeCode, ParameterMarker::FADE_TIME_CODE);
}

void DaliColourParameters::read(InStream& in, const ParameterReadContext&)
{
    // Its colour was in the stream in every version.
    in >> colour >> fadeTimeCode;
}

void DaliColourParameters::write(OutStream& out) const
{
    out << colour << fadeTimeCode;
}

// Kind 303.

void DaliValueParameters::mergeFrom(const DaliValueParameters& change)
{
    mergeScalar(first, change.first, ParameterMarker::BYTE);
    mergeScalar(value, change.value, VALUE_MARKER);
    mergeScalar(fadeTimeCode, change.fadeTimeCode, ParameterMarker::FADE_TIME_CODE);
}

void DaliValueParameters::read(InStream& in, const ParameterReadContext& context)
{
    in >> first;
    if (context.version >= WIDE_VALUE_FROM) {
        in >> value;
    } else {
        uint8_t narrow = 0;
        in >> narrow;
        value = narrow;
    }
    in >> fadeTimeCode;
}

void DaliValueParameters::write(OutStream& out) const
{
    out << first << value << fadeTimeCode;
}

const ParameterKindOps* simpleParameterRecordOps(int32_t kind)
{
    switch (kind) {
    case 1: return parameterKindOps<GradientParameters>();
    case 2: return parameterKindOps<ColourSampleParameters>();
    case 3: return parameterKindOps<RainbowParameters>();
    case 4: return parameterKindOps<StrobeParameters>();
    case 5: return parameterKindOps<ShimmerParameters>();
    case 6: return parameterKindOps<ColourSequenceParameters>();
    case 7: return parameterKindOps<ChaseParameters>();
    case 8:
    case 11: return parameterKindOps<SingleColourParameters>();
    case 9: return parameterKindOps<FlickerParameters>();
    case 10: return parameterKindOps<ColourPairParameters>();
    case 12: return parameterKindOps<SingleChaseParameters>();
    case 13: return parameterKindOps<TwoColourParameters>();
    case 14: return parameterKindOps<NamedValueParameters>();
    case 15: return parameterKindOps<DmxRecordingParameters>();
    case 100: return parameterKindOps<StaticSceneParameters>();
    case 300:
    case 301: return parameterKindOps<DaliByteParameters>();
    case 302: return parameterKindOps<DaliColourParameters>();
    case 303: return parameterKindOps<DaliValueParameters>();
    default: return nullptr;
    }
}
