#include "framebuilding/gradient_noise_preset.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
// The noise kernels have a form for AVX2 too, chosen when the processor has it.
#define GRADIENT_NOISE_WIDE_LANES 1
#else
#define GRADIENT_NOISE_WIDE_LANES 0
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

#include "framebuilding/renderer_random.h"
#include "programming/colour_gradient_spans.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"

namespace GradientNoiseDetail {

// The sum of a point's cell coordinates, wrapping as the processor's addition does: points
// far out give cells near the ends of int, whose plain sum would overflow.
inline int wrappedSum(int i, int j, int k)
{
    return int(unsigned(i) + unsigned(j) + unsigned(k));
}

// The classic permutation of improved noise.
constexpr std::array<uint8_t, 256> PERMUTATION = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The permutation repeated to 512 entries, so that hashes need no masking.
struct DoubledPermutation
{
    constexpr DoubledPermutation()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = PERMUTATION[i & 255];
    }
    int p[512] = {};
};
constexpr DoubledPermutation DOUBLED;

// std::floor without the library call (generic x86-64 has no rounding instruction): the
// same value, but for the sign of a zero, which no colour depends on.
inline float floorOf(float v)
{
    if (!(std::fabs(v) < 8388608.0f))
        return std::floor(v);
    const float truncated = float(int32_t(v));
    return truncated > v ? truncated - 1.0f : truncated;
}

inline float fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

inline float lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// Of the hash's low four bits h, which coordinate (x 0, y 1, z 2) gives the first term (x
// below 8, else y) and the second (y below 4, x at 12 and 14, else z).
constexpr uint8_t GRAD_FIRST[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr uint8_t GRAD_SECOND[16] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 0, 2};

// The value with its sign turned when the flag is set: exactly what negating gives.
inline float signTurned(float v, bool turn)
{
    return std::bit_cast<float>(std::bit_cast<uint32_t>(v) ^ (uint32_t(turn) << 31));
}

// Bits 0 and 1 of h turn the signs of the two terms. The hashes are random, so the terms
// are picked by table rather than by branches the processor could not predict.
inline float grad(int hash, float x, float y, float z)
{
    const int h = hash & 15;
    const float c[3] = {x, y, z};
    return signTurned(c[GRAD_FIRST[h]], h & 1) + signTurned(c[GRAD_SECOND[h]], h & 2);
}

inline int perm(int index)
{
    return PERMUTATION[size_t(index & 255)];
}

// The first and second corner steps of a simplex, indexed by x0 >= y0 (bit 2), y0 >= z0
// (bit 1) and x0 >= z0 (bit 0) of the point's offsets.
struct SimplexSteps
{
    int8_t i1, j1, k1, i2, j2, k2;
};
constexpr SimplexSteps SIMPLEX_STEPS[8] = {
    {0, 0, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 1, 0},
    {0, 0, 1, 1, 0, 1}, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 1, 0}, {1, 0, 0, 1, 1, 0},
};

// (noisePeriod - z) x a + z x b over the noise period; a period of 0 has nothing to blend.
inline float loopBlend(float period, float z, float a, float b)
{
    return period == 0.0f ? a : ((period - z) * a + z * b) / period;
}

} // namespace GradientNoiseDetail

namespace GradientNoiseDetail {

inline NoiseLatticeAxis latticeAxis(float v)
{
    const float f = floorOf(v);
    const float offset = v - f;
    return NoiseLatticeAxis{int(f) & 255, offset, fade(offset)};
}

} // namespace GradientNoiseDetail

NoiseLatticeAxis noiseLatticeAxis(float v)
{
    return GradientNoiseDetail::latticeAxis(v);
}

namespace GradientNoiseDetail {

// Inlined into the octave loops, which call it for every pixel.
[[gnu::always_inline]] inline float improvedNoiseInline(const NoiseLatticeAxis& ax, const NoiseLatticeAxis& ay,
                                                       const NoiseLatticeAxis& az)
{
    const int* p = DOUBLED.p;
    const int X = ax.cell, Y = ay.cell, Z = az.cell;
    const float x = ax.offset, y = ay.offset, z = az.offset;
    const float u = ax.fade, v = ay.fade, w = az.fade;
    const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return lerp(w,
                lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                     lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

} // namespace GradientNoiseDetail

float improvedNoise(float x, float y, float z)
{
    return GradientNoiseDetail::improvedNoiseInline(noiseLatticeAxis(x), noiseLatticeAxis(y), noiseLatticeAxis(z));
}

float simplexNoise(float x, float y, float z)
{
    using namespace GradientNoiseDetail;
    constexpr float F3 = 1.0f / 3.0f;
    constexpr float G3 = 1.0f / 6.0f;
    const float s = (x + y + z) * F3;
    const int i = int(std::floor(x + s));
    const int j = int(std::floor(y + s));
    const int k = int(std::floor(z + s));
    const float t = float(wrappedSum(i, j, k)) * G3;
    const float x0 = x - (float(i) - t);
    const float y0 = y - (float(j) - t);
    const float z0 = z - (float(k) - t);

    // The simplex the point lies in, from how its offsets are ordered (a table, not
    // branches: the order is random from pixel to pixel).
    const SimplexSteps& steps = SIMPLEX_STEPS[(x0 >= y0 ? 4 : 0) | (y0 >= z0 ? 2 : 0) | (x0 >= z0 ? 1 : 0)];
    const int i1 = steps.i1, j1 = steps.j1, k1 = steps.k1, i2 = steps.i2, j2 = steps.j2, k2 = steps.k2;
    const float x1 = x0 - float(i1) + G3, y1 = y0 - float(j1) + G3, z1 = z0 - float(k1) + G3;
    const float x2 = x0 - float(i2) + 2 * G3, y2 = y0 - float(j2) + 2 * G3, z2 = z0 - float(k2) + 2 * G3;
    const float x3 = x0 - 1 + 3 * G3, y3 = y0 - 1 + 3 * G3, z3 = z0 - 1 + 3 * G3;

    const int ii = i & 255, jj = j & 255, kk = k & 255;
    const int h0 = perm(ii + perm(jj + perm(kk)));
    const int h1 = perm(ii + i1 + perm(jj + j1 + perm(kk + k1)));
    const int h2 = perm(ii + i2 + perm(jj + j2 + perm(kk + k2)));
    const int h3 = perm(ii + 1 + perm(jj + 1 + perm(kk + 1)));

    const auto corner = [](int hash, float cx, float cy, float cz) {
        float c = 0.6f - cx * cx - cy * cy - cz * cz;
        // A corner too far adds nothing; as a select rather than a branch, which the random
        // distances would make a poor guess.
        c = c < 0 ? 0.0f : c;
        c *= c;
        return c * c * grad(hash, cx, cy, cz);
    };
    return 32.0f * (corner(h0, x0, y0, z0) + corner(h1, x1, y1, z1) + corner(h2, x2, y2, z2) + corner(h3, x3, y3, z3));
}

namespace GradientNoisePreset {

Renderer::Renderer(const NoiseParameters* parameters, const QSize& matrixSize)
    : parameters(parameters), matrixSize(matrixSize)
{
    if (!parameters)
        return;
    MinstdDraws random{int32_t(parameters->lastU16)};
    offsetX = drawRandomInteger(random, 0, 511);
    offsetY = drawRandomInteger(random, 0, 511);
    phaseOffset = float(parameters->u16) * parameters->thirdFloat / 360.0f;
    if (parameters->byte == 0)
        noise = &improvedNoise;
    else if (parameters->byte == 1)
        noise = &simplexNoise;
}

bool Renderer::valid() const
{
    return parameters && noise && (parameters->timeFlag || parameters->cycleValue != 0);
}

int Renderer::frameCount(int durationMs) const
{
    if (!parameters)
        return 0;
    return int(FrameArrayRendering::periodicFrameCount(parameters->timeFlag, parameters->cycleValue, durationMs));
}

RGBData& Renderer::colourAt(RGBData& out, int x, int y, double t) const
{
    return Frame(*this, t).colourAt(out, x, y);
}

Renderer::Frame::Frame(const Renderer& renderer, double t) : m_renderer(renderer)
{
    if (!renderer.noise)
        return;
    const float period = renderer.parameters->thirdFloat;
    m_z = float(double(period) * t + double(renderer.phaseOffset));
    if (m_z > period)
        m_z -= period;
    // The two depths every pixel of the frame blends, split at their lattice cells once.
    m_near = noiseLatticeAxis(m_z);
    m_far = noiseLatticeAxis(m_z - period);
}

template <float (*Noise)(float, float, float)>
float Renderer::Frame::octaves(float X, float Y) const
{
    using namespace GradientNoiseDetail;
    const NoiseParameters& p = *m_renderer.parameters;
    const float period = p.thirdFloat;
    const float z = m_z;
    float sum = 0.0f;
    float f = 1.0f;
    float amplitude = 1.0f;
    for (uint32_t o = 0; o < p.secondU16; ++o) {
        const float a = Noise(f * X, f * Y, z);
        const float b = Noise(f * X, f * Y, z - period);
        sum += amplitude * loopBlend(period, z, a, b);
        f *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

float Renderer::noiseX(int x) const
{
    const NoiseParameters& p = *parameters;
    const float width = float(matrixSize.width());
    return p.scale >= 0 ? float(offsetX) + (width > 0 ? float(x) * p.scale / width : 0.0f) : float(offsetX + x);
}

float Renderer::noiseY(int y) const
{
    const NoiseParameters& p = *parameters;
    const float height = float(matrixSize.height());
    return p.secondFloat >= 0 ? float(offsetY) + (height > 0 ? float(y) * p.secondFloat / height : 0.0f)
                              : float(offsetY + y);
}

void Renderer::fillAxisTables() const
{
    using namespace GradientNoiseDetail;
    if (!parameters || parameters->byte != 0 || parameters->secondU16 > MAX_TABLED_OCTAVES || !columnAxes.empty())
        return;
    const uint32_t octaveCount = parameters->secondU16;
    const int width = std::max(matrixSize.width(), 0);
    const int height = std::max(matrixSize.height(), 0);
    columnAxes.reserve(size_t(octaveCount) * size_t(width));
    rowAxes.reserve(size_t(octaveCount) * size_t(height));
    // The octaves scale the coordinates as the octave loop does: by 1, 2, 4, ...
    float f = 1.0f;
    for (uint32_t o = 0; o < octaveCount; ++o) {
        for (int x = 0; x < width; ++x)
            columnAxes.push_back(noiseLatticeAxis(f * noiseX(x)));
        for (int y = 0; y < height; ++y)
            rowAxes.push_back(noiseLatticeAxis(f * noiseY(y)));
        f *= 2.0f;
    }
}

float Renderer::Frame::tabledOctaves(int x, int y) const
{
    using namespace GradientNoiseDetail;
    const Renderer& r = m_renderer;
    const float period = r.parameters->thirdFloat;
    const size_t width = size_t(r.matrixSize.width());
    const size_t height = size_t(r.matrixSize.height());
    const NoiseLatticeAxis* column = r.columnAxes.data() + x;
    const NoiseLatticeAxis* row = r.rowAxes.data() + y;
    const uint32_t octaveCount = r.parameters->secondU16;
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (uint32_t o = 0; o < octaveCount; ++o) {
        const float a = improvedNoiseInline(*column, *row, m_near);
        const float b = improvedNoiseInline(*column, *row, m_far);
        sum += amplitude * loopBlend(period, m_z, a, b);
        amplitude *= 0.5f;
        column += width;
        row += height;
    }
    return sum;
}

RGBData& Renderer::Frame::colourAt(RGBData& out, int x, int y) const
{
    const Renderer& r = m_renderer;
    if (!r.noise) {
        out = r.parameters ? r.parameters->gradient.colourAt(uint16_t(int(0.5 * 65535)), false) : RGBData();
        return out;
    }
    const NoiseParameters& p = *r.parameters;
    float sum = 0.0f;
    if (!r.columnAxes.empty() && x >= 0 && y >= 0 && x < r.matrixSize.width() && y < r.matrixSize.height()) {
        sum = tabledOctaves(x, y);
    } else {
        // The two kinds called directly, so that the noise is inlined into the octave loop.
        const float X = r.noiseX(x);
        const float Y = r.noiseY(y);
        sum = p.byte == 0 ? octaves<&improvedNoise>(X, Y) : octaves<&simplexNoise>(X, Y);
    }
    const float v = std::clamp((sum + 1.0f) * 0.5f, 0.0f, 1.0f);
    const uint16_t position = uint16_t(int(v * 65535));
    out = p.gradient.colourAt(position, false);
    return out;
}

} // namespace GradientNoisePreset

namespace GradientNoiseDetail {

// The frames a render colours at once, padded by seven so that they are read and written
// in lanes of up to eight.
constexpr size_t PADDED = GradientNoisePreset::Renderer::FRAMES_AHEAD + 7;

// The depths of a block of frames as improved noise takes them, with the runs of frames
// whose depth keeps its lattice cell: every pixel shares them.
struct ImprovedDepths
{
    float offset[PADDED] = {};
    float offsetLess1[PADDED] = {};
    float fade[PADDED] = {};
    int cell[PADDED] = {};
    // The depth term of a gradient, by its sign (turned, none, kept) and whether the corner
    // takes the depth less 1: what the term's constant part has added.
    float term[3][2][PADDED] = {};
    // Run r holds frames runStart[r] to runStart[r + 1] - 1.
    uint32_t runStart[PADDED + 1] = {};
    uint32_t runs = 0;

    void set(uint32_t k, const NoiseLatticeAxis& axis)
    {
        cell[k] = axis.cell;
        offset[k] = axis.offset;
        offsetLess1[k] = axis.offset - 1;
        fade[k] = axis.fade;
    }
    void findRuns(uint32_t frames)
    {
        runs = 0;
        for (uint32_t k = 0; k < frames; ++k)
            if (k == 0 || cell[k] != cell[k - 1])
                runStart[runs++] = k;
        runStart[runs] = frames;
        // The padding repeats the last frame, so that the lanes past the end stay finite.
        for (uint32_t k = frames; k < PADDED && frames > 0; ++k) {
            offset[k] = offset[frames - 1];
            offsetLess1[k] = offsetLess1[frames - 1];
            fade[k] = fade[frames - 1];
        }
        for (uint32_t k = 0; k < PADDED; ++k) {
            term[0][0][k] = -offset[k];
            term[0][1][k] = -offsetLess1[k];
            term[2][0][k] = offset[k];
            term[2][1][k] = offsetLess1[k];
        }
    }
};

// Of the hash's low four bits h, the coordinate of the second term with the depth's place
// (2) taken by nothing, and what the depth is multiplied by to give that term: +1, -1 or 0.
constexpr uint8_t GRAD_SECOND_FLAT[16] = {1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 0, 3, 0, 3};
constexpr float GRAD_DEPTH_TURN[16] = {0, 0, 0, 0, 1, 1, -1, -1, 1, 1, -1, -1, 0, 1, 0, -1};

// The depths of a block of frames as simplex noise takes them, split where the cycle
// wraps: within a stretch the depth only grows.
struct SimplexDepths
{
    float z[PADDED] = {};
    uint32_t stretchStart[PADDED + 1] = {};
    uint32_t stretches = 0;

    void findStretches(uint32_t frames)
    {
        stretches = 0;
        for (uint32_t k = 0; k < frames; ++k)
            if (k == 0 || z[k] < z[k - 1])
                stretchStart[stretches++] = k;
        stretchStart[stretches] = frames;
        for (uint32_t k = frames; k < PADDED && frames > 0; ++k)
            z[k] = z[frames - 1];
    }
};

// Where simplex noise puts a point: its skewed cell, the order of its offsets (which
// simplex of the cell) and the offsets from the cell's origin. As the depth grows with
// the column and row kept, each of these steps one way only (every operation is monotonic
// in it), so frames between two of equal cell and order share them, and the offsets but
// the depth's.
struct SimplexCell
{
    int i = 0, j = 0, k = 0;
    int order = 0;
    float x0 = 0.0f, y0 = 0.0f;
    // The depth's offset is the depth less this.
    float depthOrigin = 0.0f;
};

// simplexNoise's first steps, in its operations and order; xy is x + y.
inline SimplexCell simplexCell(float x, float y, float xy, float z)
{
    constexpr float F3 = 1.0f / 3.0f;
    constexpr float G3 = 1.0f / 6.0f;
    SimplexCell cell;
    const float s = (xy + z) * F3;
    cell.i = int(floorOf(x + s));
    cell.j = int(floorOf(y + s));
    cell.k = int(floorOf(z + s));
    const float t = float(wrappedSum(cell.i, cell.j, cell.k)) * G3;
    cell.x0 = x - (float(cell.i) - t);
    cell.y0 = y - (float(cell.j) - t);
    cell.depthOrigin = float(cell.k) - t;
    const float z0 = z - cell.depthOrigin;
    cell.order = (cell.x0 >= cell.y0 ? 4 : 0) | (cell.y0 >= z0 ? 2 : 0) | (cell.x0 >= z0 ? 1 : 0);
    return cell;
}

// What a block of frames gives every pixel: the depths, split into runs of one lattice
// cell (improved noise) or into stretches of growing depth (simplex noise), and what the
// loop's blend takes.
struct FrameBlock
{
    const ImprovedDepths* improvedNear = nullptr;
    const ImprovedDepths* improvedFar = nullptr;
    const SimplexDepths* simplexNear = nullptr;
    const SimplexDepths* simplexFar = nullptr;
    const float* zs = nullptr;
    const float* periodLessZ = nullptr;
    uint32_t frames = 0;
    uint32_t octaves = 0;
    float period = 0.0f;
    bool improved = true;
};

namespace Lanes4 {
using Vec = float __attribute__((vector_size(16)));
using IVec = int32_t __attribute__((vector_size(16)));
constexpr uint32_t LANES = 4;
#define GRADIENT_NOISE_LANES 4
#include "framebuilding/gradient_noise_lanes.inc"
#undef GRADIENT_NOISE_LANES
} // namespace Lanes4

#if GRADIENT_NOISE_WIDE_LANES
// Processors with AVX2 take eight frames to a vector. Only additions, multiplications,
// divisions, comparisons and conversions of AVX are asked for (no fused multiply-add), so
// every operation rounds as the four-lane form's does.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace Lanes8 {
using Vec = float __attribute__((vector_size(32)));
using IVec = int32_t __attribute__((vector_size(32)));
constexpr uint32_t LANES = 8;
#define GRADIENT_NOISE_LANES 8
#include "framebuilding/gradient_noise_lanes.inc"
#undef GRADIENT_NOISE_LANES
} // namespace Lanes8
#pragma GCC pop_options
#endif

namespace {

uint32_t processorLanes()
{
#if GRADIENT_NOISE_WIDE_LANES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return 8;
#endif
    return 4;
}

std::atomic<uint32_t>& chosenLanes()
{
    static std::atomic<uint32_t> lanes{processorLanes()};
    return lanes;
}

} // namespace

uint32_t laneWidth()
{
    return chosenLanes().load(std::memory_order_relaxed);
}

void setLaneWidth(uint32_t lanes)
{
    const uint32_t widest = processorLanes();
    chosenLanes().store(lanes == 0 ? widest : std::min(lanes >= 8 ? 8u : 4u, widest), std::memory_order_relaxed);
}

} // namespace GradientNoiseDetail

namespace GradientNoisePreset {

void Renderer::fillColourTable() const
{
    using namespace ColourGradientSpans;
    if (parameters && levelTable.empty()) {
        levelTable.resize(65536);
        const auto levelsOf = [](const RGBData& c) {
            return uint32_t(uint8_t(255 - c.red)) | uint32_t(uint8_t(255 - c.green)) << 8 |
                   uint32_t(uint8_t(255 - c.blue)) << 16;
        };
        // What GradientSpans::colourAt gives position by position, worked out span by span
        // rather than seeking each position's span: a render needs the levels alone.
        std::vector<std::pair<uint32_t, End>> points;
        points.reserve(parameters->gradient.gradientPoints.size());
        for (const auto& [position, point] : parameters->gradient.gradientPoints)
            points.emplace_back(position, endOf(point.colour, false));
#if GRADIENT_NOISE_WIDE_LANES
        const auto spanLevelsOf = GradientNoiseDetail::laneWidth() == 8 ? &GradientNoiseDetail::Lanes8::spanLevels
                                                                         : &GradientNoiseDetail::Lanes4::spanLevels;
#else
        const auto spanLevelsOf = &GradientNoiseDetail::Lanes4::spanLevels;
#endif
        if (points.empty()) {
            std::fill(levelTable.begin(), levelTable.end(), levelsOf(RGBData()));
        } else {
            // Before the first point and from the last on, the end point's colour.
            const uint32_t before = levelsOf(onPoint(points.front().second, false, nullptr));
            std::fill(levelTable.begin(), levelTable.begin() + points.front().first, before);
            for (size_t a = 0; a + 1 < points.size(); ++a) {
                const auto& [from, start] = points[a];
                const auto& [to, end] = points[a + 1];
                levelTable[from] = levelsOf(onPoint(start, false, nullptr));
                spanLevelsOf(levelTable.data(), from, to, start.colour, end.colour);
            }
            const uint32_t after = levelsOf(onPoint(points.back().second, false, nullptr));
            std::fill(levelTable.begin() + points.back().first, levelTable.end(), after);
        }
    }
    fillAxisTables();
}

void Renderer::putFramesLevels(uint32_t first, uint32_t frames, uint32_t n, const QPoint* positions, size_t count,
                               uint8_t* levels) const
{
    using namespace GradientNoiseDetail;
    frames = std::min(frames, FRAMES_AHEAD);
    const auto frameAt = [&](uint32_t k) { return Frame(*this, double(first + k) / double(n)); };
    if (!noise || !parameters || frames == 0) {
        RGBData colour;
        for (uint32_t k = 0; k < frames; ++k) {
            const Frame frame = frameAt(k);
            uint8_t* level = levels + size_t(k) * count * 3;
            for (size_t j = 0; j < count; ++j, level += 3)
                FrameArrayRendering::putLevels(level, frame.colourAt(colour, positions[j].x(), positions[j].y()));
        }
        return;
    }
    const bool improved = parameters->byte == 0;
    const float period = parameters->thirdFloat;
    ImprovedDepths improvedNear, improvedFar;
    SimplexDepths simplexNear, simplexFar;
    alignas(32) float zs[PADDED] = {};
    alignas(32) float periodLessZ[PADDED] = {};
    for (uint32_t k = 0; k < frames; ++k) {
        const Frame frame = frameAt(k);
        zs[k] = frame.m_z;
        periodLessZ[k] = period - frame.m_z;
        improvedNear.set(k, frame.m_near);
        improvedFar.set(k, frame.m_far);
        simplexNear.z[k] = frame.m_z;
        simplexFar.z[k] = frame.m_z - period;
    }
    improvedNear.findRuns(frames);
    improvedFar.findRuns(frames);
    simplexNear.findStretches(frames);
    simplexFar.findStretches(frames);

    FrameBlock block;
    block.improvedNear = &improvedNear;
    block.improvedFar = &improvedFar;
    block.simplexNear = &simplexNear;
    block.simplexFar = &simplexFar;
    block.zs = zs;
    block.periodLessZ = periodLessZ;
    block.frames = frames;
    block.octaves = parameters->secondU16;
    block.period = period;
    block.improved = improved;
#if GRADIENT_NOISE_WIDE_LANES
    const auto positionsOf = laneWidth() == 8 ? &Lanes8::pixelPositions : &Lanes4::pixelPositions;
#else
    const auto positionsOf = &Lanes4::pixelPositions;
#endif
    // The octaves' lattice axes of the matrix's columns and rows, when the tables hold them.
    const int width = matrixSize.width();
    const int height = matrixSize.height();
    const bool tabled = improved && !columnAxes.empty();

    const size_t stride = count * 3;
    // The gradient positions of a few pixels, so that each frame's levels are written a
    // run of pixels at a time rather than a frame apart.
    constexpr size_t GROUP = 16;
    alignas(32) int32_t at[GROUP][PADDED];
    for (size_t j = 0; j < count; ++j) {
        const int x = positions[j].x();
        const int y = positions[j].y();
        const bool inside = tabled && x >= 0 && y >= 0 && x < width && y < height;
        positionsOf(block, noiseX(x), noiseY(y), inside ? columnAxes.data() + x : nullptr, size_t(width),
                    inside ? rowAxes.data() + y : nullptr, size_t(height), at[j % GROUP]);
        if (j % GROUP != GROUP - 1 && j + 1 != count)
            continue;
        const size_t groupFirst = j - j % GROUP;
        const size_t groupCount = j % GROUP + 1;
        // A pixel's levels go in as one word of four bytes, the fourth of which the next
        // pixel's overwrites (a later group's, for the group's last pixel); the last pixel
        // of a frame takes three, so as not to reach into the next frame.
        const size_t words = j + 1 == count ? groupCount - 1 : groupCount;
        for (uint32_t k = 0; k < frames; ++k) {
            uint8_t* level = levels + size_t(k) * stride + groupFirst * 3;
            if (!levelTable.empty()) {
                for (size_t g = 0; g < words; ++g, level += 3)
                    std::memcpy(level, &levelTable[uint16_t(at[g][k])], 4);
                if (words < groupCount)
                    std::memcpy(level, &levelTable[uint16_t(at[words][k])], 3);
            } else {
                for (size_t g = 0; g < groupCount; ++g, level += 3)
                    FrameArrayRendering::putLevels(level,
                                                   parameters->gradient.colourAt(uint16_t(at[g][k]), false));
            }
        }
    }
}

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)
{
    FrameArrayTarget target;
    if (!target.resolve(timeline, elementId))
        return -1;
    const Renderer renderer(target.element->value.record<NoiseParameters>(), target.matrixSize);
    if (!renderer.valid())
        return -1;
    return renderFrameArray(target, cancel, renderer);
}

} // namespace GradientNoisePreset
