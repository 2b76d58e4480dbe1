/*
 * Streams one range of a parameter's values and derives the label to show. The mode bits are held
 * as a plain field but travel in a nested frame, so read and write pass them through a temporary
 * RangeMode.
 */
#include "output/param_range.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void RangeMode::read(InStream& in)
{
    quint16 value = 0;
    in >> value;
    bits = value;
}

void RangeMode::write(OutStream& out) const
{
    out << quint16(bits);
}

QString ParamRange::label() const
{
    // "Gobo+" shows as "Gobo"; qMin keeps an empty label from being chopped below zero length.
    if (flags & HiddenMarker)
        return rawLabel.chopped(qMin<qsizetype>(1, rawLabel.size()));
    return rawLabel;
}

void ParamRange::read(InStream& in)
{
    quint16 lowValue = 0;
    quint16 highValue = 0;
    quint16 flagBits = 0;
    in >> lowValue >> highValue >> rawLabel >> flagBits;
    low = lowValue;
    high = highValue;
    flags = flagBits;
    RangeMode mode;
    Archive::readFramed(in, mode);
    modes = mode.bits;
}

void ParamRange::write(OutStream& out) const
{
    out << quint16(low) << quint16(high) << rawLabel << quint16(flags);
    RangeMode mode;
    mode.bits = modes;
    Archive::writeFramed(out, mode);
}
