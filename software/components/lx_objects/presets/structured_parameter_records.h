#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QString>

#include "core/image.h"
#include "core/rgb_data.h"
#include "presets/custom_preset.h"
#include "presets/parameter_record_support.h"
#include "presets/parameter_records.h"
#include "presets/parameter_value.h"
#include "programming/colour_gradient.h"

// The payload records of the second parameter layouts (kinds 200-219): media, halo and
// wipe, blur and gradient, the pattern and noise families, dynamic text, the particle
// system and the custom-preset reference, with the contour, dynamic text and particle
// system records they share. Conventions as in parameter_records.h: fields in
// declaration order, flags a change record may leave unset are bytes streamed as bools,
// and each reader and writer gives its stream order.

// A colour whose five components are all chosen.
inline constexpr RGBData PARAMETER_COMPLETE_COLOUR{0, 0, 0, 255, 128, RGBData::COMPLETE};

// The shape along which an effect runs: a 16-bit type and the fields of that type.
// Types 9 and above carry nothing and are never equal; a change of type 9 leaves the
// whole contour unchanged, so a fresh contour (type NONE) is one.
struct ContourParameters
{
    static constexpr int32_t TAG = 194;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "ContourParameters";
    // The contour types, as the effect renderers draw them; type 7, the vignette, is
    // STRENGTH_TYPE below.
    static constexpr uint16_t LINEAR = 0;
    static constexpr uint16_t RADIAL = 1;
    static constexpr uint16_t ANGULAR = 2;
    static constexpr uint16_t BOX = 3;
    static constexpr uint16_t RANDOM = 4;
    static constexpr uint16_t UNIFORM = 5;
    static constexpr uint16_t MIRRORED_LINEAR = 6;
    static constexpr uint16_t RAY = 8;
    static constexpr uint16_t NONE = 9;
    static constexpr int16_t I16_MARKER = 0x7fff;
    static constexpr uint16_t LAST_U16_MARKER = 3;
    static constexpr uint32_t STRENGTH_MARKER = 0x20000;
    // Streams before this version could hold a third u16 above 8 in types 4 and 5.
    static constexpr uint16_t CLAMPED_FROM = 84;

    // The contour type whose one u32 is a strength; the others are classed below.
    static constexpr uint16_t STRENGTH_TYPE = 7;
    // Linear, radial, angular and box, then mirrored linear and ray.
    static bool hasAngle(uint16_t type) { return type <= BOX || type == MIRRORED_LINEAR || type == RAY; }
    static bool hasFourU16(uint16_t type) { return type == RANDOM || type == UNIFORM; }

    bool equals(const ContourParameters& other) const;
    bool operator==(const ContourParameters& other) const { return equals(other); }
    void assignFrom(const ContourParameters& change);
    // Framed with TAG.
    void read(InStream& in);
    void write(OutStream& out) const;
    // Turns the angle of a stream before 439 to the current convention.
    void convertAngle(uint16_t version) { angle = convertedContourAngle(angle, uint8_t(type), version); }

    uint16_t type = NONE;
    // Types 0-3, 6 and 8.
    uint16_t angle = 0;   // degrees
    int16_t i16 = 0;
    uint32_t u32 = 0;     // a change of 0 is no change
    uint16_t u16 = 0;
    // Types 4 and 5.
    std::array<uint16_t, 4> fourU16{};
    // Type 7: "Strength" in 16.16 fixed point.
    uint32_t strength = 0;
};

// One coded part of a dynamic text, framed by DynamicText::PART_TAG.
struct DynamicTextPart
{
    bool operator==(const DynamicTextPart&) const = default;

    static constexpr int32_t TYPE_NUMBER = 198;
    static constexpr const char* TYPE_NAME = "DynamicTextPart";
    // The part codes: a literal text, or a field (the time, the date or a text slot) that
    // the text names. Code 0 marks a change record's text as unset.
    static constexpr uint8_t UNSET = 0;
    static constexpr uint8_t LITERAL = 1;
    static constexpr uint8_t FIELD = 2;

    // Unframed: the kind, then the text.
    void read(InStream& in);
    void write(OutStream& out) const;

    uint8_t kind = 0;
    QString text;
};

// The text of a dynamic text element and its coded parts.
struct DynamicText
{
    static constexpr int32_t TAG = 197;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "DynamicText";
    static constexpr int32_t PART_TAG = DynamicTextPart::TYPE_NUMBER;

    // A change record whose first part has kind 0 leaves the text alone.
    bool firstPartIsKindZero() const { return !parts.empty() && parts.front().kind == DynamicTextPart::UNSET; }
    bool operator==(const DynamicText&) const = default;
    // Framed with TAG.
    void read(InStream& in);
    void write(OutStream& out) const;

    QString text;
    std::vector<DynamicTextPart> parts;
};

// How a dynamic text is drawn onto its pixels. Every field has an unset marker, a value no
// real setting uses, by which a change record says that it leaves the field alone.
struct TextProperties
{
    static constexpr int32_t TAG = 195;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "TextProperties";

    static constexpr int32_t UNSET_FONT = -8;
    static constexpr int32_t UNSET_SCROLL_DIRECTION = 5;
    static constexpr uint8_t UNSET_FLAG = 2;
    static constexpr int32_t UNSET_ALIGNMENT = 3;
    static constexpr int32_t UNSET_ROTATION = 2;
    static constexpr int32_t UNSET_VERTICAL_OFFSET = INT_MAX;
    static constexpr int32_t UNSET_SLOT_UPDATE_MODE = 3;
    static constexpr uint16_t UNSET_EDGE_FADE = 0xffff;

    bool operator==(const TextProperties&) const = default;
    // Takes every field the source sets, that is every field not at its marker.
    void merge(const TextProperties& source);
    // Framed with TAG. The four small 32-bit fields travel as one byte each.
    void read(InStream& in);
    void write(OutStream& out) const;

    // A FontData (array 11); -1 none, nothing is drawn.
    int32_t fontId = -1;
    // 0 right to left, 1 left to right, 2 top to bottom, 3 bottom to top, 4 standing.
    int32_t scrollDirection = 0;
    // Repeats end to end without a gap instead of single passes.
    uint8_t continuous = 0;
    // 0 left, 1 centre, 2 right.
    int32_t alignment = 0;
    // 0 upright, 1 a quarter turn anticlockwise.
    int32_t rotation = 0;
    uint8_t flipVertical = 0;
    uint8_t flipHorizontal = 0;
    // Pixels by which a sideways-moving or standing text is shifted vertically.
    int32_t verticalOffset = 0;
    // What a text-slot change does: 0 rebuild at once; 1 at once when standing or
    // continuous, otherwise marked pending; 2 nothing.
    int32_t slotUpdateMode = 0;
    // Width in pixels of the fade at the edges a moving text crosses; 0 none.
    uint16_t edgeFade = 4;
};

// Kind 210's record. Copies share the image.
struct ParticleSystem
{
    static constexpr int32_t TAG = 273;
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 210;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t FLAG_FROM = 90;

    bool operator==(const ParticleSystem& other) const;
    // The change applies as a whole when it differs from a fresh system and from this one.
    void mergeFrom(const ParticleSystem& change);
    bool fragmentFieldsDiffer(const ParticleSystem& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
    // The same without the TAG frame; the flag is stored from FLAG_FROM on.
    void readFields(InStream& in, uint16_t version);
    void writeFields(OutStream& out) const;
    // The image as width, height, format and the first plane's bytes. A size whose plane
    // is more than the stream still holds raises the stream's read error; bytes of another
    // length than the plane (or a size or format that gives none) leave the image empty.
    static void readImage(InStream& in, Image& image);
    static void writeImage(OutStream& out, const Image& image);
    static bool sameImage(const Image& a, const Image& b);

    uint32_t firstU32 = 2000;
    uint32_t secondU32 = 2000;
    uint32_t thirdU32 = 20;
    uint16_t u16 = 0;
    float firstFloat = 100.0f;
    Image image;
    RGBData firstColour{0, 0, 0, 0, 128, RGBData::COMPLETE};
    QPointF firstPoint;
    QPointF secondPoint;
    std::array<float, 4> fourFloats{100.0f, 0.0f, 0.0f, 360.0f};
    QPointF thirdPoint;
    std::array<float, 5> fiveFloats{};
    std::array<float, 3> threeFloats{0.15f, 0.75f, 0.0f};
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;
    RGBData thirdColour = PARAMETER_DEFAULT_COLOUR;
    bool flag = false;
    uint16_t secondU16 = 4;
    std::array<float, 3> lastFloats{0.2f, 0.0f, 0.75f};
};

// Kind 200: a media clip (array 7) played over a range.
struct MediaParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 200;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    uint32_t mediaClipId = 0xffffffff;
    bool timeFlag = false;
    uint32_t cycleValue = 1;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    uint8_t direction = 0;               // "Direction", 0-2
    uint16_t u16 = 0;
    uint8_t reflectVertically = 0;       // "Reflect vertically"
    uint8_t reflectHorizontally = 0;     // "Reflect horizontally"
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t d = 0;
    uint16_t lastU16 = 0;
    uint8_t lastByte = 0;

    bool operator==(const MediaParameters&) const = default;
    void mergeFrom(const MediaParameters& change);
    bool fragmentFieldsDiffer(const MediaParameters& other) const;
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 201: rainbow halo and wipe.
struct RainbowContourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 201;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData colour = PARAMETER_DEFAULT_COLOUR;
    bool timeFlag = false;
    uint32_t cycleValue = 0;     // "Loop time"
    ContourParameters contour;
    uint8_t direction = 0;       // "Direction", 0-2

    bool operator==(const RainbowContourParameters&) const = default;
    void mergeFrom(const RainbowContourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 202: colour blur, gradient and vignette.
struct GradientContourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 202;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    ColourGradient gradient;
    ContourParameters contour;   // "Style" follows its type

    bool operator==(const GradientContourParameters&) const = default;
    void mergeFrom(const GradientContourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 203: escape velocity.
struct EscapeParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 203;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t OLDER_STREAMS_U16 = 12345;

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour"
    uint16_t speed = 0;                                // "Speed"
    uint16_t count = 0;                                // "Count"
    uint16_t u16 = 0;
    uint8_t flag = 0;
    float fraction = 0;

    bool operator==(const EscapeParameters&) const = default;
    void mergeFrom(const EscapeParameters& change);
    bool fragmentFieldsDiffer(const EscapeParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 204: halo, radar, decay, stripes, wipe and yin-yang.
struct TwoColourContourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 204;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 2
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 1
    bool timeFlag = false;
    uint32_t cycleValue = 0;                           // "Loop time"
    uint16_t u16 = 0;
    ContourParameters contour;
    uint16_t style = 0;                                // "Style", 0-6
    uint16_t density = 0;                              // "Density" x 100
    uint8_t rotation = 0;                              // "Rotation direction", 0-2
    uint8_t flag = 0;

    bool operator==(const TwoColourContourParameters&) const = default;
    void mergeFrom(const TwoColourContourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 205.
struct WordParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 205;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;
    std::array<uint32_t, 4> fourU32{};
    uint16_t lastU16 = 0;

    bool operator==(const WordParameters&) const = default;
    void mergeFrom(const WordParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 206: a custom preset (array 10) and its values.
struct CustomPresetReferenceParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 206;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    uint32_t customPresetId = 0;
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    CustomPresetValueMap valueMap;

    bool operator==(const CustomPresetReferenceParameters&) const = default;
    void mergeFrom(const CustomPresetReferenceParameters& change);
    bool fragmentFieldsDiffer(const CustomPresetReferenceParameters& other) const;
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 207: noise families (amorphous, cold water, colour storm, magma, neo, plasma).
struct NoiseParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 207;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t FLOATS_FROM = 356;
    static constexpr uint16_t BYTE_FROM = 379;

    ColourGradient gradient;
    bool timeFlag = false;
    uint32_t cycleValue = 0;    // "Loop time" or "Speed"
    uint16_t u16 = 0;
    float scale = 0;            // "Scale"
    float secondFloat = 0;
    float thirdFloat = 0;
    uint16_t secondU16 = 0;
    uint8_t byte = 0;
    uint16_t lastU16 = 0;

    bool operator==(const NoiseParameters&) const = default;
    void mergeFrom(const NoiseParameters& change);
    bool fragmentFieldsDiffer(const NoiseParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 208: dynamic text elements of timelines.
struct DynamicTextParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 208;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t COLOURS_FROM = 103;

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    // The element's number among its timeline's dynamic texts (0-99).
    uint16_t dynamicTextId = 0;
    DynamicText dynamicText;
    TextProperties textProperties;

    bool operator==(const DynamicTextParameters&) const = default;
    void mergeFrom(const DynamicTextParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 209: colour sequences along a contour.
struct ColourSequenceContourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 209;
    static constexpr bool isKind(int32_t k) { return k == KIND; }
    static constexpr uint16_t LAST_FLAG_FROM = 100;

    std::vector<RGBData> colours;   // "Colour" by index
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint8_t mode = 0;               // 0-2
    ContourParameters contour;      // "Angle" is its angle
    uint8_t lastFlag = 0;           // "Direction": on unless 1

    bool operator==(const ColourSequenceContourParameters&) const = default;
    void mergeFrom(const ColourSequenceContourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kinds 211 (outbreak) and 212.
struct OutbreakParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 211;
    static constexpr int32_t SECOND_KIND = 212;
    static constexpr bool isKind(int32_t k) { return k == KIND || k == SECOND_KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 2
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 3
    RGBData thirdColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 1
    bool timeFlag = false;
    uint32_t cycleValue = 0;                           // "Loop time"
    uint16_t density = 0;                              // "Density" x 1000
    float firstFloat = 0;
    float secondFloat = 0;
    uint32_t u32 = 0;
    uint8_t flag = 0;
    uint16_t lastU16 = 0;

    bool operator==(const OutbreakParameters&) const = default;
    void mergeFrom(const OutbreakParameters& change);
    bool fragmentFieldsDiffer(const OutbreakParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 213.
struct SingleColourSpreadParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 213;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData colour = PARAMETER_DEFAULT_COLOUR;
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    uint16_t u16 = 0;
    float firstFloat = 0;
    float secondFloat = 0;
    uint32_t u32 = 0;
    uint8_t flag = 0;
    uint16_t lastU16 = 0;

    bool operator==(const SingleColourSpreadParameters&) const = default;
    void mergeFrom(const SingleColourSpreadParameters& change);
    bool fragmentFieldsDiffer(const SingleColourSpreadParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 214: the dotted pattern.
struct DotPatternParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 214;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    ColourGradient gradient;    // "Colour" 1-3 at 0, 1/3 and 2/3
    bool timeFlag = false;
    uint32_t cycleValue = 0;    // "Loop time"
    int32_t i32 = 0;            // fade time in milliseconds
    uint8_t firstByte = 0;      // steps per loop
    uint8_t secondByte = 0;
    uint8_t width = 0;          // "Width"
    uint8_t height = 0;         // "Height"
    uint8_t fifthByte = 0;
    uint16_t lastU16 = 0;

    bool operator==(const DotPatternParameters&) const = default;
    void mergeFrom(const DotPatternParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 215.
struct GradientWordParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 215;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    ColourGradient gradient;
    bool timeFlag = false;
    uint32_t cycleValue = 0;
    uint16_t u16 = 0;
    uint8_t byte = 0;
    uint16_t secondU16 = 0;
    uint16_t thirdU16 = 0;

    bool operator==(const GradientWordParameters&) const = default;
    void mergeFrom(const GradientWordParameters& change);
    bool fragmentFieldsDiffer(const GradientWordParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 216.
struct GradientColourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 216;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    ColourGradient gradient;
    // Copied whole, only by a change with all five components chosen.
    RGBData colour = PARAMETER_COMPLETE_COLOUR;
    bool timeFlag = false;
    uint32_t cycleValue = 1;
    std::array<uint16_t, 5> fiveU16{20, 20, 20, 40, 0};

    bool operator==(const GradientColourParameters&) const = default;
    void mergeFrom(const GradientColourParameters& change);
    bool fragmentFieldsDiffer(const GradientColourParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 217: raindrops, steam cloud and sunshot.
struct DropsParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 217;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    bool timeFlag = false;
    uint32_t cycleValue = 0;                     // "Loop time", or the period that "Density" sets
    RGBData colour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 1, the background
    ColourGradient gradient;                     // "Colour" 2 and 3, the ring colours
    int32_t i32 = 0;                             // drop life in milliseconds
    float value = 0;                             // ring speed
    uint16_t p = 0;                              // ring width
    uint16_t q = 0;                              // drop count: "Density" x 100 or "Count"
    uint16_t r = 0;                              // seed
    uint16_t s = 0;                              // antialias
    uint16_t t = 0;                              // fade
    uint16_t u = 0;                              // colour mode
    uint16_t v = 0;                              // ring mode

    bool operator==(const DropsParameters&) const = default;
    void mergeFrom(const DropsParameters& change);
    bool fragmentFieldsDiffer(const DropsParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 218: single halo and wipe.
struct SingleContourParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 218;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    RGBData firstColour = PARAMETER_DEFAULT_COLOUR;    // "Colour" 2
    RGBData secondColour = PARAMETER_DEFAULT_COLOUR;   // "Colour" 1
    bool timeFlag = false;
    uint32_t cycleValue = 0;                           // "Loop time"
    uint16_t u16 = 0;
    ContourParameters contour;
    uint8_t threeValued = 0;
    uint16_t sevenValued = 0;
    uint8_t flag = 0;
    std::array<uint16_t, 2> twoU16{};

    bool operator==(const SingleContourParameters&) const = default;
    void mergeFrom(const SingleContourParameters& change);
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// Kind 219: aurora, barcode, curtains and fluctuation.
struct ColourListWaveParameters
{
    static constexpr bool INLINE = false;
    static constexpr int32_t KIND = 219;
    static constexpr bool isKind(int32_t k) { return k == KIND; }

    std::vector<RGBData> colours;   // "Colour"
    bool timeFlag = false;
    uint32_t cycleValue = 0;        // "Loop time" or "Speed"
    uint16_t firstU16 = 0;
    uint16_t secondU16 = 0;
    uint8_t firstFlag = 0;
    uint16_t thirdU16 = 0;
    uint32_t firstU32 = 0;
    uint32_t secondU32 = 0;
    uint8_t secondFlag = 0;
    std::array<uint16_t, 2> twoU16{};

    bool operator==(const ColourListWaveParameters&) const = default;
    void mergeFrom(const ColourListWaveParameters& change);
    bool fragmentFieldsDiffer(const ColourListWaveParameters& other) const { return !(*this == other); }
    void read(InStream& in, const ParameterReadContext& context);
    void write(OutStream& out) const;
};

// The operations of kinds 200-219; null for other kinds.
const ParameterKindOps* structuredParameterRecordOps(int32_t kind);
