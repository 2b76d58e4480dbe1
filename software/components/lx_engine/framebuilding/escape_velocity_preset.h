#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <QtCore/QSize>

#include "core/rgb_data.h"

class Timeline;
struct EscapeParameters;
class PixelFrameWriter;

// Element kind 203: stars, single pixels, fly out of the centre of the matrix in random
// directions, turning from the background colour to the star colour as they leave it.
// Always 300 frames (10 seconds at 30 per second), whatever the element's duration. The
// parameter record's fields read here: firstColour (background), secondColour (star
// colour), count (stars) and u16 (seed).
namespace EscapeVelocityPreset {

constexpr uint32_t FRAME_COUNT = 300;

struct Star
{
    double x = 0;
    double y = 0;
    double angle = 0;
    double sine = 0;
    double cosine = 0;
    // 0 to 4: how far along its flight the star is at the first frame.
    double phase = 0;
};

// The stars of a seed, in star order.
std::vector<Star> makeStars(uint16_t count, uint16_t seed);

// One frame as colours by pixel index (y x width + x); a pixel without a star keeps the
// background. The frame buffer is sized once by the caller (width x height).
class StarField
{
public:
    StarField(const EscapeParameters& parameters, const QSize& matrixSize);

    void renderFrame(uint32_t frame);
    // The colour at a pixel of the last frame rendered.
    const RGBData& colourAt(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return background;
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        return frameStamps[index] == stamp ? frameColours[index] : background;
    }

    // The pixel indexes the last frame wrote, in the order the stars wrote them (an index
    // can come twice); every other pixel shows the background.
    const std::vector<uint32_t>& litPixels() const { return lit; }
    const RGBData& colourOfIndex(uint32_t index) const { return frameColours[index]; }
    const RGBData& backgroundColour() const { return background; }

private:
    RGBData background;
    RGBData starColour;
    int width;
    int height;
    double halfWidth;
    double halfHeight;
    double reach;
    std::vector<Star> stars;
    std::vector<RGBData> frameColours;
    // Which frame wrote each pixel; others show the background.
    std::vector<uint32_t> frameStamps;
    uint32_t stamp = 0;
    std::vector<uint32_t> lit;
};

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel);

} // namespace EscapeVelocityPreset
