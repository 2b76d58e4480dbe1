/*
 * Tests the preset renderers one by one and then through the rebuild functions that write
 * frame-array files. Much of it compares two ways to the same result: a pixel worked out alone is
 * the reference, and whole frames, blocks of frames, filled tables and different vector widths
 * must give identical levels. Other tests fix loops, seeds, refusals and colours in cases small
 * enough to work out by hand. Tests on PresetRebuildTest need a project database and renew it by
 * calling TearDown and SetUp between matrices. Rebuilds with extreme stored numbers run in child
 * processes with bounded memory and time, so a runaway one fails its row without taking the test
 * program with it.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QtEndian>

#include "bounded_child.h"
#include "frame_array_test_support.h"
#include "framebuilding/escape_velocity_preset.h"
#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/ripple_preset.h"
#include "presets/structured_parameter_records.h"

namespace {

using namespace frame_array_test;

constexpr RGBData RED(255, 0, 0, 255, 128, 0x1F);
constexpr RGBData GREEN(0, 255, 0, 255, 128, 0x1F);
constexpr RGBData BLUE(0, 0, 255, 255, 128, 0x1F);
constexpr RGBData BLACK(0, 0, 0, 255, 128, 0x1F);

// Compares the three colour levels and leaves out alpha, level and component mask. Tests for which
// the mask matters check it separately.
bool sameColour(const RGBData& a, const RGBData& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Green is 0 throughout and red falls while blue rises, so a single level is enough to tell where
// on the gradient a colour was taken.
ColourGradient redToBlue()
{
    ColourGradient g;
    g.pointIndex(0, RED);
    g.pointIndex(65535, BLUE);
    return g;
}

// Cycles are rendered at 30 frames a second: 60000 ms give 1800 frames, and 10000 / 4 = 2500 ms
// give 75. A count of 0 is the answer for input that cannot be rendered, so callers have to test
// for it before dividing by it or creating a file.
TEST(FrameArrayRendering, PeriodicFrameCount)
{
    struct Row
    {
        bool fixed;
        uint32_t period;
        int durationMs;
        uint32_t expected;
    } rows[] = {
        {true, 60000, 5000, 1800},   // a fixed minute: 1800 frames whatever the duration
        {false, 4, 10000, 75},       // four cycles in ten seconds: 2.5 s each
        {true, 39, 5000, 0},         // shorter than 40 ms: nothing to render
        {false, 0, 10000, 0},        // no cycle length: refused before the division
        {false, 3, -50, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FrameArrayRendering::periodicFrameCount(r.fixed, r.period, r.durationMs), r.expected)
            << r.fixed << " " << r.period << " " << r.durationMs;
}

// --- Gradient mesh ---------------------------------------------------------------------

ColourListWaveParameters meshParameters(uint16_t columns, uint16_t rows, bool pulse = false)
{
    // The period is fixed at 2000 ms, and with three points per node the gradients are small
    // enough to inspect. The last number, 42, is the seed, so two renderers made from equal
    // parameters get the same mesh.
    ColourListWaveParameters p;
    p.colours = {RED, GREEN, BLUE};
    p.timeFlag = true;
    p.cycleValue = 2000;
    p.firstU16 = columns;
    p.secondU16 = rows;
    p.thirdU16 = 3;
    p.firstU32 = 0x8000;
    p.secondU32 = 0x10000;
    p.secondFlag = pulse;
    p.twoU16 = {2, 42};
    return p;
}

// A single node leaves nothing to blend, so the pixel at 0,0 stands for the whole matrix at a
// given time. With one column the blend depends on y and time alone, so column 0 stands for its
// row. The parameters are named objects because the renderers take their address.
TEST(GradientMeshRenderer, OneNodeShowsItsGradientEverywhereAndOneColumnIgnoresX)
{
    const ColourListWaveParameters single = meshParameters(1, 1);
    const GradientMeshPreset::Renderer one(&single, QSize(8, 5));
    const ColourListWaveParameters column = meshParameters(1, 3);
    const GradientMeshPreset::Renderer tall(&column, QSize(8, 5));
    for (double t : {0.0, 0.3, 0.77}) {
        RGBData first, c;
        one.colourAt(first, 0, 0, t);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                ASSERT_TRUE(sameColour(one.colourAt(c, x, y, t), first)) << x << "," << y << " t " << t;
                RGBData left;
                tall.colourAt(left, 0, y, t);
                ASSERT_TRUE(sameColour(tall.colourAt(c, x, y, t), left)) << x << "," << y << " t " << t;
            }
        EXPECT_EQ(first.alpha, 255);
        EXPECT_EQ(first.level, 128);
        EXPECT_EQ(first.componentMask, 0x1F);
    }
}

TEST(GradientMeshRenderer, SameSeedSameMeshAndWeightsWithinTheirDepth)
{
    const ColourListWaveParameters p = meshParameters(4, 3);
    const GradientMeshPreset::Renderer a(&p, QSize(16, 9));
    const GradientMeshPreset::Renderer b(&p, QSize(16, 9));
    // Fatal, because the loop below indexes 12 nodes, 4 columns by 3 rows, in both renderers.
    ASSERT_EQ(a.meshNodes().size(), 12u);
    // The weights lie between 1 - 0.7 = 0.3 and 1.0. With pulsing on, the stored weight is the
    // depth itself, the same 0.7 for each node, instead of a value drawn per node.
    const double depth = 0.7;   // weightVariation 1.0 x 0.7
    for (size_t n = 0; n < 12; ++n) {
        EXPECT_EQ(a.meshNodes()[n].gradient, b.meshNodes()[n].gradient);
        EXPECT_EQ(a.meshNodes()[n].weight, b.meshNodes()[n].weight);
        EXPECT_GE(a.meshNodes()[n].weight, 1 - depth);
        EXPECT_LE(a.meshNodes()[n].weight, 1.0);
        // Each node's gradient wraps: the same colour at both ends.
        const auto& points = a.meshNodes()[n].gradient.gradientPoints;
        // The first and last points agree so that the gradient can run round past its end without
        // a jump in colour.
        EXPECT_EQ(points.begin()->second.colour, points.rbegin()->second.colour);
    }
    const ColourListWaveParameters pulsing = meshParameters(2, 2, true);
    const GradientMeshPreset::Renderer pulse(&pulsing, QSize(4, 4));
    for (const auto& node : pulse.meshNodes())
        EXPECT_DOUBLE_EQ(node.weight, depth);
}

// 0 columns by 3 rows make no nodes. valid() tells the rebuild to refuse, but colourAt can still
// be called and must leave the colour without its full set of colour bits, the low three of the
// component mask, rather than index an empty list.
TEST(GradientMeshRenderer, MeshWithoutNodesIsRefusedAndReadsNoNode)
{
    const ColourListWaveParameters p = meshParameters(0, 3);
    const GradientMeshPreset::Renderer r(&p, QSize(4, 4));
    EXPECT_FALSE(r.valid());
    RGBData c;
    r.colourAt(c, 1, 1, 0.5);
    EXPECT_NE(c.componentMask & 0x07, 0x07);
}

// --- Gradient noise --------------------------------------------------------------------

NoiseParameters noiseParameters(uint8_t kind)
{
    // Starting point for the noise tests, which change one or a few numbers each. The fixed cycle
    // of 3000 ms is 90 frames, and both scales differ so that swapped axes would show.
    NoiseParameters p;
    p.gradient = redToBlue();
    p.timeFlag = true;
    p.cycleValue = 3000;
    p.u16 = 90;
    p.scale = 3.0f;
    p.secondFloat = 2.0f;
    p.thirdFloat = 4.0f;
    p.secondU16 = 3;
    p.byte = kind;
    p.lastU16 = 5;
    return p;
}

// Gradient noise is zero where all three coordinates are whole numbers, negative ones included.
// The steps of 0.37 and 0.41 at z = 0.6 stay off those points, and the bound of 1.1 allows a
// slight overshoot of the unit range.
TEST(NoiseFunctions, LatticePointsAreZeroAndValuesStayNearTheUnitRange)
{
    EXPECT_FLOAT_EQ(improvedNoise(3, 7, 1), 0.0f);
    EXPECT_FLOAT_EQ(improvedNoise(-2, 300, 12), 0.0f);
    for (float x = -3.1f; x < 3; x += 0.37f)
        for (float y = -2.3f; y < 2; y += 0.41f) {
            ASSERT_LE(std::fabs(improvedNoise(x, y, 0.6f)), 1.1f);
            ASSERT_LE(std::fabs(simplexNoise(x, y, 0.6f)), 1.1f);
        }
    EXPECT_NE(simplexNoise(0.3f, 0.2f, 0.1f), improvedNoise(0.3f, 0.2f, 0.1f));
}

// Compared for exact equality, not closeness: a difference in the last bit can move a level and so
// change rendered files. Nine significant digits are enough to name one float exactly. The points
// include negative and large coordinates.
TEST(NoiseFunctions, KnownValuesOffTheLattice)
{
    // x, y, z, improved noise, simplex noise: the values stored frame arrays were rendered with.
    const float cases[][5] = {
        {0.3f, 0.2f, 0.1f, 0.154356405f, 0.722085655f},
        {12.75f, -3.5f, 1.25f, -0.131320953f, 0.407253563f},
        {200.100006f, 47.9000015f, 0.600000024f, -0.195860967f, 0.292922378f},
        {-7.30000019f, 5.55000019f, -1.89999998f, 0.167757154f, 0.177215755f},
        {511.5f, 300.25f, 1.99899995f, 0.0258271694f, -0.272864878f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(improvedNoise(c[0], c[1], c[2]), c[3]) << c[0] << "," << c[1] << "," << c[2];
        EXPECT_EQ(simplexNoise(c[0], c[1], c[2]), c[4]) << c[0] << "," << c[1] << "," << c[2];
    }
}

TEST(GradientNoiseRenderer, RenderTablesGiveTheColoursOfSinglePixels)
{
    // A render fills the colour and axis tables; single pixels work everything out anew.
    for (uint8_t kind : {0, 1})
        for (float scale : {3.0f, -1.0f}) {
            // A scale of -1 makes the noise coordinate run backwards along an axis, which the axis
            // tables have to reproduce. The two renderers get equal parameters; only the second
            // has its colour table filled.
            NoiseParameters p = noiseParameters(kind);
            p.scale = scale;
            p.u16 = 40;
            const QSize size(13, 9);
            const GradientNoisePreset::Renderer single(&p, size);
            const GradientNoisePreset::Renderer rendered(&p, size);
            rendered.fillColourTable();
            for (double t : {0.0, 0.37, 0.99}) {
                const auto frame = rendered.frame(t);
                // Starts one pixel before the matrix and ends one beyond it, where the axis tables
                // have no entry of their own. Those pixels must still come out as they do when
                // worked out singly, component mask included.
                for (int y = -1; y <= size.height(); ++y)
                    for (int x = -1; x <= size.width(); ++x) {
                        RGBData expected, actual;
                        single.colourAt(expected, x, y, t);
                        frame.colourAt(actual, x, y);
                        ASSERT_TRUE(sameColour(expected, actual) && expected.componentMask == actual.componentMask)
                            << int(kind) << " " << scale << " " << t << " " << x << "," << y;
                    }
            }
        }
}

// Time 1.0 is the first frame of the next round, so it has to look like time 0.0. One level of
// difference is allowed for rounding. Green is left out because the red-to-blue gradient has none.
TEST(GradientNoiseRenderer, LoopIsSeamlessForBothNoiseKinds)
{
    for (uint8_t kind : {0, 1}) {
        const NoiseParameters p = noiseParameters(kind);
        const GradientNoisePreset::Renderer r(&p, QSize(12, 7));
        ASSERT_TRUE(r.valid());
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) {
                RGBData start, end;
                r.colourAt(start, x, y, 0.0);
                r.colourAt(end, x, y, 1.0);
                ASSERT_NEAR(start.red, end.red, 1) << int(kind) << " " << x << "," << y;
                ASSERT_NEAR(start.blue, end.blue, 1) << int(kind) << " " << x << "," << y;
            }
    }
}

// A horizontal scale of 0 takes x out of the noise coordinate, so a row has one colour. The
// offsets lie in 0 to 511 and come out the same for equal parameters; without that, a rebuild
// would give another picture for the same stored numbers.
TEST(GradientNoiseRenderer, ZeroScaleMakesColumnsEqualAndSeedsFixTheOffsets)
{
    NoiseParameters p = noiseParameters(0);
    p.scale = 0.0f;
    const GradientNoisePreset::Renderer r(&p, QSize(10, 4));
    for (int y = 0; y < 4; ++y) {
        RGBData first, c;
        r.colourAt(first, 0, y, 0.4);
        for (int x = 1; x < 10; ++x)
            ASSERT_TRUE(sameColour(r.colourAt(c, x, y, 0.4), first)) << x << "," << y;
    }
    const GradientNoisePreset::Renderer again(&p, QSize(10, 4));
    EXPECT_EQ(r.offsetXValue(), again.offsetXValue());
    EXPECT_EQ(r.offsetYValue(), again.offsetYValue());
    EXPECT_GE(r.offsetXValue(), 0);
    EXPECT_LE(r.offsetXValue(), 511);
}

// Kinds 0 and 1 exist, 2 does not. Besides being refused, the renderer has a defined colour for
// such a kind: index 32767, the middle of the gradient.
TEST(GradientNoiseRenderer, UnknownNoiseKindIsRefusedAndShowsTheGradientsMiddle)
{
    const NoiseParameters p = noiseParameters(2);
    const GradientNoisePreset::Renderer r(&p, QSize(4, 4));
    EXPECT_FALSE(r.valid());
    RGBData c;
    r.colourAt(c, 2, 1, 0.3);
    EXPECT_TRUE(sameColour(c, p.gradient.colourAt(32767, false)));
}

TEST(GradientNoiseRenderer, FramesRenderedTogetherGiveTheLevelsOfSingleFrames)
{
    // A render takes each pixel through a block of frames at once, reusing what the frames
    // share while the depth keeps its cell; every frame alone must give the same levels.
    // Depth steps fine and coarse (long and short runs), the loop's wrap, negative and zero
    // scales, many octaves and a zero noise period, with the colour table and without.
    struct Case
    {
        uint8_t kind;
        uint16_t octaves;
        float scaleX;
        float scaleY;
        float noisePeriod;
        uint16_t phase;
        uint32_t frames;
        bool table;
    };
    const Case cases[] = {
        {0, 3, 3.0f, 2.0f, 4.0f, 90, 300, true},   {1, 3, 3.0f, 2.0f, 4.0f, 90, 300, true},
        {0, 2, -1.0f, 5.0f, 2.5f, 0, 7, false},    {1, 2, -1.0f, 5.0f, 2.5f, 0, 7, false},
        {0, 25, 1.5f, 0.0f, 1.0f, 300, 69, true},  {1, 25, 1.5f, 0.0f, 1.0f, 300, 69, true},
        {1, 1, 40.0f, -3.0f, 37.0f, 45, 131, true}, {0, 4, 0.5f, 0.25f, 0.0f, 0, 20, false},
        {1, 4, 0.5f, 0.25f, 0.0f, 0, 20, false},
    };
    // The matrix's pixels row by row, with pixels beyond it and one out of order.
    const QSize size(9, 5);
    // A 9 x 5 matrix with a border of one pixel gives 11 * 7 = 77 positions, and the repeated
    // pixel 3,2 at the end makes 78. It follows a higher row, so code that carries something over
    // from row to row must notice the step back.
    std::vector<QPoint> positions;
    for (int y = -1; y <= size.height(); ++y)
        for (int x = -1; x <= size.width(); ++x)
            positions.emplace_back(x, y);
    positions.emplace_back(3, 2);
    const size_t count = positions.size();
    constexpr uint32_t AHEAD = GradientNoisePreset::Renderer::FRAMES_AHEAD;
    for (const Case& c : cases) {
        NoiseParameters p = noiseParameters(c.kind);
        p.secondU16 = c.octaves;
        p.scale = c.scaleX;
        p.secondFloat = c.scaleY;
        p.thirdFloat = c.noisePeriod;
        p.u16 = c.phase;
        const GradientNoisePreset::Renderer r(&p, size);
        ASSERT_TRUE(r.valid());
        if (c.table)
            r.fillColourTable();
        // Sized for a full block even though the last one may be shorter. The levels lie frame
        // after frame and, within a frame, in the order of the positions, three bytes to a pixel.
        std::vector<uint8_t> block(count * 3 * AHEAD);
        // Blocks as the render loop takes them, and one short block out of line.
        std::vector<std::pair<uint32_t, uint32_t>> blocks;
        for (uint32_t first = 0; first < c.frames; first += AHEAD)
            blocks.emplace_back(first, std::min(AHEAD, c.frames - first));
        // Starts a third of the way through the cycle, away from the usual block starts: at frame
        // 100 of 300, or frame 2 of 7. The minimum keeps it within the cycle, here 5 of the 5
        // frames left. A block's result must not depend on where the block begins.
        blocks.emplace_back(c.frames / 3, std::min<uint32_t>(5, c.frames - c.frames / 3));
        for (const auto& [first, frames] : blocks) {
            r.putFramesLevels(first, frames, c.frames, positions.data(), count, block.data());
            for (uint32_t k = 0; k < frames; ++k) {
                // The single frame's time is its number divided by the frames of the cycle. It has
                // to be formed from first + k, not k, or blocks after the first would be compared
                // with the wrong moment.
                const auto frame = r.frame(double(first + k) / double(c.frames));
                for (size_t j = 0; j < count; ++j) {
                    RGBData colour;
                    uint8_t expected[3];
                    FrameArrayRendering::putLevels(expected, frame.colourAt(colour, positions[j].x(), positions[j].y()));
                    // Pixel 10 of frame 2 among 78 positions starts at byte (2 * 78 + 10) * 3 =
                    // 498.
                    const uint8_t* actual = block.data() + (size_t(k) * count + j) * 3;
                    ASSERT_TRUE(std::equal(expected, expected + 3, actual))
                        << int(c.kind) << " " << c.octaves << " " << c.scaleX << " frame " << first + k << " at "
                        << positions[j].x() << "," << positions[j].y();
                }
            }
        }
    }
}

// The levels of every frame of a cycle of the pixels, rendered as the rebuild renders
// them (blocks of frames, with the tables).
std::vector<uint8_t> noiseBlockLevels(const NoiseParameters& p, const QSize& size, const std::vector<QPoint>& positions,
                                      uint32_t frames)
{
    // Fills the table before the first block, so a caller gets the result of the tabled path and
    // can hold it against a renderer without a table.
    const GradientNoisePreset::Renderer r(&p, size);
    r.fillColourTable();
    constexpr uint32_t AHEAD = GradientNoisePreset::Renderer::FRAMES_AHEAD;
    const size_t count = positions.size();
    std::vector<uint8_t> levels(size_t(frames) * count * 3);
    std::vector<uint8_t> block(count * 3 * AHEAD);
    for (uint32_t first = 0; first < frames; first += AHEAD) {
        // The last block is cut to the frames left. The copy below takes just those n frames,
        // since the rest of the buffer still holds levels of the block before.
        const uint32_t n = std::min(AHEAD, frames - first);
        r.putFramesLevels(first, n, frames, positions.data(), count, block.data());
        std::copy(block.begin(), block.begin() + ptrdiff_t(size_t(n) * count * 3),
                  levels.begin() + ptrdiff_t(size_t(first) * count * 3));
    }
    return levels;
}

TEST(GradientNoiseRenderer, FourAndEightFrameLanesGiveTheSameLevels)
{
    // Processors with AVX2 take eight frames to a vector, others four: the bytes must not
    // depend on which. Far-out coordinates (many octaves, large scales) reach simplex cells
    // checked by working them out; runs end anywhere within a vector.
    struct Case
    {
        uint8_t kind;
        uint16_t octaves;
        float scaleX;
        float scaleY;
        float noisePeriod;
        uint32_t frames;
    };
    const Case cases[] = {
        {0, 3, 3.0f, 2.0f, 4.0f, 300}, {1, 3, 3.0f, 2.0f, 4.0f, 300}, {1, 2, -1.0f, 5.0f, 2.5f, 7},
        {0, 25, 1.5f, 0.5f, 1.0f, 69}, {1, 25, 1.5f, 0.5f, 1.0f, 69}, {1, 1, 40.0f, -3.0f, 37.0f, 131},
        {1, 4, 0.5f, 0.25f, 0.0f, 20}, {1, 2, 3.0e6f, 2.0e6f, 3.0f, 90}, {0, 2, 3.0e6f, 2.0e6f, 3.0f, 90},
    };
    // With its border the 11 x 6 matrix has 13 * 8 = 104 positions, negative coordinates included.
    const QSize size(11, 6);
    std::vector<QPoint> positions;
    for (int y = -1; y <= size.height(); ++y)
        for (int x = -1; x <= size.width(); ++x)
            positions.emplace_back(x, y);
    // The lane width is a setting shared by the renderers, so the value found on entry is kept and
    // compared at the end. Otherwise a forced width could silently carry over into later tests.
    const uint32_t widest = GradientNoiseDetail::laneWidth();
    for (const Case& c : cases) {
        NoiseParameters p = noiseParameters(c.kind);
        p.secondU16 = c.octaves;
        p.scale = c.scaleX;
        p.secondFloat = c.scaleY;
        p.thirdFloat = c.noisePeriod;
        // The width is forced before the renderer is made and used, once to 4 and once to 8, with
        // everything else equal. Passing 0 ends the forcing before any result is checked, so the
        // single-frame comparison below runs at the default width.
        GradientNoiseDetail::setLaneWidth(4);
        const std::vector<uint8_t> four = noiseBlockLevels(p, size, positions, c.frames);
        GradientNoiseDetail::setLaneWidth(8);
        const std::vector<uint8_t> eight = noiseBlockLevels(p, size, positions, c.frames);
        GradientNoiseDetail::setLaneWidth(0);
        EXPECT_TRUE(four == eight) << int(c.kind) << " " << c.octaves << " " << c.scaleX;
        // Every frame alone gives the same levels.
        const GradientNoisePreset::Renderer single(&p, size);
        // The loops stop at the first difference and the result is reported once per case, so the
        // remaining cases are still run. Checking against single frames matters because both
        // widths could agree on the same wrong bytes.
        bool same = true;
        for (uint32_t k = 0; k < c.frames && same; ++k) {
            const auto frame = single.frame(double(k) / double(c.frames));
            for (size_t j = 0; j < positions.size() && same; ++j) {
                RGBData colour;
                uint8_t expected[3];
                FrameArrayRendering::putLevels(expected, frame.colourAt(colour, positions[j].x(), positions[j].y()));
                same = std::equal(expected, expected + 3, eight.data() + (size_t(k) * positions.size() + j) * 3);
            }
        }
        EXPECT_TRUE(same) << int(c.kind) << " " << c.octaves << " " << c.scaleX;
    }
    EXPECT_EQ(GradientNoiseDetail::laneWidth(), widest);
}

TEST(GradientNoiseRenderer, LevelsTableGivesTheGradientsColoursAtItsEnds)
{
    // The levels table is worked out span by span: points at the ends of the range, one
    // point alone, no point, and points a step apart must give what the gradient gives.
    std::vector<ColourGradient> gradients(5);
    // Gradient 0 spans the full range, 1 has a single point, 2 stays empty, 3 has neighbouring
    // points at 100 and 101, and 4 has its one point at the very end. In the fourth the colour
    // jumps from yellow to blue within one step, which a table built from spans could easily place
    // one entry off.
    gradients[0].pointIndex(0, RGBData(255, 0, 0, 255, 128, 0x1F));
    gradients[0].pointIndex(65535, RGBData(0, 40, 255, 255, 128, 0x1F));
    gradients[1].pointIndex(20000, RGBData(10, 200, 30, 255, 128, 0x1F));
    gradients[3].pointIndex(100, RGBData(255, 255, 0, 255, 128, 0x1F));
    gradients[3].pointIndex(101, RGBData(0, 0, 255, 255, 128, 0x1F));
    gradients[3].pointIndex(40000, RGBData(90, 120, 150, 200, 100, 0x1F));
    gradients[4].pointIndex(65535, RGBData(1, 2, 3, 255, 128, 0x1F));
    const QSize size(7, 5);
    std::vector<QPoint> positions;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            positions.emplace_back(x, y);
    for (size_t g = 0; g < gradients.size(); ++g)
        for (uint8_t kind : {0, 1}) {
            NoiseParameters p = noiseParameters(kind);
            p.gradient = gradients[g];
            // Scales large enough that the noise sweeps the whole gradient.
            p.scale = 9.0f;
            p.secondFloat = 7.0f;
            // Ninety frames, the same number that the comparison below divides by; the two have to
            // be kept equal.
            const std::vector<uint8_t> levels = noiseBlockLevels(p, size, positions, 90);
            const GradientNoisePreset::Renderer single(&p, size);
            bool same = true;
            for (uint32_t k = 0; k < 90 && same; ++k) {
                const auto frame = single.frame(double(k) / 90.0);
                for (size_t j = 0; j < positions.size() && same; ++j) {
                    RGBData colour;
                    uint8_t expected[3];
                    FrameArrayRendering::putLevels(expected,
                                                   frame.colourAt(colour, positions[j].x(), positions[j].y()));
                    same = std::equal(expected, expected + 3, levels.data() + (size_t(k) * positions.size() + j) * 3);
                }
            }
            EXPECT_TRUE(same) << "gradient " << g << " kind " << int(kind);
        }
}

// --- Ripple ----------------------------------------------------------------------------

DropsParameters rippleParameters(uint16_t drops)
{
    // A 1000 ms cycle and a speed of 10 pixels a second keep the numbers easy: after a share t of
    // its life, a ring's front is 10 * t pixels out. The modes for antialias, fade, ring and
    // colour keep their defaults until a test sets them.
    DropsParameters p;
    p.timeFlag = true;
    p.cycleValue = 1000;
    p.colour = BLACK;
    p.gradient = redToBlue();
    p.i32 = 1000;
    p.value = 10.0f;   // pixels per second
    p.p = 2;           // ring width
    p.q = drops;
    p.r = 3;
    return p;
}

// One drop lives for the whole cycle, so its life share is 1 and cycle time is also its age. At
// 0.5 the front is 5 pixels out and the ring of width 2 covers distances 3 to 5: the pixel at
// distance 4 is coloured, those at 2 and 6 are not. An uncoloured pixel is told by the unset mask,
// not by black, so a black drop would remain distinguishable.
TEST(RippleRenderer, SingleRingColoursOnlyTheBandBehindItsFront)
{
    const DropsParameters p = rippleParameters(1);
    const RipplePreset::Renderer r(&p, QSize(40, 40), 10000, p.colour);
    ASSERT_TRUE(r.valid());
    ASSERT_EQ(r.dropList().size(), 1u);
    EXPECT_FLOAT_EQ(r.dropLifeShare(), 1.0f);
    const RipplePreset::Drop& drop = r.dropList()[0];
    const float cx = float(drop.x), cy = float(drop.y);
    // Just born: the drop's own pixel is reached as soon as the radius is above 0.
    EXPECT_EQ(r.dropColour(drop, cx, cy, 0.01f).componentMask, 0x1F);
    EXPECT_EQ(r.dropColour(drop, cx + 3, cy, 0.01f).componentMask, RGBData::UNSET_MASK);
    // At t = 0.5 the front is at 5 pixels: the band is 3 to 5.
    EXPECT_EQ(r.dropColour(drop, cx + 4, cy, 0.5f).componentMask, 0x1F);
    EXPECT_EQ(r.dropColour(drop, cx + 2, cy, 0.5f).componentMask, RGBData::UNSET_MASK);
    EXPECT_EQ(r.dropColour(drop, cx + 6, cy, 0.5f).componentMask, RGBData::UNSET_MASK);
    // Colour mode 0 goes by age: half way through red to blue.
    const RGBData half = r.dropColour(drop, cx + 4, cy, 0.5f);
    EXPECT_NEAR(half.red, 128, 2);
    EXPECT_NEAR(half.blue, 127, 2);
}

// Place and random value come from the seed, but the births do not: drop i of 6 starts at i / 6 of
// the cycle, so drop 3 starts half way. The places stay below the width of 30 and the height of
// 20.
TEST(RippleRenderer, SameSeedSameDropsAndRandomColoursPerDrop)
{
    DropsParameters p = rippleParameters(6);
    p.u = 2;
    const RipplePreset::Renderer a(&p, QSize(30, 20), 10000, p.colour);
    const RipplePreset::Renderer b(&p, QSize(30, 20), 10000, p.colour);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(a.dropList()[i].x, b.dropList()[i].x);
        EXPECT_EQ(a.dropList()[i].y, b.dropList()[i].y);
        EXPECT_EQ(a.dropList()[i].randomValue, b.dropList()[i].randomValue);
        EXPECT_FLOAT_EQ(a.dropList()[i].start, float(i) / 6);
        EXPECT_LT(a.dropList()[i].x, 30);
        EXPECT_LT(a.dropList()[i].y, 20);
    }
}

// The background given to the constructor differs from the black in the parameters, so the test
// also shows which of the two is drawn when there are no drops.
TEST(RippleRenderer, NoDropsIsRefusedAndShowsTheBackground)
{
    const DropsParameters p = rippleParameters(0);
    const RGBData background(10, 20, 30, 255, 128, 0x1F);
    const RipplePreset::Renderer r(&p, QSize(8, 8), 10000, background);
    EXPECT_FALSE(r.valid());
    RGBData c;
    for (double t : {0.0, 0.5, 0.99})
        EXPECT_EQ(r.colourAt(c, 3, 3, t), background);
}

// Both checks look at the drop's own pixel just after its birth, where a normal renderer would
// show the drop. A mask of 0x18 lacks the three colour bits, so there is nothing to lay a drop
// over and the background comes back unchanged. Colour mode 3 does not exist and leaves the
// background as well.
TEST(RippleRenderer, BackgroundWithoutItsColourBitsOrAnUnknownModeDrawsNoDrop)
{
    DropsParameters p = rippleParameters(1);
    const RGBData partial(1, 2, 3, 255, 128, 0x18);
    const RipplePreset::Renderer r(&p, QSize(10, 10), 10000, partial);
    const RipplePreset::Drop& drop = r.dropList()[0];
    RGBData c;
    EXPECT_EQ(r.colourAt(c, drop.x, drop.y, 0.01), partial);
    p.u = 3;
    const RipplePreset::Renderer unknown(&p, QSize(10, 10), 10000, p.colour);
    EXPECT_EQ(unknown.colourAt(c, drop.x, drop.y, 0.01), p.colour);
}

// The four samples sit at 0.25 and 0.75 of the pixel in both directions. Their sum can reach 4 *
// 255 = 1020, which is why it is kept in 32 bits, and the division drops the remainder. Rounding
// instead would change rendered files.
TEST(RippleRenderer, AntialiasAveragesFourSamples)
{
    DropsParameters p = rippleParameters(1);
    p.s = 1;
    const RipplePreset::Renderer r(&p, QSize(20, 20), 10000, p.colour);
    const RipplePreset::Drop& drop = r.dropList()[0];
    RGBData c;
    r.colourAt(c, drop.x, drop.y, 0.3);
    uint32_t red = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            red += r.composite(float(drop.x) + 0.25f + 0.5f * float(i), float(drop.y) + 0.25f + 0.5f * float(j), 0.3f).red;
    EXPECT_EQ(c.red, red / 4);
    EXPECT_EQ(c.componentMask & 0x07, 0x07);
}

TEST(RippleRenderer, FramesColouredRowByRowMatchSinglePixels)
{
    // A frame passes over the drops that cannot reach a row or a pixel; a single pixel
    // visits every drop. Rings of every mode, thin and wide, with and without antialias,
    // and with more drops than a row's pixel masks hold; pixels beyond the matrix and
    // rows visited out of order included.
    struct Case
    {
        uint16_t drops;
        uint16_t ringMode;
        uint16_t colourMode;
        uint16_t antialias;
        uint16_t width;
    };
    const Case cases[] = {{12, 0, 0, 0, 2}, {12, 0, 1, 1, 1}, {12, 1, 1, 0, 3}, {7, 1, 2, 1, 2},
                          {12, 0, 2, 0, 40}, {70, 0, 1, 0, 1}, {70, 1, 0, 1, 2}};
    for (const Case& c : cases) {
        DropsParameters p = rippleParameters(c.drops);
        p.v = c.ringMode;
        p.u = c.colourMode;
        p.s = c.antialias;
        p.p = c.width;
        p.i32 = 700;
        p.value = 23.0f;
        // Single pixels and the frame are asked of the same renderer, so a difference can come
        // only from what the frame leaves out. The row order jumps back and repeats row 3, so
        // state kept for a row must be renewed when the row changes.
        const QSize size(19, 11);
        const RipplePreset::Renderer r(&p, size, 10000, p.colour);
        ASSERT_TRUE(r.valid());
        for (double t : {0.0, 0.21, 0.5, 0.93}) {
            const auto frame = r.frame(t);
            for (int y : {3, 0, 1, 2, -1, 4, 5, 6, 7, 8, 9, 10, 11, 3})
                for (int x = -1; x <= size.width(); ++x) {
                    RGBData expected, actual;
                    r.colourAt(expected, x, y, t);
                    frame.colourAt(actual, x, y);
                    // Compares whole colours, alpha and mask included, not just the three levels
                    // that reach a file.
                    ASSERT_EQ(expected, actual) << c.drops << " " << c.ringMode << " " << c.colourMode << " "
                                                << c.antialias << " " << t << " " << x << "," << y;
                }
        }
    }
}

TEST(RippleRenderer, WholeFramesGiveTheLevelsOfSinglePixels)
{
    // A whole frame lays each drop over the samples of its ring's runs on a row only; a
    // single pixel visits every drop. Every ring and colour mode, fades, thin and wide
    // rings, antialias, more drops than 64, a background lacking its colour bits, with the
    // colour table and without; rows with gaps, pixels beyond the matrix and a row out of
    // order.
    struct Case
    {
        uint16_t drops;
        uint16_t ringMode;
        uint16_t colourMode;
        uint16_t antialias;
        uint16_t fade;
        uint16_t width;
        bool table;
    };
    // Past the usual modes, the table has a ring of width 0 and a colour mode that does not exist.
    // Both must give the same result by either route, even if that is no drop at all.
    const Case cases[] = {{12, 0, 0, 0, 0, 2, true}, {12, 0, 1, 1, 1, 1, false}, {12, 1, 1, 0, 0, 3, true},
                          {7, 1, 2, 1, 1, 2, true},  {12, 0, 2, 0, 0, 40, false}, {70, 0, 1, 0, 1, 1, true},
                          {70, 1, 0, 1, 0, 2, false}, {12, 0, 0, 1, 1, 0, true},  {5, 0, 3, 0, 0, 2, false}};
    const QSize size(19, 11);
    // Row 4 lacks pixels 7 and 8, so runs that cover a whole row have to be cut to the pixels
    // asked for. Two pixels of row 2 follow after the last row. Each pixel's levels are expected
    // at its index in this list, not at its place in the matrix.
    std::vector<QPoint> positions;
    for (int y = -1; y <= size.height(); ++y)
        for (int x = -1; x <= size.width(); ++x)
            if (!(y == 4 && (x == 7 || x == 8)))
                positions.emplace_back(x, y);
    positions.emplace_back(5, 2);
    positions.emplace_back(6, 2);
    for (const Case& c : cases) {
        DropsParameters p = rippleParameters(c.drops);
        p.v = c.ringMode;
        p.u = c.colourMode;
        p.s = c.antialias;
        p.t = c.fade;
        p.p = c.width;
        p.i32 = 700;
        p.value = 23.0f;
        // Adds a middle point with alpha 140, so drops mix with what lies beneath them. The order
        // in which drops are laid down then affects the result, and skipping drops must not change
        // that order.
        p.gradient.pointIndex(30000, RGBData(20, 200, 90, 140, 128, 0x1F));
        // One background is opaque, one has an alpha of 90 and one lacks its colour bits, so each
        // way of starting the mix is taken.
        for (const RGBData& background : {BLACK, RGBData(200, 10, 10, 90, 128, 0x1F), RGBData(1, 2, 3, 255, 128, 0x18)}) {
            const RipplePreset::Renderer r(&p, size, 10000, background);
            if (c.table)
                r.fillColourTable();
            for (double t : {0.0, 0.21, 0.5, 0.93}) {
                std::vector<uint8_t> levels(positions.size() * 3);
                r.frame(t).putLevels(positions.data(), positions.size(), levels.data());
                for (size_t j = 0; j < positions.size(); ++j) {
                    RGBData colour;
                    uint8_t expected[3];
                    FrameArrayRendering::putLevels(expected, r.colourAt(colour, positions[j].x(), positions[j].y(), t));
                    ASSERT_TRUE(std::equal(expected, expected + 3, levels.data() + j * 3))
                        << c.drops << " " << c.ringMode << " " << c.colourMode << " " << c.antialias << " " << t
                        << " " << positions[j].x() << "," << positions[j].y();
                }
            }
        }
    }
}

TEST(RippleRenderer, FramesFarOutGiveTheLevelsOfSinglePixels)
{
    // Around a million pixels out (the pixels, or the drops of a matrix that wide) a whole
    // frame lists a row's drops and runs the wider way; it still gives every pixel's
    // levels. Rings reaching two million pixels fill their discs, by age and across.
    int coloured = 0;
    // On the small matrix the pixels themselves lie far out, while the second matrix is 2^21 =
    // 2097152 wide, so that drops lie out there too. At 2000000 pixels a second, discs born near 0
    // still reach the pixels around 2^20 = 1048576 within their life.
    for (const QSize& size : {QSize(19, 11), QSize(1 << 21, 3)})
        for (uint16_t colourMode : {0, 1})
            for (uint16_t antialias : {0, 1}) {
                DropsParameters p = rippleParameters(12);
                p.v = 1;
                p.u = colourMode;
                p.s = antialias;
                p.value = 2000000.0f;
                const RipplePreset::Renderer r(&p, size, 10000, p.colour);
                // Forty pixels on either side of 2^20 in row 1, then eight near column 0 but in a
                // row over a million down, so large distances occur along both axes.
                std::vector<QPoint> positions;
                for (int x = (1 << 20) - 20; x < (1 << 20) + 20; ++x)
                    positions.emplace_back(x, 1);
                for (int x = 0; x < 8; ++x)
                    positions.emplace_back(x, (1 << 20) + 3);
                for (double t : {0.1, 0.45, 0.8}) {
                    std::vector<uint8_t> levels(positions.size() * 3);
                    r.frame(t).putLevels(positions.data(), positions.size(), levels.data());
                    for (size_t j = 0; j < positions.size(); ++j) {
                        RGBData colour;
                        uint8_t expected[3];
                        FrameArrayRendering::putLevels(expected,
                                                       r.colourAt(colour, positions[j].x(), positions[j].y(), t));
                        ASSERT_TRUE(std::equal(expected, expected + 3, levels.data() + j * 3))
                            << size.width() << " " << colourMode << " " << antialias << " " << t << " "
                            << positions[j].x() << "," << positions[j].y();
                        coloured += colour.red != 0 || colour.blue != 0 ? 1 : 0;
                    }
                }
            }
    EXPECT_GT(coloured, 100);
}

// --- Star field ------------------------------------------------------------------------

EscapeParameters starParameters(uint16_t stars)
{
    // Towards the star colour, red falls from 200 to 0 while blue rises from 200 to 255. The
    // opposite directions let a test tell a mix of the two colours from anything outside them.
    EscapeParameters p;
    p.firstColour = RGBData(200, 200, 200, 255, 128, 0x1F);   // background
    p.secondColour = RGBData(0, 50, 255, 255, 128, 0x1F);     // stars
    p.count = stars;
    p.u16 = 9;
    return p;
}

// renderFrame has to come before colourAt, which reads the frame last rendered. An empty field is
// tried at the first, middle and last of the 300 frames. With 40 stars, a pixel that differs from
// the background must have red at most 200 and blue at least 200; the count shows that such pixels
// occurred.
TEST(StarField, NoStarsShowTheBackgroundAndStarsLieBetweenBackgroundAndStarColour)
{
    EscapeVelocityPreset::StarField empty(starParameters(0), QSize(6, 6));
    for (uint32_t frame : {0u, 150u, 299u}) {
        empty.renderFrame(frame);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(empty.colourAt(x, y), starParameters(0).firstColour);
    }
    EscapeVelocityPreset::StarField field(starParameters(40), QSize(30, 20));
    int starred = 0;
    for (uint32_t frame = 0; frame < 300; frame += 7) {
        field.renderFrame(frame);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const RGBData c = field.colourAt(x, y);
                if (c == starParameters(0).firstColour)
                    continue;
                ++starred;
                // Red fades down from the background, blue up towards the star.
                ASSERT_LE(c.red, 200);
                ASSERT_GE(c.blue, 200);
            }
    }
    EXPECT_GT(starred, 0);
}

// The second argument is the seed. Angles and phases are compared exactly, and a phase stays in
// the range from 0 up to but not including 4.
TEST(StarField, SameSeedSameStars)
{
    const auto a = EscapeVelocityPreset::makeStars(5, 77);
    const auto b = EscapeVelocityPreset::makeStars(5, 77);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i].angle, b[i].angle);
        EXPECT_EQ(a[i].phase, b[i].phase);
        EXPECT_GE(a[i].phase, 0.0);
        EXPECT_LT(a[i].phase, 4.0);
    }
}

// Gives the rebuild tests a suite of their own on the shared database fixture.
class PresetRebuildTest : public FrameArrayDatabase
{
};

// The element's 2000 ms would be 60 frames at the usual rate, yet the file has 300 frames of 5 * 4
// pixels, 12 + 300 * 60 = 18012 bytes. The count is read from bytes 8 to 11 as big-endian.
TEST_F(PresetRebuildTest, StarFieldHas300FramesWhateverTheDuration)
{
    ParameterValue value;
    value.setKind(203);
    *value.record<EscapeParameters>() = starParameters(12);
    buildMatrix(5, 4, 203, value, 2000);
    ASSERT_EQ(EscapeVelocityPreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    const QByteArray shortElement = mainBytes();
    ASSERT_EQ(shortElement.size(), 12 + 300 * 20 * 3);
    EXPECT_EQ(qFromBigEndian<quint32>(shortElement.constData() + 8), 300u);

    // The same stars over an element five times as long, in a fresh project.
    TearDown();
    // A new project is needed because the matrix is built again with the same parameters and
    // another length. The whole file must then be equal byte for byte, so the duration has no
    // influence on the stars.
    SetUp();
    buildMatrix(5, 4, 203, value, 10000);
    ASSERT_EQ(EscapeVelocityPreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    EXPECT_EQ(mainBytes(), shortElement);
}

// Invalid parameters give -1 and leave the folder empty: the check has to come before a file is
// created, or an unrendered file would be taken as complete later on.
TEST_F(PresetRebuildTest, NoiseAndRippleRebuildsRefuseInvalidParameters)
{
    ParameterValue noise;
    noise.setKind(207);
    *noise.record<NoiseParameters>() = noiseParameters(7);
    buildMatrix(3, 3, 207, noise);
    EXPECT_EQ(GradientNoisePreset::rebuildFrameArray(timeline(), 0, nullptr), -1);
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());

    TearDown();
    SetUp();
    ParameterValue drops;
    drops.setKind(217);
    *drops.record<DropsParameters>() = rippleParameters(0);
    buildMatrix(3, 3, 217, drops);
    EXPECT_EQ(RipplePreset::rebuildFrameArray(timeline(), 0, nullptr), -1);
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());

    // Valid drops render the cycle: 1000 ms is 30 frames.
    TearDown();
    SetUp();
    *drops.record<DropsParameters>() = rippleParameters(3);
    buildMatrix(3, 3, 217, drops);
    EXPECT_EQ(RipplePreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    // 3 * 3 pixels of three bytes make 27 bytes a frame, and 30 frames with the header make 822
    // bytes.
    EXPECT_EQ(mainBytes().size(), 12 + 30 * 27);
}

// --- Particles -------------------------------------------------------------------------

TEST(ParticleTexture, SoftWhiteOrbWithItsRadialProfile)
{
    // 100 x 100 pixels of four bytes. The second load must give the same bytes as the first,
    // whether or not it is served from the cache.
    const QByteArray orb = loadCachedResource(PARTICLE_ORB_RESOURCE);
    ASSERT_EQ(orb.size(), 40000);
    EXPECT_EQ(loadCachedResource(PARTICLE_ORB_RESOURCE), orb);
    // Alpha is the fourth byte of a pixel. The orb's centre lies between pixels at 49.5, 49.5, so
    // pixel 69,49 is 19.5 away to the right and 99,50 is 49.5 away, at the rim.
    const auto alphaAt = [&](int x, int y) { return uint8_t(orb[4 * (y * 100 + x) + 3]); };
    EXPECT_EQ(alphaAt(50, 50), 255);
    EXPECT_EQ(alphaAt(50 + 13, 50), 255);
    EXPECT_NEAR(alphaAt(69, 49), 219, 8);   // radius 19.5
    EXPECT_NEAR(alphaAt(78, 50), 79, 12);   // radius 28.5
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(99, 50), 0);          // radius 49.5
    for (int i = 0; i < 10000; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(orb.constData()) + 4 * i;
        // Transparent pixels must be all zero and the others pure white, so the shape is carried
        // by alpha alone. White lets a tint set the particle's colour freely.
        if (p[3] == 0) {
            ASSERT_EQ(p[0] | p[1] | p[2], 0) << i;
        } else {
            ASSERT_EQ(p[0] & p[1] & p[2], 255) << i;
        }
    }
    EXPECT_TRUE(loadCachedResource(QStringLiteral(":/no/such/resource")).isEmpty());
}

ParticleSystem spreadSettings()
{
    // Neither a start nor an end colour is set, so the particles stay white. The background has
    // blue only, which is why any red or green in a pixel means a particle.
    OutbreakParameters p;
    p.timeFlag = true;
    p.cycleValue = 2000;
    p.density = 12;
    p.firstFloat = 1.0f;
    p.secondFloat = 1.0f;
    p.u32 = 1500;
    p.thirdColour = RGBData(0, 0, 40, 255, 128, 0x1F);
    p.lastU16 = 4;
    return outbreakSettings(QSize(64, 64), p, 2000);
}

// Twelve particles living 1500 ms in a 2000 ms cycle need 12 * 2000 / 1500 = 16 births, of which
// 12 are alive at once. Advancing by 700 and by 2700 ms must end in the same state, because the
// loop is 2000 ms long; otherwise the last frame would not lead back into the first.
TEST(ParticleSimulation, LoopsEveryCycleAndRepeatsForEqualSettings)
{
    const ParticleSystem settings = spreadSettings();
    ParticleSimulation a(32, 32, settings);
    ParticleSimulation b(32, 32, settings);
    ASSERT_EQ(a.slotCount(), 12u * 2000 / 1500);
    ASSERT_EQ(a.activeCount(), 12u);
    a.advance(700);
    b.advance(700 + 2000);
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const RGBData ca = a.colourAt(x, y);
            ASSERT_EQ(ca, b.colourAt(x, y)) << x << "," << y;
            if (ca.red + ca.green > 0)
                ++lit;
        }
    EXPECT_GT(lit, 0);
    for (size_t i = 0; i < a.particleStates().size(); ++i) {
        EXPECT_EQ(a.particleStates()[i].x, b.particleStates()[i].x);
        EXPECT_EQ(a.particleStates()[i].cells, b.particleStates()[i].cells);
    }
}

// The matrix is divided into 4 x 4 cells, and cell (column, row) is bit row * 4 + column. A size
// of 2 around 3,3 spans 2 to 4, with cells of two pixels columns 1 and 2, hence bits 5, 6, 9 and
// 10. A negative column falls on bits of the row before: column -1 of row 1 is 4 - 1 = bit 3. Bits
// outside 0 to 15 are dropped.
TEST(ParticleSimulation, CellsOfSpritesReachingNegativeColumnsAndRows)
{
    struct Row
    {
        double x, y;
        float size;
        uint16_t expected;
    } rows[] = {
        {3, 3, 2, 0x0660},     // columns 1-2 of rows 1-2: bits 5, 6, 9, 10
        {-3, 0.5, 1, 0x0000},  // column -2 of row 0: bit 30, dropped
        {-3, 1, 4, 0x000E},    // columns -3 to -1 of rows -1 to 1: only row 1 keeps bits 1-3
        {-3, 5, 4, 0x0EEE},    // rows 1 to 3: bits 1-3, 5-7 and 9-11
        {1, 1, 100, 0xFFFF},   // everything
    };
    for (const Row& r : rows)
        EXPECT_EQ(ParticleSimulation::cellsCovered(r.x, r.y, r.size, 2, 2), r.expected) << r.x << "," << r.y;
}

TEST(ParticleSimulation, UntintedOpaqueSpriteReplacesTheBackgroundWithWhite)
{
    // One particle with a life as long as the cycle, without spread or movement, stays in the
    // middle of the 40 x 40 matrix, and at 500 ms it is half way through its life. No tint is set,
    // so it is drawn white.
    ParticleSystem s;
    s.image = particleOrbImage();
    s.firstU32 = 1000;
    s.secondU32 = 1000;
    s.thirdU32 = 1;
    s.firstColour = RGBData(255, 0, 0, 255, 128, 0x1F);
    s.fourFloats = {0.0f, 0.0f, 0.0f, 0.0f};
    s.threeFloats = {0.2f, 0.2f, 0.0f};
    s.secondU16 = 0;                  // constant level
    s.lastFloats = {0.2f, 0.0f, 1.0f};
    ParticleSimulation simulation(40, 40, s);
    simulation.advance(500);
    ASSERT_EQ(simulation.activeCount(), 1u);
    const ParticleState& particle = simulation.particleStates()[0];
    EXPECT_DOUBLE_EQ(particle.x, 20.0);
    EXPECT_FLOAT_EQ(particle.size, 20.0f);
    // The background is red, so it is green and blue that show the white sprite here. At 0,39
    // green is 0 again, as the sprite is 20 wide and does not reach that corner.
    const RGBData centre = simulation.colourAt(20, 20);
    EXPECT_EQ(centre.red, 255);
    EXPECT_EQ(centre.green, 255);
    EXPECT_EQ(centre.blue, 255);
    // Far from the sprite the background shows.
    const RGBData corner = simulation.colourAt(0, 39);
    EXPECT_EQ(corner.red, 255);
    EXPECT_EQ(corner.green, 0);

    // A life of 0 would be a divisor when births are counted. It means no particles, and the
    // background alone is drawn.
    s.secondU32 = 0;   // no lifetime: no particles at all
    ParticleSimulation none(40, 40, s);
    EXPECT_EQ(none.activeCount(), 0u);
    EXPECT_EQ(none.colourAt(20, 20).green, 0);
}

// The numbers of a stored particle system are bounded as the simulation is made: a life
// past five minutes is cut to it, the count to 65535 and to 2^24 physics steps a frame
// (a life of 300000 ms is 9091 steps, so 1845 particles), and a cycle of more than 2^20
// births keeps no schedule. The presets' own numbers come through unchanged.
TEST(ParticleSimulation, StoredCountLifeAndCycleAreBoundedAsTheSimulationIsMade)
{
    struct Row
    {
        const char* name;
        uint32_t cycle;
        uint32_t lifetime;
        uint32_t count;
        uint32_t schedule;
        uint32_t active;
    };
    // A schedule has count * cycle / life births: 1000 * 300000 / 4000 = 75000. For the over-long
    // life, life is first cut to 300000 and the cycle stays, so 60 * 4294967295 / 300000 = 858993.
    // At 1024 * 1024000 / 1000 = 2^20 the schedule is still kept; one millisecond more makes it
    // one birth too long, and then no particle is active either. The products need more than 32
    // bits.
    const Row rows[] = {
        {"the outbreak editor's densest, longest loop", 300000, 4000, 1000, 75000, 1000},
        {"the slowest escape velocity", 47000, 47000, 1000, 1000, 1000},
        {"a 32-bit count", 2000, 2000, 0xFFFFFFFF, 65535, 65535},
        {"the widest count with the longest life", 300000, 300000, 65535, 1845, 1845},
        {"a life longer than five minutes", 0xFFFFFFFF, 0xFFFFFFFF, 60, 858993, 60},
        {"2^20 births", 1024000, 1000, 1024, 1u << 20, 1024},
        {"one birth more", 1024001, 1000, 1024, 0, 0},
        {"the widest count with a life of 1 ms", 0xFFFFFFFF, 1, 65535, 0, 0},
        {"no cycle", 0, 2000, 20, 0, 0},
    };
    for (const Row& row : rows) {
        ParticleSystem s;
        s.firstU32 = row.cycle;
        s.secondU32 = row.lifetime;
        s.thirdU32 = row.count;
        const ParticleSimulation simulation(8, 8, s);
        EXPECT_EQ(simulation.slotCount(), row.schedule) << row.name;
        EXPECT_EQ(simulation.activeCount(), row.active) << row.name;
    }
}

// 141 * 1000 / 50 gives a cycle of 2820 ms, and a particle lives just as long, so it is replaced
// when its way is done. Asking for transparency sets the background's alpha to 0. A speed of 0
// must give a cycle of 0, not a division by zero.
TEST(ParticleSettings, EscapeVelocityCycleIsTheTimeToTheHalfDiagonal)
{
    const ParticleSystem s = escapeVelocitySettings(QSize(100, 50), 3, 20, 50.0f, 0.8f, BLUE, true, BLACK);
    EXPECT_EQ(s.firstU32, 141u * 1000 / 50);
    EXPECT_EQ(s.secondU32, s.firstU32);
    EXPECT_EQ(s.firstColour.alpha, 0);
    EXPECT_EQ(s.secondU16, 5);
    EXPECT_EQ(escapeVelocitySettings(QSize(10, 10), 3, 20, 0.0f, 0.8f, BLUE, false, BLACK).firstU32, 0u);
}

TEST_F(PresetRebuildTest, OutbreakRendersOneCycleAndRefusesAZeroPeriod)
{
    ParameterValue value;
    value.setKind(211);
    // Points into value, so later changes through it take effect with the next buildMatrix. The
    // matrix already built has to be thrown away and made again for that.
    auto* p = value.record<OutbreakParameters>();
    p->timeFlag = true;
    p->cycleValue = 1000;
    p->density = 5;
    p->firstFloat = 1.0f;
    p->secondFloat = 1.0f;
    p->u32 = 800;
    buildMatrix(4, 4, 211, value);
    ASSERT_EQ(OutbreakPreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    EXPECT_EQ(mainBytes().size(), 12 + 30 * 16 * 3);

    TearDown();
    SetUp();
    // With the fixed time off, the 0 is a number of cycles per element, which gives no cycle
    // length; the rebuild answers -1.
    p->timeFlag = false;
    p->cycleValue = 0;
    buildMatrix(4, 4, 211, value);
    EXPECT_EQ(OutbreakPreset::rebuildFrameArray(timeline(), 0, nullptr), -1);
    // Set before the rebuild starts. A cancelled rebuild returns 1, like a finished one, but
    // leaves no file behind, so a caller that can cancel must not read 1 as proof of a file.
    std::atomic<bool> cancel{true};
    p->cycleValue = 2;
    TearDown();
    SetUp();
    buildMatrix(4, 4, 211, value);
    EXPECT_EQ(OutbreakPreset::rebuildFrameArray(timeline(), 0, &cancel), 1);
    EXPECT_FALSE(QFile::exists(mainFile()));
}

// The background builder renders an outbreak from its stored numbers: none of them makes
// the rebuild take gigabytes or step for ever. Each row rebuilds in a child whose memory
// and processor time are bounded. The element's cycle is its length (one loop of 2 s);
// a schedule too long to keep renders the background in every frame.
TEST_F(PresetRebuildTest, OutbreakStoredNumbersNeverTakeTheRebuildBeyondItsMemoryOrTime)
{
    struct Row
    {
        const char* name;
        uint16_t density;
        uint32_t lifetime;
        bool backgroundOnly;
    };
    const Row rows[] = {
        {"the widest count with a life of 1 ms", 0xFFFF, 1, true},
        {"the densest editor count with a life of 1 ms", 1000, 1, true},
        {"the widest count with a usual life", 0xFFFF, 1500, false},
        {"a life past the cycle", 20, 0xFFFFFFFF, false},
    };
    // The threadsafe style starts the test program anew for the child instead of forking in place,
    // so the child does not inherit locks held by other threads. It runs this test again up to the
    // statement in question. The old style is restored at the end for later tests.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        ParameterValue value;
        value.setKind(211);
        auto* p = value.record<OutbreakParameters>();
        p->timeFlag = false;
        p->cycleValue = 1;
        p->density = row.density;
        p->firstFloat = 1.0f;
        p->secondFloat = 1.0f;
        p->u32 = row.lifetime;
        p->firstColour = RED;
        p->secondColour = GREEN;
        p->thirdColour = BLUE;
        // Done for each row in the parent and the child alike, before the limits are set, so that
        // making the project does not count against the rebuild's memory and time.
        TearDown();
        SetUp();
        buildMatrix(4, 4, 211, value, 2000);
        // The exit code names the step that failed: 2 the limits could not be set, 3 the rebuild
        // did not return 1, 4 the file has the wrong size, 5 the picture is not of the expected
        // sort. The size is 12 + 60 * 16 * 3 = 2892 bytes, from 2000 ms at 30 frames a second and
        // 4 x 4 pixels.
        const auto rebuild = [&] {
            if (!bounded_child::limit(bounded_child::WORK_BYTES, bounded_child::WORK_SECONDS))
                std::_Exit(2);
            if (OutbreakPreset::rebuildFrameArray(timeline(), 0, nullptr) != 1)
                std::_Exit(3);
            const QByteArray bytes = mainBytes();
            if (bytes.size() != 12 + 60 * 16 * 3)
                std::_Exit(4);
            // Blue's levels on a full-range mixing element, in every pixel of every frame.
            bool background = true;
            for (qsizetype i = 12; i < bytes.size(); i += 3)
                background = background && uint8_t(bytes[i]) == 255 && uint8_t(bytes[i + 1]) == 255
                             && uint8_t(bytes[i + 2]) == 0;
            // Works in both directions: a row that should draw particles fails if it shows nothing
            // but background, so an overly strict bound on the stored numbers is noticed as well.
            std::_Exit(background == row.backgroundOnly ? 0 : 5);
        };
        EXPECT_EXIT(rebuild(), ::testing::ExitedWithCode(0), "") << row.name;
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A gradient mesh's sizes come from the file too: a mesh whose node gradients would hold
// more points than the renderer keeps is refused like a mesh without nodes, and one
// within them still renders, each in a child whose memory and time are bounded.
TEST_F(PresetRebuildTest, MeshStoredSizesNeverTakeTheRebuildBeyondItsMemoryOrTime)
{
    struct Row
    {
        uint16_t columns;
        uint16_t rows;
        uint16_t points;
        int result;
    };
    // The first row multiplies three 65535s, far beyond 32 bits, so a wrapped product could pass
    // for a small mesh. Rows with 0 points are refused on their number of nodes alone, a million
    // included. One node with 65535 points is within the bound and has to render, as does an
    // ordinary 16 x 2 mesh.
    const Row rows[] = {
        {0xFFFF, 0xFFFF, 0xFFFF, -1},
        {0xFFFF, 0xFFFF, 0, -1},
        {0xFFFF, 1, 0xFFFF, -1},
        {1000, 1000, 0, -1},
        {1, 1, 0xFFFF, 1},
        {16, 2, 4, 1},
    };
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        ParameterValue value;
        value.setKind(219);
        *value.record<ColourListWaveParameters>() = meshParameters(row.columns, row.rows);
        // Set afterwards because meshParameters fixes the points at three.
        value.record<ColourListWaveParameters>()->thirdU16 = row.points;
        TearDown();
        SetUp();
        buildMatrix(3, 3, 219, value, 2000);
        const auto rebuild = [&] {
            if (!bounded_child::limit(bounded_child::WORK_BYTES, bounded_child::WORK_SECONDS))
                std::_Exit(2);
            const int result = GradientMeshPreset::rebuildFrameArray(timeline(), 0, nullptr);
            if (result != row.result)
                std::_Exit(3);
            // The size is looked at only when a file was expected: 60 frames of 9 pixels make 12 +
            // 1620 bytes. A refused mesh has passed once the -1 has been matched.
            std::_Exit(result != 1 || mainBytes().size() == 12 + 60 * 9 * 3 ? 0 : 4);
        };
        EXPECT_EXIT(rebuild(), ::testing::ExitedWithCode(0), "")
            << row.columns << " x " << row.rows << " nodes of " << row.points << " points";
    }
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
