#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "archive/persistent_class.h"
#include "core/rgb_data.h"

class InStream;
class OutStream;

// The colour ramp of effect presets: colour points at 16-bit positions, each with an id
// that stays with it while it exists, so that preset parameters can name a point.
// Owners frame the points with tag 185.
class ColourGradient : public Archive::PersistentValue<185, "ColourGradient">
{
public:
    struct Point
    {
        uint32_t id = 0;
        RGBData colour;
        uint16_t value = 0;
    };

    // The point counts of the stream form are 16 bits, so a gradient holds at most this
    // many points (one position is left without).
    static constexpr std::size_t MAX_POINTS = 0xffff;
    // Ids are streamed in 16 bits.
    static constexpr uint32_t MAX_STREAMED_ID = 0xffff;
    // The value of points added through pointIndex.
    static constexpr uint16_t ADDED_POINT_VALUE = 0x8000;

    bool isSet() const { return !gradientPoints.empty(); }
    void clear();

    // The id of the point at the position, adding the point when there is none. A new
    // point takes the colour when it is complete, else the colour of the point after it
    // (the last point when none lies after, white in an empty gradient) and the id one
    // above the largest (the lowest free one when that would not fit the stream). Raises
    // std::length_error when a new point would exceed MAX_POINTS.
    uint32_t pointIndex(uint16_t position, const RGBData& colour);
    // Raises std::runtime_error "Invalid colour gradient point lookup" for an unknown id.
    const Point& pointAt(uint32_t id) const;
    // Replaces the colour of the point with that id (its value stays); the id must exist.
    void setPoint(uint32_t id, const RGBData& colour);

    // The colour at a position: the nearest point's outside the points, else interpolated
    // between the two around it. With normalise set, colours are taken at full brightness
    // and their brightness level (0x10000 full) goes to levelOut.
    RGBData colourAt(uint16_t position, bool normalise, uint32_t* levelOut = nullptr) const;

    // The points, unframed. The reader adds to the points it finds; callers read into
    // empty gradients.
    void readPoints(InStream& in);
    void writePoints(OutStream& out) const;
    void read(InStream& in) { readPoints(in); }
    void write(OutStream& out) const { writePoints(out); }

    // Points and ids; the colour cache is not compared.
    bool operator==(const ColourGradient& other) const;
    bool operator!=(const ColourGradient& other) const { return !(*this == other); }

    std::map<uint16_t, Point> gradientPoints;
    std::map<int32_t, uint16_t> idToPosition;
    // Colours sampled from the points by their users; every change of the points empties
    // it, and nothing here fills it.
    std::map<uint16_t, RGBData> colourCache;

private:
    uint32_t nextPointId() const;
};

// How randomColourList varies a base colour.
struct RandomColourSettings
{
    RandomColourSettings(int32_t count, int32_t seed) : seed(seed), count(count) {}

    int32_t seed = 0;
    // Used when its red, green and blue are all set; otherwise a random one is drawn.
    RGBData baseColour;
    // Spreads are fractions of the full range of hue, saturation and value.
    double hueSpread = 1.0;
    double saturationSpread = 0.0;
    double valueSpread = 0.0;
    int32_t count = 0;
};

// Two colours for a preset's random settings; the same seed gives the same pair.
struct RandomColourPair
{
    RGBData first;
    RGBData second;
};
RandomColourPair randomColourPair(int32_t seed);

// count colours around a base colour (none for a count of 0 or less); the same settings
// give the same list.
std::vector<RGBData> randomColourList(const RandomColourSettings& settings);
