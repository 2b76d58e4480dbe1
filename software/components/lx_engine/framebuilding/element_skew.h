#pragma once

#include <cstdint>
#include <vector>

#include "programming/look.h"

class TimelineEl;

// Spreads one transition over the fixture elements of a timeline element: each element
// keeps a share of the fade as its own fade and waits out a delay from the rest, by its
// index in a list (look kinds, the look's spread modes 1-6) or by its cell in a pixel
// matrix (preset kinds 200-219, shape modes 1-7: 1 linear, 2 and 3 radial out and in,
// 4 and 7 angular, 5 and 6 from and to a centre line). Built once per element, then read.
class ElementSkew
{
public:
    // width: the matrix width or the index count; height: the matrix height or -1.
    ElementSkew(const TimelineEl& element, uint32_t elementId, int32_t width, int32_t height);
    // Shape modes 1-7 given directly: first the angle (degrees), second the percentage of
    // the fade that every element keeps.
    ElementSkew(int32_t mode, int32_t first, int32_t second, int32_t width, int32_t height);

    // Fade and delay in 10 ms units; the caller resets delay to 0 before each call.
    void forIndex(uint32_t index, int32_t& fade, int32_t& delay) const;
    void forCell(int32_t x, int32_t y, int32_t& fade, int32_t& delay) const;

    int32_t mode() const { return m_mode; }
    const std::vector<uint32_t>& steps() const { return m_steps; }

private:
    void initShape(int32_t angle, int32_t percent);

    // Look kinds: the spread settings, held as a look's.
    bool m_lookKind = false;
    Look m_spread;
    // Shape modes.
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    double m_length = 0;
    double m_extent = 0;
    double m_halfDiagonal = 0;
    int32_t m_startAngle = 0;
    uint32_t m_percent = 100;

    int32_t m_mode = 0;
    int32_t m_width = 0;
    int32_t m_height = -1;
    std::vector<uint32_t> m_steps;
};
