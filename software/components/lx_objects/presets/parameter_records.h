#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QString>

#include "core/rgb_data.h"
#include "presets/parameter_record_support.h"
#include "presets/parameter_value.h"
#include "programming/colour_gradient.h"

// The payload records of the first parameter layouts: the colour, chase, strobe, shimmer,
// white and flicker families of preset templates, the static-scene and DMX-recording
// references, a list of named values and the small DALI kinds. Fields are in declaration
// order; a field with no default stays zero until whoever fills the payload sets it.
// Each record's reader and writer give its stream order, which may differ.
//
// Flags that a change record may leave unset are bytes (ParameterMarker::FLAG), streamed
// as bools.

// Colours for a fresh payload.
inline constexpr RGBData PARAMETER_DEFAULT_COLOUR{};

// Kind 1.
struct GradientParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 1;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    ColourGradient gradient;
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;

    bool operator==(const GradientParameters&) const = default;
    void mergeFrom(const GradientParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 2: a list of colours generated from its first colour and a seed.
struct ColourSampleParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 2;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t HUE_STEP_MIN = 4096;
    static constexpr uint16_t HUE_STEP_MAX = 61440;

    std::vector<RGBData> colours;   // "Colour": entry 0 is the base colour
    uint32_t cycleValue = 0;
    bool timeFlag = false;
    uint16_t sampleCount = 0;       // "Count"
    int32_t firstI32 = 0;
    uint16_t seed = 0;              // 0 counts as 1
    std::array<uint16_t, 3> threeU16{};
    uint8_t lastFlag = 0;

    bool operator==(const ColourSampleParameters&) const = default;
    // Scalars merge by their markers; the first colour by its set flags. The list is
    // regenerated when its length, the count, the seed or the first colour changed.
    void mergeFrom(const ColourSampleParameters& change);
    // The list cut or extended to sampleCount, the colours after the first drawn from the
    // seed around the first colour's saturation and value.
    void regenerateColours();
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 3.
struct RainbowParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 3;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t I32_FROM_VERSION = 29;
    static constexpr int32_t OLDER_STREAMS_I32 = 65536;

    RGBData colour = PARAMETER_DEFAULT_COLOUR;
    uint32_t cycleValue = 0;        // "Loop time"
    bool timeFlag = false;
    uint32_t u32 = 0;
    int32_t i32 = 0;                // a change of 0 is no change
    uint8_t direction = 0;          // "Direction"
    uint8_t threeValued = 0;
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;

    bool operator==(const RainbowParameters&) const = default;
    void mergeFrom(const RainbowParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 4.
struct StrobeParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 4;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData colour = PARAMETER_DEFAULT_COLOUR;   // "Colour"
    int32_t loopTime = 0;                        // "Loop time"
    int32_t secondI32 = 0;
    uint8_t flag = 0;

    bool operator==(const StrobeParameters&) const = default;
    void mergeFrom(const StrobeParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 5.
struct ShimmerParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 5;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 1
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 2
    int32_t speed = 0;                                 // milliseconds
    uint32_t density = 0;                              // "Density", 16.16 fixed point

    bool operator==(const ShimmerParameters&) const = default;
    void mergeFrom(const ShimmerParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 6.
struct ColourSequenceParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 6;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    std::vector<RGBData> colours;   // "Colour" by index; "Colour count" is the length
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;
    uint8_t direction = 0;          // "Direction"
    uint8_t mode = 0;               // three-valued

    bool operator==(const ColourSequenceParameters&) const = default;
    void mergeFrom(const ColourSequenceParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 7.
struct ChaseParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 7;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t U32_FROM_VERSION = 353;

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 2
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 1
    uint32_t cycleValue = 0;                           // "Loop time"
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;
    bool timeFlag = false;
    uint32_t u32 = 0;
    uint16_t style = 0;                                // "Style", seven-valued
    uint8_t direction = 0;                             // "Direction", 0-2
    uint8_t flag = 0;
    uint16_t density = 0;                              // "Density" × 100
    uint16_t lastU16 = 0;

    bool operator==(const ChaseParameters&) const = default;
    void mergeFrom(const ChaseParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kinds 8 (white: byte 0 of the colour is "Intensity", byte 4 "Temperature") and 11
// (single colour: "Colour"). Kind 8 of streams before 111 holds an older white record.
struct SingleColourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 11;
    static constexpr int32_t WHITE_KIND = 8;
    static constexpr bool isKind(int32_t k) { return k == WHITE_KIND || k == KIND; }
    static constexpr uint16_t WHITE_RECORD_BEFORE = 111;

    RGBData colour = PARAMETER_DEFAULT_COLOUR;
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    uint16_t style = 0;             // seven-valued
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;
    uint32_t u32 = 0;
    uint8_t flag = 0;
    uint16_t thirdU16 = 0;
    uint16_t fourthU16 = 0;

    bool operator==(const SingleColourParameters&) const = default;
    void mergeFrom(const SingleColourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;

    // What a value of the legacy kind 0 becomes.
    static SingleColourParameters legacyDefaults();

private:
    void readWhiteRecord(InStream& in);
};

// Kind 9.
struct FlickerParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 9;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    ColourGradient gradient;
    int32_t period = 0;             // "Style"
    uint16_t firstU16 = 0;
    uint8_t flag = 0;
    std::array<uint16_t, 4> fourU16{};
    bool legacyFlag = false;        // cleared by every merge

    bool operator==(const FlickerParameters&) const = default;
    void mergeFrom(const FlickerParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 10.
struct ColourPairParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 10;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;
    uint8_t flag = 0;

    bool operator==(const ColourPairParameters&) const = default;
    void mergeFrom(const ColourPairParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 12.
struct SingleChaseParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 12;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 2
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 1
    bool timeFlag = false;
    uint32_t cycleValue = 0;                           // "Loop time"
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;
    uint16_t style = 0;                                // seven-valued
    uint8_t direction = 0;                             // "Direction", 0-2
    uint16_t thirdU16 = 0;
    uint8_t flag = 0;
    uint16_t density = 0;                              // "Density" × 100
    uint16_t lastU16 = 0;

    bool operator==(const SingleChaseParameters&) const = default;
    void mergeFrom(const SingleChaseParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 13.
struct TwoColourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 13;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;

    bool operator==(const TwoColourParameters&) const = default;
    void mergeFrom(const TwoColourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 14: named 32-bit values, each set or not. The stream counts them in 16 bits.
struct NamedValueParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 14;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr std::size_t MAX_ENTRIES = 0xffff;

    struct Entry
    {
        QString name;
        std::optional<uint32_t> value;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;

    bool operator==(const NamedValueParameters&) const = default;
    // An empty change empties the list; otherwise each set entry of the change replaces
    // the value of that name or is appended (std::length_error past MAX_ENTRIES).
    void mergeFrom(const NamedValueParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 15: a DMX recording played over a range.
struct DmxRecordingParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 15;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    uint32_t recordingId = 0xffffffff;   // a DmxRecording (array 55)
    bool timeFlag = false;
    uint32_t cycleValue = 1;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;

    bool operator==(const DmxRecordingParameters&) const = default;
    void mergeFrom(const DmxRecordingParameters& change);
    // The recording and the range decide the frames, not the loop settings.
    bool fragmentFieldsDiffer(const DmxRecordingParameters& other) const;
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 100: a static scene (array 6), kept in the payload bytes.
struct StaticSceneParameters
{
    static constexpr bool INLINE = true;
    static constexpr int32_t KIND = 100;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    uint32_t staticSceneId = 0;

    bool operator==(const StaticSceneParameters&) const = default;
    void mergeFrom(const StaticSceneParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kinds 300 and 301 (the first byte is a DaliScene id for 301), kept in the payload
// bytes. The DALI kinds 300-303 each carry a DALI fade-time code (0-15).
struct DaliByteParameters
{
    static constexpr bool INLINE = true;
    static constexpr int32_t KIND = 300;
    // The first byte of this kind is a DALI scene id.
    static constexpr int32_t SCENE_KIND = 301;
    static constexpr bool isKind(int32_t k) { return k == KIND || k == SCENE_KIND; }

    uint8_t value = 0;
    uint8_t fadeTimeCode = 0;

    bool operator==(const DaliByteParameters&) const = default;
    void mergeFrom(const DaliByteParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 302.
struct DaliColourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 302;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData colour{0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE};
    uint8_t fadeTimeCode = 0;

    bool operator==(const DaliColourParameters&) const = default;
    // The colour is copied whole when the change's differs from the unset colour and
    // from the target's.
    void mergeFrom(const DaliColourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 303, kept in the payload bytes.
struct DaliValueParameters
{
    static constexpr bool INLINE = true;
    static constexpr int32_t KIND = 303;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t VALUE_MARKER = 256;
    static constexpr uint16_t WIDE_VALUE_FROM = 305;

    uint8_t first = 0;
    uint16_t value = 0;   // 0-255
    uint8_t fadeTimeCode = 0;

    bool operator==(const DaliValueParameters&) const = default;
    void mergeFrom(const DaliValueParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// The operations of kinds 1-15, 100 and 300-303; null for any other kind.
const ParameterKindOps* simpleParameterRecordOps(int32_t kind);
