#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/rgb_data.h"
#include "programming/colour_gradient.h"

// How a colour gradient interpolates between two of its points, and a gradient's points
// laid out flat with what that needs worked out once. ColourGradient::colourAt works
// through the same steps, so a renderer that looks up many colours of one gradient in a
// frame gets exactly the colours colourAt gives, without a map search or a division per
// lookup.
namespace ColourGradientSpans {

// A point's colour with its brightness level and its red, green and blue at full
// brightness (× 65536 / level; black stays black), and the colour maximised.
struct End
{
    RGBData colour;
    RGBData maximised;
    uint32_t level = 0;
    int full[3] = {0, 0, 0};
};

// Without normalise only the colour is taken: the rest is left as it is.
inline End endOf(const RGBData& colour, bool normalise = true)
{
    End end;
    end.colour = colour;
    if (!normalise)
        return end;
    end.maximised = colour;
    end.maximised.maximise();
    end.level = colour.brightnessLevel();
    const uint8_t components[3] = {colour.red, colour.green, colour.blue};
    for (int i = 0; i < 3; ++i)
        end.full[i] = end.level == 0 ? 0 : int(uint32_t(components[i]) * 65536u / end.level);
    return end;
}

inline int step(int start, int end, float x)
{
    return std::min(start + int(float(end - start) * x), 255);
}

// The colour on a point (or beyond the end points).
inline RGBData onPoint(const End& point, bool normalise, uint32_t* levelOut)
{
    if (!normalise)
        return point.colour;
    if (levelOut)
        *levelOut = point.level;
    return point.maximised;
}

// The colour at x (0..1) between two points.
inline RGBData between(const End& start, const End& end, float x, bool normalise, uint32_t* levelOut)
{
    RGBData result(0, 0, 0, 255, 0, RGBData::COMPLETE);
    if (normalise) {
        result.red = uint8_t(step(start.full[0], end.full[0], x));
        result.green = uint8_t(step(start.full[1], end.full[1], x));
        result.blue = uint8_t(step(start.full[2], end.full[2], x));
        if (levelOut) {
            const int64_t startLevel = start.level;
            const int64_t endLevel = end.level;
            *levelOut = uint32_t(startLevel + int64_t(float(endLevel - startLevel) * x));
        }
    } else {
        result.red = uint8_t(step(start.colour.red, end.colour.red, x));
        result.green = uint8_t(step(start.colour.green, end.colour.green, x));
        result.blue = uint8_t(step(start.colour.blue, end.colour.blue, x));
    }
    result.level = uint8_t(step(start.colour.level, end.colour.level, x));
    return result;
}

} // namespace ColourGradientSpans

// A gradient's points in ascending position, for the lookups of one frame.
class GradientSpans
{
public:
    GradientSpans() = default;
    explicit GradientSpans(const ColourGradient& gradient) { fill(gradient); }

    void fill(const ColourGradient& gradient)
    {
        m_positions.clear();
        m_ends.clear();
        m_positions.reserve(gradient.gradientPoints.size());
        m_ends.reserve(gradient.gradientPoints.size());
        for (const auto& [position, point] : gradient.gradientPoints) {
            m_positions.push_back(position);
            m_ends.push_back(ColourGradientSpans::endOf(point.colour));
        }
    }

    // What ColourGradient::colourAt gives for the gradient filled in.
    RGBData colourAt(uint16_t position, bool normalise, uint32_t* levelOut = nullptr) const
    {
        using namespace ColourGradientSpans;
        const size_t count = m_positions.size();
        if (count == 0)
            return RGBData();
        const size_t after = size_t(std::upper_bound(m_positions.begin(), m_positions.end(), position) - m_positions.begin());
        if (after == count)
            return onPoint(m_ends[count - 1], normalise, levelOut);
        if (after == 0)
            return onPoint(m_ends[0], normalise, levelOut);
        if (m_positions[after - 1] == position)
            return onPoint(m_ends[after - 1], normalise, levelOut);
        const float x = float(position - m_positions[after - 1]) / float(m_positions[after] - m_positions[after - 1]);
        return between(m_ends[after - 1], m_ends[after], x, normalise, levelOut);
    }

private:
    std::vector<uint16_t> m_positions;
    std::vector<ColourGradientSpans::End> m_ends;
};
