#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <QtCore/QSize>

#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_table.h"

class Timeline;
struct NoiseParameters;

// Three-dimensional noise, roughly -1 to 1: improved Perlin noise and simplex noise, both
// on the classic 256-entry permutation.
float improvedNoise(float x, float y, float z);
float simplexNoise(float x, float y, float z);

// One coordinate of improved noise split at its lattice cell: the cell (0..255), the
// position within the cell and its fade. Pixels of one column, one row or one frame share
// theirs, so a render works them out once.
struct NoiseLatticeAxis
{
    int cell = 0;
    float offset = 0.0f;
    float fade = 0.0f;
};
NoiseLatticeAxis noiseLatticeAxis(float v);

namespace GradientNoiseDetail {
// The frames a render takes to one vector: 8 where the processor has AVX2, else 4. Both
// give the same bytes; setLaneWidth narrows it to 4 (0 restores the processor's), so that
// tests can compare the two.
uint32_t laneWidth();
void setLaneWidth(uint32_t lanes);
} // namespace GradientNoiseDetail

// Element kind 207: fractal noise flowing through a colour gradient, looping seamlessly
// over the cycle. The parameter record's fields, in stored order: gradient, timeFlag
// (fixed period), cycleValue (period), u16 (phase, degrees), scale (scale X), secondFloat
// (scale Y), thirdFloat (noise period), secondU16 (octaves), byte (noise kind: 0 improved
// Perlin, 1 simplex), lastU16 (seed).
namespace GradientNoisePreset {

class Renderer final : public FrameArrayRenderer
{
public:
    using NoiseFunction = float (*)(float, float, float);

    // One cycle position: the noise depth of the frame, worked out once for its pixels.
    class Frame
    {
    public:
        Frame(const Renderer& renderer, double t);
        RGBData& colourAt(RGBData& out, int x, int y) const;

    private:
        template <float (*Noise)(float, float, float)>
        float octaves(float X, float Y) const;
        // The octaves of improved noise at a matrix pixel, from the renderer's axis tables.
        float tabledOctaves(int x, int y) const;

        friend class Renderer;
        const Renderer& m_renderer;
        float m_z = 0.0f;
        NoiseLatticeAxis m_near;
        NoiseLatticeAxis m_far;
    };

    Renderer(const NoiseParameters* parameters, const QSize& matrixSize);

    int frameCount(int durationMs) const override;
    RGBData& colourAt(RGBData& out, int x, int y, double t) const override;
    Frame frame(double t) const { return Frame(*this, t); }
    // The frames a render colours at once: a cycle of ten seconds, so that a pixel's runs
    // of frames in one cell are seldom cut at a block's end.
    static constexpr uint32_t FRAMES_AHEAD = 320;
    // The frame writer's levels of frames first to first + frames - 1 of n (at most
    // FRAMES_AHEAD), frame by frame, each count pixels of three bytes: what the frames'
    // colourAt gives. Each pixel is taken through the frames together, four or eight
    // frames to a vector: its lattice hashes and gradient terms stay while the depth keeps
    // its cell (for simplex noise, its skewed cell and simplex).
    void putFramesLevels(uint32_t first, uint32_t frames, uint32_t n, const QPoint* positions, size_t count,
                         uint8_t* levels) const;
    // Works out once, for a render of many pixels, the gradient's colours as the frame
    // writer's levels and, for improved noise, each octave's lattice axes of the matrix's
    // columns and rows.
    void fillColourTable() const;

    // A noise kind other than 0 and 1, or a period of 0 cycles per element, is refused.
    bool valid() const;
    int32_t offsetXValue() const { return offsetX; }
    int32_t offsetYValue() const { return offsetY; }

private:
    // Beyond this many octaves the tables would only grow: such renders work every octave
    // out pixel by pixel.
    static constexpr uint32_t MAX_TABLED_OCTAVES = 24;

    // The noise coordinates of a matrix column and row.
    float noiseX(int x) const;
    float noiseY(int y) const;
    void fillAxisTables() const;

    const NoiseParameters* parameters;
    QSize matrixSize;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    float phaseOffset = 0.0f;
    // Null for an unknown noise kind: the gradient's middle colour is shown then.
    NoiseFunction noise = nullptr;
    // The gradient's colours as the frame writer's levels, three bytes in one word, once
    // fillColourTable ran (empty before): a renderer is one rebuild's or one preview's, used
    // by one thread.
    mutable std::vector<uint32_t> levelTable;
    // Octave by octave, the lattice axes of every column and of every row (empty before
    // fillColourTable, and for simplex noise, whose lattice is skewed).
    mutable std::vector<NoiseLatticeAxis> columnAxes;
    mutable std::vector<NoiseLatticeAxis> rowAxes;
};

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel);

} // namespace GradientNoisePreset
