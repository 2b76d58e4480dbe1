#include "framebuilding/ripple_preset.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <emmintrin.h>

#include "framebuilding/renderer_random.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"

namespace RippleDetail {

constexpr RGBData UNSET_DROP(0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::UNSET_MASK);

// The blend of one complete drop colour over what lies under it, a point's colour or a
// sample of a row.
template <class Under>
inline void blendOver(Under& out, const RGBData& c)
{
    const uint32_t a = c.alpha;
    const uint32_t k = (255 - a) * out.alpha;
    out.red = uint8_t(c.red * a / 255 + out.red * k / 65025);
    out.green = uint8_t(c.green * a / 255 + out.green * k / 65025);
    out.blue = uint8_t(c.blue * a / 255 + out.blue * k / 65025);
    out.alpha = uint8_t(k / 255 + a);
}

DistanceLimits distanceLimits(float reach, float inner)
{
    constexpr float INF = std::numeric_limits<float>::infinity();
    DistanceLimits limits;
    // A root is never negative: below a reach of 0 (or one not a number) none lies.
    if (reach > 0.0f) {
        float v = std::min(reach * reach, std::numeric_limits<float>::max());
        while (v > 0.0f && !(std::sqrt(v) < reach))
            v = std::nextafter(v, 0.0f);
        for (float next = std::nextafter(v, INF); next < INF && std::sqrt(next) < reach; next = std::nextafter(v, INF))
            v = next;
        limits.reach = v;
    }
    if (std::isnan(inner)) {
        limits.inner = INF;
    } else if (inner >= 0.0f) {
        // The root of 0 is 0, which is no more than an inner of 0 or more.
        float v = inner * inner;
        while (v > 0.0f && !(std::sqrt(v) <= inner))
            v = std::nextafter(v, 0.0f);
        for (float next = std::nextafter(v, INF); v < INF && std::sqrt(next) <= inner; next = std::nextafter(v, INF))
            v = next;
        limits.inner = v;
    }
    return limits;
}

} // namespace RippleDetail

namespace RipplePreset {

Renderer::Renderer(const DropsParameters* parameters, const QSize& matrixSize, int durationMs,
                   const RGBData& background)
    : parameters(parameters), matrixSize(matrixSize), background(background)
{
    if (!parameters)
        return;
    const DropsParameters& p = *parameters;
    if (p.timeFlag)
        cycleMs = int32_t(p.cycleValue);
    else if (p.cycleValue != 0)
        cycleMs = int32_t(uint32_t(durationMs) / p.cycleValue);

    const uint32_t count = p.q;
    drops.resize(count);
    if (count > 0) {
        const int64_t area = int64_t(matrixSize.width()) * matrixSize.height();
        MinstdDraws random{int32_t(p.r)};
        const int32_t last = area > 0 ? int32_t(std::min<int64_t>(area - 1, 2147483644)) : 0;
        drawRandomInteger(random, 0, last);
        drawRandomInteger(random, 0, last);
        for (uint32_t i = 0; i < count; ++i) {
            Drop& drop = drops[i];
            drop.start = float(i) / float(count);
            const int32_t v = drawRandomInteger(random, 0, last);
            if (matrixSize.width() > 0) {
                drop.x = v % matrixSize.width();
                drop.y = v / matrixSize.width();
            }
        }
        if (p.u == 2) {
            uint32_t sum = 0;
            for (uint32_t k = 1; k <= 8; ++k) {
                const RGBData c = p.gradient.colourAt(uint16_t(k * 65535 / 9), false);
                sum += uint32_t(c.red) + c.green + c.blue;
            }
            MersenneDraws twister{int32_t(sum)};
            for (Drop& drop : drops)
                drop.randomValue = uint16_t(twister.next() >> 16);
        }
    }
    ringWidth = float(p.p);
    dropLife = cycleMs > 0 ? std::min(float(p.i32) / float(cycleMs), 1.0f) : 1.0f;
}

bool Renderer::valid() const
{
    return parameters && !drops.empty() && (parameters->timeFlag || parameters->cycleValue != 0);
}

int Renderer::frameCount(int durationMs) const
{
    if (!parameters)
        return 0;
    return int(FrameArrayRendering::periodicFrameCount(parameters->timeFlag, parameters->cycleValue, durationMs));
}

RGBData Renderer::ringColour(const Drop& drop, float age, float reach, float d) const
{
    using RippleDetail::UNSET_DROP;
    const DropsParameters& p = *parameters;
    if (!(reach > d))
        return UNSET_DROP;

    const float w = ringWidth;
    float position = 0.0f;
    if (p.v == 1) {
        switch (p.u) {
        case 0: position = age / dropLife; break;
        case 1: {
            const float rings = (reach - d) / w;
            position = rings - std::floor(rings);
            break;
        }
        case 2: position = float(drop.randomValue) / 65535.0f; break;
        default: return UNSET_DROP;
        }
    } else {
        if (!(d > reach - w))
            return UNSET_DROP;
        switch (p.u) {
        case 0: position = age / dropLife; break;
        case 1: position = (d - (reach - w)) / w; break;
        case 2: position = float(drop.randomValue) / 65535.0f; break;
        default: return UNSET_DROP;
        }
    }
    return positionColour(age, position);
}

RGBData Renderer::positionColour(float age, float position) const
{
    using RippleDetail::UNSET_DROP;
    const DropsParameters& p = *parameters;
    if (position == std::numeric_limits<float>::infinity() || std::isnan(position))
        return UNSET_DROP;
    const uint16_t at = uint16_t(int(position * 65535));
    RGBData colour = colours.empty() ? p.gradient.colourAt(at, false) : colours.at(at);
    if (p.t == 1) {
        colour.alpha = uint8_t(255 - (uint16_t(int(age / dropLife * 65535)) >> 8));
        colour.componentMask |= RGBData::ALPHA_BIT;
    }
    return colour;
}

float Renderer::fixedPosition(const Drop& drop, float age) const
{
    switch (parameters->u) {
    case 0: return age / dropLife;
    case 2: return float(drop.randomValue) / 65535.0f;
    default: return std::numeric_limits<float>::quiet_NaN();
    }
}

RGBData Renderer::dropColour(const Drop& drop, float px, float py, float t) const
{
    float age = t - drop.start;
    if (age < 0)
        age = t + 1 - drop.start;
    if (age > dropLife)
        return RippleDetail::UNSET_DROP;
    const float reach = float(cycleMs) / 1000.0f * (age * parameters->value);
    return ringColour(drop, age, reach, distanceTo(drop, px, py));
}

float Renderer::distanceTo(const Drop& drop, float px, float py)
{
    const float dx = px - float(drop.x);
    const float dy = py - float(drop.y);
    return std::sqrt(dx * dx + dy * dy);
}

RGBData Renderer::composite(float px, float py, float t) const
{
    return Frame(*this, t).composite(px, py);
}

RGBData& Renderer::colourAt(RGBData& out, int x, int y, double t) const
{
    return Frame(*this, t).colourOfPixel(out, x, y);
}

Renderer::Frame::Frame(const Renderer& renderer, double t) : m_renderer(renderer)
{
    if (!renderer.parameters)
        return;
    const size_t n = renderer.drops.size();
    const RGBData& background = renderer.background;
    if (n == 0 || (background.componentMask & 0x0F) != 0x0F)
        return;
    const float time = float(t);
    const DropsParameters& p = *renderer.parameters;
    // The drops in the order composite visits them; those past their life draw nothing.
    const size_t first = size_t(int64_t(std::ceil(time / (1.0f / float(n))))) % n;
    for (size_t visited = 0; visited < n; ++visited) {
        const Drop& drop = renderer.drops[(first + visited) % n];
        float age = time - drop.start;
        if (age < 0)
            age = time + 1 - drop.start;
        if (age > renderer.dropLife)
            continue;
        const float reach = float(renderer.cycleMs) / 1000.0f * (age * p.value);
        m_drops.push_back(LiveDrop{&drop, float(drop.x), float(drop.y), age, reach, reach - renderer.ringWidth});
    }
    m_ringsOnly = p.v != 1;
}

void Renderer::fillColourTable() const
{
    // Colours by age or one per drop are looked up once per drop and frame: the gradient
    // is asked directly then, a table of every position would cost more than it saves.
    if (parameters && parameters->u == 1 && colours.empty())
        colours.fill(parameters->gradient);
}

template <class Visit>
RGBData Renderer::Frame::compositeOf(float px, float py, Visit visit) const
{
    RGBData out = m_renderer.background;
    visit(
        [&](const LiveDrop& live) {
            // Most drops miss most points: those are passed over before any colour is sought.
            // The distance as distanceTo takes it, worked out in place.
            const float dx = px - live.x;
            const float dy = py - live.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (!(live.reach > d) || (m_ringsOnly && !(d > live.inner)))
                return;
            const RGBData c = m_renderer.ringColour(*live.drop, live.age, live.reach, d);
            if ((c.componentMask & RGBData::COMPLETE) != RGBData::COMPLETE)
                return;
            RippleDetail::blendOver(out, c);
        },
        px);
    return out;
}

RGBData Renderer::Frame::composite(float px, float py) const
{
    return compositeOf(px, py, [this](auto&& blend, float) {
        for (const LiveDrop& live : m_drops)
            blend(live);
    });
}

void Renderer::Frame::listBand(double top, double bottom) const
{
    m_rowDrops.clear();
    m_rowDrops.reserve(m_drops.size());
    // Every point of the band (its samples included) lies between top and bottom. A point
    // dx across from a drop and between near and far below it lies within
    // sqrt(dx² + near²) and sqrt(dx² + far²) of it. The bounds are widened by a part in
    // ten thousand and by a pixel, far more than the float distances can stray (or the
    // float roots of the bounds), so a point passed over here is one the distance test
    // would pass over too.
    constexpr double WIDER = 1.0001;
    constexpr double NARROWER = 0.9999;
    // Each drop's squared bounds, outer and inner, then their roots four at a time: the
    // roots cost the most, and their latency is shared so. A bound that does not hold
    // (no reach, no hole) is -1, whose root is not a number.
    const size_t n = m_drops.size();
    m_bandRoots.resize((2 * n + 3) & ~size_t(3));
    float* const roots = m_bandRoots.data();
    for (size_t i = 0; i < n; ++i) {
        const LiveDrop& live = m_drops[i];
        roots[2 * i] = roots[2 * i + 1] = -1.0f;
        if (!(live.reach > 0.0f))
            continue;
        const double ly = double(live.y);
        const double near = ly < top ? top - ly : (ly > bottom ? ly - bottom : 0.0);
        const double far = std::max(std::abs(top - ly), std::abs(bottom - ly));
        const double reach = double(live.reach);
        const double outerSquared = reach * reach * WIDER - near * near;
        if (!(outerSquared > 0.0))
            continue;
        roots[2 * i] = float(outerSquared);
        if (m_ringsOnly && live.inner > 0.0f) {
            const double inner = double(live.inner);
            const double innerSquared = inner * inner * NARROWER - far * far;
            if (innerSquared > 0.0)
                roots[2 * i + 1] = float(innerSquared);
        }
    }
    for (size_t k = 0; k < 2 * n; k += 4)
        _mm_storeu_ps(roots + k, _mm_sqrt_ps(_mm_loadu_ps(roots + k)));
    for (size_t i = 0; i < n; ++i) {
        if (!(roots[2 * i] >= 0.0f))
            continue;
        RowDrop row;
        row.index = uint32_t(i);
        row.outer = roots[2 * i] + 1.0f;
        if (roots[2 * i + 1] >= 0.0f)
            row.inner = roots[2 * i + 1] - 1.0f;
        m_rowDrops.push_back(row);
    }
}

void Renderer::Frame::listBandQuickly(float top, float bottom) const
{
    m_rowDrops.clear();
    // As listBand, in floats: their rounding, a part in ten million for each step, is far
    // within the widening by a part in ten thousand and a pixel; a bound too large for a
    // float is infinite, which passes over nothing.
    const size_t n = m_drops.size();
    const __m128 topFour = _mm_set1_ps(top);
    const __m128 bottomFour = _mm_set1_ps(bottom);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    float* const outerRoots = m_bandOuterRoots.data();
    float* const innerRoots = m_bandInnerRoots.data();
    for (size_t k = 0; k < n; k += 4) {
        const __m128 ly = _mm_loadu_ps(m_bandY.data() + k);
        const __m128 above = _mm_sub_ps(topFour, ly);
        const __m128 below = _mm_sub_ps(ly, bottomFour);
        const __m128 near = _mm_max_ps(_mm_max_ps(above, below), zero);
        const __m128 far = _mm_max_ps(_mm_andnot_ps(sign, above), _mm_andnot_ps(sign, below));
        const __m128 outerSquared = _mm_sub_ps(_mm_loadu_ps(m_bandReach.data() + k), _mm_mul_ps(near, near));
        const __m128 innerSquared = _mm_sub_ps(_mm_loadu_ps(m_bandInner.data() + k), _mm_mul_ps(far, far));
        const __m128 reaches = _mm_cmpgt_ps(outerSquared, zero);
        const __m128 holes = _mm_cmpgt_ps(innerSquared, zero);
        const __m128 outer = _mm_add_ps(_mm_sqrt_ps(_mm_max_ps(outerSquared, zero)), one);
        // No hole is -1.
        const __m128 inner = _mm_or_ps(_mm_and_ps(holes, _mm_sub_ps(_mm_sqrt_ps(_mm_max_ps(innerSquared, zero)), one)),
                                       _mm_andnot_ps(holes, _mm_set1_ps(-1.0f)));
        _mm_storeu_ps(outerRoots + k, outer);
        _mm_storeu_ps(innerRoots + k, inner);
        for (int lanes = _mm_movemask_ps(reaches); lanes != 0; lanes &= lanes - 1) {
            const size_t i = k + size_t(std::countr_zero(unsigned(lanes)));
            if (i >= n)
                break;
            m_rowDrops.push_back(RowDrop{uint32_t(i), outerRoots[i], innerRoots[i]});
        }
    }
}

void Renderer::Frame::listRow(int y, bool masks) const
{
    listBand(double(y), double(y) + 1.0);
    m_row = y;
    m_rowListed = true;
    const int width = m_renderer.matrixSize.width();
    m_rowMasks.clear();
    if (!masks || m_drops.size() > 64 || width <= 0)
        return;
    m_rowMasks.resize(size_t(width), 0);
    // Pixel x holds the points x to x + 1; a run holds the points strictly within it.
    const auto mark = [&](uint64_t bit, double from, double to) {
        const double first = std::max(std::floor(from) - 1.0, 0.0);
        const double last = std::min(std::ceil(to) + 1.0, double(width - 1));
        if (!(first <= last))
            return;
        for (int x = int(first); x <= int(last); ++x)
            m_rowMasks[size_t(x)] |= bit;
    };
    for (const RowDrop& row : m_rowDrops) {
        const uint64_t bit = uint64_t(1) << row.index;
        const double x = double(m_drops[row.index].x);
        const double outer = double(row.outer);
        const double inner = double(row.inner);
        if (inner < 0.0) {
            mark(bit, x - outer, x + outer);
        } else {
            mark(bit, x - outer, x - inner);
            mark(bit, x + inner, x + outer);
        }
    }
}

RGBData& Renderer::Frame::colourOf(RGBData& out, int x, int y, bool byRow) const
{
    if (!m_renderer.parameters) {
        out = m_renderer.background;
        return out;
    }
    if (byRow && (!m_rowListed || m_row != y))
        listRow(y);
    const bool masked = byRow && x >= 0 && size_t(x) < m_rowMasks.size();
    const uint64_t mask = masked ? m_rowMasks[size_t(x)] : 0;
    if (masked && mask == 0) {
        // No drop's ring can reach the pixel: every sample is the background, and so is
        // their average.
        out = m_renderer.background;
        if (m_renderer.parameters->s == 1)
            out.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
        return out;
    }
    const auto visit = [this, byRow, masked, mask](auto&& blend, float px) {
        if (!byRow) {
            for (const LiveDrop& live : m_drops)
                blend(live);
            return;
        }
        if (masked) {
            for (uint64_t left = mask; left != 0; left &= left - 1)
                blend(m_drops[size_t(std::countr_zero(left))]);
            return;
        }
        for (const RowDrop& row : m_rowDrops) {
            const LiveDrop& live = m_drops[row.index];
            const float across = std::abs(px - live.x);
            if (across < row.outer && !(across <= row.inner))
                blend(live);
        }
    };
    if (m_renderer.parameters->s != 1) {
        out = compositeOf(float(x), float(y), visit);
        return out;
    }
    uint32_t red = 0, green = 0, blue = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            out = compositeOf(float(x) + 0.25f + 0.5f * float(i), float(y) + 0.25f + 0.5f * float(j), visit);
            red += out.red;
            green += out.green;
            blue += out.blue;
        }
    out.red = uint8_t(red / 4);
    out.green = uint8_t(green / 4);
    out.blue = uint8_t(blue / 4);
    out.componentMask |= RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT;
    return out;
}

} // namespace RipplePreset

namespace RippleDetail {

// The pixels within first to last that hold points from from to to (pixel x holding the
// points x to x + 1), widened by margin pixels on either side, or an empty range. The
// bounds are the band's (see listBand), wide enough already for the float distances.
inline void coveredRange(double from, double to, int first, int last, int margin, int& begin, int& end)
{
    if (!(from <= to)) {
        begin = end = first;
        return;
    }
    const double low = std::clamp(from, double(first) - 4.0, double(last) + 4.0);
    const double high = std::clamp(to, double(first) - 4.0, double(last) + 4.0);
    // Truncation less one where it rounded up: the floor, which generic x86-64 has no
    // instruction for.
    const auto floorOf = [](double v) {
        const int t = int(v);
        return double(t) > v ? t - 1 : t;
    };
    begin = std::max(floorOf(low) - margin, first);
    end = std::min(floorOf(high) + margin, last) + 1;
    if (begin >= end)
        begin = end = first;
}

} // namespace RippleDetail

namespace RipplePreset {

void Renderer::Frame::putLevels(const QPoint* positions, size_t count, uint8_t* level) const
{
    using namespace RippleDetail;
    const Renderer& r = m_renderer;
    if (!r.parameters) {
        RGBData colour;
        for (size_t j = 0; j < count; ++j, level += 3)
            FrameArrayRendering::putLevels(level, colourAt(colour, positions[j].x(), positions[j].y()));
        return;
    }
    const DropsParameters& p = *r.parameters;
    // A drop whose colour does not depend on the distance (by age, or one per drop) has
    // one colour for the whole frame.
    m_fixedColours.clear();
    m_limits.clear();
    if (p.u != 1) {
        m_fixedColours.reserve(m_drops.size());
        m_limits.reserve(m_drops.size());
        for (const LiveDrop& live : m_drops) {
            m_fixedColours.push_back(r.positionColour(live.age, r.fixedPosition(*live.drop, live.age)));
            m_limits.push_back(distanceLimits(live.reach, live.inner));
        }
    }
    m_lays.resize(m_drops.size());
    for (size_t i = 0; i < m_drops.size(); ++i) {
        const LiveDrop& live = m_drops[i];
        DropLay& lay = m_lays[i];
        lay.x = Float4{live.x, live.x, live.x, live.x};
        lay.reach = Float4{live.reach, live.reach, live.reach, live.reach};
        lay.inner = Float4{live.inner, live.inner, live.inner, live.inner};
        lay.mode = DropLay::Across;
        lay.reachLimit = lay.innerLimit = Float4{};
        lay.opaqueColour = Int4{};
        if (m_fixedColours.empty())
            continue;
        const RGBData& colour = m_fixedColours[i];
        const DistanceLimits& limits = m_limits[i];
        lay.reachLimit = Float4{limits.reach, limits.reach, limits.reach, limits.reach};
        lay.innerLimit = Float4{limits.inner, limits.inner, limits.inner, limits.inner};
        // A drop of one colour that is not complete draws nothing.
        if ((colour.componentMask & RGBData::COMPLETE) != RGBData::COMPLETE) {
            lay.mode = DropLay::Nothing;
            continue;
        }
        lay.mode = colour.alpha == 255 ? DropLay::Opaque : DropLay::Blended;
        const int32_t packed = int32_t(uint32_t(colour.red) | uint32_t(colour.green) << 8 | uint32_t(colour.blue) << 16
                                       | uint32_t(255) << 24);
        lay.opaqueColour = Int4{packed, packed, packed, packed};
    }
    // listBandQuickly's terms, as listBand takes them.
    {
        constexpr double WIDER = 1.0001;
        constexpr double NARROWER = 0.9999;
        constexpr float NONE = -std::numeric_limits<float>::infinity();
        const size_t padded = (m_drops.size() + 3) & ~size_t(3);
        m_bandY.assign(padded, 0.0f);
        m_bandReach.assign(padded, NONE);
        m_bandInner.assign(padded, NONE);
        m_bandOuterRoots.resize(padded);
        m_bandInnerRoots.resize(padded);
        m_rowDrops.reserve(m_drops.size());
        for (size_t i = 0; i < m_drops.size(); ++i) {
            const LiveDrop& live = m_drops[i];
            m_bandY[i] = live.y;
            if (live.reach > 0.0f)
                m_bandReach[i] = float(double(live.reach) * double(live.reach) * WIDER);
            if (m_ringsOnly && live.inner > 0.0f)
                m_bandInner[i] = float(double(live.inner) * double(live.inner) * NARROWER);
        }
    }
    const bool antialias = p.s == 1;
    if (count == 0)
        return;
    static_assert(sizeof(QPoint) == 8);
    if (r.runPixels.size() != count || std::memcmp(r.runPixels.data(), positions, count * sizeof(QPoint)) != 0) {
        r.runPixels.assign(positions, positions + count);
        r.runs.clear();
        size_t j = 0;
        while (j < count) {
            // A run of pixels of one row, one column after another (a matrix's rows are
            // whole).
            const int y = positions[j].y();
            const int x = positions[j].x();
            size_t end = j + 1;
            // Two points at a time while the columns cannot overflow, then one at a time.
            if (int64_t(x) + int64_t(count) < int64_t(std::numeric_limits<int32_t>::max())) {
                __m128i expected = _mm_set_epi32(y, x + 2, y, x + 1);
                const __m128i two = _mm_set_epi32(0, 2, 0, 2);
                while (end + 2 <= count) {
                    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(positions + end));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(got, expected)) != 0xFFFF)
                        break;
                    end += 2;
                    expected = _mm_add_epi32(expected, two);
                }
            }
            while (end < count && positions[end].y() == y
                   && int64_t(positions[end].x()) == int64_t(x) + int64_t(end - j))
                ++end;
            r.runs.emplace_back(uint32_t(j), uint32_t(end - j));
            j = end;
        }
    }
    for (const auto& [first, length] : r.runs)
        putRunLevels(positions[first].x(), positions[first].y(), int(length), antialias, level + size_t(first) * 3);
}

void Renderer::Frame::putRunLevels(int x, int y, int length, bool antialias, uint8_t* level) const
{
    using namespace RippleDetail;
    const Renderer& r = m_renderer;
    const RGBData& background = r.background;
    const int perPixel = antialias ? 2 : 1;
    const size_t perRow = size_t(length) * size_t(perPixel);
    // Samples of a pixel: (x + 0.25 + 0.5 i, y + 0.25 + 0.5 j) with antialias, else (x, y);
    // row j of samples, sample i of the pixel.
    // Padded by at least eight and to whole fours, so that samples are read and written
    // four at a time and the levels taken four pixels at a time.
    // The second row of samples starts four samples or more after the first ends, so that
    // four samples taken at the end of the first never reach it, and on a multiple of four
    // (see the opaque colours below).
    static_assert(sizeof(Sample) == 4);
    const size_t rowStride = (perRow + 4 + 3) & ~size_t(3);
    const size_t sampleCount = rowStride * size_t(perPixel);
    const size_t padded = (sampleCount + 8 + 3) & ~size_t(3);
    if (m_samples.size() < padded)
        m_samples.resize(padded);
    const int32_t backgroundPacked = int32_t(uint32_t(background.red) | uint32_t(background.green) << 8
                                             | uint32_t(background.blue) << 16 | uint32_t(background.alpha) << 24);
    const Int4 backgroundFour = {backgroundPacked, backgroundPacked, backgroundPacked, backgroundPacked};
    // The vectors' buffers are held here: stores through them could otherwise change the
    // vectors for all the compiler knows, and it would load them again in every loop.
    Sample* const sampleBase = m_samples.data();
    for (size_t s = 0; s < padded; s += 4)
        std::memcpy(static_cast<void*>(sampleBase + s), &backgroundFour, sizeof backgroundFour);
    // The columns depend on the run alone, and the rows of a matrix repeat one run.
    if (m_sampleRunLength != length || m_sampleRunX != x || m_sampleRunAntialias != antialias) {
        m_sampleX.resize(perRow + 3);
        for (int k = 0; k < length; ++k)
            for (int i = 0; i < perPixel; ++i)
                m_sampleX[size_t(k) * size_t(perPixel) + size_t(i)] =
                    antialias ? float(x + k) + 0.25f + 0.5f * float(i) : float(x + k);
        for (size_t k = perRow; k < perRow + 3; ++k)
            m_sampleX[k] = m_sampleX[perRow - 1];
        m_sampleRunX = x;
        m_sampleRunLength = length;
        m_sampleRunAntialias = antialias;
    }

    const float* const sampleX = m_sampleX.data();
    const bool ringsOnly = m_ringsOnly;
    if (!m_drops.empty()) {
        // The samples lie on row y, or with antialias on y + 0.25 and y + 0.75, and in
        // the pixel's own column or a quarter and three quarters into it, while the
        // coordinates (the drops' too, which lie within the matrix) are small enough for
        // the floats to hold them exactly. Beyond that the whole row is listed and the
        // runs are widened by two pixels on either side.
        constexpr int EXACT = 1 << 20;
        const bool exact = x > -EXACT && x + length < EXACT && y > -EXACT && y < EXACT
                           && r.matrixSize.width() < EXACT && r.matrixSize.height() < EXACT;
        const int margin = exact ? 0 : 2;
        if (!exact)
            listBand(double(y), double(y) + 1.0);
        else if (antialias)
            listBandQuickly(float(y) + 0.25f, float(y) + 0.75f);
        else
            listBandQuickly(float(y), float(y));
        // The listing is not the row's that colourOf reads.
        m_rowListed = false;
        for (const RowDrop& row : m_rowDrops) {
            const DropLay& drop = m_lays[row.index];
            if (drop.mode == DropLay::Nothing)
                continue;
            const LiveDrop& live = m_drops[row.index];
            // The pixels the drop's ring can reach on the row, as its runs give them.
            int ranges[2][2] = {{x, x}, {x, x}};
            const double cx = double(live.x);
            const double outer = double(row.outer);
            const double inner = double(row.inner);
            const int last = x + length - 1;
            if (exact) {
                // The four edges at once, in floats: their rounding (an eighth of a pixel
                // at most while the coordinates are exact) is well within the bounds'
                // widening. Each is clamped to a few pixels beyond the run and floored.
                const __m128 centre = _mm_set1_ps(live.x);
                const bool hole = row.inner >= 0.0f;
                const __m128 edges = _mm_add_ps(centre, hole ? _mm_set_ps(row.outer, row.inner, -row.inner, -row.outer)
                                                             : _mm_set_ps(row.outer, row.outer, row.outer, -row.outer));
                const __m128 clamped = _mm_min_ps(_mm_max_ps(edges, _mm_set1_ps(float(x) - 4.0f)),
                                                  _mm_set1_ps(float(last) + 4.0f));
                __m128i floors = _mm_cvttps_epi32(clamped);
                // Less one where truncation rounded up.
                floors = _mm_add_epi32(floors, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(floors), clamped)));
                const int leftBegin = std::max(_mm_cvtsi128_si32(floors), x);
                const int leftEnd = std::min(_mm_cvtsi128_si32(_mm_shuffle_epi32(floors, 1)), last) + 1;
                if (leftBegin < leftEnd) {
                    ranges[0][0] = leftBegin;
                    ranges[0][1] = leftEnd;
                }
                if (hole) {
                    const int rightBegin = std::max(_mm_cvtsi128_si32(_mm_shuffle_epi32(floors, 2)), x);
                    const int rightEnd = std::min(_mm_cvtsi128_si32(_mm_shuffle_epi32(floors, 3)), last) + 1;
                    if (rightBegin < rightEnd) {
                        ranges[1][0] = rightBegin;
                        ranges[1][1] = rightEnd;
                    }
                    // Overlapping runs (a hole narrower than the widening) are taken once.
                    if (ranges[1][0] < ranges[0][1] && ranges[1][0] < ranges[1][1] && ranges[0][0] < ranges[0][1]) {
                        ranges[0][1] = std::max(ranges[0][1], ranges[1][1]);
                        ranges[1][0] = ranges[1][1] = x;
                    }
                }
            } else if (inner < 0.0) {
                coveredRange(cx - outer, cx + outer, x, last, margin, ranges[0][0], ranges[0][1]);
            } else {
                coveredRange(cx - outer, cx - inner, x, last, margin, ranges[0][0], ranges[0][1]);
                coveredRange(cx + inner, cx + outer, x, last, margin, ranges[1][0], ranges[1][1]);
                // Overlapping runs (a hole narrower than the widening) are taken once.
                if (ranges[1][0] < ranges[0][1] && ranges[1][0] < ranges[1][1] && ranges[0][0] < ranges[0][1]) {
                    ranges[0][1] = std::max(ranges[0][1], ranges[1][1]);
                    ranges[1][0] = ranges[1][1] = x;
                }
            }
            for (int sampleRow = 0; sampleRow < perPixel; ++sampleRow) {
                const float py = antialias ? float(y) + 0.25f + 0.5f * float(sampleRow) : float(y);
                const float dy = py - live.y;
                const float dySquared = dy * dy;
                const Float4 dy2 = {dySquared, dySquared, dySquared, dySquared};
                Sample* samples = sampleBase + size_t(sampleRow) * rowStride;
                for (const auto& range : ranges) {
                    const size_t begin = size_t(range[0] - x) * size_t(perPixel);
                    const size_t end = size_t(range[1] - x) * size_t(perPixel);
                    if (begin >= end)
                        continue;
                    if (drop.mode == DropLay::Opaque) {
                        // A sample the ring covers lies within the runs, and the colour is
                        // the same each time: the fours may run past either end, over the
                        // other run's samples (which it covers as it covers them then) or
                        // the padding after the row, and need no mask. They start on a
                        // multiple of four, so that a four read was written as one four
                        // (a read that only overlaps a recent write waits for it).
                        if (ringsOnly) {
                            for (size_t s = begin & ~size_t(3); s < end; s += 4) {
                                Float4 px;
                                std::memcpy(&px, sampleX + s, sizeof px);
                                // The squared distance as distanceTo takes it.
                                const Float4 dx = px - drop.x;
                                const Float4 dSquared = dx * dx + dy2;
                                const Int4 hit = (dSquared <= drop.reachLimit) & (dSquared > drop.innerLimit);
                                Int4 current;
                                std::memcpy(&current, samples + s, sizeof current);
                                current = (hit & drop.opaqueColour) | (~hit & current);
                                std::memcpy(static_cast<void*>(samples + s), &current, sizeof current);
                            }
                        } else {
                            for (size_t s = begin & ~size_t(3); s < end; s += 4) {
                                Float4 px;
                                std::memcpy(&px, sampleX + s, sizeof px);
                                const Float4 dx = px - drop.x;
                                const Float4 dSquared = dx * dx + dy2;
                                const Int4 hit = dSquared <= drop.reachLimit;
                                Int4 current;
                                std::memcpy(&current, samples + s, sizeof current);
                                current = (hit & drop.opaqueColour) | (~hit & current);
                                std::memcpy(static_cast<void*>(samples + s), &current, sizeof current);
                            }
                        }
                        continue;
                    }
                    for (size_t s = begin; s < end; s += 4) {
                        Float4 px;
                        std::memcpy(&px, sampleX + s, sizeof px);
                        const Float4 dx = px - drop.x;
                        const Float4 dSquared = dx * dx + dy2;
                        const int32_t from = int32_t(end - s);
                        const Int4 within = Int4{0, 1, 2, 3} < Int4{from, from, from, from};
                        if (drop.mode == DropLay::Blended) {
                            Int4 hit = dSquared <= drop.reachLimit;
                            if (ringsOnly)
                                hit &= dSquared > drop.innerLimit;
                            hit &= within;
                            if (_mm_movemask_ps(__m128(hit)) == 0)
                                continue;
                            const RGBData& colour = m_fixedColours[row.index];
                            for (size_t lane = 0; lane < 4; ++lane)
                                if (hit[lane])
                                    blendOver(samples[s + lane], colour);
                            continue;
                        }
                        // The distance as distanceTo takes it.
                        const Float4 d = Float4(_mm_sqrt_ps(__m128(dSquared)));
                        Int4 hit = drop.reach > d;
                        if (ringsOnly)
                            hit &= d > drop.inner;
                        hit &= within;
                        if (_mm_movemask_ps(__m128(hit)) == 0)
                            continue;
                        for (size_t lane = 0; lane < 4; ++lane) {
                            if (!hit[lane])
                                continue;
                            const RGBData c = r.ringColour(*live.drop, live.age, live.reach, d[lane]);
                            if ((c.componentMask & RGBData::COMPLETE) == RGBData::COMPLETE)
                                blendOver(samples[s + lane], c);
                        }
                    }
                }
            }
        }
    }

    // Each pixel's levels as four bytes, the fourth unused, four pixels at a time (255 less
    // a byte is its complement), packed to three bytes a pixel in registers: reading the
    // four bytes back from memory one pixel at a time would wait for the wider store.
    const __m128i complement = _mm_set1_epi8(char(-1));
    const auto load = [](const Sample* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
    const auto put = [&](int k, __m128i four) {
        const uint64_t low = uint64_t(_mm_cvtsi128_si64(four));
        const uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(four, four)));
        // Pixels k and k + 1 and the first two bytes of k + 2; then the third of k + 2 and k + 3.
        const uint64_t first = (low & 0xFFFFFFu) | ((low >> 8) & 0xFFFFFF000000u) | (high << 48);
        const uint32_t second = uint32_t((high >> 16) & 0xFFu) | uint32_t(((high >> 32) & 0xFFFFFFu) << 8);
        uint8_t bytes[12];
        std::memcpy(bytes, &first, 8);
        std::memcpy(bytes + 8, &second, 4);
        uint8_t* to = level + size_t(k) * 3;
        if (k + 4 <= length)
            std::memcpy(to, bytes, 12);
        else
            std::memcpy(to, bytes, size_t(length - k) * 3);
    };
    if (!antialias) {
        for (int k = 0; k < length; k += 4)
            put(k, _mm_xor_si128(load(sampleBase + k), complement));
    } else {
        // The sum of a pixel's four samples, a quarter of it taken as the integer division
        // does: for pixels k and k + 1, the samples 2k to 2k + 3 of both rows.
        const __m128i zero = _mm_setzero_si128();
        const auto averages = [&](__m128i top, __m128i bottom) {
            const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero));
            const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero));
            const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
            return _mm_srli_epi16(sum, 2);
        };
        for (int k = 0; k < length; k += 4) {
            const Sample* top = sampleBase + size_t(k) * 2;
            const Sample* bottom = top + rowStride;
            const __m128i four = _mm_packus_epi16(averages(load(top), load(bottom)), averages(load(top + 4), load(bottom + 4)));
            put(k, _mm_xor_si128(four, complement));
        }
    }
}

} // namespace RipplePreset

namespace RipplePreset {

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)
{
    FrameArrayTarget target;
    if (!target.resolve(timeline, elementId))
        return -1;
    const DropsParameters* parameters = target.element->value.record<DropsParameters>();
    if (!parameters)
        return -1;
    const Renderer renderer(parameters, target.matrixSize, target.durationMs, parameters->colour);
    if (!renderer.valid())
        return -1;
    return renderFrameArray(target, cancel, renderer);
}

} // namespace RipplePreset
