#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPixmap>

#include "presets/structured_parameter_records.h"

class Timeline;
struct FrameArrayTarget;

// A small two-dimensional particle system drawing textured sprites over a pixel matrix:
// the outbreak effect (element kind 211) and the previews of the outbreak and escape-
// velocity presets. Every particle is a function of its seeds and its age alone: a fixed
// schedule of seeds is replayed every cycle, so the effect loops without a seam and a
// simulation may jump to any time.
//
// The settings are the stored ParticleSystem record, whose fields are, in stored order:
// firstU32 (cycle, ms), secondU32 (lifetime, ms), thirdU32 (count), u16 (seed), firstFloat
// (design scale), image (sprite), firstColour (background), firstPoint (origin),
// secondPoint (area width and height), fourFloats (speed, speed spread, direction,
// direction spread), thirdPoint (gravity), fiveFloats (drag, radial, radial spread,
// tangential, tangential spread), threeFloats (start size, end size, size spread),
// secondColour (start colour), thirdColour (end colour), flag (additive), secondU16
// (envelope), lastFloats (envelope share, level low, level high).

// The path of the particle sprite among the compiled-in resources.
inline const QString PARTICLE_ORB_RESOURCE = QStringLiteral(":/opencl/textures/particle_orb.dat");

// The bytes of a compiled-in resource, read once and then served from a process-wide map
// under a mutex; empty when it cannot be read. The particle sprite is made by the program
// itself on first use.
QByteArray loadCachedResource(const QString& path);

// The particle sprite: 100 x 100 pixels of 32 bits (blue, green, red, alpha in memory
// order), a soft white orb, fully opaque to a radius of about 14 pixels and transparent
// from 50; transparent pixels are all zeros.
QByteArray makeParticleOrb();
// The sprite as an image of format 5; empty when the resource cannot be had.
Image particleOrbImage();

struct ParticleSeeds
{
    float speed = 0;
    float angle = 0;
    float radial = 0;
    float tangential = 0;
    float x = 0;
    float y = 0;
    float size = 0;
};

struct ParticleState
{
    double x = 0;
    double y = 0;
    float size = 0;
    float level = 0;
    float age = 0;
    // The 4 x 4 matrix cells the sprite touches.
    uint16_t cells = 0;
};

class ParticleSimulation
{
public:
    // The settings as a file gave them: a life above five minutes is cut to it, and the
    // count to 65535 and to 2^24 physics steps a frame; a cycle of more than 2^20 births
    // shows the background alone.
    ParticleSimulation(int width, int height, const ParticleSystem& settings);

    // Places every active particle at the given time.
    void advance(int64_t timeMs);
    // The premultiplied colour of matrix pixel (x, y).
    RGBData colourAt(int x, int y) const;
    // The frame writer's levels (255 less red, green and blue) of colourAt at each of
    // count positions, three bytes each. A pixel no sprite reaches shows the background:
    // only the pixels within some sprite's texels are blended.
    void putLevels(const QPoint* positions, size_t pixels, uint8_t* levels);

    uint32_t slotCount() const { return scheduleSlots; }
    uint32_t activeCount() const { return count; }
    const std::vector<ParticleState>& particleStates() const { return states; }

    // The cells bit set of a sprite of the given size centred at (x, y) on a matrix cut
    // into 4 x 4 cells of the given size; bits from 16 on are dropped.
    static uint16_t cellsCovered(double x, double y, float size, float cellWidth, float cellHeight);
    // The sprite's colour at a matrix pixel for a particle.
    RGBData textureSample(const ParticleState& particle, int px, int py) const;

private:
    static constexpr RGBData TRANSPARENT_SAMPLE{0, 0, 0, 0, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE};

    void update(uint32_t index, uint32_t slot);
    // The physics of a schedule slot's particle: where it is after each whole step. Every
    // cycle replays the same seeds, and a particle's path depends on its seeds alone, so
    // a path once stepped is read again rather than stepped anew every frame.
    struct Path
    {
        bool started = false;
        double vx = 0;
        double vy = 0;
        double px = 0;
        double py = 0;
        // Position after step m + 1 at m.
        std::vector<double> xs;
        std::vector<double> ys;
    };
    // The offset after `steps` steps of the slot's particle, stepping its path on as far
    // as needed.
    void pathAt(uint32_t slot, uint32_t steps, double vx, double vy, float radial, float tangential, double& px,
                double& py);
    // The texel column (or row) of a sprite of that size centred there that covers the
    // pixel's column (or row); -1 outside the sprite.
    static int32_t texelAlong(int pixel, double centre, float size, uint32_t textureExtent);
    // The texture's colour at a texel; transparent when either index is -1.
    RGBData texel(int32_t sx, int32_t sy) const;
    // The texel of every matrix column and row for each active particle, so that a pixel
    // reads its samples instead of rounding sprite coordinates for every particle.
    void fillTexelTables();
    // texelAlong of every pixel 0..extent - 1 along one axis into texels.
    static std::pair<int, int> fillTexelsAlong(int32_t* texels, int extent, double centre, float size,
                                               uint32_t textureExtent);

    ParticleSystem settings;
    int width = 0;
    int height = 0;
    float frac = 0;
    float halfWidth = 0;
    float halfHeight = 0;
    float designScale = 0;
    uint32_t textureWidth = 0;
    uint32_t scheduleSlots = 0;
    std::vector<ParticleSeeds> schedule;
    std::vector<ParticleSeeds> active;
    std::vector<ParticleState> states;
    // Particle by particle, the texel of every column and of every row (empty without a
    // texture or a matrix).
    std::vector<int32_t> texelColumns;
    std::vector<int32_t> texelRows;
    // Particle by particle, the columns and the rows (first, end) outside which its
    // texels are all -1.
    std::vector<std::pair<int, int>> texelColumnSpans;
    std::vector<std::pair<int, int>> texelRowSpans;
    // Which frame's sprites reach each matrix pixel (y x width + x), for putLevels.
    std::vector<uint32_t> reachedStamps;
    uint32_t reachedStamp = 0;
    // The pixels (y x width + x) the frame's stamps reach, each once.
    std::vector<uint32_t> reachedIndices;
    // The slot of putLevels' positions at each matrix pixel (-1 none), and the slots of
    // positions outside the matrix, for the positions last given; false when a position
    // is listed twice.
    bool slotsFor(const QPoint* positions, size_t pixels);
    std::vector<int32_t> slotOfIndex;
    std::vector<uint32_t> outsideSlots;
    const QPoint* slotsOf = nullptr;
    size_t slotsCount = 0;
    bool slotsUnique = false;
    // For each of the 16 cell bits, the active particles whose sprite touches the cell, in
    // the order a pixel draws them (last first), so that a pixel visits only those.
    std::array<std::vector<uint32_t>, 16> cellParticles;
    // The elapsed time the step loop reaches after step m + 1 at m, summed as the loop sums it.
    std::vector<float> stepEnds;
    std::vector<Path> paths;
    // Paths are kept while slots x steps stay below a bound; longer schedules step anew.
    bool keepPaths = false;
    // The cell column of every matrix column and the cell row of every row.
    std::vector<int64_t> cellColumns;
    std::vector<int64_t> cellRows;

    uint32_t count = 0;
    const uint8_t* texture = nullptr;
    int32_t textureHeight = 0;
    int32_t textureStride = 0;
};

// Renders one cycle of the settings into the target's frame-array file; the result of
// PixelFrameWriter::open.
int renderParticleFrames(const ParticleSystem& settings, const FrameArrayTarget& target,
                         const std::atomic<bool>* cancel);
// A preview rendered at a quarter of the size and scaled up smoothly.
QPixmap renderParticlePreview(const ParticleSystem& settings, const QSize& size);

// Settings of the outbreak effect from its parameters (kind 211) and its cycle in ms.
ParticleSystem outbreakSettings(const QSize& matrixSize, const OutbreakParameters& parameters, uint32_t cycleMs);
// Settings of the escape-velocity preview: every particle leaves the centre.
ParticleSystem escapeVelocitySettings(const QSize& matrixSize, uint16_t seed, uint32_t count, float speed,
                                      float levelHigh, const RGBData& colour, bool transparent,
                                      const RGBData& background);

namespace OutbreakPreset {

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel);

} // namespace OutbreakPreset
