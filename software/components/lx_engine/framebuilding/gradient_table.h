#pragma once

#include <cstdint>
#include <vector>

#include "core/rgb_data.h"
#include "programming/colour_gradient.h"
#include "programming/colour_gradient_spans.h"

// A gradient's colour at every one of its 65,536 positions (without normalising), worked
// out once, for renderers that look a colour up for every pixel of every frame: a lookup
// gives exactly what ColourGradient::colourAt gives, without walking the gradient's points.
class GradientTable
{
public:
    GradientTable() = default;
    explicit GradientTable(const ColourGradient& gradient) { fill(gradient); }

    void fill(const ColourGradient& gradient)
    {
        m_colours.resize(POSITIONS);
        const GradientSpans spans(gradient);
        for (uint32_t position = 0; position < POSITIONS; ++position)
            m_colours[position] = spans.colourAt(uint16_t(position), false);
    }
    bool empty() const { return m_colours.empty(); }
    const RGBData& at(uint16_t position) const { return m_colours[position]; }

private:
    static constexpr uint32_t POSITIONS = 65536;
    std::vector<RGBData> m_colours;
};
