/*
 * Rebuilds complete frame-array files for a table of matrices and parameter sets and compares the
 * MD5 of the file's bytes with a recorded value. The helper functions fill one kind of parameter
 * record each, and digestCases joins them with a matrix size, a rebuild function and a digest. The
 * single test walks that table: it starts a fresh project, builds the matrix, runs the rebuild,
 * closes the files and hashes what is on disk. Because the header is hashed along with the frames,
 * a changed frame count or frame length shows up as well as a changed pixel.
 */
#include <functional>
#include <string>
#include <vector>

#include <QtCore/QCryptographicHash>

#include "frame_array_test_support.h"
#include "framebuilding/escape_velocity_preset.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/ripple_preset.h"
#include "presets/structured_parameter_records.h"

// The MD5 of whole frame-array files the rebuilds write, every frame of a cycle of every
// pixel, over matrices of odd and even sizes and parameter sets that reach each renderer's
// modes. The digests were taken from renderers known to be right: a faster rewrite of a
// render loop must leave every byte as it was.
namespace frame_array_render_digests {

using namespace frame_array_test;

// After red, green and blue come alpha, level and the component mask. With 255, 128 and 0x1F the
// colours differ in nothing but their three colour levels, so a changed digest points to the
// mixing of colours.
constexpr RGBData RED(255, 0, 0, 255, 128, 0x1F);
constexpr RGBData GREEN(0, 255, 0, 255, 128, 0x1F);
constexpr RGBData BLUE(0, 0, 255, 255, 128, 0x1F);
constexpr RGBData BLACK(0, 0, 0, 255, 128, 0x1F);
constexpr RGBData GREY(90, 120, 150, 255, 128, 0x1F);
constexpr RGBData WHITE(255, 255, 255, 255, 128, 0x1F);

// Has points at both ends of the index range, 0 and 65535, so no index falls outside the outermost
// points. The middle point at 30000 is off centre, which makes the two spans differ in length.
ColourGradient threeColours()
{
    ColourGradient g;
    g.pointIndex(0, RED);
    g.pointIndex(30000, GREEN);
    g.pointIndex(65535, BLUE);
    return g;
}

// The points stop short of both ends, at 5000 and 60000, so indices outside them are looked up
// too. The first point also has a lower alpha and level than the second, so these vary along the
// gradient together with the colour.
ColourGradient dimmedPair()
{
    ColourGradient g;
    g.pointIndex(5000, RGBData(200, 40, 10, 180, 100, 0x1F));
    g.pointIndex(60000, RGBData(10, 90, 240, 255, 128, 0x1F));
    return g;
}

using Rebuild = int (*)(const Timeline&, uint32_t, const std::atomic<bool>*);

// The parameters are held as a function, so a case's record is built when its turn comes and not
// while the table is made. The rebuild is a plain function pointer, which works because the
// presets' rebuild functions share one signature. The digest is compared as text and has to be
// lower-case hex.
struct DigestCase
{
    std::string name;
    int width = 0;
    int height = 0;
    int32_t durationMs = 10000;
    Rebuild rebuild = nullptr;
    std::function<ParameterValue()> value;
    const char* md5 = "";
};

// Sets the kind before asking for the record, as the other helpers here do, and uses the returned
// pointer without a check: the number and the record type must belong together. With fixed set,
// the period is the cycle's length in milliseconds; otherwise it is the number of cycles in the
// element, so 2 over 10000 ms means 5000 ms each.
ParameterValue mesh(uint16_t columns, uint16_t rows, uint16_t points, bool gradientMode, bool pulse, bool fixed,
                    uint32_t period, uint16_t seed)
{
    ParameterValue value;
    value.setKind(219);
    auto& p = *value.record<ColourListWaveParameters>();
    p.colours = {RED, GREEN, BLUE, GREY};
    p.timeFlag = fixed;
    p.cycleValue = period;
    p.firstU16 = columns;
    p.secondU16 = rows;
    p.firstFlag = gradientMode ? 1 : 0;
    p.thirdU16 = points;
    p.firstU32 = 0x8000;
    p.secondU32 = 0xC000;
    p.secondFlag = pulse ? 1 : 0;
    p.twoU16 = {3, seed};
    return value;
}

// Kind 0 is improved noise and kind 1 simplex noise. The period follows the same rule as for the
// mesh: 2000 ms fixed is 60 frames, while 4 cycles in 10000 ms are 2500 ms or 75 frames each.
ParameterValue noise(uint8_t kind, uint16_t octaves, float scaleX, float scaleY, uint16_t phase, uint32_t period,
                     bool fixed = true)
{
    ParameterValue value;
    value.setKind(207);
    auto& p = *value.record<NoiseParameters>();
    p.gradient = threeColours();
    p.timeFlag = fixed;
    p.cycleValue = period;
    p.u16 = phase;
    p.scale = scaleX;
    p.secondFloat = scaleY;
    p.thirdFloat = 2.5f;
    p.secondU16 = octaves;
    p.byte = kind;
    p.lastU16 = 11;
    return value;
}

// The cycle is fixed at 2000 ms, so each ripple case writes 60 frames whatever the element's
// length. The gradient is the dimmed pair, so drops with less than full alpha are laid over the
// background, which a case may replace with grey.
ParameterValue drops(uint16_t count, uint16_t antialias, uint16_t fade, uint16_t colourMode, uint16_t ringMode,
                     float speed, uint16_t width, const RGBData& background = BLACK)
{
    ParameterValue value;
    value.setKind(217);
    auto& p = *value.record<DropsParameters>();
    p.timeFlag = true;
    p.cycleValue = 2000;
    p.colour = background;
    p.gradient = dimmedPair();
    p.i32 = 1500;
    p.value = speed;
    p.p = width;
    p.q = count;
    p.r = 5;
    p.s = antialias;
    p.t = fade;
    p.u = colourMode;
    p.v = ringMode;
    return value;
}

// A default-constructed RGBData for the start or end colour leaves that tint out, and the cases
// use this for untinted particles and for an end tint alone. The fixed cycle of 1500 ms gives 45
// frames.
ParameterValue outbreak(uint16_t density, float level, float speed, uint8_t transparent, const RGBData& start,
                        const RGBData& end, const RGBData& background)
{
    ParameterValue value;
    value.setKind(211);
    auto& p = *value.record<OutbreakParameters>();
    p.timeFlag = true;
    p.cycleValue = 1500;
    p.density = density;
    p.firstFloat = level;
    p.secondFloat = speed;
    p.u32 = 1200;
    p.firstColour = start;
    p.secondColour = end;
    p.thirdColour = background;
    p.flag = transparent;
    p.lastU16 = 9;
    return value;
}

// Sets no period, because a star field has 300 frames whatever the element's length.
ParameterValue stars(uint16_t count, const RGBData& background, const RGBData& star, uint16_t seed)
{
    ParameterValue value;
    value.setKind(203);
    auto& p = *value.record<EscapeParameters>();
    p.firstColour = background;
    p.secondColour = star;
    p.count = count;
    p.u16 = seed;
    return value;
}

// The sizes decide which path a renderer takes, so they cannot be changed freely. The plain 13 x 9
// noise over 2000 ms is 117 * 60 = 7020 pixels in total, while the tabled 17 x 16 noise over 10000
// ms is 272 * 300 = 81600. For ripples, 31 x 17 gives 527 * 60 = 31620 and the large 40 x 30 gives
// 72000. Other rows aim at edges: a single pixel, more mesh columns than pixels, negative scales,
// 25 octaves, more than 64 drops and no stars.
std::vector<DigestCase> digestCases()
{
    // The rebuilds are named once, with the type spelled out, so a row stays short and a function
    // with another signature fails to compile here.
    const Rebuild meshRebuild = &GradientMeshPreset::rebuildFrameArray;
    const Rebuild noiseRebuild = &GradientNoisePreset::rebuildFrameArray;
    const Rebuild rippleRebuild = &RipplePreset::rebuildFrameArray;
    const Rebuild particleRebuild = &OutbreakPreset::rebuildFrameArray;
    const Rebuild starRebuild = &EscapeVelocityPreset::rebuildFrameArray;
    // clang-format off
    return {
        {"mesh 6x6 pulsing", 13, 9, 10000, meshRebuild, [] { return mesh(6, 6, 4, false, true, true, 3000, 2); }, "10db2d0bfb5ecda6439ff173dc071fa6"},
        {"mesh 3x2 gradient mode", 7, 5, 10000, meshRebuild, [] { return mesh(3, 2, 2, true, false, true, 1000, 7); }, "7acca6c9e720ed2cd4830dad1ccf543a"},
        {"mesh 5x1 cycles per element", 20, 3, 10000, meshRebuild, [] { return mesh(5, 1, 3, false, false, false, 2, 4); }, "99813c341cfa971410b05c1aa0d71eb5"},
        {"mesh one node", 1, 1, 10000, meshRebuild, [] { return mesh(1, 1, 1, false, true, true, 1000, 3); }, "b0662497146ac9ca7476ddb13a24c59b"},
        {"mesh wider than the matrix", 4, 6, 10000, meshRebuild, [] { return mesh(9, 2, 5, true, true, true, 2000, 5); }, "88650da2cdda831a1c821b7ca303c8b9"},
        {"improved noise 3 octaves", 13, 9, 10000, noiseRebuild, [] { return noise(0, 3, 4.0f, 4.0f, 0, 2000); }, "313570bf4b21e18525c9ea5293a30be2"},
        {"improved noise 1 octave phase", 16, 16, 10000, noiseRebuild, [] { return noise(0, 1, 2.5f, 7.0f, 90, 1000); }, "fa165d3c708cd47a30fab4eb6daa184f"},
        {"improved noise negative scale", 11, 7, 10000, noiseRebuild, [] { return noise(0, 2, -1.0f, 3.0f, 0, 1000); }, "30ac08a5c3270031ec5e338d9d45e120"},
        {"improved noise 25 octaves", 5, 3, 10000, noiseRebuild, [] { return noise(0, 25, 1.5f, 1.5f, 45, 500); }, "3008127ca4208838f699dc44686f6765"},
        // Enough frames of pixels that the render works from its tables.
        {"improved noise tabled 3 octaves", 17, 16, 10000, noiseRebuild, [] { return noise(0, 3, 4.0f, 4.0f, 0, 10000); }, "2001f17c05de182870df6a03f22ae0d9"},
        {"improved noise tabled phase", 23, 13, 10000, noiseRebuild, [] { return noise(0, 2, 2.5f, 7.0f, 90, 9000); }, "ae5f151d4af6c8adf1894ce933604794"},
        {"improved noise tabled negative scale", 16, 17, 10000, noiseRebuild, [] { return noise(0, 1, -1.0f, 3.0f, 0, 10000); }, "1faac778f6d29e07afa7a7e084a4b9c9"},
        {"simplex noise 3 octaves", 13, 9, 10000, noiseRebuild, [] { return noise(1, 3, 4.0f, 4.0f, 0, 2000); }, "bf69af0cf00ad5a67d3eadfbea0eb0b1"},
        {"simplex noise cycles per element", 9, 14, 10000, noiseRebuild, [] { return noise(1, 2, 3.0f, -2.0f, 200, 4, false); }, "73d5e0e94ddda57d191c740df6b64e31"},
        {"simplex noise tabled 3 octaves", 17, 16, 10000, noiseRebuild, [] { return noise(1, 3, 4.0f, 4.0f, 0, 10000); }, "d434f95024f293d4ef0e921eed8b4d1a"},
        {"simplex noise tabled phase negative scale", 23, 13, 10000, noiseRebuild, [] { return noise(1, 2, -1.0f, 7.0f, 90, 9000); }, "066262602506df11f1b4910e0ac408ba"},
        {"simplex noise tabled cycles per element", 30, 30, 10000, noiseRebuild, [] { return noise(1, 1, 3.0f, -2.0f, 200, 4, false); }, "b7df8b44c9aa81d5ac103d15bbdee7bb"},
        {"simplex noise 25 octaves long cycle", 4, 4, 10000, noiseRebuild, [] { return noise(1, 25, 1.5f, 1.5f, 45, 140000); }, "c695e0fa14fb70258822fd857677e41f"},
        {"improved noise 25 octaves long cycle", 4, 4, 10000, noiseRebuild, [] { return noise(0, 25, 1.5f, 1.5f, 45, 140000); }, "25e7c92804ec9285f247eed9e4497132"},
        {"ripple rings by age", 31, 17, 10000, rippleRebuild, [] { return drops(12, 0, 0, 0, 0, 9.0f, 3); }, "5f8c9ff568f270e02ac728b1fe753a5d"},
        {"ripple antialiased across the ring", 31, 17, 10000, rippleRebuild, [] { return drops(12, 1, 0, 1, 0, 7.5f, 4); }, "42aa6056509b25d0b2518773c938afa0"},
        {"ripple filled discs faded", 13, 9, 10000, rippleRebuild, [] { return drops(7, 0, 1, 1, 1, 6.0f, 2); }, "a7b064c219523f9ce326ddc2f1ef8368"},
        {"ripple random colours antialiased", 16, 16, 10000, rippleRebuild, [] { return drops(9, 1, 1, 2, 0, 8.0f, 2, GREY); }, "32c6fe05067fa0e126e884443706b120"},
        {"ripple 70 drops", 24, 11, 10000, rippleRebuild, [] { return drops(70, 0, 1, 0, 1, 5.0f, 3); }, "50555516ce17195cba64318a2a55c716"},
        {"ripple 70 drops antialiased", 9, 9, 10000, rippleRebuild, [] { return drops(70, 1, 0, 1, 0, 4.0f, 1); }, "9e3ba4f0eeaca5ab001cbc9789bfb3bb"},
        // Enough frames of pixels that the render works from its colour table.
        {"ripple large rings by age", 40, 30, 10000, rippleRebuild, [] { return drops(12, 0, 0, 0, 0, 9.0f, 3); }, "6ceaf15893b91b9f4cd105885f652eeb"},
        {"ripple large antialiased faded across the ring", 37, 31, 10000, rippleRebuild, [] { return drops(12, 1, 1, 1, 0, 7.5f, 4); }, "ebe8aa19bcb21f2236ce8f498a156d31"},
        {"ripple large filled discs random colours", 36, 32, 10000, rippleRebuild, [] { return drops(9, 0, 0, 2, 1, 6.0f, 2, GREY); }, "c045b4625a093cb607e2db8789c16111"},
        {"ripple large filled discs antialiased by age", 34, 34, 10000, rippleRebuild, [] { return drops(12, 1, 0, 0, 1, 8.0f, 5); }, "25f743ead079328a24e549b1106181a9"},
        {"ripple large 70 drops antialiased", 35, 33, 10000, rippleRebuild, [] { return drops(70, 1, 1, 0, 0, 5.0f, 3); }, "fdf3bf6c72d11be1504af609f34f357b"},
        {"ripple wide matrix thin rings", 80, 15, 10000, rippleRebuild, [] { return drops(20, 0, 0, 1, 0, 12.0f, 1); }, "f266a809597de00cda7867c10202133a"},
        {"ripple wide ring antialiased", 41, 29, 10000, rippleRebuild, [] { return drops(5, 1, 0, 1, 0, 10.0f, 30); }, "635a0f195c242c61f6e9501593a493e3"},
        {"particles tinted", 32, 20, 10000, particleRebuild, [] { return outbreak(40, 0.75f, 1.0f, 0, RED, BLUE, BLACK); }, "c9db030ca22d26af138cc34030d5ba55"},
        {"particles transparent untinted", 13, 9, 10000, particleRebuild, [] { return outbreak(25, 1.0f, 0.5f, 1, RGBData(), RGBData(), GREY); }, "685e4ba4fe28d9b7b32170d83a9b20b2"},
        {"particles end tint only", 17, 17, 10000, particleRebuild, [] { return outbreak(60, 0.9f, 1.5f, 0, RGBData(), GREEN, BLACK); }, "92ae43bbfab3fa744a58a373c3e1de35"},
        {"stars", 33, 21, 10000, starRebuild, [] { return stars(200, BLACK, WHITE, 4); }, "6db9610b93d89d38364c26a278d36c7f"},
        {"stars darker than the background", 13, 9, 10000, starRebuild, [] { return stars(60, GREY, BLACK, 8); }, "4bf47ba96bf229bdba06f7941547fd5b"},
        {"no stars", 5, 3, 10000, starRebuild, [] { return stars(0, GREY, WHITE, 1); }, "47e486ca1269c0a953bff88ba4d3c9d2"},
    };
    // clang-format on
}

// Adds nothing to its base; TEST_F takes the suite's name from the class, so this gives the digest
// test a name of its own.
class FrameArrayRenderDigests : public FrameArrayDatabase
{
};

// The loop runs in one test, so the project has to be renewed by hand. The test framework has
// already called SetUp, which is why a pass begins with TearDown; the SetUp of the last pass is
// matched by the framework's own TearDown.
TEST_F(FrameArrayRenderDigests, WholeFilesKeepTheirBytes)
{
    for (const DigestCase& c : digestCases()) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        buildMatrix(c.width, c.height, 0, c.value(), c.durationMs);
        // A rebuild that does not return 1 ends the whole test, while a wrong digest below is
        // reported and the loop goes on. One run therefore lists the changed cases together.
        ASSERT_EQ(c.rebuild(timeline(), 0, nullptr), 1);
        // The file is read from disk after the registry has closed it, so what is hashed is the
        // finished file and not a mapping still in use.
        FrameArrayFiles::closeAll();
        const QByteArray bytes = mainBytes();
        // Twelve bytes are the header alone; a file without frames must not get as far as being
        // compared by digest.
        ASSERT_GT(bytes.size(), 12);
        const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
        // The message prints the name and the digest just found in the quoting of the table. That
        // eases comparing the two, but a new value belongs there only when the rendered bytes are
        // meant to change.
        EXPECT_EQ(md5.toStdString(), c.md5) << "{\"" << c.name << "\", \"" << md5.toStdString() << "\"}";
    }
}

} // namespace frame_array_render_digests
