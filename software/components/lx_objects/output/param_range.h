#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The label words of a range (bit n for word n of the definition vocabulary's range
// modes); framed on its own inside a range.
struct RangeMode : Archive::PersistentValue<112, "RangeMode">
{
    enum Bit : uint16_t
    {
        Continuous = 0x0001,
        Snap = 0x0002,
        SpinForward = 0x0004,
        SpinBackward = 0x0008,
        SpinStop = 0x0010,
        Index = 0x0020,
        Forward = 0x0040,
        Backward = 0x0080,
        Bounce = 0x0100,
        Shake = 0x0200,
        Scan = 0x0400,
    };

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const RangeMode&) const = default;

    uint16_t bits = 0;
};

// One range of a parameter's DMX values. Levels are 16.16 fractions: 0 the start of the
// range, 65536 its end; an inverted range runs from high to low.
struct ParamRange : Archive::PersistentValue<113, "ParamRange">
{
    enum Flag : uint16_t
    {
        SingleValue = 0x0001,
        // "%": a level maps proportionally across the range.
        Proportional = 0x0002,
        Centre = 0x0004,
        Inverted = 0x0008,
        // The stored label ends with a "+" that is not shown.
        HiddenMarker = 0x0010,
        Wrap = 0x0020,
    };

    static constexpr uint32_t FULL_FRACTION = 0x10000;

    ParamRange() = default;
    ParamRange(uint16_t low, uint16_t high, const QString& label = QString(), uint16_t flags = 0, uint16_t modes = 0)
        : low(low), high(high), rawLabel(label), flags(flags), modes(modes)
    {
    }

    bool isInverted() const { return flags & Inverted; }

    // The DMX value of fraction (0..65536) between low and high, rounded.
    static constexpr uint16_t valueIn(uint32_t fraction, uint16_t low, uint16_t high, bool inverted)
    {
        const uint32_t g = inverted ? FULL_FRACTION - fraction : fraction;
        return uint16_t(low + ((g * uint32_t(high - low) + 0x8000u) >> 16));
    }

    uint16_t valueAt(uint32_t fraction) const { return valueIn(fraction, low, high, isInverted()); }

    // The fraction at which the range holds value; values outside the range give its ends.
    uint32_t fractionOf(uint16_t value) const
    {
        const bool inverted = isInverted();
        if (value < low)
            return inverted ? FULL_FRACTION : 0;
        if (value > high)
            return inverted ? 0 : FULL_FRACTION;
        if (low == high)
            return 0;
        const uint32_t x = inverted ? uint32_t(low) + high - value : value;
        return ((x - low) * FULL_FRACTION) / uint32_t(high - low);
    }

    bool contains(uint16_t value) const { return low <= value && value <= high; }

    // The label as shown: without its marker when the range has one.
    QString label() const;

    // The fields inside the range's frame.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const ParamRange&) const = default;

    uint16_t low = 0xFFFF;
    uint16_t high = 0xFFFF;
    QString rawLabel;
    uint16_t flags = 0;
    uint16_t modes = 0;
};
