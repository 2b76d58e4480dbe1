#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framebuilding/renderer_random.h"

struct ContourParameters;

// The shape along which a two-dimensional effect runs, as the renderers read it.
struct EffectShape
{
    enum Kind : uint16_t
    {
        Linear = 0,
        Radial = 1,
        Angular = 2,
        Box = 3,
        Random = 4,
        Uniform = 5,
        MirroredLinear = 6,
        Vignette = 7,
        Ray = 8,
        None = 9,
    };
    enum RepeatMode : uint16_t
    {
        Clamp = 0,
        Repeat = 1,
        Mirror = 2,
    };

    // The stored contour of a preset: types 0-3, 6 and 8 carry angle, twist, repeat and
    // repeat mode; types 4 and 5 four 16-bit words laid over angle, twist and repeat (the
    // seed in the last); type 7 its power over angle and twist.
    static EffectShape fromContour(const ContourParameters& contour);

    // The random and uniform kinds' seed.
    uint16_t seed() const { return uint16_t(repeat >> 16); }
    // The vignette's 16.16 power: angle and twist read as one u32.
    uint32_t power() const { return uint32_t(angle) | uint32_t(uint16_t(twist)) << 16; }

    uint16_t kind = None;
    uint16_t spare = 0;
    uint16_t angle = 0;
    int16_t twist = 0;
    // 16.16 number of repeats.
    uint32_t repeat = 0;
    uint16_t repeatMode = Clamp;
    // 1 makes the radial kind measure to the half diagonal.
    int16_t cornerFlag = 0;

    bool operator==(const EffectShape&) const = default;
};
static_assert(sizeof(EffectShape) == 16);

// Maps every pixel of a width x height matrix to a position 0..1 under a shape. The
// default field maps every pixel to 0. The random kind draws from the field's own
// generator at every valueAt, seeded by init.
//
// The other kinds give every pixel the same position frame after frame, and the renderers
// ask for every pixel of the matrix each frame: the positions of a shape and matrix size
// are worked out once for all pixels and kept (a few of the shapes and sizes met last, per
// thread) for the fields that init later gives the same shape and size.
class ShapeField
{
public:
    ShapeField() = default;

    void init(const EffectShape& shape, uint32_t width, uint32_t height);
    double valueAt(int32_t x, int32_t y)
    {
        if (m_values && uint32_t(x) < m_width && uint32_t(y) < m_height)
            return m_values[size_t(uint32_t(y)) * m_width + uint32_t(x)];
        return computeAt(x, y);
    }

    const EffectShape& shape() const { return m_shape; }
    double extent() const { return m_extent; }
    int32_t offsetX() const { return m_offsetX; }
    int32_t offsetY() const { return m_offsetY; }

private:
    double computeAt(int32_t x, int32_t y);
    double line(double px, double py) const;
    double repeated(double v) const;

    EffectShape m_shape{9, 0, 0, 0, 0, 0, 0};
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    double m_extent = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    double m_length = 1;
    double m_power = 5.0 / 11.0;
    double m_twist = 0;
    double m_sine = 0;
    double m_cosine = 1;
    // The length of one repetition (1 / repeats), worked out once.
    double m_repeatPeriod = 0;
    Rand15 m_random;
    // The positions of every pixel, row by row, when they are kept; null otherwise.
    std::shared_ptr<const std::vector<double>> m_table;
    const double* m_values = nullptr;
};
