/*
 * Checks that randomising a preset template gives the values predicted by a separately written
 * sequence of draws, and that system-seeded randomising keeps to the expected shares. forEachSeed
 * randomises a template's defaults with a PresetRandom, then passes the record on with a Reference
 * whose engine starts from the same seed. The checks repeat the draws, so the order of the ref
 * calls is itself under test: one call too many or too few shifts everything after it. Colours
 * from pair and palette depend on a second seed and leave the engine alone. The
 * SystemPresetRandomise tests have no reference and check sets, bounds and chi-square statistics
 * instead.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/colour_conversion.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "preset_template_test_support.h"
#include "programming/colour_gradient.h"
#include "ru_dev/presets/chase_preset_templates.h"
#include "ru_dev/presets/colour_blur_preset_templates.h"
#include "ru_dev/presets/colour_list_wave_preset_templates.h"
#include "ru_dev/presets/colour_sample_preset_template.h"
#include "ru_dev/presets/colour_sequence_contour_preset_templates.h"
#include "ru_dev/presets/colour_sequence_preset_templates.h"
#include "ru_dev/presets/drops_preset_templates.h"
#include "ru_dev/presets/escape_velocity_preset_template.h"
#include "ru_dev/presets/flicker_preset_templates.h"
#include "ru_dev/presets/halo_preset_template.h"
#include "ru_dev/presets/lichtenstein_preset_template.h"
#include "ru_dev/presets/noise_preset_templates.h"
#include "ru_dev/presets/outbreak_preset_template.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/rainbow_preset_templates.h"
#include "ru_dev/presets/single_chase_preset_templates.h"
#include "ru_dev/presets/single_colour_preset_templates.h"
#include "ru_dev/presets/strobe_preset_templates.h"
#include "ru_dev/presets/two_colour_pattern_preset_templates.h"

// The random settings of the effect templates: with a generator of fixed
// seeds each template draws, in its order, what a reference generator of the same seeds
// gives; the system-seeded draws follow their distributions.
namespace effect_preset_randomise_test {

using namespace PresetTemplates;
using preset_test::defaultsOf;
using preset_test::referenceUniform;
using preset_test::TestLibrary;

constexpr uint32_t SEEDS[] = {1u, 5489u, 0xdeadbeefu, 20261218u};

// Derives the colour seed from the engine seed, so that mixing up the two would show: seed 1 gives
// 10 and 5489 gives 38426. For 0xdeadbeef the product exceeds 32 bits and wraps, which is well
// defined for unsigned numbers.
uint32_t colourSeedOf(uint32_t seed)
{
    return seed * 7 + 3;
}

// The reference draws of one seed: the engine and the colour seed.
struct Reference
{
    // The same two seeds go to PresetRandom in forEachSeed. If one side changed its derivation
    // alone, every colour comparison would drift apart.
    explicit Reference(uint32_t seed) : engine(seed), colourSeed(colourSeedOf(seed)) {}

    // Advances the shared engine by one raw 32-bit output. The helpers below that call it
    // therefore cannot be reordered or called twice for one value; a check that needs a draw in
    // two places keeps it in a local.
    uint32_t next() { return engine(); }
    // Gives a number from 0 to n - 1, so the callers add their own offset: uniform(5) + 1 is 1 to
    // 5.
    uint32_t uniform(uint32_t n) { return referenceUniform(engine, n); }
    // The helpers for small choices take the high bits of one output: one bit here, two bits for 0
    // to 3 in top2, three bits for 0 to 7 in top3. Taking low bits would use up the same output
    // but give other values.
    bool topBit() { return (next() >> 31) != 0; }
    uint32_t top2() { return next() >> 30; }
    uint32_t top3() { return next() >> 29; }
    // Keeps the upper 24 bits and divides by 2 to the 24th, so the result is exact in a float and
    // stays below 1. An output of 0x80000000 becomes 8388608 / 16777216 = 0.5.
    float floatFraction() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    double doubleFraction()
    {
        // The first output supplies the low 21 bits and the second the high 32 bits of a 53-bit
        // number, which is then divided by 2 to the 53rd. Two named values fix the order of the
        // draws, since C++ does not specify which operand of a sum is evaluated first.
        const uint32_t x1 = next();
        const uint32_t x2 = next();
        return (double(x1 >> 11) + double(x2) * 2097152.0) / 9007199254740992.0;
    }
    // Indexes 0..8 weighted 2, 1, 1, 1, 1, 0, 0, 0, 2: cumulative shares of the sum 8.
    double weightedFade()
    {
        // Uses up two engine outputs, whichever fraction comes out.
        const double u = doubleFraction();
        // Running totals of the first five weights. The weights of zero need no entry, and
        // whatever lies above 6/8 falls through to the last index.
        const double shares[] = {2.0 / 8, 3.0 / 8, 4.0 / 8, 5.0 / 8, 6.0 / 8};
        for (int i = 0; i < 5; ++i) {
            // The first total that reaches u wins. With u = 0.3 the total 0.25 is too small and
            // 0.375 is enough, so index 1 gives 0.125; with u = 0.8 none is enough and the result
            // is 1.0. The fractions 0.625, 0.75 and 0.875 never come out.
            if (shares[i] >= u)
                return i * 0.125;
        }
        return 1.0;
    }
    // Depends on colourSeed alone and leaves the engine untouched. A check may therefore call it
    // repeatedly, and at any point, without shifting the draws that follow.
    RandomColourPair pair() const { return ::randomColourPair(int32_t(colourSeed)); }
    // Like pair, reads colourSeed and not the engine, so its place among the draws does not
    // matter. Only n may have to be drawn first.
    std::vector<RGBData> palette(std::size_t n, double saturationSpread = 0.0) const
    {
        RandomColourSettings settings{int32_t(n), int32_t(colourSeed)};
        settings.saturationSpread = saturationSpread;
        return randomColourList(settings);
    }
    static RGBData fullValue(float hue, float saturation)
    {
        float r = 0, g = 0, b = 0;
        hueToRgbF(hue, saturation, 1.0f, r, g, b);
        // Truncates instead of rounding, so 0.5 becomes 127 and not 128. The minimum comes first
        // because converting a float beyond the range of uint8_t is undefined.
        const auto channel = [](float x) { return uint8_t(std::min(x * 255.0f, 255.0f)); };
        return presetColour(channel(r), channel(g), channel(b));
    }
    // Takes n + 1 draws: one for the starting hue and one for each step. A caller must finish the
    // walk before it takes the next draw, even if it compares the colours later.
    std::vector<RGBData> hueWalk(std::size_t n)
    {
        std::vector<RGBData> colours;
        float hue = floatFraction();
        for (std::size_t i = 0; i < n; ++i) {
            // A step lies between 1/6 and 5/6 of a turn, so neighbouring colours are at least
            // about a sixth of the circle apart. From 0.9 a fraction of 0.5 adds 1/6 + 1/3 = 0.5
            // and gives 1.4, passed on as hue 0.4. The running hue itself stays unwrapped, because
            // wrapping it here could round the later sums differently and break the exact
            // comparison.
            hue += 1.0f / 6.0f + floatFraction() * (2.0f / 3.0f);
            colours.push_back(fullValue(hue - std::floor(hue), 1.0f));
        }
        return colours;
    }

    // Holds the position in the sequence of draws; forEachSeed makes a new one for each seed.
    std::mt19937 engine;
    uint32_t colourSeed;
};

// Randomises the template's defaults with the fixed seeds and hands the record to check.
template <class T, class Record>
void forEachSeed(const std::function<void(const Record&, Reference&)>& check)
{
    // Declared before the templates that are constructed with it, so it outlives them.
    TestLibrary library;
    for (const uint32_t seed : SEEDS) {
        SCOPED_TRACE(seed);
        T preset(library);
        AbstractPresetTemplate& abstract = preset;
        // The defaults are made anew for each seed. Checks marked as not drawn compare with these
        // defaults and would be meaningless on a record that an earlier seed had changed.
        ParameterValue value = defaultsOf(abstract);
        PresetRandom random(seed, colourSeedOf(seed));
        abstract.randomise(value, random);
        Reference reference(seed);
        // The pointer is dereferenced directly, so Record has to be the record type that the
        // template's defaults store.
        check(*value.record<Record>(), reference);
    }
}

std::vector<RGBData> coloursOf(const ColourGradient& gradient)
{
    std::vector<RGBData> colours;
    // Drops the positions and keeps the colours in the order of the container. The comparisons
    // with hueWalk thus also require that colours drawn later sit further along the gradient.
    for (const auto& [position, point] : gradient.gradientPoints)
        colours.push_back(point.colour);
    return colours;
}

// Maps a three-bit draw to one of eight directions, 45 degrees apart and running backwards: 0
// gives 360, 1 gives 315 and 7 gives 45. A draw of 0 is stored as 360, not 0.
uint16_t mirrorStored(uint32_t k)
{
    return uint16_t(360 - 45 * k);
}

// --- Seeded draws, template by template ------------------------------------------------------

TEST(SeededPresetRandomise, TwoColourMovements)
{
    // The pair goes in crosswise: its first colour becomes secondColour and its second becomes
    // firstColour. The draws then run in the order loop time, contour value, style.
    forEachSeed<HaloPresetTemplate, TwoColourContourParameters>([](const auto& r, Reference& ref) {
        const RandomColourPair pair = ref.pair();
        EXPECT_EQ(r.secondColour, pair.first);
        EXPECT_EQ(r.firstColour, pair.second);
        EXPECT_EQ(r.cycleValue, (ref.uniform(120) + 1) * 1000);
        // The count sits in the upper 16 bits, as a 16.16 number: a draw of 2 means 3 and is
        // stored as 0x30000.
        EXPECT_EQ(r.contour.u32, (ref.uniform(5) + 1) << 16);
        EXPECT_EQ(r.style, STYLE_CODES[ref.top2()]);
        EXPECT_EQ(r.density, 100) << "not drawn";
    });
    // Takes one colour of the pair, then draws the loop time from 1000 to 30000, the density from
    // 10 to 100 and the direction.
    forEachSeed<SingleChasePresetTemplate, SingleChaseParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.secondColour, ref.pair().first);
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(30));
        EXPECT_EQ(r.density, ref.uniform(91) + 10);
        EXPECT_EQ(r.direction, ref.topBit() ? 1 : 0);
    });
    // Uses the pair's second colour, where Single Chase uses the first. The angle check shows that
    // Single Halo leaves alone a field that Single Wipe draws.
    forEachSeed<SingleHaloPresetTemplate, SingleContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.firstColour, ref.pair().second);
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(30));
        EXPECT_EQ(r.contour.angle, 0) << "not drawn";
    });
    forEachSeed<SingleWipePresetTemplate, SingleContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(30));
        EXPECT_EQ(r.contour.angle, mirrorStored(ref.top3()));
    });
}

// The four rainbows draw their loop time first; it reaches 60 seconds for the chase and 120 for
// the others. The direction comes last where it is drawn, so Rainbow Wipe takes its angle in
// between.
TEST(SeededPresetRandomise, Rainbows)
{
    forEachSeed<RainbowChasePresetTemplate, RainbowParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(60));
        EXPECT_EQ(r.direction, ref.topBit() ? 1 : 0);
    });
    forEachSeed<RainbowPresetTemplate, RainbowParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(120));
        EXPECT_EQ(r.colour, presetColour(255, 0, 0)) << "the colour is left";
    });
    forEachSeed<RainbowHaloPresetTemplate, RainbowContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(120));
        EXPECT_EQ(r.direction, ref.topBit() ? 1 : 0);
    });
    forEachSeed<RainbowWipePresetTemplate, RainbowContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.cycleValue, 1000 + 1000 * ref.uniform(120));
        EXPECT_EQ(r.contour.angle, mirrorStored(ref.top3()));
        EXPECT_EQ(r.direction, ref.topBit() ? 1 : 0);
    });
}

TEST(SeededPresetRandomise, ColourSequences)
{
    // Both templates share one check. The chase draws a direction after everything else, so the
    // flag adds that draw at the end without moving the earlier ones.
    for (const bool chase : {false, true}) {
        const auto check = [chase](const ColourSequenceParameters& r, Reference& ref) {
            // Three bits give 0 to 7, so there are 3 to 10 colours. The count has to be drawn
            // first, as the loop time depends on it.
            const std::size_t n = ref.top3() + 3;
            EXPECT_EQ(r.colours, ref.palette(n));
            const uint32_t step = (ref.uniform(10) + 1) * 1000;
            // The draw fixes the time of one colour and the loop is the multiple: 4 colours at
            // 3000 give 12000.
            EXPECT_EQ(r.cycleValue, n * step);
            // The fade is a fraction of one colour's time, not of the loop: with a step of 3000
            // and a fraction of 0.375 it is 1125.
            EXPECT_EQ(r.i32, int32_t(double(step) * ref.weightedFade()));
            if (chase) {
                EXPECT_EQ(r.direction, ref.topBit() ? 1 : 0);
            }
        };
        if (chase)
            forEachSeed<ColourSequenceChasePresetTemplate, ColourSequenceParameters>(check);
        else
            forEachSeed<ColourSequencePresetTemplate, ColourSequenceParameters>(check);
    }
}

TEST(SeededPresetRandomise, ColourSequencesAlongAShape)
{
    forEachSeed<AcidSymmetryPresetTemplate, ColourSequenceContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colours, ref.palette(4));
        // The loop time is not drawn here, so the fade builds on 1250, a quarter of the default
        // loop of 5000 for the four colours. The outcomes are 0, 625 and 1250.
        EXPECT_EQ(r.i32, int32_t(1250 * (ref.uniform(3) * 0.5)));
        EXPECT_EQ(r.contour.angle, compassAngleToStored(int(45 * ref.top3())));
        // The flag is inverted: a set top bit gives 0. Revolution maps the same kind of draw the
        // other way round.
        EXPECT_EQ(r.lastFlag, ref.topBit() ? 0 : 1);
    });
    forEachSeed<DreamingCityPresetTemplate, ColourSequenceContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colours, ref.palette(3, 0.25));
        const uint32_t loop = ref.uniform(111) * 1000 + 10000;
        EXPECT_EQ(r.cycleValue, loop);
        // The loop is divided by three in whole numbers before the fraction applies: 10000 / 3 is
        // 3333, and a quarter of that is stored as 833.
        EXPECT_EQ(r.i32, int32_t(double(loop / 3) * (ref.uniform(5) * 0.25)));
    });
    forEachSeed<ColourSequenceHaloPresetTemplate, ColourSequenceContourParameters>([](const auto& r, Reference& ref) {
        const std::size_t n = ref.top3() + 3;
        EXPECT_EQ(r.colours, ref.palette(n));
        const uint32_t loop = (ref.uniform(120) + 1) * 1000;
        EXPECT_EQ(r.cycleValue, loop);
        // Here the division is done in doubles, unlike in Dreaming City, and the result is cut off
        // only at the end. A loop of 2000 with 7 colours and a fraction of 0.375 gives 107;
        // dividing in whole numbers first would give 285 × 0.375, cut to 106.
        EXPECT_EQ(r.i32, int32_t(double(loop) / double(n) * ref.weightedFade()));
        EXPECT_EQ(r.lastFlag, ref.topBit() ? 0 : 1);
    });
    forEachSeed<ColourSequenceWipePresetTemplate, ColourSequenceContourParameters>([](const auto& r, Reference& ref) {
        const std::size_t n = ref.top3() + 3;
        EXPECT_EQ(r.colours, ref.palette(n));
        // The wipe's loop reaches 20 seconds at most, against 120 for the halo above; the angle
        // takes the place of the halo's final flag.
        const uint32_t loop = (ref.uniform(20) + 1) * 1000;
        EXPECT_EQ(r.cycleValue, loop);
        EXPECT_EQ(r.i32, int32_t(double(loop) / double(n) * ref.weightedFade()));
        EXPECT_EQ(r.contour.angle, mirrorStored(ref.top3()));
    });
}

TEST(SeededPresetRandomise, GradientsAndNoise)
{
    constexpr uint16_t BLUR_CODES[] = {1, 3, 7, 2};
    // The capture is needed because BLUR_CODES is indexed with a value known only at run time,
    // which counts as a use of the array itself.
    forEachSeed<ColourBlurPresetTemplate, GradientContourParameters>([&](const auto& r, Reference& ref) {
        const std::size_t n = ref.uniform(9) + 2;
        // The walk takes n + 1 draws, so this comparison has to stay ahead of the draw for the
        // contour type.
        EXPECT_EQ(coloursOf(r.gradient), ref.hueWalk(n));
        EXPECT_EQ(r.contour.type, BLUR_CODES[ref.top2()]);
    });
    forEachSeed<GradientPresetTemplate, GradientContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.gradient.gradientPoints.at(0).colour, ref.pair().first);
        EXPECT_EQ(r.gradient.gradientPoints.at(65535).colour, ref.pair().second);
        EXPECT_EQ(r.contour.angle, mirrorStored(ref.top3()));
    });
    forEachSeed<AmorphousPresetTemplate, NoiseParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.gradient.gradientPoints.at(0).colour, ref.pair().first);
        // A larger draw makes a shorter loop: the factor runs from 2 to 20, which gives 95000 down
        // to 5000.
        EXPECT_EQ(r.cycleValue, 105000 - (ref.uniform(19) + 2) * 5000);
        // Drawn once and compared twice, since both scales must hold the same value from 1 to 8. A
        // second call to top3 would read the next output.
        const float scale = float(ref.top3() + 1);
        EXPECT_EQ(r.scale, scale);
        EXPECT_EQ(r.secondFloat, scale);
    });
    forEachSeed<ColdWaterPresetTemplate, NoiseParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.cycleValue, ref.uniform(91) * 1000 + 30000);
        EXPECT_EQ(r.gradient.gradientPoints.size(), 5u) << "the gradient stays";
    });
    forEachSeed<ColourStormPresetTemplate, NoiseParameters>([](const auto& r, Reference& ref) {
        const std::size_t n = ref.top3() + 3;
        // The walk is drawn before the loop time but compared after it, so it has to be kept in a
        // local.
        const std::vector<RGBData> walk = ref.hueWalk(n);
        EXPECT_EQ(r.cycleValue, ref.uniform(91) * 1000 + 30000);
        EXPECT_EQ(coloursOf(r.gradient), walk);
    });
}

TEST(SeededPresetRandomise, ColourListWaves)
{
    forEachSeed<AuroraPresetTemplate, ColourListWaveParameters>([](const auto& r, Reference& ref) {
        const std::vector<RGBData> palette = ref.palette(3);
        const RGBData black = presetColour(0, 0, 0);
        // The three drawn colours stand at the odd indexes, with black before, between and after
        // them. A change in the number of colours would break this alternation.
        EXPECT_EQ(r.colours, (std::vector<RGBData>{black, palette[0], black, palette[1], black, palette[2], black}));
        EXPECT_EQ(r.cycleValue, ref.uniform(111) * 1000 + 10000);
    });
    forEachSeed<BarcodePresetTemplate, ColourListWaveParameters>([](const auto& r, Reference& ref) {
        const RGBData colour = ref.palette(1).front();
        // The last two of the five entries share the drawn colour; the default has them white,
        // after three black ones.
        EXPECT_EQ(r.colours[3], colour);
        EXPECT_EQ(r.colours[4], colour);
        EXPECT_EQ(r.cycleValue, 120000 - (ref.uniform(20) + 1) * 5000);
        // One bit swaps the two words between 10 and 1. It is kept in a local because both
        // comparisons depend on the same draw.
        const bool vertical = ref.topBit();
        EXPECT_EQ(r.firstU16, vertical ? 10 : 1);
        EXPECT_EQ(r.secondU16, vertical ? 1 : 10);
    });
    forEachSeed<CurtainsInTheBreezePresetTemplate, ColourListWaveParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colours.front(), ref.palette(1).front());
        EXPECT_EQ(r.cycleValue, ref.uniform(111) * 1000 + 10000);
    });
    forEachSeed<FluctuationPresetTemplate, ColourListWaveParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colours, ref.palette(ref.top3() + 3));
        EXPECT_EQ(r.cycleValue, ref.uniform(105) * 1000 + 16000);
    });
}

TEST(SeededPresetRandomise, SampleFireEscapeAndSingleColours)
{
    forEachSeed<ColourSamplePresetTemplate, ColourSampleParameters>([](const auto& r, Reference& ref) {
        // Gives 3 to 40 samples. The hue comes from a double fraction, which takes two outputs, so
        // the step that follows is the third output after the count at the earliest.
        const uint16_t count = uint16_t(ref.uniform(38) + 3);
        EXPECT_EQ(r.sampleCount, count);
        EXPECT_EQ(r.colours.size(), count);
        EXPECT_EQ(r.colours.front(), Reference::fullValue(float(ref.doubleFraction()), 1.0f));
        const uint32_t step = (ref.uniform(60) + 1) * 1000;
        // As in the colour sequences, the loop is the count times one colour's step, and the fade
        // is a fraction of that step: 5 samples at 2000 make 10000, and a fraction of 0.5 then
        // gives 1000.
        EXPECT_EQ(r.cycleValue, count * step);
        EXPECT_EQ(r.firstI32, int32_t(double(step) * ref.weightedFade()));
        EXPECT_EQ(r.seed, 14375) << "the palette seed is kept";
    });
    // One bit is enough because the current style is left out, which leaves two candidates. The
    // checks recognise the style by its period.
    forEachSeed<BrimstonePresetTemplate, FlickerParameters>([](const auto& r, Reference& ref) {
        // From "Brimstone" to "Lava" or "Flames".
        EXPECT_EQ(r.period, ref.topBit() ? 45000 : 240000);
    });
    forEachSeed<FlickerPresetTemplate, FlickerParameters>([](const auto& r, Reference& ref) {
        // From "Flames" to "Brimstone" or "Lava".
        EXPECT_EQ(r.period, ref.topBit() ? 100000 : 300000);
    });
    forEachSeed<EscapeVelocityPresetTemplate, EscapeParameters>([](const auto& r, Reference& ref) {
        // The saturation is drawn before the hue, though fullValue takes them the other way round.
        // Drawing inside the argument list would leave the order to the compiler, so both go into
        // locals first.
        const float saturation = ref.floatFraction();
        const float hue = ref.floatFraction();
        EXPECT_EQ(r.secondColour, Reference::fullValue(hue, saturation));
        // Turns the draw round: 1 gives 20000 and 20 gives 1000.
        EXPECT_EQ(r.speed, 21000 - (ref.uniform(20) + 1) * 1000);
        EXPECT_EQ(r.count, ref.uniform(1000) + 1);
        EXPECT_EQ(r.firstColour, presetColour(0, 0, 0));
    });
    forEachSeed<SingleColourPresetTemplate, SingleColourParameters>([](const auto& r, Reference& ref) {
        const float saturation = ref.floatFraction();
        const float hue = ref.floatFraction();
        EXPECT_EQ(r.colour, Reference::fullValue(hue, saturation));
    });
    forEachSeed<WhitePresetTemplate, SingleColourParameters>([](const auto& r, Reference& ref) {
        // The first draw gives one grey level for all three components and the second gives the
        // separate level field. Both use the top eight bits of their output.
        const auto level = uint8_t(ref.next() >> 24);
        EXPECT_EQ(r.colour, RGBData(level, level, level, 255, uint8_t(ref.next() >> 24), RGBData::COMPLETE));
    });
}

TEST(SeededPresetRandomise, AnUnknownFireStyleMayBecomeAnyStyle)
{
    TestLibrary library;
    BrimstonePresetTemplate brimstoneTemplate(library);
    AbstractPresetTemplate& brimstone = brimstoneTemplate;
    for (const uint32_t seed : SEEDS) {
        ParameterValue value = defaultsOf(brimstone);
        // This period belongs to none of Brimstone's three styles, so there is no current style to
        // leave out and the draw is made among three instead of two.
        value.record<FlickerParameters>()->period = 30000;
        PresetRandom random(seed, 0);
        brimstone.randomise(value, random);
        std::mt19937 reference(seed);
        // The order matters, since the drawn number is an index into this list.
        const int32_t periods[] = {600000, 240000, 45000};
        EXPECT_EQ(value.record<FlickerParameters>()->period, periods[referenceUniform(reference, 3)]) << seed;
    }
}

// --- The second half of the templates --------------------------------------------------------

RGBData hsvReference(float hue, float saturation, float value)
{
    // Does the same as Reference::fullValue, truncation included, but takes the brightness as
    // well. Dark shades such as Plasma Web's 0.4 need it.
    float r = 0, g = 0, b = 0;
    hueToRgbF(hue, saturation, value, r, g, b);
    const auto channel = [](float x) { return uint8_t(std::min(x * 255.0f, 255.0f)); };
    return presetColour(channel(r), channel(g), channel(b));
}

TEST(SeededPresetRandomise, FlashesAndPatterns)
{
    forEachSeed<StrobePresetTemplate, StrobeParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colour, Reference::fullValue(ref.floatFraction(), 1.0f));
        const auto period = int32_t((ref.uniform(10) + 1) * 1000);
        EXPECT_EQ(r.loopTime, period);
        // The period is divided before it is multiplied, which loses nothing because it is a
        // multiple of 1000: 3000 and a draw of 4 give 300 × 4 = 1200. The largest draw fills the
        // whole period.
        EXPECT_EQ(r.secondI32, period / 10 * int32_t(ref.uniform(10) + 1));
    });
    forEachSeed<ShimmerPresetTemplate, ShimmerParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.firstColour, ref.pair().first);
        EXPECT_EQ(r.secondColour, ref.pair().second);
        // Whole-number division: a divisor of 3 gives 3333 and the largest, 20, gives 500.
        EXPECT_EQ(r.speed, int32_t(10000 / (ref.uniform(20) + 1)));
        // A number of twentieths as a 16.16 fraction, multiplied before dividing to keep the
        // precision: 6 × 65536 / 20 is 19660.
        EXPECT_EQ(r.density, (ref.uniform(20) + 1) * 65536 / 20);
    });
    forEachSeed<RadarPresetTemplate, TwoColourContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.secondColour, ref.pair().first);
        EXPECT_EQ(r.firstColour, ref.pair().second);
        EXPECT_EQ(r.cycleValue, (ref.uniform(120) + 1) * 1000);
        EXPECT_EQ(r.density, ref.uniform(100) + 1);
        EXPECT_EQ(r.rotation, ref.topBit() ? 1 : 0);
    });
    forEachSeed<RadioactiveDecayPresetTemplate, TwoColourContourParameters>([](const auto& r, Reference& ref) {
        const RGBData colour = ref.palette(1).front();
        EXPECT_EQ(r.firstColour, colour);
        // The second colour is a fixed dark blue that takes over the level of the drawn colour, so
        // both keep the same level.
        EXPECT_EQ(r.secondColour, RGBData(0, 0, 10, 255, colour.level, RGBData::COMPLETE));
        EXPECT_EQ(r.density, (ref.uniform(19) + 2) * 5);
    });
    forEachSeed<StripesPresetTemplate, TwoColourContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.secondColour, ref.pair().first);
        // Stripes draws the most fields of this group, in the order loop, count, angle, style;
        // each comparison below depends on the ones above it having taken their draws.
        EXPECT_EQ(r.cycleValue, (ref.uniform(30) + 1) * 1000);
        EXPECT_EQ(r.contour.u32, (ref.uniform(5) + 1) << 16);
        EXPECT_EQ(r.contour.angle, mirrorStored(ref.top3()));
        EXPECT_EQ(r.style, STYLE_CODES[ref.top2()]);
    });
    forEachSeed<WipePresetTemplate, TwoColourContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.firstColour, ref.pair().second);
        EXPECT_EQ(r.cycleValue, (ref.uniform(120) + 1) * 1000);
        EXPECT_EQ(r.density, ref.uniform(100) + 1);
        EXPECT_EQ(r.contour.angle, mirrorStored(ref.top3()));
    });
    forEachSeed<YinYangPresetTemplate, TwoColourContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.secondColour, ref.pair().first);
        EXPECT_EQ(r.cycleValue, 4000 + 1000 * ref.uniform(17));
        EXPECT_EQ(r.rotation, ref.topBit() ? 1 : 0);
    });
}

TEST(SeededPresetRandomise, DropsNoisesAndNebula)
{
    forEachSeed<RaindropsPresetTemplate, DropsParameters>([](const auto& r, Reference& ref) {
        // The factor 2 to 20 turns into 100000 down to 10000, so a higher density means a shorter
        // loop.
        EXPECT_EQ(r.cycleValue, 110000 - (ref.uniform(19) + 2) * 5000);
        EXPECT_EQ(r.colour, presetColour(32, 70, 218)) << "the colours are left";
    });
    forEachSeed<SteamCloudPresetTemplate, DropsParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.q, (ref.uniform(19) + 2) * 5);
    });
    forEachSeed<SunshotPresetTemplate, DropsParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colour, ref.pair().first);
        EXPECT_EQ(r.gradient.gradientPoints.at(0).colour, ref.pair().first);
        EXPECT_EQ(r.gradient.gradientPoints.at(65535).colour, ref.pair().second);
        const uint32_t seconds = 10 + ref.uniform(111);
        EXPECT_EQ(r.cycleValue, seconds * 1000);
        // The draw is converted to int before 2 is subtracted, as an unsigned 0 would wrap round.
        // Ten seconds and a draw of 0 give -2 + 0 + 5 = 3 rays; 120 seconds and a draw of 4 give 2
        // + 3.41 + 5, cut to 10.
        const double rays = int(ref.uniform(5)) - 2 + 9.0 * (seconds - 10) / 290.0 + 5.0;
        EXPECT_EQ(r.q, uint16_t(std::clamp(std::trunc(rays), 3.0, 16.0)));
    });
    forEachSeed<MagmaFlowPresetTemplate, NoiseParameters>([](const auto& r, Reference& ref) {
        const uint32_t twentieths = ref.uniform(19) + 2;
        EXPECT_EQ(r.thirdFloat, float(twentieths * 5 + 20));
        // Ten twentieths make the exponent 1 and leave the base fraction as it is, about 8085 on
        // the 16-bit scale. A greater strength lowers the exponent, and because the base is below
        // 1 the first point then moves further along.
        const double exponent = std::pow(2.0, 0.5 - twentieths / 20.0);
        EXPECT_EQ(r.gradient.gradientPoints.begin()->first,
                  uint16_t(std::pow(0.12336919203479058, exponent) * 65535.0));
    });
    forEachSeed<NeoPresetTemplate, NoiseParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.gradient.gradientPoints.at(32768).colour, ref.palette(1).front());
        EXPECT_EQ(r.cycleValue, 130000 - (ref.uniform(19) + 2) * 5000);
    });
    forEachSeed<PlasmaWebPresetTemplate, NoiseParameters>([](const auto& r, Reference& ref) {
        // All three hues are drawn before the first comparison, which fixes their order. The third
        // colour is shown at brightness 0.4, hence hsvReference for it.
        const float h0 = ref.floatFraction();
        const float h1 = ref.floatFraction();
        const float h2 = ref.floatFraction();
        EXPECT_EQ(r.gradient.gradientPoints.at(32768).colour, Reference::fullValue(h0, 1.0f));
        EXPECT_EQ(r.gradient.gradientPoints.at(36598).colour, Reference::fullValue(h1, 1.0f));
        EXPECT_EQ(r.gradient.gradientPoints.at(53194).colour, hsvReference(h2, 1.0f, 0.4f));
        EXPECT_EQ(r.cycleValue, 105000 - (ref.uniform(19) + 2) * 5000);
    });
    forEachSeed<NebulaPresetTemplate, FlickerParameters>([](const auto& r, Reference& ref) {
        const RGBData colour = Reference::fullValue(ref.floatFraction(), 1.0f);
        EXPECT_EQ(r.gradient.gradientPoints.at(20119).colour, colour);
        // From "SolarSystem" to "Nebula" or "Cosmos".
        EXPECT_EQ(r.period, ref.topBit() ? 240000 : 360000);
    });
}

TEST(SeededPresetRandomise, BorrowedRecordsLichtensteinAndOutbreak)
{
    forEachSeed<OscillatePresetTemplate, ChaseParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.secondColour, ref.pair().first);
        EXPECT_EQ(r.cycleValue, (ref.uniform(10) + 1) * 1000);
        const uint16_t codes[] = {1, 3, 4, 5, 1};   // the fifth keeps the default's code
        EXPECT_EQ(r.style, codes[ref.uniform(5)]);
    });
    forEachSeed<RevolutionPresetTemplate, ColourSequenceContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colours, (std::vector<RGBData>{ref.pair().first, ref.pair().second}));
        const uint32_t loop = (ref.uniform(60) + 1) * 1000;
        EXPECT_EQ(r.cycleValue, loop);
        // The fade is a fraction of one colour's half of the loop: a loop of 3000 and a fraction
        // of 0.25 give 375.
        EXPECT_EQ(r.i32, int32_t(double(loop / 2) * ref.weightedFade()));
        EXPECT_EQ(r.contour.u32, (ref.uniform(10) + 1) << 16);
        EXPECT_EQ(r.lastFlag, ref.topBit() ? 1 : 0);
    });
    forEachSeed<ShowTheWayPresetTemplate, ColourSequenceContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.colours, (std::vector<RGBData>{ref.pair().first, ref.pair().second}));
        EXPECT_EQ(r.i32, int32_t(500 * ref.weightedFade()));
        EXPECT_EQ(r.contour.angle, 90 * ref.top2());
        // Gives 10 to 60 in steps of 5.
        EXPECT_EQ(r.contour.i16, int16_t(ref.uniform(11) * 5 + 10));
    });
    forEachSeed<VignettePresetTemplate, GradientContourParameters>([](const auto& r, Reference& ref) {
        EXPECT_EQ(r.gradient.gradientPoints.at(0).colour, ref.pair().first);
        EXPECT_EQ(r.gradient.gradientPoints.at(65535).colour, ref.pair().second);
        EXPECT_EQ(r.contour.strength, (ref.uniform(19) + 2) * 65536 / 20);
    });
    forEachSeed<LichtensteinPresetTemplate, DotPatternParameters>([](const auto& r, Reference& ref) {
        // The loop makes one hue draw per position, in ascending order. Each of the three colours
        // has a second point as well, which is why six points are expected.
        for (const uint16_t position : {0, 21846, 43691})
            EXPECT_EQ(r.gradient.gradientPoints.at(position).colour, Reference::fullValue(ref.floatFraction(), 1.0f));
        EXPECT_EQ(r.gradient.gradientPoints.size(), 6u);
        const uint32_t loop = 10000 + 1000 * ref.uniform(111);
        EXPECT_EQ(r.cycleValue, loop);
        // Divides the loop by four in doubles and takes 0 to 4 quarters of that: a loop of 10000
        // and a draw of 3 give 1875.
        EXPECT_EQ(r.i32, int32_t(double(loop) / 4 * (ref.uniform(5) * 0.25)));
        EXPECT_EQ(r.width, ref.uniform(10) + 1);
        EXPECT_EQ(r.height, ref.uniform(10) + 1);
    });
    forEachSeed<OutbreakPresetTemplate, OutbreakParameters>([](const auto& r, Reference& ref) {
        const RandomColourPair pair = ref.pair();
        EXPECT_EQ(r.thirdColour, pair.first);
        EXPECT_EQ(r.firstColour, pair.second);
        // This draw picks how the middle colour is made. Only case 0 draws again, so the loop time
        // is one output later there than in the other two cases.
        switch (ref.uniform(3)) {
        case 0: {
            float h = 0, s = 0, v = 0;
            rgbToHsvF(pair.second.red / 255.0f, pair.second.green / 255.0f, pair.second.blue / 255.0f, h, s, v);
            // Spreads the fraction evenly from -1/6 up to 1/6 of a turn.
            const float t = ref.floatFraction() / 3.0f - 1.0f / 6.0f;
            // Goes half a turn from the pair's second colour, give or take a sixth, and keeps its
            // saturation and brightness. With h = 0.9 and t = -0.1 the hue is 0.3. The argument
            // may lie outside 0 to 1.
            EXPECT_EQ(r.secondColour, hsvReference(h + t + (t < 0 ? -0.5f : 0.5f), s, v));
            break;
        }
        case 1:
            EXPECT_EQ(r.secondColour, blendColours(pair.first, pair.second, 0.5));
            break;
        default:
            EXPECT_EQ(r.secondColour, pair.second);
            break;
        }
        EXPECT_EQ(r.cycleValue, (ref.uniform(120) + 1) * 1000);
        EXPECT_EQ(r.density, (ref.uniform(96) + 5) * 10);
    });
}

// A randomised Revolution's fade fraction is one of the weighted ones; a Nebula always
// changes its style; a Sunshot's rays grow with its loop time.
TEST(SystemPresetRandomise, FractionsStylesAndRaysStayWithinTheirSets)
{
    TestLibrary library;
    RevolutionPresetTemplate revolutionTemplate(library);
    AbstractPresetTemplate& revolution = revolutionTemplate;
    NebulaPresetTemplate nebulaTemplate(library);
    AbstractPresetTemplate& nebula = nebulaTemplate;
    SunshotPresetTemplate sunshotTemplate(library);
    AbstractPresetTemplate& sunshot = sunshotTemplate;
    for (int run = 0; run < 500; ++run) {
        ParameterValue turning = defaultsOf(revolution);
        revolution.randomise(turning);
        const double fraction = revolution.value(turning, {FadeFraction, 0}).toDouble();
        // The comparison is exact although the stored fade is a whole number: for a loop of 1000
        // an eighth of 500 is 62.5, kept as 62. The template therefore has to answer with a listed
        // fraction and not with 62 / 500 = 0.124.
        EXPECT_TRUE(fraction == 0.0 || fraction == 0.125 || fraction == 0.25 || fraction == 0.375 || fraction == 0.5
                    || fraction == 1.0)
            << fraction;

        ParameterValue cloud = defaultsOf(nebula);
        nebula.setValue(cloud, {Style, 0}, 1);
        nebula.randomise(cloud);
        EXPECT_NE(nebula.value(cloud, {Style, 0}).toUInt(), 1u) << "Cosmos always changes";

        ParameterValue sun = defaultsOf(sunshot);
        sunshot.randomise(sun);
        const DropsParameters& record = *sun.record<DropsParameters>();
        // Places the loop time on the scale from 10 to 300 seconds, as the seeded Sunshot check
        // does.
        const double place = (record.cycleValue / 1000.0 - 10.0) / 290.0;
        // The limits are the lowest and the highest draw of the ray formula, 5 - 2 = 3 and 5 + 2 =
        // 7, plus the share that grows with the loop. At 120 seconds that share is 3.41, so 6 to
        // 10 rays are allowed.
        EXPECT_GE(record.q, std::max(3, int(9 * place + 3))) << record.cycleValue;
        EXPECT_LE(record.q, int(9 * place + 7)) << record.cycleValue;
    }
}

// --- System-seeded draws ---------------------------------------------------------------------

// Pearson's statistic of counts against expected shares.
double chiSquare(const std::vector<int>& counts, const std::vector<double>& shares)
{
    // The total comes from the counts themselves, so the expected numbers add up to it as long as
    // the shares sum to 1.
    int total = 0;
    for (const int count : counts)
        total += count;
    double statistic = 0.0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // There has to be one share for each count, and none may be zero, because the expected
        // number is a divisor. With 6000 draws in five equal cells 1200 are expected, and a count
        // of 1260 adds 60 × 60 / 1200 = 3.
        const double expected = shares[i] * total;
        statistic += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return statistic;
}

// The bounds are the statistic that a fair draw exceeds once in a million runs.
TEST(SystemPresetRandomise, DrawsFollowTheirDistributions)
{
    TestLibrary library;
    // Large enough for the statistic: even the smallest share, 0.125, expects 750 hits.
    constexpr int RUNS = 6000;

    // Halo's rings, 1 to 5 alike (4 degrees of freedom).
    HaloPresetTemplate haloTemplate(library);
    AbstractPresetTemplate& halo = haloTemplate;
    std::vector<int> rings(5, 0);
    // Colour Sequence's count, 3 to 10 alike (7), and its weighted fade fraction (5).
    ColourSequencePresetTemplate sequenceTemplate(library);
    AbstractPresetTemplate& sequence = sequenceTemplate;
    std::vector<int> counts(8, 0);
    std::vector<int> fades(6, 0);
    // Brimstone's next style, either other one alike (1).
    BrimstonePresetTemplate brimstoneTemplate(library);
    AbstractPresetTemplate& brimstone = brimstoneTemplate;
    std::vector<int> styles(2, 0);

    for (int run = 0; run < RUNS; ++run) {
        ParameterValue value = defaultsOf(halo);
        halo.randomise(value);
        // Shifts the 16.16 number down to 1 to 5 and then to an index from 0 to 4.
        ++rings[(value.record<TwoColourContourParameters>()->contour.u32 >> 16) - 1];

        ParameterValue steps = defaultsOf(sequence);
        sequence.randomise(steps);
        ++counts[steps.record<ColourSequenceParameters>()->colours.size() - 3];
        const double fade = sequence.value(steps, {FadeFraction, 0}).toDouble();
        // 1.0 needs its own case because 1.0 / 0.125 is 8. The other fractions are multiples of an
        // eighth, exact in binary, so 0.375 gives exactly 3.
        const int fadeIndex = fade == 1.0 ? 5 : int(fade / 0.125);
        // Stops the test before an unexpected fraction, such as 0.75 with index 6, writes past the
        // end of fades.
        ASSERT_LT(fadeIndex, 6) << fade;
        ++fades[std::size_t(fadeIndex)];

        ParameterValue fire = defaultsOf(brimstone);
        // Starts from style 1 so that the outcomes are 0 and 2, which the line after the draw
        // sorts into two cells.
        brimstone.setValue(fire, {Style, 0}, 1);
        brimstone.randomise(fire);
        ++styles[brimstone.value(fire, {Style, 0}).toUInt() == 0 ? 0 : 1];
        EXPECT_NE(brimstone.value(fire, {Style, 0}).toUInt(), 1u) << "the style always changes";
    }
    EXPECT_LT(chiSquare(rings, std::vector<double>(5, 0.2)), 33.38);
    EXPECT_LT(chiSquare(counts, std::vector<double>(8, 0.125)), 40.52);
    // These shares are the weights 2, 1, 1, 1, 1 and 2 out of 8 from weightedFade, in the order of
    // the cells above. A change of the weights has to be made in both places.
    EXPECT_LT(chiSquare(fades, {0.25, 0.125, 0.125, 0.125, 0.125, 0.25}), 35.89);
    EXPECT_LT(chiSquare(styles, {0.5, 0.5}), 23.93);
}

} // namespace effect_preset_randomise_test
