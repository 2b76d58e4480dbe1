/*
 * Splits a fade time into a delay and a shorter fade, so that a change travels across a row of
 * elements or a matrix. The constructor settles which of two ways applies: kinds that are not
 * presets hand their settings to m_spread and are read through forIndex, while shape modes prepare
 * their geometry in initShape and are read through forCell. Each of the two readers leaves its
 * arguments untouched when the other way applies.
 */
#include "framebuilding/element_skew.h"

#include <cmath>
#include <numbers>

#include "programming/timeline_el.h"

namespace ElementSkewModes {
constexpr int32_t LINEAR = 1;
constexpr int32_t RADIAL_OUT = 2;
constexpr int32_t RADIAL_IN = 3;
constexpr int32_t ANGULAR = 4;
constexpr int32_t FROM_CENTRE_LINE = 5;
constexpr int32_t TO_CENTRE_LINE = 6;
constexpr int32_t ANGULAR_REVERSED = 7;
// Compared with the skew direction, not with the mode, so sharing the value 4 with ANGULAR means
// nothing.
constexpr uint16_t SHUFFLED_ORDER = 4;

bool isShapeMode(int32_t mode)
{
    // Relies on the seven modes staying consecutive.
    return mode >= LINEAR && mode <= ANGULAR_REVERSED;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}
} // namespace ElementSkewModes

ElementSkew::ElementSkew(const TimelineEl& element, uint32_t elementId, int32_t width, int32_t height)
    : m_width(width), m_height(height)
{
    using namespace ElementSkewModes;
    if (!TimelineEl::isPresetKind(element.kind())) {
        m_lookKind = true;
        m_mode = element.skewType;
        m_spread.spreadMode = uint16_t(element.skewType);
        m_spread.spreadOrder = uint16_t(element.skewDirection);
        m_spread.spreadSteps = uint16_t(element.skewSteps);
        m_spread.spreadGroupSize = uint16_t(element.skewGroupSize);
        // The shuffle is worked out once and kept, so every forIndex call reads the same order.
        if (element.skewDirection == SHUFFLED_ORDER)
            m_steps = m_spread.shuffledSteps(uint32_t(std::max(width, 0)), elementId + 1);
        return;
    }
    if (!isShapeMode(element.skewType))
        return;
    m_mode = element.skewType;
    // Lower half is the angle, upper half the percentage: 0x0032005A gives 90 and 50. The unsigned
    // cast keeps the shift from dragging in a sign.
    initShape(int32_t(uint32_t(element.skewDirection) & 0xFFFF), int32_t(uint32_t(element.skewDirection) >> 16));
}

ElementSkew::ElementSkew(int32_t mode, int32_t first, int32_t second, int32_t width, int32_t height)
    : m_width(width), m_height(height)
{
    if (!ElementSkewModes::isShapeMode(mode))
        return;
    m_mode = mode;
    initShape(first, second);
}

// Needs m_mode set beforehand. Distances run between cell centres, hence the minus one: a 5 x 3
// matrix has half sizes 2 and 1.
void ElementSkew::initShape(int32_t angle, int32_t percent)
{
    using namespace ElementSkewModes;
    m_percent = uint32_t(percent);
    const double hw = (m_width - 1) / 2.0;
    const double hh = (m_height - 1) / 2.0;
    m_halfDiagonal = std::sqrt(hw * hw + hh * hh);
    const double a = radians(angle);
    switch (m_mode) {
    case LINEAR:
    case FROM_CENTRE_LINE:
    case TO_CENTRE_LINE:
        m_x0 = -m_halfDiagonal * std::sin(a);
        m_y0 = -m_halfDiagonal * std::cos(a);
        m_x1 = m_halfDiagonal * std::sin(a);
        m_y1 = m_halfDiagonal * std::cos(a);
        m_length = 2 * m_halfDiagonal;
        // The farthest any cell centre lies from the line, which brings the distance in forCell
        // into the range -1 to 1.
        m_extent = hw * std::fabs(std::cos(a)) + hh * std::fabs(std::sin(a));
        break;
    case ANGULAR:
    case ANGULAR_REVERSED:
        m_startAngle = angle;
        break;
    default:
        break;
    }
}

void ElementSkew::forIndex(uint32_t index, int32_t& fade, int32_t& delay) const
{
    if (!m_lookKind)
        return;
    const Look::Timing timing = m_spread.spreadTiming(index, uint32_t(std::max(m_width, 0)), uint32_t(fade), m_steps);
    fade = int32_t(timing.fade);
    delay = int32_t(timing.delay);
}

void ElementSkew::forCell(int32_t x, int32_t y, int32_t& fade, int32_t& delay) const
{
    using namespace ElementSkewModes;
    if (m_lookKind || !isShapeMode(m_mode))
        return;
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    // This percentage of the fade is kept and the rest becomes the longest delay. A fade of 200 at
    // 25 percent keeps 50; factor 0.5 then delays by 75.
    const int32_t keep = int32_t(int64_t(fade) * m_percent / 100);
    const int32_t spread = fade - keep;
    double factor = 0;
    switch (m_mode) {
    case LINEAR:
    case FROM_CENTRE_LINE:
    case TO_CENTRE_LINE: {
        // A single cell has no line to measure from: it waits for nothing.
        if (m_length == 0 || m_extent == 0)
            break;
        // Signed distance from the line, scaled by the extent. At angle 0 on five columns, the
        // first column gives 1 and the last -1, so LINEAR yields factors 0 and 1.
        const double s = ((cx - m_width / 2.0 - m_x0) * (m_y0 - m_y1) + (-(cy - m_height / 2.0) - m_y0) * (m_x1 - m_x0))
                         / m_length / m_extent;
        if (m_mode == LINEAR)
            factor = 0.5 - s * 0.5;
        else if (m_mode == FROM_CENTRE_LINE)
            factor = std::fabs(s);
        else
            factor = 1 - std::fabs(s);
        break;
    }
    case ANGULAR:
    case ANGULAR_REVERSED: {
        const double d = cx - m_width / 2.0;
        const double e = cy - m_height / 2.0;
        // The centre is handled apart because 0 / 0 is not a number; a zero d alone gives plus or
        // minus 90 degrees.
        const double a = (d == 0 && e == 0) ? 0.0 : std::atan(e / d);
        // The offsets are 90 and 270 plus a full turn. With start angle 0, a cell with positive d
        // and zero e gives 90, so factor 0.25.
        int64_t degrees = int64_t(a * 180 / std::numbers::pi) + (d >= 0 ? 450 : 630) - m_startAngle;
        degrees = ((degrees % 360) + 360) % 360;
        factor = double(degrees) / 360;
        if (m_mode == ANGULAR_REVERSED)
            factor = 1 - factor;
        break;
    }
    case RADIAL_OUT:
    case RADIAL_IN: {
        // A single cell keeps factor 0, even for RADIAL_IN.
        if (m_halfDiagonal == 0)
            break;
        const double r = std::hypot(cx - m_width / 2.0, cy - m_height / 2.0);
        factor = m_mode == RADIAL_OUT ? r / m_halfDiagonal : 1 - r / m_halfDiagonal;
        break;
    }
    default:
        break;
    }
    // Applies even where the factor stayed 0, so such a cell starts at once with the shortened
    // fade.
    fade = keep;
    delay = int32_t(spread * factor);
}
