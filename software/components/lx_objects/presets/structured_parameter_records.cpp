#include "presets/structured_parameter_records.h"

#include <cmath>

#include <QtCore/QByteArray>

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

namespace StructuredRecords {

// Streams of these versions hold the one-way cycle of a back-and-forth sequence.
bool cycleCountsOneWayIn(uint16_t version)
{
    return version <= 57 || version == 62;
}

// The u32 that streams before 89 derive from the second float: 3525 divided by it,
// truncated; 0 where that gives no 32-bit number.
constexpr uint16_t DERIVED_U32_BEFORE = 89;
uint32_t derivedU32(float secondFloat)
{
    const double q = std::trunc(3525.0 / double(secondFloat));
    return q >= 0 && q <= 4294967295.0 ? uint32_t(q) : 0;
}

void readU8Flag(InStream& in, uint8_t& value)
{
    quint8 v = 0;
    in >> v;
    value = v;
}

// A choice held as int and streamed as one byte, widened without sign.
void readChoice(InStream& in, int32_t& value)
{
    quint8 v = 0;
    in >> v;
    value = v;
}

void readContour(InStream& in, ContourParameters& contour, const ParameterReadContext& context)
{
    in.openTag(ContourParameters::TAG);
    contour.read(in);
    in.closeTag(ContourParameters::TAG);
    contour.convertAngle(context.version);
}

void writeContour(OutStream& out, const ContourParameters& contour)
{
    out.openTag(ContourParameters::TAG, true);
    contour.write(out);
    out.closeTag(ContourParameters::TAG);
}

} // namespace StructuredRecords


// Contours.

bool ContourParameters::equals(const ContourParameters& other) const
{
    if (type != other.type || type >= NONE)
        return false;
    if (hasFourU16(type))
        return fourU16 == other.fourU16;
    if (type == 7)
        return strength == other.strength;
    return angle == other.angle && i16 == other.i16 && u32 == other.u32 && u16 == other.u16;
}

void ContourParameters::assignFrom(const ContourParameters& change)
{
    if (change.type == NONE)
        return;
    type = change.type;
    if (type >= NONE)
        return;
    if (hasFourU16(type)) {
        for (std::size_t i = 0; i < fourU16.size(); ++i)
            mergeScalar(fourU16[i], change.fourU16[i], ParameterMarker::U16);
    } else if (type == 7) {
        mergeScalar(strength, change.strength, STRENGTH_MARKER);
    } else {
        mergeScalar(angle, change.angle, ParameterMarker::U16);
        mergeScalar(i16, change.i16, I16_MARKER);
        mergeScalar(u32, change.u32, uint32_t(0));
        mergeScalar(u16, change.u16, LAST_U16_MARKER);
    }
}

void ContourParameters::read(InStream& in)
{
    in >> type;
    if (hasFourU16(type)) {
        in >> fourU16[0] >> fourU16[1] >> fourU16[2] >> fourU16[3];
        if (in.version() < CLAMPED_FROM && fourU16[2] > 8)
            fourU16[2] = 8;
    } else if (type == 7) {
        in >> strength;
    } else if (type < NONE) {
        in >> angle >> i16 >> u32 >> u16;
    }
}

void ContourParameters::write(OutStream& out) const
{
    out << type;
    if (hasFourU16(type))
        out << fourU16[0] << fourU16[1] << fourU16[2] << fourU16[3];
    else if (type == 7)
        out << strength;
    else if (type < NONE)
        out << angle << i16 << u32 << u16;
}

// Dynamic text.

void DynamicTextPart::read(InStream& in)
{
    quint8 c = 0;
    in >> c >> text;
    kind = c;
}

void DynamicTextPart::write(OutStream& out) const
{
    out << quint8(kind) << text;
}

void DynamicText::read(InStream& in)
{
    in >> text;
    in.openTag(StreamTag::List);
    parts.clear();
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 5);
    for (quint32 i = 0; i < count; ++i) {
        DynamicTextPart part;
        in.openTag(PART_TAG);
        part.read(in);
        in.closeTag(PART_TAG);
        parts.push_back(std::move(part));
    }
    in.closeTag(StreamTag::List);
}

void DynamicText::write(OutStream& out) const
{
    out << text;
    out.openTag(StreamTag::List, true);
    out << quint32(parts.size());
    for (const DynamicTextPart& part : parts) {
        out.openTag(PART_TAG, true);
        part.write(out);
        out.closeTag(PART_TAG);
    }
    out.closeTag(StreamTag::List);
}

void TextProperties::merge(const TextProperties& source)
{
    mergeScalar(fontId, source.fontId, UNSET_FONT);
    mergeScalar(scrollDirection, source.scrollDirection, UNSET_SCROLL_DIRECTION);
    mergeScalar(continuous, source.continuous, UNSET_FLAG);
    mergeScalar(alignment, source.alignment, UNSET_ALIGNMENT);
    mergeScalar(rotation, source.rotation, UNSET_ROTATION);
    mergeScalar(flipVertical, source.flipVertical, UNSET_FLAG);
    mergeScalar(flipHorizontal, source.flipHorizontal, UNSET_FLAG);
    mergeScalar(verticalOffset, source.verticalOffset, UNSET_VERTICAL_OFFSET);
    mergeScalar(slotUpdateMode, source.slotUpdateMode, UNSET_SLOT_UPDATE_MODE);
    mergeScalar(edgeFade, source.edgeFade, UNSET_EDGE_FADE);
}

void TextProperties::read(InStream& in)
{
    quint32 font = 0;
    in >> font;
    fontId = int32_t(font);
    StructuredRecords::readChoice(in, scrollDirection);
    StructuredRecords::readU8Flag(in, continuous);
    StructuredRecords::readChoice(in, alignment);
    StructuredRecords::readChoice(in, rotation);
    StructuredRecords::readU8Flag(in, flipVertical);
    StructuredRecords::readU8Flag(in, flipHorizontal);
    qint32 offset = 0;
    in >> offset;
    verticalOffset = offset;
    StructuredRecords::readChoice(in, slotUpdateMode);
    in >> edgeFade;
}

void TextProperties::write(OutStream& out) const
{
    out << quint32(fontId) << quint8(scrollDirection) << quint8(continuous) << quint8(alignment) << quint8(rotation)
        << quint8(flipVertical) << quint8(flipHorizontal) << qint32(verticalOffset) << quint8(slotUpdateMode)
        << edgeFade;
}

// Kind 210.

bool ParticleSystem::sameImage(const Image& a, const Image& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format())
        return false;
    const int64_t size = a.planeSize(0);
    if (size != b.planeSize(0))
        return false;
    if (size <= 0)
        return true;
    return std::equal(a.planeData(0), a.planeData(0) + size, b.planeData(0));
}

bool ParticleSystem::operator==(const ParticleSystem& o) const
{
    return firstU32 == o.firstU32 && secondU32 == o.secondU32 && thirdU32 == o.thirdU32 && u16 == o.u16
           && firstFloat == o.firstFloat && firstColour == o.firstColour && firstPoint == o.firstPoint
           && secondPoint == o.secondPoint && fourFloats == o.fourFloats && thirdPoint == o.thirdPoint
           && fiveFloats == o.fiveFloats && threeFloats == o.threeFloats && secondColour == o.secondColour
           && thirdColour == o.thirdColour && flag == o.flag && secondU16 == o.secondU16 && lastFloats == o.lastFloats
           && sameImage(image, o.image);
}

void ParticleSystem::mergeFrom(const ParticleSystem& change)
{
    if (!(change == ParticleSystem()) && !(change == *this))
        *this = change;
}

void ParticleSystem::readImage(InStream& in, Image& image)
{
    qint32 width = 0;
    qint32 height = 0;
    quint32 format = 0;
    QByteArray bytes;
    in >> width >> height >> format >> bytes;
    Image read(width, height, int32_t(format));
    const int64_t size = read.planeSize(0);
    // Bytes that do not fill the plane exactly come from a damaged file: no image then.
    if (read.isNull() || size <= 0 || size != bytes.size()) {
        image = Image();
        return;
    }
    std::copy(bytes.constBegin(), bytes.constEnd(), reinterpret_cast<char*>(read.planeData(0)));
    image = read;
}

void ParticleSystem::writeImage(OutStream& out, const Image& image)
{
    const int64_t size = image.isNull() ? 0 : image.planeSize(0);
    const QByteArray bytes =
        size > 0 ? QByteArray(reinterpret_cast<const char*>(image.planeData(0)), qsizetype(size)) : QByteArray("");
    out << qint32(image.width()) << qint32(image.height()) << quint32(image.format()) << bytes;
}

void ParticleSystem::read(InStream& in, const ParameterReadContext& context)
{
    in.openTag(TAG);
    readFields(in, context.version);
    in.closeTag(TAG);
}

void ParticleSystem::readFields(InStream& in, uint16_t version)
{
    in >> firstU32 >> secondU32 >> thirdU32 >> u16 >> firstFloat;
    readImage(in, image);
    in >> firstColour >> firstPoint >> secondPoint;
    for (float& f : fourFloats)
        in >> f;
    in >> thirdPoint;
    for (float& f : fiveFloats)
        in >> f;
    for (float& f : threeFloats)
        in >> f;
    in >> secondColour >> thirdColour;
    if (version >= FLAG_FROM)
        in >> flag;
    else
        flag = false;
    in >> secondU16;
    for (float& f : lastFloats)
        in >> f;
}

void ParticleSystem::write(OutStream& out) const
{
    out.openTag(TAG, true);
    writeFields(out);
    out.closeTag(TAG);
}

void ParticleSystem::writeFields(OutStream& out) const
{
    out << firstU32 << secondU32 << thirdU32 << u16 << firstFloat;
    writeImage(out, image);
    out << firstColour << firstPoint << secondPoint;
    for (const float f : fourFloats)
        out << f;
    out << thirdPoint;
    for (const float f : fiveFloats)
        out << f;
    for (const float f : threeFloats)
        out << f;
    out << secondColour << thirdColour << flag << secondU16;
    for (const float f : lastFloats)
        out << f;
}

// Kind 200.

namespace MediaStream {
constexpr uint16_t FOUR_U32_FROM = 109;
constexpr uint16_t TWO_U32_FROM = 105;
constexpr uint16_t LAST_U16_FROM = 120;
constexpr uint16_t LAST_BYTE_FROM = 183;
constexpr uint16_t LAST_BYTE_TWO_KEPT_FROM = 199;
} // namespace MediaStream

void MediaParameters::mergeFrom(const MediaParameters& change)
{
    mergeScalar(mediaClipId, change.mediaClipId, ParameterMarker::U32);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeRange(rangeStart, rangeEnd, change.rangeStart, change.rangeEnd);
    mergeScalar(direction, change.direction, ParameterMarker::THREE_VALUED);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    mergeScalar(reflectVertically, change.reflectVertically, ParameterMarker::FLAG);
    mergeScalar(reflectHorizontally, change.reflectHorizontally, ParameterMarker::FLAG);
    mergeScalar(a, change.a, ParameterMarker::U32);
    mergeScalar(b, change.b, ParameterMarker::U32);
    mergeScalar(c, change.c, ParameterMarker::U32);
    mergeScalar(d, change.d, ParameterMarker::U32);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
    mergeScalar(lastByte, change.lastByte, ParameterMarker::BYTE);
}

bool MediaParameters::fragmentFieldsDiffer(const MediaParameters& o) const
{
    return mediaClipId != o.mediaClipId || rangeStart != o.rangeStart || rangeEnd != o.rangeEnd
           || reflectVertically != o.reflectVertically || reflectHorizontally != o.reflectHorizontally || a != o.a
           || b != o.b || c != o.c || d != o.d || lastU16 != o.lastU16;
}

void MediaParameters::read(InStream& in, const ParameterReadContext& context)
{
    using namespace MediaStream;
    in >> mediaClipId >> timeFlag >> cycleValue >> rangeStart >> rangeEnd >> direction >> u16;
    readFlag(in, reflectVertically);
    readFlag(in, reflectHorizontally);
    if (context.version >= FOUR_U32_FROM) {
        in >> a >> b >> c >> d;
    } else if (context.version >= TWO_U32_FROM) {
        quint32 dropped = 0;
        in >> a >> c >> dropped >> dropped;
        b = 0;
        d = 0;
    }
    if (context.version >= LAST_U16_FROM)
        in >> lastU16;
    if (context.version >= LAST_BYTE_FROM) {
        in >> lastByte;
        if (context.version < LAST_BYTE_TWO_KEPT_FROM && lastByte == 2)
            lastByte = 0;
    }
}

void MediaParameters::write(OutStream& out) const
{
    out << mediaClipId << timeFlag << cycleValue << rangeStart << rangeEnd << direction << u16;
    writeFlag(out, reflectVertically);
    writeFlag(out, reflectHorizontally);
    out << a << b << c << d << lastU16 << lastByte;
}

// Kind 201.

void RainbowContourParameters::mergeFrom(const RainbowContourParameters& change)
{
    mergeColour(colour, change.colour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    contour.assignFrom(change.contour);
    mergeScalar(direction, change.direction, ParameterMarker::THREE_VALUED);
}

void RainbowContourParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, colour, 0);
    in >> timeFlag >> cycleValue;
    StructuredRecords::readContour(in, contour, context);
    in >> direction;
}

void RainbowContourParameters::write(OutStream& out) const
{
    out << colour << timeFlag << cycleValue;
    StructuredRecords::writeContour(out, contour);
    out << direction;
}

// Kind 202.

void GradientContourParameters::mergeFrom(const GradientContourParameters& change)
{
    mergeGradient(gradient, change.gradient);
    contour.assignFrom(change.contour);
}

void GradientContourParameters::read(InStream& in, const ParameterReadContext& context)
{
    readGradient(in, gradient);
    StructuredRecords::readContour(in, contour, context);
}

void GradientContourParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    StructuredRecords::writeContour(out, contour);
}

// Kind 203.

namespace EscapeStream {
constexpr uint16_t U16_FROM = 86;
constexpr uint16_t FLAG_AND_FRACTION_FROM = 90;
} // namespace EscapeStream

void EscapeParameters::mergeFrom(const EscapeParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeScalar(speed, change.speed, ParameterMarker::U16);
    mergeScalar(count, change.count, ParameterMarker::U16);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(fraction, change.fraction, ParameterMarker::FLOAT_MAX);
}

void EscapeParameters::read(InStream& in, const ParameterReadContext& context)
{
    using namespace EscapeStream;
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
    in >> speed >> count;
    if (context.version >= U16_FROM)
        in >> u16;
    else
        u16 = OLDER_STREAMS_U16;
    if (context.version >= FLAG_AND_FRACTION_FROM) {
        StructuredRecords::readU8Flag(in, flag);
        in >> fraction;
    } else {
        // The flag and the fraction lived in the alpha bytes of the colours.
        flag = firstColour.alpha < 128 ? 1 : 0;
        firstColour.alpha = 255;
        firstColour.componentMask |= RGBData::ALPHA_BIT;
        fraction = float(secondColour.alpha) / 255.0f;
        secondColour.alpha = 255;
        secondColour.componentMask |= RGBData::ALPHA_BIT;
    }
}

void EscapeParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << speed << count << u16 << quint8(flag) << fraction;
}

// Kind 204.

void TwoColourContourParameters::mergeFrom(const TwoColourContourParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    contour.assignFrom(change.contour);
    mergeScalar(style, change.style, ParameterMarker::SEVEN_VALUED);
    mergeScalar(density, change.density, ParameterMarker::U16);
    mergeScalar(rotation, change.rotation, ParameterMarker::THREE_VALUED);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
}

void TwoColourContourParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
    in >> timeFlag >> cycleValue >> u16;
    StructuredRecords::readContour(in, contour, context);
    in >> style >> density >> rotation;
    readFlag(in, flag);
    if (density == 0)
        density = 100;
}

void TwoColourContourParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << timeFlag << cycleValue << u16;
    StructuredRecords::writeContour(out, contour);
    out << style << density << rotation;
    writeFlag(out, flag);
}

// Kind 205.

namespace WordStream {
constexpr uint16_t FOUR_U32_FROM = 123;
constexpr uint16_t LAST_U16_FROM = 120;
} // namespace WordStream

void WordParameters::mergeFrom(const WordParameters& change)
{
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    for (std::size_t i = 0; i < fourU32.size(); ++i)
        mergeScalar(fourU32[i], change.fourU32[i], ParameterMarker::U32);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void WordParameters::read(InStream& in, const ParameterReadContext& context)
{
    in >> firstU16 >> secondU16;
    if (context.version >= WordStream::FOUR_U32_FROM)
        in >> fourU32[0] >> fourU32[1] >> fourU32[2] >> fourU32[3];
    if (context.version >= WordStream::LAST_U16_FROM)
        in >> lastU16;
}

void WordParameters::write(OutStream& out) const
{
    out << firstU16 << secondU16 << fourU32[0] << fourU32[1] << fourU32[2] << fourU32[3] << lastU16;
}

// Kind 206.

void CustomPresetReferenceParameters::mergeFrom(const CustomPresetReferenceParameters& change)
{
    mergeScalar(customPresetId, change.customPresetId, ParameterMarker::U32);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    CustomPresetValueMap::merge(valueMap, change.valueMap);
}

bool CustomPresetReferenceParameters::fragmentFieldsDiffer(const CustomPresetReferenceParameters& o) const
{
    return timeFlag != o.timeFlag || cycleValue != o.cycleValue || valueMap != o.valueMap;
}

void CustomPresetReferenceParameters::read(InStream& in, const ParameterReadContext&)
{
    in >> customPresetId >> timeFlag >> cycleValue;
    in.openTag(CustomPresetValueMap::TAG);
    valueMap.read(in);
    in.closeTag(CustomPresetValueMap::TAG);
}

void CustomPresetReferenceParameters::write(OutStream& out) const
{
    out << customPresetId << timeFlag << cycleValue;
    out.openTag(CustomPresetValueMap::TAG, true);
    valueMap.write(out);
    out.closeTag(CustomPresetValueMap::TAG);
}

// Kind 207.

void NoiseParameters::mergeFrom(const NoiseParameters& change)
{
    mergeGradient(gradient, change.gradient);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    mergeScalar(scale, change.scale, ParameterMarker::FLOAT_INFINITY);
    mergeScalar(secondFloat, change.secondFloat, ParameterMarker::FLOAT_INFINITY);
    mergeScalar(thirdFloat, change.thirdFloat, ParameterMarker::FLOAT_INFINITY);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(byte, change.byte, ParameterMarker::BYTE);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void NoiseParameters::read(InStream& in, const ParameterReadContext& context)
{
    readGradient(in, gradient);
    in >> timeFlag >> cycleValue >> u16;
    if (context.version >= FLOATS_FROM) {
        in >> scale >> secondFloat >> thirdFloat >> secondU16;
    } else {
        quint16 oldScale = 0;
        quint16 oldSecond = 0;
        quint16 oldThird = 0;
        in >> oldScale >> oldSecond >> secondU16 >> oldThird;
        scale = float(oldScale);
        secondFloat = float(oldSecond);
        thirdFloat = float(oldThird);
    }
    if (context.version >= BYTE_FROM)
        in >> byte;
    else
        byte = 0;
    in >> lastU16;
    if (context.version < ContourParameters::CLAMPED_FROM && secondU16 > 8)
        secondU16 = 8;
}

void NoiseParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << timeFlag << cycleValue << u16 << scale << secondFloat << thirdFloat << secondU16 << byte << lastU16;
}

// Kind 208.

namespace DynamicTextStream {
constexpr uint16_t PALETTE_COLOURS_FROM = 103;
} // namespace DynamicTextStream

void DynamicTextParameters::mergeFrom(const DynamicTextParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    if (!change.dynamicText.firstPartIsKindZero() && !(change.dynamicText == dynamicText))
        dynamicText = change.dynamicText;
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(dynamicTextId, change.dynamicTextId, ParameterMarker::U16);
    textProperties.merge(change.textProperties);
}

void DynamicTextParameters::read(InStream& in, const ParameterReadContext& context)
{
    if (context.version >= DynamicTextStream::PALETTE_COLOURS_FROM) {
        context.readColour(in, firstColour, 0);
        context.readColour(in, secondColour, 1);
    } else {
        // One byte chose between a text on a coloured ground and a plain text.
        const RGBData entry = context.palette.empty() ? RGBData() : context.palette.front();
        firstColour = entry;
        quint8 ground = 0;
        in >> ground;
        if (ground != 0) {
            firstColour.alpha = 0;
            firstColour.componentMask |= RGBData::ALPHA_BIT;
            secondColour = entry;
        } else {
            secondColour.red = 0;
            secondColour.green = 0;
            secondColour.blue = 0;
            secondColour.alpha = 0;
            secondColour.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::ALPHA_BIT;
        }
    }
    in >> timeFlag >> cycleValue >> dynamicTextId;
    in.openTag(DynamicText::TAG);
    dynamicText.read(in);
    in.closeTag(DynamicText::TAG);
    in.openTag(TextProperties::TAG);
    textProperties.read(in);
    in.closeTag(TextProperties::TAG);
}

void DynamicTextParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << timeFlag << cycleValue << dynamicTextId;
    out.openTag(DynamicText::TAG, true);
    dynamicText.write(out);
    out.closeTag(DynamicText::TAG);
    out.openTag(TextProperties::TAG, true);
    textProperties.write(out);
    out.closeTag(TextProperties::TAG);
}

// Kind 209.

void ColourSequenceContourParameters::mergeFrom(const ColourSequenceContourParameters& change)
{
    ParameterValue::copyRgbList(colours, change.colours);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    mergeScalar(i32, change.i32, ParameterMarker::I32);
    mergeScalar(mode, change.mode, ParameterMarker::THREE_VALUED);
    contour.assignFrom(change.contour);
    mergeScalar(lastFlag, change.lastFlag, ParameterMarker::FLAG);
}

void ColourSequenceContourParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColourList(in, colours);
    qint32 value = 0;
    in >> timeFlag >> cycleValue >> u16 >> value >> mode;
    i32 = value;
    StructuredRecords::readContour(in, contour, context);
    if (context.version >= LAST_FLAG_FROM)
        in >> lastFlag;
    else
        lastFlag = 0;
    const uint32_t n = uint32_t(colours.size());
    if (StructuredRecords::cycleCountsOneWayIn(context.version) && mode == 2 && timeFlag && n > 0)
        cycleValue = (n > 1 ? 2 * n - 2 : 1) * cycleValue / n;
}

void ColourSequenceContourParameters::write(OutStream& out) const
{
    writeColourList(out, colours);
    out << timeFlag << cycleValue << u16 << qint32(i32) << mode;
    StructuredRecords::writeContour(out, contour);
    out << lastFlag;
}

// Kinds 211 and 212.

void OutbreakParameters::mergeFrom(const OutbreakParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeColour(thirdColour, change.thirdColour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(density, change.density, ParameterMarker::U16);
    mergeScalar(firstFloat, change.firstFloat, ParameterMarker::FLOAT_MAX);
    mergeScalar(secondFloat, change.secondFloat, ParameterMarker::FLOAT_MAX);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void OutbreakParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 1);
    context.readColour(in, secondColour, 2);
    context.readColour(in, thirdColour, 0);
    in >> timeFlag >> cycleValue >> density >> firstFloat >> secondFloat;
    if (context.version >= StructuredRecords::DERIVED_U32_BEFORE)
        in >> u32;
    else
        u32 = StructuredRecords::derivedU32(secondFloat);
    readFlag(in, flag);
    in >> lastU16;
}

void OutbreakParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << thirdColour << timeFlag << cycleValue << density << firstFloat
        << secondFloat << u32;
    writeFlag(out, flag);
    out << lastU16;
}

// Kind 213.

void SingleColourSpreadParameters::mergeFrom(const SingleColourSpreadParameters& change)
{
    mergeColour(colour, change.colour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    mergeScalar(firstFloat, change.firstFloat, ParameterMarker::FLOAT_MAX);
    mergeScalar(secondFloat, change.secondFloat, ParameterMarker::FLOAT_MAX);
    mergeScalar(u32, change.u32, ParameterMarker::U32);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void SingleColourSpreadParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, colour, 0);
    in >> timeFlag >> cycleValue >> u16 >> firstFloat >> secondFloat;
    if (context.version >= StructuredRecords::DERIVED_U32_BEFORE)
        in >> u32;
    else
        u32 = StructuredRecords::derivedU32(secondFloat);
    readFlag(in, flag);
    in >> lastU16;
}

void SingleColourSpreadParameters::write(OutStream& out) const
{
    out << colour << timeFlag << cycleValue << u16 << firstFloat << secondFloat << u32;
    writeFlag(out, flag);
    out << lastU16;
}

// Kind 214.

void DotPatternParameters::mergeFrom(const DotPatternParameters& change)
{
    mergeGradient(gradient, change.gradient);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(i32, change.i32, ParameterMarker::I32);
    mergeScalar(firstByte, change.firstByte, ParameterMarker::BYTE);
    mergeScalar(secondByte, change.secondByte, ParameterMarker::BYTE);
    mergeScalar(width, change.width, ParameterMarker::BYTE);
    mergeScalar(height, change.height, ParameterMarker::BYTE);
    mergeScalar(fifthByte, change.fifthByte, ParameterMarker::BYTE);
    mergeScalar(lastU16, change.lastU16, ParameterMarker::U16);
}

void DotPatternParameters::read(InStream& in, const ParameterReadContext&)
{
    readGradient(in, gradient);
    qint32 value = 0;
    in >> timeFlag >> cycleValue >> value >> firstByte >> secondByte >> width >> height >> fifthByte >> lastU16;
    i32 = value;
}

void DotPatternParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << timeFlag << cycleValue << qint32(i32) << firstByte << secondByte << width << height << fifthByte << lastU16;
}

// Kind 215.

void GradientWordParameters::mergeFrom(const GradientWordParameters& change)
{
    mergeGradient(gradient, change.gradient);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    mergeScalar(byte, change.byte, ParameterMarker::BYTE);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(thirdU16, change.thirdU16, ParameterMarker::U16);
}

void GradientWordParameters::read(InStream& in, const ParameterReadContext&)
{
    readGradient(in, gradient);
    in >> timeFlag >> cycleValue >> u16 >> byte >> secondU16 >> thirdU16;
}

void GradientWordParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << timeFlag << cycleValue << u16 << byte << secondU16 << thirdU16;
}

// Kind 216.

void GradientColourParameters::mergeFrom(const GradientColourParameters& change)
{
    mergeGradient(gradient, change.gradient);
    if (change.colour.componentMask == RGBData::COMPLETE)
        colour = change.colour;
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    for (std::size_t i = 0; i < fiveU16.size(); ++i)
        mergeScalar(fiveU16[i], change.fiveU16[i], ParameterMarker::U16);
}

void GradientColourParameters::read(InStream& in, const ParameterReadContext& context)
{
    readGradient(in, gradient);
    context.readColour(in, colour, 0);
    in >> timeFlag >> cycleValue;
    for (uint16_t& value : fiveU16)
        in >> value;
}

void GradientColourParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << colour << timeFlag << cycleValue;
    for (const uint16_t value : fiveU16)
        out << value;
}

// Kind 217.

void DropsParameters::mergeFrom(const DropsParameters& change)
{
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeColour(colour, change.colour);
    mergeGradient(gradient, change.gradient);
    mergeScalar(i32, change.i32, ParameterMarker::I32);
    mergeScalar(value, change.value, ParameterMarker::FLOAT_INFINITY);
    for (auto [target, source] : {std::pair{&p, change.p}, {&q, change.q}, {&r, change.r}, {&s, change.s},
                                  {&t, change.t}, {&u, change.u}, {&v, change.v}})
        mergeScalar(*target, source, ParameterMarker::U16);
}

void DropsParameters::read(InStream& in, const ParameterReadContext& context)
{
    in >> timeFlag >> cycleValue;
    context.readColour(in, colour, 0);
    readGradient(in, gradient);
    qint32 number = 0;
    in >> s >> t >> q >> value >> p >> u >> number >> r >> v;
    i32 = number;
}

void DropsParameters::write(OutStream& out) const
{
    out << timeFlag << cycleValue << colour;
    writeGradient(out, gradient);
    out << s << t << q << value << p << u << qint32(i32) << r << v;
}

// Kind 218.

void SingleContourParameters::mergeFrom(const SingleContourParameters& change)
{
    mergeColour(firstColour, change.firstColour);
    mergeColour(secondColour, change.secondColour);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(u16, change.u16, ParameterMarker::U16);
    contour.assignFrom(change.contour);
    mergeScalar(threeValued, change.threeValued, ParameterMarker::THREE_VALUED);
    mergeScalar(sevenValued, change.sevenValued, ParameterMarker::SEVEN_VALUED);
    mergeScalar(flag, change.flag, ParameterMarker::FLAG);
    mergeScalar(twoU16[0], change.twoU16[0], ParameterMarker::U16);
    mergeScalar(twoU16[1], change.twoU16[1], ParameterMarker::U16);
}

void SingleContourParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, firstColour, 0);
    context.readColour(in, secondColour, 1);
    in >> timeFlag >> cycleValue >> u16;
    StructuredRecords::readContour(in, contour, context);
    in >> threeValued >> sevenValued;
    readFlag(in, flag);
    in >> twoU16[0] >> twoU16[1];
}

void SingleContourParameters::write(OutStream& out) const
{
    out << firstColour << secondColour << timeFlag << cycleValue << u16;
    StructuredRecords::writeContour(out, contour);
    out << threeValued << sevenValued;
    writeFlag(out, flag);
    out << twoU16[0] << twoU16[1];
}

// Kind 219.

void ColourListWaveParameters::mergeFrom(const ColourListWaveParameters& change)
{
    ParameterValue::copyRgbList(colours, change.colours);
    mergeCycle(timeFlag, cycleValue, change.timeFlag, change.cycleValue);
    mergeScalar(firstU16, change.firstU16, ParameterMarker::U16);
    mergeScalar(secondU16, change.secondU16, ParameterMarker::U16);
    mergeScalar(firstFlag, change.firstFlag, ParameterMarker::FLAG);
    mergeScalar(thirdU16, change.thirdU16, ParameterMarker::U16);
    mergeScalar(firstU32, change.firstU32, ParameterMarker::U32);
    mergeScalar(secondU32, change.secondU32, ParameterMarker::U32);
    mergeScalar(secondFlag, change.secondFlag, ParameterMarker::FLAG);
    mergeScalar(twoU16[0], change.twoU16[0], ParameterMarker::U16);
    mergeScalar(twoU16[1], change.twoU16[1], ParameterMarker::U16);
}

void ColourListWaveParameters::read(InStream& in, const ParameterReadContext& context)
{
    context.readColourList(in, colours);
    in >> timeFlag >> cycleValue >> firstU16 >> secondU16;
    readFlag(in, firstFlag);
    in >> thirdU16 >> firstU32 >> secondU32;
    readFlag(in, secondFlag);
    in >> twoU16[0] >> twoU16[1];
}

void ColourListWaveParameters::write(OutStream& out) const
{
    writeColourList(out, colours);
    out << timeFlag << cycleValue << firstU16 << secondU16;
    writeFlag(out, firstFlag);
    out << thirdU16 << firstU32 << secondU32;
    writeFlag(out, secondFlag);
    out << twoU16[0] << twoU16[1];
}

const ParameterKindOps* structuredParameterRecordOps(int32_t kind)
{
    switch (kind) {
    case 200: return parameterKindOps<MediaParameters>();
    case 201: return parameterKindOps<RainbowContourParameters>();
    case 202: return parameterKindOps<GradientContourParameters>();
    case 203: return parameterKindOps<EscapeParameters>();
    case 204: return parameterKindOps<TwoColourContourParameters>();
    case 205: return parameterKindOps<WordParameters>();
    case 206: return parameterKindOps<CustomPresetReferenceParameters>();
    case 207: return parameterKindOps<NoiseParameters>();
    case 208: return parameterKindOps<DynamicTextParameters>();
    case 209: return parameterKindOps<ColourSequenceContourParameters>();
    case 210: return parameterKindOps<ParticleSystem>();
    case 211:
    case 212: return parameterKindOps<OutbreakParameters>();
    case 213: return parameterKindOps<SingleColourSpreadParameters>();
    case 214: return parameterKindOps<DotPatternParameters>();
    case 215: return parameterKindOps<GradientWordParameters>();
    case 216: return parameterKindOps<GradientColourParameters>();
    case 217: return parameterKindOps<DropsParameters>();
    case 218: return parameterKindOps<SingleContourParameters>();
    case 219: return parameterKindOps<ColourListWaveParameters>();
    default: return nullptr;
    }
}
