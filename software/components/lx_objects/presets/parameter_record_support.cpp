/*
 * Reads, writes and merges the small pieces that parameter records are built from: colours, colour
 * lists, gradients, flags, cycles and ranges. On a read, the context's version decides whether
 * colours come from the stream or from its palette. The merges change their target in place and
 * take an unset field to mean no change, save that one end of a range may push the other.
 */
#include "presets/parameter_record_support.h"

#include <algorithm>

#include "presets/structured_parameter_records.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

void ParameterReadContext::readColour(InStream& in, RGBData& colour, std::size_t paletteEntry) const
{
    if (coloursInStream())
        in >> colour;
    else if (paletteEntry < palette.size())
        colour = palette[paletteEntry];
    else
        colour = RGBData();
}

void ParameterReadContext::readColourList(InStream& in, std::vector<RGBData>& colours) const
{
    if (coloursInStream())
        readStreamedColourList(in, colours);
    else
        colours = palette;
}

void writeColourList(OutStream& out, const std::vector<RGBData>& colours)
{
    out.openTag(StreamTag::Vector, true);
    out << quint32(colours.size());
    for (const RGBData& colour : colours)
        out << colour;
    out.closeTag(StreamTag::Vector);
}

void readStreamedColourList(InStream& in, std::vector<RGBData>& colours)
{
    in.openTag(StreamTag::Vector);
    quint32 count = in.readCount(6);
    colours.assign(count, RGBData());
    for (RGBData& colour : colours)
        in >> colour;
    in.closeTag(StreamTag::Vector);
}

void writeGradient(OutStream& out, const ColourGradient& gradient)
{
    out.openTag(ColourGradient::TYPE_NUMBER, true);
    gradient.writePoints(out);
    out.closeTag(ColourGradient::TYPE_NUMBER);
}

void readGradient(InStream& in, ColourGradient& gradient)
{
    gradient.clear();
    in.openTag(ColourGradient::TYPE_NUMBER);
    gradient.readPoints(in);
    in.closeTag(ColourGradient::TYPE_NUMBER);
}

void readFlag(InStream& in, uint8_t& flag)
{
    bool value = false;
    in >> value;
    flag = value ? 1 : 0;
}

void writeFlag(OutStream& out, uint8_t flag)
{
    // Any nonzero byte goes out as true, so an unset marker of 2 reads back as 1.
    out << bool(flag != 0);
}

void mergeColour(RGBData& target, const RGBData& change)
{
    // Both arrays follow the bit order of componentMask: a change mask of 0b10001 copies red and
    // level and leaves the other three bytes alone. Bits of the target are added, never cleared.
    uint8_t* const targetBytes[5] = {&target.red, &target.green, &target.blue, &target.alpha, &target.level};
    const uint8_t changeBytes[5] = {change.red, change.green, change.blue, change.alpha, change.level};
    for (int n = 0; n < 5; ++n) {
        if (change.componentMask & (1u << n)) {
            *targetBytes[n] = changeBytes[n];
            target.componentMask |= uint8_t(1u << n);
        }
    }
}

void mergeGradient(ColourGradient& target, const ColourGradient& change)
{
    if (change.isSet())
        target = change;
}

void mergeCycle(bool& timeFlag, uint32_t& cycleValue, bool changeTimeFlag, uint32_t changeCycleValue)
{
    if (changeCycleValue == ParameterMarker::CYCLE)
        return;
    timeFlag = changeTimeFlag;
    cycleValue = changeCycleValue;
}

void mergeRange(int32_t& start, int32_t& end, int32_t changeStart, int32_t changeEnd)
{
    // With a range of 10 to 20, a change of only the start to 30 gives 30 to 30, and a change of
    // only the end to 5 gives 5 to 5. An unset end is INT_MAX, which is below no start, so it
    // cannot move one.
    if (changeStart != ParameterMarker::I32)
        start = changeStart;
    else if (changeEnd < start)
        start = changeEnd;
    if (changeEnd != ParameterMarker::I32)
        end = changeEnd;
    else if (changeStart != ParameterMarker::I32 && end < changeStart)
        end = changeStart;
}

uint16_t convertedContourAngle(uint16_t angle, uint8_t contourType, uint16_t version)
{
    if (version >= CONTOUR_ANGLE_CONVERTED_BEFORE)
        return angle;
    // An angle of 0 becomes 90 and 90 becomes 0. The subtraction is signed, so 460 gives -10,
    // which the cast stores as 65526.
    if (ContourParameters::hasAngle(contourType))
        return uint16_t(int32_t(450 - int32_t(angle)) % 360);
    return angle;
}
