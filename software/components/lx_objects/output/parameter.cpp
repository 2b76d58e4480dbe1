/*
 * Finds the range of a parameter that serves a given purpose, checks a parameter for completeness,
 * and streams it with its ranges. The lookups walk the ranges in stored order, so that order
 * decides between overlapping ranges. The pointers they return point into the ranges vector and
 * hold only until it changes.
 */
#include "output/parameter.h"

#include <QtCore/QCoreApplication>

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

const ParamRange* Parameter::proportionalRange() const
{
    if (ranges.empty())
        return nullptr;
    for (const ParamRange& range : ranges) {
        if (range.flags & ParamRange::Proportional)
            return &range;
    }
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        if (!(it->flags & ParamRange::SingleValue))
            return &*it;
    }
    // Reached only when every range is a single value.
    return &ranges.front();
}

const ParamRange* Parameter::rangeAt(uint16_t value) const
{
    for (const ParamRange& range : ranges) {
        if (range.contains(value))
            return &range;
    }
    return nullptr;
}

int Parameter::rangeIndexOf(uint16_t value, bool nearest) const
{
    int best = -1;
    // Starts above any 16-bit distance, so the first range examined becomes the best one; without
    // ranges the result stays -1.
    uint32_t bestDistance = UINT32_MAX;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const ParamRange& range = ranges[i];
        if (range.contains(value))
            return int(i);
        const uint32_t distance = value < range.low ? uint32_t(range.low - value) : uint32_t(value - range.high);
        // The strict comparison keeps the earlier range on a tie: with ranges 0-9 and 19-28, value
        // 14 is 5 away from both and gives index 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return nearest ? best : -1;
}

bool Parameter::validate(uint32_t functionId, QString& message) const
{
    // The checks run in order and stop at the first failure; message is left as it was when all
    // pass.
    if (type > Htp16Bit)
        message = QCoreApplication::translate("Parameter", "Invalid parameter type");
    else if (functionId >= 0xFFFF)
        message = QCoreApplication::translate("Parameter", "Invalid parameter function");
    else if (patchOffset == NO_PATCH_OFFSET && !isVirtual)
        message = QCoreApplication::translate("Parameter", "Invalid patch offset");
    else if (ranges.empty())
        message = QCoreApplication::translate("Parameter", "No paramranges specified");
    else
        return true;
    return false;
}

void Parameter::read(InStream& in)
{
    quint8 typeValue = 0;
    quint16 offset = 0;
    quint16 defaultDmx = 0;
    quint16 highlightDmx = 0;
    quint8 crossfadeValue = 0;
    in >> typeValue >> offset >> defaultDmx >> highlightDmx >> crossfadeValue >> isVirtual >> scaledByIntensity;
    // Streams before version 62 hold one more flag here. It must be consumed, or the curve would
    // be read from the wrong byte.
    if (in.version() < 62) {
        bool dropped = false;
        in >> dropped;
    }
    quint16 curve = 0;
    in >> curve;
    type = typeValue;
    patchOffset = offset;
    defaultValue = defaultDmx;
    highlightValue = highlightDmx;
    crossfade = crossfadeValue;
    dimmerCurve = curve;

    in >> ranges;
}

void Parameter::write(OutStream& out) const
{
    out << quint8(type) << quint16(patchOffset) << quint16(defaultValue) << quint16(highlightValue)
        << quint8(crossfade) << isVirtual << scaledByIntensity << quint16(dimmerCurve);
    out << ranges;
}
