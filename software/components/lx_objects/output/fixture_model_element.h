#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/parameter.h"

class InStream;
class OutStream;

// What old element streams (versions 73 to 167) held that has no field today, for the
// project upgrade: a per-element table of 16-bit values, kept under the ObjectId of the
// fixture type being read; a later element of the same type replaces an earlier table.
struct FixtureModelElementLegacy
{
    std::map<Archive::ObjectId, std::vector<uint16_t>> elementTables;
};

// A channel of an element that always carries the same value.
struct ConstChanInfo : Archive::PersistentValue<115, "ConstChanInfo">
{
    ConstChanInfo() = default;
    ConstChanInfo(uint16_t offset, uint8_t value) : offset(offset), value(value) {}

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const ConstChanInfo&) const = default;

    uint16_t offset = 0;
    uint8_t value = 0;
};

// A channel that repeats another channel of the same element. A 16-bit parameter is
// repeated by two of these, one per byte.
struct DuplicateChanInfo : Archive::PersistentValue<299, "DuplicateChanInfo">
{
    DuplicateChanInfo() = default;
    DuplicateChanInfo(uint16_t target, uint16_t source) : target(target), source(source) {}

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DuplicateChanInfo&) const = default;

    uint16_t target = 0;
    uint16_t source = 0;
};

// One run of consecutive DMX channels of an element, in one patch group. The group is
// stored in 8 bits, so the markers below never survive a stream.
struct PatchPointData : Archive::PersistentValue<116, "PatchPointData">
{
    static constexpr int32_t NO_GROUP = 256;
    static constexpr int32_t INVALID_GROUP = -1;

    PatchPointData() = default;
    PatchPointData(int32_t patchGroup, uint16_t channels) : patchGroup(patchGroup), channels(channels) {}

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const PatchPointData&) const = default;

    int32_t patchGroup = NO_GROUP;
    uint16_t channels = 0;
};

// One separately controllable part of a fixture type: its parameters by function id, its
// fixed and repeated channels, and the patch points its channels divide into. Channel
// offsets count from the element's first channel across all its patch points.
class FixtureModelElement : public Archive::PersistentValue<130, "FixtureModelElement">
{
public:
    enum Flag : uint16_t
    {
        // Colour through Cyan, Magenta and Yellow (red, green and blue in legacy colour
        // elements).
        CmyMixing = 0x0001,
        HasOtherFunctions = 0x0002,
        VirtualColour = 0x0004,
        Hidden = 0x0010,
        WarmCoolMixing = 0x0020,
        WhiteModeSubtractive = 0x0040,
        WhiteModeAdditive = 0x0080,
        InvertIntensity = 0x0100,
        HsbMixing = 0x0200,
        HasWhite = 0x0400,
        HasAmber = 0x0800,
        HueTableMixing = 0x1000,
        // Every patch point holds one channel and patch offsets index patch points.
        ChannelPerPatchPoint = 0x2000,
    };

    // Function ids this class gives meaning to.
    enum FunctionId : uint32_t
    {
        Intensity = 0,
        Cyan = 1,
        Magenta = 2,
        Yellow = 3,
        ColourTemperature = 4,
        Amber = 5,
        White = 6,
        WarmWhite = 23,
        CoolWhite = 24,
        Hue = 25,
        Saturation = 26,
        Brightness = 27,
    };

    FixtureModelElement() = default;

    void reset() { *this = FixtureModelElement(); }

    // The fields inside the element's frame; the element is reset first and old streams
    // are repaired after reading.
    void read(InStream& in);
    void write(OutStream& out) const;

    // Fills message with the first failing check, translated.
    bool validate(QString& message) const;

    // Channels of the patch points of group patchGroup (-1: all groups).
    int channelCount(int32_t patchGroup, bool includeConstantChannels) const;
    // The patch group of the point that holds a channel offset; NO_GROUP beyond them all.
    int32_t patchGroupOfOffset(uint32_t offset) const;

    // The low byte of each parameter's function id, in function order.
    std::vector<uint8_t> functionIds() const;
    // Sets bit n (word n / 32, bit n % 32) for each function id n; the caller sizes words.
    void markFunctions(std::span<uint32_t> words) const;

    const Parameter* parameter(uint32_t functionId) const;
    Parameter* parameter(uint32_t functionId);
    bool hasParameter(uint32_t functionId) const { return parameters.contains(functionId); }

    bool intensityIsVirtual() const;
    bool intensityAffectsColour() const;

    // What the player works a function's output out of every frame, in place of any level
    // of its own: the white and amber of a colour-mixing element flagged with them are taken
    // from its red, green and blue (the white from its intensity when the colour is
    // virtual). A level set on the function is kept but never reaches the channel.
    enum class Derivation
    {
        None,
        FromColour,
        FromIntensity,
    };
    Derivation derivationOf(uint32_t functionId) const;

    const ParamRange* proportionalRange(uint32_t functionId) const;
    // The DMX value of a fraction across the function's proportional range; 0 without one.
    uint16_t valueAt(uint32_t functionId, uint32_t fraction) const;
    // The same as an 8-bit level measured from the range's starting end.
    uint8_t levelAt(uint32_t functionId, uint32_t fraction) const;
    // The indexes of the function's ranges that are plain slots (no modes, no hidden
    // marker, no random speeds), "open" only when asked for.
    std::vector<int> slotRanges(uint32_t functionId, bool includeOpen) const;

    // The sum of the patch points' channel counts.
    int totalChannels() const;
    // The channels the element's content needs: non-virtual parameters (two for 16-bit
    // types), duplicate and constant channels.
    int footprint() const;

    bool operator==(const FixtureModelElement&) const = default;

    QString name;
    uint16_t index = 0;
    int16_t extraShort = 1;
    std::map<uint32_t, Parameter> parameters;
    std::vector<ConstChanInfo> constantChannels;
    std::vector<DuplicateChanInfo> duplicateChannels;
    std::vector<PatchPointData> patchPoints;
    uint16_t panDeflection = 360;
    uint16_t panOffset = 0;
    uint16_t tiltDeflection = 220;
    uint16_t tiltOffset = 0;
    bool extraFlag = false;
    uint16_t flags = 0;

private:
    void readLegacyTable(InStream& in);
    void repairAfterRead(uint16_t version);
};
