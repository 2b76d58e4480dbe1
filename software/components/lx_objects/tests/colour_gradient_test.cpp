#include <gtest/gtest.h>

#include <stdexcept>

#include "programming/colour_gradient.h"
#include "programming/seeded_random.h"
#include "stream_version_test_support.h"

namespace colour_gradient_test {

using stream_version_test::StreamBytes;

constexpr RGBData red(255, 0, 0, 255, 128, RGBData::COMPLETE);
constexpr RGBData blue(0, 0, 255, 255, 128, RGBData::COMPLETE);
constexpr RGBData white(255, 255, 255, 255, 128, RGBData::COMPLETE);
constexpr RGBData unsetColour;   // (0, 0, 0, 255, 128, flags 0x18)

std::string describe(const RGBData& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ","
        + std::to_string(c.alpha) + "," + std::to_string(c.level) + " flags " + std::to_string(c.componentMask);
}

// The generators are the standard library's; their published check values show that
// the library at hand gives the sequences stored seeds were drawn from.
TEST(SeededRandom, GeneratorsGiveTheirCheckValues)
{
    MersenneDraws mersenne(5489);
    uint32_t x = 0;
    for (int i = 0; i < 10000; ++i)
        x = mersenne.next();
    EXPECT_EQ(x, 4123659995u);

    MinstdDraws minstd(1);
    for (int i = 0; i < 10000; ++i)
        x = minstd.next();
    EXPECT_EQ(x, 399268537u);
}

TEST(SeededRandom, DrawsAreWrittenOutFromTheOutputs)
{
    // ((x1 >> 11) + x2 × 2^21) / 2^53 of the first two outputs for seed 5489.
    MersenneDraws mersenne(5489);
    EXPECT_DOUBLE_EQ(mersenne.unit(), ((3499211612u >> 11) + 581869302.0 * 2097152.0) / 9007199254740992.0);

    // MINSTD from seed 1 gives 48271, 182605794, 1291394886, 1914720637.
    MinstdDraws digits(1);
    EXPECT_EQ(digits.between(0, 9), 0u);
    EXPECT_EQ(digits.between(0, 9), 3u);
    EXPECT_EQ(digits.between(0, 9), 5u);
    MinstdDraws hues(1);
    EXPECT_EQ(hues.between(4096, 61440), 52366u);
    EXPECT_EQ(hues.between(4096, 61440), 23409u);
    MinstdDraws unit(1);
    EXPECT_DOUBLE_EQ(unit.unit(), 48270.0 / 2147483646.0);

    // A seed is taken modulo 2^31 - 1 of its 32-bit pattern; one that reduces to 0 is 1.
    for (const int32_t seed : {0, 2147483647, -1}) {
        MinstdDraws draws(seed);
        EXPECT_EQ(draws.next(), 48271u) << seed;
    }
}

TEST(ColourGradient, PointIndexAddsPointsWithTheNextId)
{
    ColourGradient g;
    g.colourCache[5] = red;
    EXPECT_EQ(g.pointIndex(100, unsetColour), 0u);
    EXPECT_EQ(g.pointAt(0).colour, white);
    EXPECT_EQ(g.pointAt(0).value, ColourGradient::ADDED_POINT_VALUE);
    EXPECT_TRUE(g.colourCache.empty());

    g.setPoint(0, red);
    EXPECT_EQ(g.pointIndex(300, blue), 1u);
    // A new point without a complete colour takes the colour of the point after it...
    EXPECT_EQ(g.pointIndex(200, unsetColour), 2u);
    EXPECT_EQ(g.pointAt(2).colour, blue);
    // ... or of the last point.
    EXPECT_EQ(g.pointIndex(400, unsetColour), 3u);
    EXPECT_EQ(g.pointAt(3).colour, blue);
    // The point at a position keeps its id; a complete colour replaces its colour.
    EXPECT_EQ(g.pointIndex(100, unsetColour), 0u);
    EXPECT_EQ(g.pointAt(0).colour, red);
    EXPECT_EQ(g.pointIndex(100, white), 0u);
    EXPECT_EQ(g.pointAt(0).colour, white);
    EXPECT_EQ(g.gradientPoints.size(), 4u);
    EXPECT_EQ(g.idToPosition.size(), 4u);

    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] { g.pointAt(9); }), "Invalid colour gradient point lookup");
}

TEST(ColourGradientDeathTest, SetPointOfAMissingIdStops)
{
    ColourGradient g;
    EXPECT_DEATH(g.setPoint(3, red), "Assert: 'iPosition != idToPosition.end\\(\\)' is FALSE");
}

// Positions are 16 bits and so is the stream's point count: the gradient refuses the one
// point that would make the count wrap to 0.
TEST(ColourGradient, HoldsNoMorePointsThanTheStreamCanCount)
{
    ColourGradient g;
    for (uint32_t p = 0; p < ColourGradient::MAX_POINTS; ++p)
        g.pointIndex(uint16_t(p), red);
    EXPECT_THROW(g.pointIndex(0xffff, red), std::length_error);
    EXPECT_EQ(g.pointIndex(7, blue), 7u);   // existing points still change

    ColourGradient copy;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { g.writePoints(out); });
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { copy.readPoints(in); }));
    EXPECT_EQ(copy, g);
}

// The stream keeps 16 bits of an id: past 0xffff a new point takes the lowest free id, so
// that a saved gradient does not come back with two points of one id.
TEST(ColourGradient, NewIdsStayWithinTheStreamedBits)
{
    ColourGradient g;
    const QByteArray stored = StreamBytes()
                                  .u16(3)
                                  .u16(1).u16(0).hex("ff0000ff801f").u16(0)
                                  .u16(2).u16(1).hex("ff0000ff801f").u16(0)
                                  .u16(3).u16(0xffff).hex("ff0000ff801f").u16(0);
    EXPECT_TRUE(lx_objects_test::readBinary(stored, currentStreamVersion, [&](InStream& in) { g.readPoints(in); }));
    EXPECT_EQ(g.pointIndex(4, blue), 2u);
    EXPECT_EQ(g.pointIndex(5, blue), 3u);

    const ColourGradient copy = stream_version_test::readVersion(
        stream_version_test::bodyForm<ColourGradient>(),
        stream_version_test::currentBytes(stream_version_test::bodyForm<ColourGradient>(), g), currentStreamVersion);
    EXPECT_EQ(copy, g);
    EXPECT_EQ(copy.idToPosition.size(), 5u);
}

TEST(ColourGradient, ColourAtSamplesAndInterpolates)
{
    ColourGradient empty;
    EXPECT_EQ(empty.colourAt(10, false), unsetColour);

    ColourGradient g;
    g.pointIndex(0, red);
    g.pointIndex(100, blue);
    struct Row
    {
        uint16_t position;
        RGBData colour;
    };
    const Row rows[] = {
        {0, red},
        {100, blue},
        {40000, blue},
        {50, RGBData(128, 0, 127, 255, 128, RGBData::COMPLETE)},   // each step truncates
        {25, RGBData(192, 0, 63, 255, 128, RGBData::COMPLETE)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(g.colourAt(row.position, false), row.colour) << row.position << ": "
                                                                << describe(g.colourAt(row.position, false));

    ColourGradient shifted;
    shifted.pointIndex(10, RGBData(10, 20, 30, 7, 40, RGBData::COMPLETE));
    shifted.pointIndex(20, RGBData(20, 40, 60, 7, 80, RGBData::COMPLETE));
    // Before the first point, its colour as it is.
    EXPECT_EQ(shifted.colourAt(0, false), RGBData(10, 20, 30, 7, 40, RGBData::COMPLETE));
    // Between points byte 3 is 255 and byte 4 is interpolated.
    EXPECT_EQ(shifted.colourAt(15, false), RGBData(15, 30, 45, 255, 60, RGBData::COMPLETE));
}

TEST(ColourGradient, NormalisedSamplesAreAtFullBrightness)
{
    ColourGradient g;
    g.pointIndex(0, RGBData(100, 50, 0, 255, 10, RGBData::COMPLETE));
    g.pointIndex(100, RGBData(0, 0, 0, 255, 30, RGBData::COMPLETE));
    uint32_t level = 0;
    EXPECT_EQ(g.colourAt(0, true, &level), RGBData(255, 128, 0, 255, 10, RGBData::COMPLETE));
    EXPECT_EQ(level, (100u * 65536u + 128u) / 255u);

    // Black has no brightness to scale by: it stays black rather than dividing by zero.
    const RGBData half = g.colourAt(50, true, &level);
    EXPECT_EQ(half, RGBData(128, 64, 0, 255, 20, RGBData::COMPLETE)) << describe(half);
    EXPECT_EQ(level, 25700u / 2);
    EXPECT_EQ(g.colourAt(100, true, &level), RGBData(0, 0, 0, 255, 30, RGBData::COMPLETE));
    EXPECT_EQ(level, 0u);
}

TEST(RGBData, MaximiseScalesToFullKeepingTheHue)
{
    struct Row
    {
        RGBData in;
        RGBData out;
    };
    const Row rows[] = {
        {RGBData(100, 50, 0, 9, 9, 1), RGBData(255, 128, 0, 9, 9, 1)},
        {RGBData(0, 0, 0, 9, 9, 1), RGBData(0, 0, 0, 9, 9, 1)},
        {RGBData(1, 1, 0, 9, 9, 1), RGBData(255, 255, 0, 9, 9, 1)},
        {RGBData(255, 3, 200, 9, 9, 1), RGBData(255, 3, 200, 9, 9, 1)},
    };
    for (const Row& row : rows) {
        RGBData c = row.in;
        c.maximise();
        EXPECT_EQ(c, row.out) << describe(row.in) << " gave " << describe(c);
    }
}

TEST(ColourGradient, StreamFormListsThePointsWithLowIdBits)
{
    ColourGradient g;
    g.gradientPoints[0x10] = {0x12345, red, 0x8000};
    g.idToPosition[0x12345] = 0x10;
    g.gradientPoints[0x20] = {3, blue, 7};
    g.idToPosition[3] = 0x20;
    const QByteArray expected = StreamBytes()
                                    .u16(2)
                                    .u16(0x10).u16(0x2345).hex("ff0000ff801f").u16(0x8000)
                                    .u16(0x20).u16(3).hex("0000ffff801f").u16(7);
    const auto form = stream_version_test::bodyForm<ColourGradient>();
    stream_version_test::expectCurrentBytes(form, g, expected);

    // An id above 65535 comes back as its low 16 bits.
    const ColourGradient read = stream_version_test::readVersion(form, expected, currentStreamVersion);
    EXPECT_EQ(read.pointAt(0x2345).colour, red);
    EXPECT_EQ(read.idToPosition.count(0x12345), 0u);

    ColourGradient sample;
    sample.pointIndex(0, red);
    sample.pointIndex(0xffff, blue);
    sample.setPoint(1, white);
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<ColourGradient>(), sample);
}

TEST(ColourGradient, EqualityIgnoresTheColourCache)
{
    ColourGradient a;
    a.pointIndex(5, red);
    ColourGradient b = a;
    b.colourCache[1] = blue;
    EXPECT_EQ(a, b);
    b.gradientPoints[5].value = 1;
    EXPECT_NE(a, b);
    b = a;
    b.idToPosition[0] = 6;
    EXPECT_NE(a, b);
}

// Pairs for seeds of each of the three cases, from an implementation of the rule
// written apart from this one.
TEST(RandomColours, PairsFollowTheirSeed)
{
    struct Row
    {
        int32_t seed;
        RGBData first;
        RGBData second;
    };
    const auto c = [](int r, int g, int b) { return RGBData(uint8_t(r), uint8_t(g), uint8_t(b), 255, 128, RGBData::COMPLETE); };
    const Row rows[] = {
        {2, c(0, 0, 0), c(255, 40, 0)},        // black and a hue
        {4, c(0, 182, 255), c(255, 255, 255)}, // a hue and white
        {5, c(255, 0, 197), c(122, 255, 0)},   // two hues apart
        {9, c(0, 252, 255), c(255, 1, 0)},
        {-7, c(209, 255, 0), c(135, 0, 255)},
    };
    for (const Row& row : rows) {
        const RandomColourPair pair = randomColourPair(row.seed);
        EXPECT_EQ(pair.first, row.first) << row.seed << ": " << describe(pair.first);
        EXPECT_EQ(pair.second, row.second) << row.seed << ": " << describe(pair.second);
    }
}

TEST(RandomColours, ListsFollowTheirSettings)
{
    EXPECT_TRUE(randomColourList(RandomColourSettings(0, 5)).empty());
    EXPECT_TRUE(randomColourList(RandomColourSettings(-3, 5)).empty());

    RandomColourSettings settings(4, 12345);
    settings.baseColour = red;
    settings.hueSpread = 0.25;
    settings.saturationSpread = 0.5;
    settings.valueSpread = 0.2;
    const auto c = [](int r, int g, int b) { return RGBData(uint8_t(r), uint8_t(g), uint8_t(b), 255, 128, RGBData::COMPLETE); };
    const std::vector<RGBData> expected = {c(240, 33, 101), c(241, 183, 71), c(233, 69, 99), c(205, 91, 55)};
    EXPECT_EQ(randomColourList(settings), expected);

    // Without a complete base colour one is drawn, the same one for the same seed.
    RandomColourSettings drawn(8, 77);
    EXPECT_EQ(randomColourList(drawn), randomColourList(drawn));
    EXPECT_EQ(randomColourList(drawn).size(), 8u);
}

// Offsets below zero stay on their side: a hue just below red is a red tinged with blue,
// too little saturation is grey and too little value is black.
TEST(RandomColours, NegativeOffsetsClampInsteadOfWrapping)
{
    RandomColourSettings nearRed(400, 3);
    nearRed.baseColour = red;
    nearRed.hueSpread = 0.01;
    bool belowRed = false;
    bool aboveRed = false;
    for (const RGBData& colour : randomColourList(nearRed)) {
        ASSERT_EQ(colour.red, 255) << describe(colour);
        ASSERT_EQ(std::min(colour.green, colour.blue), 0) << describe(colour);
        ASSERT_LE(std::max(colour.green, colour.blue), 8) << describe(colour);
        belowRed = belowRed || colour.blue > 0;
        aboveRed = aboveRed || colour.green > 0;
    }
    EXPECT_TRUE(belowRed);
    EXPECT_TRUE(aboveRed);

    RandomColourSettings grey(50, 11);
    grey.baseColour = RGBData(128, 128, 128, 255, 128, RGBData::COMPLETE);
    grey.hueSpread = 0.5;
    grey.saturationSpread = -1.0;
    for (const RGBData& colour : randomColourList(grey))
        ASSERT_TRUE(colour.red == colour.green && colour.green == colour.blue) << describe(colour);

    RandomColourSettings black(50, 11);
    black.baseColour = RGBData(0, 0, 0, 255, 128, RGBData::COMPLETE);
    black.valueSpread = -1.0;
    for (const RGBData& colour : randomColourList(black))
        ASSERT_EQ(colour, RGBData(0, 0, 0, 255, 128, RGBData::COMPLETE)) << describe(colour);
}

} // namespace colour_gradient_test
