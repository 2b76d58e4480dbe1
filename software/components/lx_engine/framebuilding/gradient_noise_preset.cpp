#include "framebuilding/gradient_noise_preset.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "framebuilding/renderer_random.h"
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

NoiseLatticeAxis noiseLatticeAxis(float v)
{
    const float f = GradientNoiseDetail::floorOf(v);
    const float offset = v - f;
    return NoiseLatticeAxis{int(f) & 255, offset, GradientNoiseDetail::fade(offset)};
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

void Renderer::fillColourTable() const
{
    if (parameters && colours.empty()) {
        colours.fill(parameters->gradient);
        levelTable.resize(65536);
        for (uint32_t position = 0; position < 65536; ++position) {
            const RGBData& c = colours.at(uint16_t(position));
            levelTable[position] = uint32_t(uint8_t(255 - c.red)) | uint32_t(uint8_t(255 - c.green)) << 8 |
                                   uint32_t(uint8_t(255 - c.blue)) << 16;
        }
    }
    fillAxisTables();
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
    out = r.colours.empty() ? p.gradient.colourAt(position, false) : r.colours.at(position);
    return out;
}

} // namespace GradientNoisePreset

namespace GradientNoiseDetail {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline Float4 load4(const float* from)
{
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline void store4(float* to, Float4 v)
{
    std::memcpy(to, &v, sizeof v);
}

inline Float4 splat(float v)
{
    return Float4{v, v, v, v};
}

// The frames a render colours at once, padded by three so that they are read and written
// four at a time.
constexpr size_t PADDED = GradientNoisePreset::Renderer::FRAMES_AHEAD + 3;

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

// improvedNoiseInline at the column and row axes for every frame of the depths, into out
// (padded by three). Within a run the hashes, and so which coordinate each gradient term
// takes, stay: each term is its constant part plus the depth (or the depth less 1) turned
// by its sign, or times 0. The operations are improvedNoiseInline's, in its order; the
// terms differ from it at most in the sign of a zero.
void improvedOverFrames(const NoiseLatticeAxis& ax, const NoiseLatticeAxis& ay, const ImprovedDepths& az, float* out)
{
    const int* p = DOUBLED.p;
    const int X = ax.cell, Y = ay.cell;
    const float x = ax.offset, y = ay.offset;
    const Float4 U = splat(ax.fade);
    const Float4 V = splat(ay.fade);
    const int A = p[X] + Y;
    const int B = p[X + 1] + Y;
    // The first coordinates by corner: bit 0 takes x less 1, bit 1 y less 1; the fourth
    // entry is the nothing the depth term's constant part adds.
    const float xs[2] = {x, x - 1};
    const float ys[2] = {y, y - 1};
    for (uint32_t r = 0; r < az.runs; ++r) {
        const uint32_t begin = az.runStart[r];
        const uint32_t end = az.runStart[r + 1];
        const int Z = az.cell[begin];
        const int AA = p[A] + Z, AB = p[A + 1] + Z;
        const int BA = p[B] + Z, BB = p[B + 1] + Z;
        // Corner c: x less 1 with bit 0, y less 1 with bit 1, the depth less 1 with bit 2.
        const int hashes[8] = {p[AA], p[BA], p[AB], p[BB], p[AA + 1], p[BA + 1], p[AB + 1], p[BB + 1]};
        Float4 constant[8];
        // The depth term: the depth (or the depth less 1) times +1, -1 or 0 is the depth,
        // its negation or a zero.
        const float* term[8];
        for (int c = 0; c < 8; ++c) {
            const int h = hashes[c] & 15;
            const float coordinates[4] = {xs[c & 1], ys[(c >> 1) & 1], 0.0f, 0.0f};
            const float first = signTurned(coordinates[GRAD_FIRST[h]], h & 1);
            constant[c] = splat(first + signTurned(coordinates[GRAD_SECOND_FLAT[h]], h & 2));
            term[c] = az.term[int(GRAD_DEPTH_TURN[h]) + 1][(c >> 2) & 1];
        }
        const auto lerp4 = [](Float4 t, Float4 a, Float4 b) { return a + t * (b - a); };
        for (uint32_t f = begin; f < end; f += 4) {
            const Float4 w = load4(az.fade + f);
            Float4 g[8];
#pragma GCC unroll 8
            for (int c = 0; c < 8; ++c)
                g[c] = constant[c] + load4(term[c] + f);
            store4(out + f, lerp4(w, lerp4(V, lerp4(U, g[0], g[1]), lerp4(U, g[2], g[3])),
                                  lerp4(V, lerp4(U, g[4], g[5]), lerp4(U, g[6], g[7]))));
        }
    }
}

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

    bool sameAs(const SimplexCell& other) const
    {
        return i == other.i && j == other.j && k == other.k && order == other.order;
    }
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

// simplexNoise at (x, y) for frames begin to end - 1 of the depths, which share the cell:
// the corners' column and row offsets, their hashes and so their gradients' terms but the
// depth's stay, and each corner's distance less its depth part is worked out once. Writes
// out[begin] on, four at a time.
void simplexOverRun(const SimplexCell& cell, const float* z, uint32_t begin, uint32_t end, float* out)
{
    constexpr float G3 = 1.0f / 6.0f;
    const SimplexSteps& steps = SIMPLEX_STEPS[cell.order];
    const int i1 = steps.i1, j1 = steps.j1, k1 = steps.k1, i2 = steps.i2, j2 = steps.j2, k2 = steps.k2;
    const float x0 = cell.x0, y0 = cell.y0;
    const float cx[4] = {x0, x0 - float(i1) + G3, x0 - float(i2) + 2 * G3, x0 - 1 + 3 * G3};
    const float cy[4] = {y0, y0 - float(j1) + G3, y0 - float(j2) + 2 * G3, y0 - 1 + 3 * G3};
    const int ii = cell.i & 255, jj = cell.j & 255, kk = cell.k & 255;
    const int hashes[4] = {perm(ii + perm(jj + perm(kk))), perm(ii + i1 + perm(jj + j1 + perm(kk + k1))),
                           perm(ii + i2 + perm(jj + j2 + perm(kk + k2))), perm(ii + 1 + perm(jj + 1 + perm(kk + 1)))};
    Float4 rest[4];
    Float4 constant[4];
    Float4 turn[4];
    for (int c = 0; c < 4; ++c) {
        // 0.6 - x² - y² - z² is taken left to right: the depth's square comes last.
        rest[c] = splat(0.6f - cx[c] * cx[c] - cy[c] * cy[c]);
        const int h = hashes[c] & 15;
        const float coordinates[4] = {cx[c], cy[c], 0.0f, 0.0f};
        const float first = signTurned(coordinates[GRAD_FIRST[h]], h & 1);
        constant[c] = splat(first + signTurned(coordinates[GRAD_SECOND_FLAT[h]], h & 2));
        turn[c] = splat(GRAD_DEPTH_TURN[h]);
    }
    const Float4 origin = splat(cell.depthOrigin);
    const Float4 k1f = splat(float(k1)), k2f = splat(float(k2));
    const Float4 one = splat(1.0f), zero = splat(0.0f);
    const Float4 g3 = splat(G3), g3Twice = splat(2 * G3), g3Thrice = splat(3 * G3);
    for (uint32_t f = begin; f < end; f += 4) {
        const Float4 z0 = load4(z + f) - origin;
        const Float4 cz[4] = {z0, z0 - k1f + g3, z0 - k2f + g3Twice, z0 - one + g3Thrice};
        Float4 n[4];
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            Float4 d = rest[c] - cz[c] * cz[c];
            d = d < zero ? zero : d;
            d *= d;
            n[c] = d * d * (constant[c] + turn[c] * cz[c]);
        }
        store4(out + f, 32.0f * (n[0] + n[1] + n[2] + n[3]));
    }
}

// Roughly the depth at which a point of the column and row leaves the cell: the first of
// the cell's three bounds and of the two orders that can turn as the depth grows. Only a
// guess of where to look: every run is checked exactly.
inline float cellDepthBound(const SimplexCell& cell, float x, float y, float xy)
{
    constexpr float F3 = 1.0f / 3.0f;
    float bound = (float(cell.k) + 1.0f - xy * F3) * 0.75f;
    bound = std::min(bound, 3.0f * (float(cell.i) + 1.0f - x) - xy);
    bound = std::min(bound, 3.0f * (float(cell.j) + 1.0f - y) - xy);
    if (cell.order & 2)
        bound = std::min(bound, cell.y0 + cell.depthOrigin);
    if (cell.order & 1)
        bound = std::min(bound, cell.x0 + cell.depthOrigin);
    return bound;
}

// simplexNoise at (x, y) for every frame of the depths, into out (padded by three). A
// stretch is split into runs of one cell: frames between two of the same cell share it.
// The frames short of the cell's guessed bound are taken at once when the last of them
// shares the cell; from there frames are checked one by one, and after a few the change
// is sought by halving.
void simplexOverFrames(float x, float y, const SimplexDepths& depths, float* out)
{
    constexpr int STEPS = 3;
    constexpr float F3 = 1.0f / 3.0f;
    // Cells of small indices are checked by their bounds: a point of a later (deeper)
    // frame is still in the cell while each skewed coordinate stays below its cell's next
    // integer and neither order that can turn has turned. Bounds of larger indices would
    // not be exact: those are checked by working the cell out.
    constexpr int BOUNDED = 1 << 22;
    const float xy = x + y;
    const float* z = depths.z;
    const float margin = 1e-3f + 1e-5f * (std::fabs(x) + std::fabs(y));
    for (uint32_t s = 0; s < depths.stretches; ++s) {
        uint32_t begin = depths.stretchStart[s];
        const uint32_t end = depths.stretchStart[s + 1];
        while (begin < end) {
            const SimplexCell cell = simplexCell(x, y, xy, z[begin]);
            const auto small = [](int index) { return index > -BOUNDED && index < BOUNDED; };
            const bool bounded = small(cell.i) && small(cell.j) && small(cell.k);
            const float iNext = float(cell.i) + 1.0f, jNext = float(cell.j) + 1.0f, kNext = float(cell.k) + 1.0f;
            const bool yTurns = cell.order & 2, xTurns = cell.order & 1;
            const auto same = [&](uint32_t f) -> bool {
                const float depth = z[f];
                if (!bounded)
                    return simplexCell(x, y, xy, depth).sameAs(cell);
                const float skew = (xy + depth) * F3;
                const float z0 = depth - cell.depthOrigin;
                return (x + skew < iNext) & (y + skew < jNext) & (depth + skew < kNext) &
                       (!yTurns | (cell.y0 >= z0)) & (!xTurns | (cell.x0 >= z0));
            };
            const float limit = cellDepthBound(cell, x, y, xy) - margin;
            // The last frame short of the limit (the depths only grow), halving without
            // branches.
            const float* first = z + begin + 1;
            uint32_t left = end - begin - 1;
            while (left > 0) {
                const uint32_t half = left / 2;
                const bool below = first[half] < limit;
                first = below ? first + half + 1 : first;
                left = below ? left - half - 1 : half;
            }
            // Frames begin..low share the cell; high is the end or a frame known to lie
            // beyond it.
            uint32_t low = uint32_t(first - z) - 1;
            uint32_t high = end;
            if (low > begin && !same(low)) {
                high = low;
                low = begin;
            } else {
                for (int step = 0; step < STEPS && low + 1 < end; ++step) {
                    if (!same(low + 1)) {
                        high = low + 1;
                        break;
                    }
                    ++low;
                }
                if (high == end && low + 1 < end) {
                    if (same(end - 1))
                        low = end - 1;
                    else
                        high = end - 1;
                }
            }
            while (high < end && high - low > 1) {
                const uint32_t middle = low + (high - low) / 2;
                if (same(middle))
                    low = middle;
                else
                    high = middle;
            }
            simplexOverRun(cell, z, begin, high, out);
            begin = high;
        }
    }
}

} // namespace GradientNoiseDetail

namespace GradientNoisePreset {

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
    alignas(16) float zs[PADDED] = {};
    alignas(16) float periodLessZ[PADDED] = {};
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

    const uint32_t octaveCount = parameters->secondU16;
    const size_t stride = count * 3;
    alignas(16) float sums[PADDED];
    alignas(16) float near[PADDED];
    alignas(16) float far[PADDED];
    // The gradient positions of a few pixels, so that each frame's levels are written a
    // run of pixels at a time rather than a frame apart.
    constexpr size_t GROUP = 16;
    alignas(16) int32_t at[GROUP][PADDED];
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    for (size_t j = 0; j < count; ++j) {
        const float X = noiseX(positions[j].x());
        const float Y = noiseY(positions[j].y());
        for (uint32_t k = 0; k < frames; k += 4)
            store4(sums + k, zero);
        float f = 1.0f;
        float amplitude = 1.0f;
        for (uint32_t o = 0; o < octaveCount; ++o) {
            if (improved) {
                const NoiseLatticeAxis column = noiseLatticeAxis(f * X);
                const NoiseLatticeAxis row = noiseLatticeAxis(f * Y);
                improvedOverFrames(column, row, improvedNear, near);
                improvedOverFrames(column, row, improvedFar, far);
            } else {
                simplexOverFrames(f * X, f * Y, simplexNear, near);
                simplexOverFrames(f * X, f * Y, simplexFar, far);
            }
            // sum += amplitude x loopBlend(period, z, a, b), four frames at a time.
            const Float4 A = splat(amplitude);
            if (period == 0.0f) {
                for (uint32_t k = 0; k < frames; k += 4)
                    store4(sums + k, load4(sums + k) + A * load4(near + k));
            } else {
                const Float4 P = splat(period);
                for (uint32_t k = 0; k < frames; k += 4)
                    store4(sums + k, load4(sums + k) + A * ((load4(periodLessZ + k) * load4(near + k) +
                                                             load4(zs + k) * load4(far + k)) /
                                                            P));
            }
            f *= 2.0f;
            amplitude *= 0.5f;
        }
        // The gradient position of std::clamp((sum + 1) / 2, 0, 1) x 65535.
        int32_t* pixelAt = at[j % GROUP];
        for (uint32_t k = 0; k < frames; k += 4) {
            Float4 v = (load4(sums + k) + 1.0f) * 0.5f;
            v = v < zero ? zero : v;
            v = one < v ? one : v;
            const Int4 position = __builtin_convertvector(v * 65535.0f, Int4);
            std::memcpy(pixelAt + k, &position, sizeof position);
        }
        if (j % GROUP != GROUP - 1 && j + 1 != count)
            continue;
        const size_t groupFirst = j - j % GROUP;
        const size_t groupCount = j % GROUP + 1;
        for (uint32_t k = 0; k < frames; ++k) {
            uint8_t* level = levels + size_t(k) * stride + groupFirst * 3;
            if (!levelTable.empty()) {
                for (size_t g = 0; g < groupCount; ++g, level += 3)
                    std::memcpy(level, &levelTable[uint16_t(at[g][k])], 3);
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
