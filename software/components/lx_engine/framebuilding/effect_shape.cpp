/*
 * Gives each pixel of a matrix a position within an effect shape. `init` derives the constants of
 * the shape and size, and `computeAt` turns a pixel into a position using them, so `init` must
 * come first. For kinds whose positions do not change, `init` then runs `computeAt` over the whole
 * matrix and shares the table through a small per-thread list. `m_values` stays null when there is
 * no table: for random and uniform shapes, unknown kinds, and empty or very large matrices.
 */
#include "framebuilding/effect_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "presets/structured_parameter_records.h"

namespace EffectShapeMaths {
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}
constexpr int32_t UNIFORM_OFFSET_MAX = 511;

// The kept positions of one shape over one matrix size.
struct KeptField
{
    EffectShape shape;
    uint32_t width = 0;
    uint32_t height = 0;
    // Shared ownership lets a field go on using its table after the list has dropped the entry.
    std::shared_ptr<const std::vector<double>> values;
};
// A few matrices of a few shapes run at once; larger matrices than this are worked out
// pixel by pixel, so that a thread keeps at most a few megabytes.
constexpr size_t KEPT_FIELDS = 8;
// 262144 pixels, such as 512 by 512, which is 2 MiB of doubles per table.
constexpr uint64_t KEPT_PIXELS_MAX = 1u << 18;

// Most recently used last.
std::vector<KeptField>& keptFields()
{
    thread_local std::vector<KeptField> fields;
    return fields;
}

// The random kind draws anew at every pixel, the uniform one is the same everywhere.
bool keepsPositions(uint16_t kind)
{
    // A kind added to `computeAt` may be listed here only if its result depends on nothing but
    // shape, size and pixel, the things a kept table is matched by.
    switch (kind) {
    case EffectShape::Linear:
    case EffectShape::Radial:
    case EffectShape::Angular:
    case EffectShape::Box:
    case EffectShape::MirroredLinear:
    case EffectShape::Vignette:
    case EffectShape::Ray:
        return true;
    default:
        return false;
    }
}
} // namespace EffectShapeMaths

EffectShape EffectShape::fromContour(const ContourParameters& contour)
{
    EffectShape shape;
    shape.kind = contour.type;
    // The contour's fields are read differently per kind. Random and uniform join two 16-bit words
    // into `repeat`, low word first: 2 and 1 give 65538. Vignette splits `strength`: 0x00018000
    // gives angle 0x8000 and twist 1.
    switch (contour.type) {
    case Random:
    case Uniform:
        shape.angle = contour.fourU16[0];
        shape.twist = int16_t(contour.fourU16[1]);
        shape.repeat = uint32_t(contour.fourU16[2]) | uint32_t(contour.fourU16[3]) << 16;
        break;
    case Vignette:
        shape.angle = uint16_t(contour.strength);
        shape.twist = int16_t(uint16_t(contour.strength >> 16));
        break;
    default:
        shape.angle = contour.angle;
        shape.twist = contour.i16;
        shape.repeat = contour.u32;
        shape.repeatMode = contour.u16;
        break;
    }
    return shape;
}

void ShapeField::init(const EffectShape& shape, uint32_t width, uint32_t height)
{
    using namespace EffectShapeMaths;
    m_shape = shape;
    m_width = width;
    m_height = height;
    m_table.reset();
    m_values = nullptr;
    // In float, as the repetition has always been measured.
    m_repeatPeriod = double(65536.0f / float(shape.repeat));
    const double w = width;
    const double h = height;
    switch (shape.kind) {
    case EffectShape::Radial:
        m_extent = shape.cornerFlag == 1 ? std::sqrt(w * w + h * h) / 2 : h / 2;
        break;
    case EffectShape::Box:
        m_extent = std::min(w, h) / 2;
        break;
    case EffectShape::Random:
        // Seeded once here; each `computeAt` then draws the next number, so a pixel's value
        // depends on the order of the calls.
        m_random.seed(shape.seed());
        break;
    case EffectShape::Uniform: {
        MinstdDraws generator(shape.seed());
        // The order of the two draws matters: the first belongs to x, the second to y.
        m_offsetX = drawRandomInteger(generator, 0, UNIFORM_OFFSET_MAX);
        m_offsetY = drawRandomInteger(generator, 0, UNIFORM_OFFSET_MAX);
        break;
    }
    case EffectShape::Vignette:
        m_power = std::clamp(shape.power() / 65536.0, 0.0, 1.0);
        break;
    case EffectShape::Ray:
        m_twist = radians(shape.twist);
        m_sine = std::sin(radians(shape.angle));
        m_cosine = std::cos(radians(shape.angle));
        break;
    case EffectShape::Linear:
    case EffectShape::Angular:
    case EffectShape::MirroredLinear: {
        // Turns a clockwise angle into the mathematical one, counted from the x axis with y up.
        // The line runs through the centre at that angle, and positions are measured across it.
        const double g = radians((450 - int32_t(shape.angle)) % 360);
        const double r = std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2));
        m_x0 = -r * std::cos(g);
        m_y0 = -r * std::sin(g);
        m_x1 = r * std::cos(g);
        m_y1 = r * std::sin(g);
        m_length = 2 * r;
        const double a = radians(shape.angle);
        // The matrix's extent across the line: the width at angle 0, the height at 90. Dividing by
        // it makes a linear shape span 0 to 1 from edge to edge.
        m_extent = w * std::fabs(std::cos(a)) + h * std::fabs(std::sin(a));
        if (shape.kind == EffectShape::MirroredLinear)
            m_extent /= 2;
        break;
    }
    default:
        break;
    }

    // Multiplied in 64 bits, so a huge matrix cannot wrap round and pass the size test.
    const uint64_t pixels = uint64_t(width) * height;
    if (!keepsPositions(shape.kind) || pixels == 0 || pixels > KEPT_PIXELS_MAX)
        return;
    std::vector<KeptField>& kept = keptFields();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->shape == shape && it->width == width && it->height == height) {
            // Moves the hit to the end as most recently used. Afterwards `it` points at a
            // different entry, hence `back()`.
            std::rotate(it, it + 1, kept.end());
            m_table = kept.back().values;
            m_values = m_table->data();
            return;
        }
    // Filled row by row, so pixel (x, y) sits at y * width + x. This must follow the switch above,
    // whose constants `computeAt` reads.
    auto values = std::make_shared<std::vector<double>>(size_t(pixels));
    double* out = values->data();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            *out++ = computeAt(int32_t(x), int32_t(y));
    if (kept.size() == KEPT_FIELDS)
        kept.erase(kept.begin());
    // The list takes its copy of the pointer before `values` is moved from.
    kept.push_back({shape, width, height, values});
    m_table = std::move(values);
    m_values = m_table->data();
}

double ShapeField::line(double px, double py) const
{
    // Signed distance of the point from the line through the two end points.
    return ((px - m_x0) * (m_y0 - m_y1) + (py - m_y0) * (m_x1 - m_x0)) / m_length;
}

double ShapeField::repeated(double v) const
{
    const double p = m_repeatPeriod;
    // With `repeat` 131072 the period is 0.5. Position 0.7 then lies in repetition 1 and gives
    // 0.4; in mirror mode odd repetitions run backwards, giving 0.6.
    const int64_t n = int64_t(v / p);
    double r = (v - double(n) * p) / p;
    if (m_shape.repeatMode == EffectShape::Mirror && (n & 1))
        r = 1 - r;
    return r;
}

double ShapeField::computeAt(int32_t x, int32_t y)
{
    using namespace EffectShapeMaths;
    const double w = m_width;
    const double h = m_height;
    // Measured from the matrix centre to the pixel's centre, with y pointing up.
    const double px = x + 0.5 - w / 2;
    const double py = -(y + 0.5 - h / 2);
    double v = 0;
    switch (m_shape.kind) {
    case EffectShape::Linear:
        // At angle 0 on a matrix 4 wide, the columns get 0.125, 0.375, 0.625 and 0.875.
        v = 0.5 - line(px, py) / m_extent;
        break;
    case EffectShape::Radial:
        v = std::hypot(x - (w - 1) / 2, y - (h - 1) / 2) / m_extent;
        if (v > 1 && m_shape.repeatMode == EffectShape::Clamp)
            v = 1;
        break;
    case EffectShape::Angular: {
        const double dy = y - h / 2 + 0.5;
        const double dx = x - w / 2 + 0.5;
        const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
        // Zero lies straight up and the angle grows clockwise, as y points down here: at angle 0,
        // a pixel to the right gets 90 degrees, or 0.25. Adding 720 keeps the `fmod` operand
        // positive for angles up to a full turn.
        v = std::fmod(a - m_shape.angle + 90 + 720, 360.0);
        if (m_shape.twist != 0) {
            const double r = std::hypot(dx, dy);
            // Normalised into 0..359 also for twists that wind more than a turn back.
            const int64_t twisted = int64_t(v - r * m_shape.twist / (m_extent / 2));
            // The remainder of a negative number is negative, so -370 gives -10 and then 350.
            v = double(((twisted % 360) + 360) % 360);
        }
        v /= 360;
        break;
    }
    case EffectShape::Box: {
        const double ax = std::fabs(x - w / 2 + 0.5);
        const double ay = std::fabs(y - h / 2 + 0.5);
        const double m = std::min(w / 2, h / 2);
        // Chooses whether the left and right sides or the top and bottom ones govern the pixel. On
        // 8 by 4, pixel (7, 2) is 3.5 from the centre across and gets (3.5 - 2) / 2 = 0.75.
        if (ax > w / 2 - h / 2 + ay)
            v = ax >= w / 2 - m ? (ax - (w / 2 - m)) / m : 0;
        else
            v = ay >= h / 2 - m ? (ay - (h / 2 - m)) / m : 0;
        break;
    }
    case EffectShape::Random:
        return double(m_random.next()) / Rand15::MAX;
    case EffectShape::Uniform:
        return 0.5;
    case EffectShape::MirroredLinear:
        v = std::fabs(line(px, py)) / m_extent;
        break;
    case EffectShape::Vignette: {
        const double u = (x + 0.5) / w;
        const double t = (y + 0.5) / h;
        // The product is 1 at the centre and falls towards the edges, so the result rises
        // outwards; power 0 makes it 0 everywhere. It returns directly, without repetition.
        return 1 - std::pow(4 * u * (1 - u) * 4 * t * (1 - t), m_power);
    }
    case EffectShape::Ray: {
        const double m = std::min(w, h);
        const double qx = (2 * (x + 0.5) - w) / m;
        const double qy = (2 * (y + 0.5) - h) / m;
        v = (std::fabs(m_cosine * qx - m_sine * qy) * std::tan(m_twist) + (m_sine * qx + m_cosine * qy)) * 0.5;
        // `floor` brings negative positions into range, -0.25 becoming 0.75, before `repeated`,
        // which truncates towards zero and would leave them negative.
        if (m_shape.repeatMode != EffectShape::Clamp)
            v -= std::floor(v);
        else
            v = std::clamp(v, 0.0, 1.0);
        break;
    }
    default:
        return 0;
    }
    if (m_shape.repeatMode != EffectShape::Clamp)
        v = repeated(v);
    return v;
}
