#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/param_range.h"

class InStream;
class OutStream;

// Latest or highest takes precedence, on one channel or two.
enum ParameterType : int32_t
{
    ParameterTypeNotSet = -1,
    Ltp8Bit = 0,
    Htp8Bit = 1,
    Ltp16Bit = 2,
    Htp16Bit = 3,
};

enum CrossfadeType : int32_t
{
    CrossfadeLinear = 1,
    CrossfadeSnap = 2,
};

// What one function of a fixture-type element does on its DMX channels, with the value
// ranges into which its DMX values divide.
struct Parameter : Archive::PersistentValue<114, "Parameter">
{
    static constexpr uint16_t NO_PATCH_OFFSET = 0xFFFF;

    Parameter() = default;

    void reset() { *this = Parameter(); }

    bool is16Bit() const { return type == Ltp16Bit || type == Htp16Bit; }
    // "Full" for the parameter's width.
    uint16_t fullValue() const { return is16Bit() ? 0xFFFF : 0xFF; }

    // The range that levels map across: the first "%" range, else the last range that is
    // not a single value, else the first range; null without ranges.
    const ParamRange* proportionalRange() const;
    // The range the play elements scale by; the same range as proportionalRange.
    const ParamRange* defaultRange() const { return proportionalRange(); }
    // The first range holding value, or null.
    const ParamRange* rangeAt(uint16_t value) const;
    // The index of the first range holding value; when none does, with nearest the
    // closest range (the first of equal distances), else -1.
    int rangeIndexOf(uint16_t value, bool nearest) const;

    // Fills message with the first failing check, translated.
    bool validate(uint32_t functionId, QString& message) const;

    // The fields inside the parameter's frame.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const Parameter&) const = default;

    int32_t type = ParameterTypeNotSet;
    uint16_t patchOffset = NO_PATCH_OFFSET;
    uint16_t defaultValue = 0;
    uint16_t highlightValue = 0;
    int32_t crossfade = CrossfadeLinear;
    // No channel of its own: the value is derived from others.
    bool isVirtual = false;
    bool scaledByIntensity = false;
    uint16_t dimmerCurve = 0;
    std::vector<ParamRange> ranges;
};
