#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/rgb_data.h"
#include "programming/colour_gradient.h"

class InStream;
class OutStream;

// The building blocks that the payload records of parameter values share: unset markers
// and their merges, colours taken from the legacy palette of old streams, and the framed
// colour lists and gradients.

// The values that mean "unchanged" in a change record, by field sort.
namespace ParameterMarker {
inline constexpr uint16_t U16 = 0xffff;
inline constexpr uint32_t U32 = 0xffffffff;
inline constexpr int32_t I32 = INT_MAX;
inline constexpr uint8_t FLAG = 2;           // a bool kept in a byte
inline constexpr uint8_t THREE_VALUED = 3;   // a byte of values 0-2
inline constexpr uint16_t SEVEN_VALUED = 7;  // a u16 of values 0-6
inline constexpr uint8_t BYTE = 255;         // a byte of values 0-254
inline constexpr uint32_t CYCLE = 0xffffffff;
inline constexpr uint8_t FADE_TIME_CODE = 16;
inline constexpr float FLOAT_INFINITY = std::numeric_limits<float>::infinity();
inline constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
} // namespace ParameterMarker

// How a value is being read: the stream version, its kind and, for streams before 351,
// the palette that holds its colours.
class ParameterReadContext
{
public:
    static constexpr uint16_t COLOURS_IN_STREAM_FROM = 351;

    ParameterReadContext(uint16_t version, int32_t kind, std::vector<RGBData> palette)
        : version(version), kind(kind), palette(std::move(palette))
    {
    }

    bool coloursInStream() const { return version >= COLOURS_IN_STREAM_FROM; }

    // A colour field: from the stream, or in older streams the palette entry given for
    // the field. An entry the palette lacks leaves the default colour.
    void readColour(InStream& in, RGBData& colour, std::size_t paletteEntry) const;
    // A colour list: from the stream (tag 6), or in older streams the whole palette.
    void readColourList(InStream& in, std::vector<RGBData>& colours) const;

    uint16_t version;
    int32_t kind;
    std::vector<RGBData> palette;
};

void writeColourList(OutStream& out, const std::vector<RGBData>& colours);
// A colour list framed by tag 6, as the stream holds it (the palette too).
void readStreamedColourList(InStream& in, std::vector<RGBData>& colours);
// The gradient's points framed by tag 185.
void writeGradient(OutStream& out, const ColourGradient& gradient);
void readGradient(InStream& in, ColourGradient& gradient);

// A bool that a change record may leave at FLAG: streamed as a bool.
void readFlag(InStream& in, uint8_t& flag);
void writeFlag(OutStream& out, uint8_t flag);

template <class T>
void mergeScalar(T& target, const T& change, const T& marker)
{
    if (change != marker)
        target = change;
}

// Copies each of the first five bytes whose set flag the change has, and sets that flag.
void mergeColour(RGBData& target, const RGBData& change);
// Replaced whole when the change holds points.
void mergeGradient(ColourGradient& target, const ColourGradient& change);
// The time flag follows the cycle value: both are copied when the cycle value is set.
void mergeCycle(bool& timeFlag, uint32_t& cycleValue, bool changeTimeFlag, uint32_t changeCycleValue);
// A range of two i32 where a change of one end never leaves the start after the end.
void mergeRange(int32_t& start, int32_t& end, int32_t changeStart, int32_t changeEnd);

// Contour angles of streams before 439 counted the other way round from another zero:
// contour types 0, 1, 2, 3, 6 and 8 store (450 - angle) mod 360 (remainder with the sign
// of the dividend); other types keep their angle.
inline constexpr uint16_t CONTOUR_ANGLE_CONVERTED_BEFORE = 439;
uint16_t convertedContourAngle(uint16_t angle, uint8_t contourType, uint16_t version);
