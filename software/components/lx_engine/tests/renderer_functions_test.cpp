/*
 * Checks the rendering helpers against numbers that can be worked out by hand: random draws,
 * preset timing, delays per cell and per index, shape fields, colour spans and preview painting.
 * The tests build small inputs, some through presetElement and shapeOf, call the helper and
 * compare exactly or within a tolerance. Levels, scales and repeat counts are fixed-point numbers
 * in which 0x10000 stands for 1.0. The draws expected from the two generators at seed 1 come back
 * as field values and offsets in the shape tests, so a change to a generator shows up in both
 * places.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "framebuilding/effect_shape.h"
#include "framebuilding/element_skew.h"
#include "framebuilding/preset_timing_colour.h"
#include "framebuilding/preview_painting.h"
#include "framebuilding/renderer_random.h"
#include "output/fixture_model_element.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline_el.h"

namespace {

constexpr RGBData SOLID_RED{255, 0, 0, 255, 128, RGBData::COMPLETE};
constexpr RGBData SOLID_BLUE{0, 0, 255, 255, 128, RGBData::COMPLETE};
constexpr RGBData SOLID_BLACK{0, 0, 0, 255, 0, RGBData::COMPLETE};
// Has the same zero red, green and blue as SOLID_BLACK, but counts as no colour at all. The span
// tests rely on that difference: black still gives an intensity to move from, an absent colour
// does not.
constexpr RGBData ABSENT{0, 0, 0, 0, 128, RGBData::UNSET_MASK};

// Packs the percentage into the upper 16 bits of skewDirection and the angle into the lower 16, so
// 50 percent at angle 0 becomes 50 << 16 = 0x320000. The percentage is widened to uint32_t before
// the shift so that large values do not run into the sign bit of a promoted int.
TimelineEl presetElement(int32_t skewType, uint16_t angle, uint16_t percent)
{
    TimelineEl el;
    el.value.setKind(219);
    el.skewType = skewType;
    el.skewDirection = int32_t(uint32_t(percent) << 16 | angle);
    return el;
}

// forCell changes both fade and delay through its arguments, so every column starts again from
// fadeIn and 0. Carrying them over would feed one cell's result into the next.
std::vector<int32_t> rowDelays(const ElementSkew& skew, int width, int y, int32_t fadeIn)
{
    std::vector<int32_t> delays;
    for (int x = 0; x < width; ++x) {
        int32_t fade = fadeIn;
        int32_t delay = 0;
        skew.forCell(x, y, fade, delay);
        delays.push_back(delay);
    }
    return delays;
}

TEST(RendererRandomTest, FifteenBitDrawsFollowTheRuntimeSequence)
{
    Rand15 random(1);
    // The same three numbers that rand() of the Windows C runtime gives after srand(1). Effects
    // with random content repeat exactly only while this sequence holds.
    EXPECT_EQ(random.next(), 41u);
    EXPECT_EQ(random.next(), 18467u);
    EXPECT_EQ(random.next(), 6334u);
    // The largest seed checks that wrapping 32-bit state never leads to a draw above MAX.
    Rand15 large(0xFFFFFFFF);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(large.next(), Rand15::MAX);
}

TEST(RendererRandomTest, IntegerDrawsOfTheMinimalStandardGenerator)
{
    // States 48271 and 182605794; buckets of 2147483646 / 512 = 4194319.
    MinstdDraws generator(1);
    // The first state is so small that it falls into the lowest of the 512 buckets, the second
    // lands in bucket 43.
    EXPECT_EQ(drawRandomInteger(generator, 0, 511), 0);
    EXPECT_EQ(drawRandomInteger(generator, 0, 511), 43);
    // Both bounds are inclusive and the lower one may be negative, so -3 to 3 covers seven values.
    MinstdDraws other(7);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = drawRandomInteger(other, -3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
    }
}

TEST(PresetTimingTest, PresetPeriod)
{
    // Periods count in steps of 10 ms, rounded down but never below 1. The row with 3 cycles in 10
    // ms gives 3 ms each, which would round to 0 and is raised to 1.
    struct Row
    {
        uint8_t cycleTimeMode;
        // Its meaning depends on the mode: with mode 1 it is the cycle time in milliseconds and
        // the duration plays no part, with mode 0 it is the number of cycles within durationMs.
        uint32_t speed;
        int32_t durationMs;
        int period;
    } rows[] = {
        {1, 2000, 0, 200},  // a 2 s cycle
        {1, 5, 0, 1},       // never below 10 ms
        {0, 4, 10000, 250},  // four cycles over 10 s: 2.5 s each
        {0, 3, 10, 1},
        {0, 0, 10000, 1000},  // no cycles: one over the element
    };
    for (const Row& row : rows)
        EXPECT_EQ(presetPeriod(row.cycleTimeMode, row.speed, row.durationMs), row.period)
            << int(row.cycleTimeMode) << " " << row.speed << " " << row.durationMs;
}

TEST(PresetTimingTest, SpreadTiming)
{
    // The offset is index x period / count: index 3 of 4 gives 3 x 100 / 4 = 75. Kinds 2 and 4
    // also shorten the step to 100 / 4 = 25, kinds 3 and 4 set the stepped flag, and kind 0 leaves
    // the period whole with no offset.
    struct Row
    {
        int kind;
        uint32_t index;
        SpreadTiming expected;
    } rows[] = {
        // period 100, count 4, scale 0x10000: x = 4
        {1, 3, {75, 100, false}},
        {2, 3, {75, 25, false}},
        {3, 3, {0, 100, true}},
        {4, 2, {50, 25, true}},
        {0, 3, {0, 100, false}},
    };
    for (const Row& row : rows) {
        const SpreadTiming t = spreadTiming(row.kind, 100, row.index, 4, 0x10000);
        EXPECT_EQ(t.phaseOffset, row.expected.phaseOffset) << row.kind;
        EXPECT_EQ(t.stepPeriod, row.expected.stepPeriod) << row.kind;
        EXPECT_EQ(t.stepped, row.expected.stepped) << row.kind;
    }
    // No positions: nothing to divide by.
    EXPECT_EQ(spreadTiming(2, 100, 3, 0, 0x10000).phaseOffset, 0);
}

TEST(ElementSkewTest, PercentKeepsThatShareOfTheFade)
{
    // With 100 percent kept, nothing is left to spread: each delay is 0 and the fade stays at 100.
    const ElementSkew all(presetElement(1, 0, 100), 0, 5, 1);
    EXPECT_EQ(rowDelays(all, 5, 0, 100), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    int32_t fade = 100;
    int32_t delay = 0;
    all.forCell(2, 0, fade, delay);
    EXPECT_EQ(fade, 100);

    // Linear at angle 0 on one row: the delays grow with x, the fade is all spread.
    const ElementSkew none(presetElement(1, 0, 0), 0, 5, 1);
    // Five columns make four gaps, so the delay grows by 100 / 4 = 25 per column.
    EXPECT_EQ(rowDelays(none, 5, 0, 100), (std::vector<int32_t>{0, 25, 50, 75, 100}));
    fade = 100;
    none.forCell(4, 0, fade, delay);
    EXPECT_EQ(fade, 0);

    // Half kept, half spread.
    const ElementSkew half(presetElement(1, 0, 50), 0, 5, 1);
    // Of the 100, 50 are spread over four gaps of 12.5, and the results are cut off to whole
    // numbers: 12.5 becomes 12 and 37.5 becomes 37.
    EXPECT_EQ(rowDelays(half, 5, 0, 100), (std::vector<int32_t>{0, 12, 25, 37, 50}));
}

TEST(ElementSkewTest, RadialAndCentreLineModes)
{
    // Mode 3 is the complement of mode 2: for the same cell the two delays add up to the full fade
    // of 100. The fade is set back to 100 before each call because forCell overwrites it.
    const ElementSkew outward(2, 0, 0, 3, 3);
    const ElementSkew inward(3, 0, 0, 3, 3);
    int32_t fade = 100;
    int32_t delay = 0;
    outward.forCell(1, 1, fade, delay);
    EXPECT_EQ(delay, 0) << "the centre goes first";
    fade = 100;
    outward.forCell(0, 0, fade, delay);
    const int32_t corner = delay;
    EXPECT_GT(corner, 0);
    fade = 100;
    inward.forCell(1, 1, fade, delay);
    EXPECT_EQ(delay, 100);
    fade = 100;
    inward.forCell(0, 0, fade, delay);
    EXPECT_EQ(delay, 100 - corner);

    // From the centre line outwards and back.
    const ElementSkew fromLine(5, 0, 0, 5, 1);
    const ElementSkew toLine(6, 0, 0, 5, 1);
    // Column 2 is the centre line. Columns 0 and 4 lie the full half-width away and get 100,
    // columns 1 and 3 half of that.
    EXPECT_EQ(rowDelays(fromLine, 5, 0, 100), (std::vector<int32_t>{100, 50, 0, 50, 100}));
    EXPECT_EQ(rowDelays(toLine, 5, 0, 100), (std::vector<int32_t>{0, 50, 100, 50, 0}));
}

TEST(ElementSkewTest, SingleCellGetsNoDelay)
{
    for (int mode = 1; mode <= 7; ++mode) {
        // A 1 x 1 grid has no extent to measure a distance against, so each mode must cope without
        // dividing by zero. Modes 4 and 7 may give a delay even here, hence only the range 0 to
        // 100 is checked for them.
        const ElementSkew skew(mode, 30, 0, 1, 1);
        int32_t fade = 100;
        int32_t delay = 0;
        skew.forCell(0, 0, fade, delay);
        EXPECT_EQ(fade, 0) << mode;
        if (mode != 4 && mode != 7) {
            EXPECT_EQ(delay, 0) << mode;
        }
        EXPECT_GE(delay, 0) << mode;
        EXPECT_LE(delay, 100) << mode;
    }
}

TEST(ElementSkewTest, LookKindsSpreadByIndex)
{
    TimelineEl el;
    el.value.setKind(7);
    el.skewType = 1;       // delays only
    el.skewDirection = 0;  // forward
    el.skewSteps = 1;
    el.skewGroupSize = 1;
    // The element id is 3 and there are five positions, so index i is delayed by i x 100 / 4.
    const ElementSkew skew(el, 3, 5, -1);
    std::vector<int32_t> delays;
    for (uint32_t i = 0; i < 5; ++i) {
        int32_t fade = 100;
        int32_t delay = 0;
        skew.forIndex(i, fade, delay);
        EXPECT_EQ(fade, 0);
        delays.push_back(delay);
    }
    EXPECT_EQ(delays, (std::vector<int32_t>{0, 25, 50, 75, 100}));

    // A shuffled order takes its steps from the element id.
    el.skewDirection = 4;
    // Two skews built from the same id must agree, otherwise an element would change its order
    // each time it is rebuilt.
    const ElementSkew shuffledA(el, 3, 5, -1);
    const ElementSkew shuffledB(el, 3, 5, -1);
    EXPECT_EQ(shuffledA.steps().size(), 5u);
    EXPECT_EQ(shuffledA.steps(), shuffledB.steps());

    // A preset-kind skew has no index spread.
    const ElementSkew preset(presetElement(1, 0, 0), 0, 5, 1);
    int32_t fade = 100;
    int32_t delay = 0;
    // forIndex leaves both arguments as they were, so the fade is still 100 and not 0.
    preset.forIndex(3, fade, delay);
    EXPECT_EQ(fade, 100);
    EXPECT_EQ(delay, 0);
}

EffectShape shapeOf(uint16_t kind, uint32_t repeat = 0, uint16_t repeatMode = 0, uint16_t angle = 0)
{
    EffectShape shape;
    shape.kind = kind;
    shape.repeat = repeat;
    shape.repeatMode = repeatMode;
    shape.angle = angle;
    return shape;
}

TEST(ShapeFieldTest, DefaultFieldIsZeroEverywhere)
{
    // A field can be read before init and then gives 0 at any position.
    ShapeField field;
    EXPECT_EQ(field.valueAt(0, 0), 0.0);
    EXPECT_EQ(field.valueAt(7, 3), 0.0);
}

TEST(ShapeFieldTest, RadialClampsOrRepeatsBeyondItsExtent)
{
    // 20 x 5: centre (9.5, 2), extent 2.5.
    ShapeField clamped;
    // Column 19 lies 9.5 from the centre, which is 9.5 / 2.5 = 3.8 extents and is clamped to 1.
    // Column 11 lies 1.5 away and gives 1.5 / 2.5 = 0.6.
    clamped.init(shapeOf(EffectShape::Radial), 20, 5);
    EXPECT_DOUBLE_EQ(clamped.valueAt(19, 2), 1.0);
    EXPECT_NEAR(clamped.valueAt(11, 2), 0.6, 1e-9);
    ShapeField repeated;
    repeated.init(shapeOf(EffectShape::Radial, 0x10000, EffectShape::Repeat), 20, 5);
    EXPECT_NEAR(repeated.valueAt(12, 2), 0.0, 1e-9);  // at the extent it starts again
    EXPECT_NEAR(repeated.valueAt(13, 2), 0.4, 1e-9);  // 1.4 extents
    EXPECT_NEAR(repeated.valueAt(19, 2), 0.8, 1e-9);  // 3.8 extents
}

TEST(ShapeFieldTest, MirrorRepetitionGoesThereAndBack)
{
    // Linear at angle 0 across 8 columns: 0 at the left edge, 1 at the right; two repeats.
    ShapeField field;
    // Samples are taken at column centres: column 0 is (0 + 0.5) / 8 x 2 = 0.125. Column 4 reaches
    // 1.125, past the first repeat, and is mirrored to 2 - 1.125 = 0.875.
    field.init(shapeOf(EffectShape::Linear, 0x20000, EffectShape::Mirror, 0), 8, 1);
    std::vector<double> values;
    for (int x = 0; x < 8; ++x)
        values.push_back(field.valueAt(x, 0));
    const std::vector<double> expected{0.125, 0.375, 0.625, 0.875, 0.875, 0.625, 0.375, 0.125};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
}

TEST(ShapeFieldTest, RandomAndUniformKindsAreSeeded)
{
    ShapeField first;
    first.init(shapeOf(EffectShape::Random, 0x10000), 4, 4);
    ShapeField second;
    second.init(shapeOf(EffectShape::Random, 0x10000), 4, 4);
    // Values follow the order of the calls and not the position: the first read gives 41 / 32767
    // wherever it is made. A painter must therefore visit the cells in a fixed order to get the
    // same picture.
    EXPECT_DOUBLE_EQ(first.valueAt(0, 0), 41.0 / 32767);
    EXPECT_DOUBLE_EQ(first.valueAt(1, 0), 18467.0 / 32767);
    EXPECT_DOUBLE_EQ(second.valueAt(3, 3), 41.0 / 32767) << "each field draws from its own generator";
    std::srand(99);
    std::rand();
    EXPECT_DOUBLE_EQ(second.valueAt(3, 3), 18467.0 / 32767) << "the process-wide generator is not used";

    ShapeField uniform;
    uniform.init(shapeOf(EffectShape::Uniform, 0), 4, 4);  // seed 0 counts as 1
    // The offsets are the first two draws between 0 and 511 of the minimal standard generator at
    // seed 1, the same 0 and 43 as in its own test.
    EXPECT_EQ(uniform.offsetX(), 0);
    EXPECT_EQ(uniform.offsetY(), 43);
    EXPECT_DOUBLE_EQ(uniform.valueAt(2, 2), 0.5);
}

TEST(ShapeFieldTest, ContourBecomesShape)
{
    // The general fields map straight across, i16 to twist, u32 to repeat and u16 to repeatMode.
    // Type 4 takes its seed from the last of the four values, type 7 its power from strength.
    ContourParameters contour;
    contour.type = 1;
    contour.angle = 45;
    contour.i16 = -3;
    contour.u32 = 0x18000;
    contour.u16 = 2;
    const EffectShape radial = EffectShape::fromContour(contour);
    EXPECT_EQ(radial.kind, 1);
    EXPECT_EQ(radial.angle, 45);
    EXPECT_EQ(radial.twist, -3);
    EXPECT_EQ(radial.repeat, 0x18000u);
    EXPECT_EQ(radial.repeatMode, 2);

    contour.type = 4;
    contour.fourU16 = {1, 2, 3, 77};
    EXPECT_EQ(EffectShape::fromContour(contour).seed(), 77);
    contour.type = 7;
    contour.strength = 0x8000;
    EXPECT_EQ(EffectShape::fromContour(contour).power(), 0x8000u);
}

TEST(PresetColourTest, ColourPairSpans)
{
    // Black to red: only the intensity moves.
    const ColourPairSpans blackToRed = colourPairSpans(SOLID_BLACK, SOLID_RED);
    EXPECT_EQ(blackToRed.intensity(), (ChannelSpan{0x10000, 0x10000, true}));
    for (size_t c = 1; c < 5; ++c)
        EXPECT_EQ(blackToRed.channels[c].span, 0u) << c;
    EXPECT_EQ(blackToRed.channels[1].base, 0u);        // cyan of red
    EXPECT_EQ(blackToRed.channels[2].base, 0x10000u);  // magenta
    EXPECT_EQ(blackToRed.channels[4].base, colourTemperatureOf(SOLID_RED));

    // The base is the value of the second colour and the span the distance from the first. Cyan
    // goes from 0 in red to 1 in blue, so its base is 0x10000; yellow goes from 1 to 0, so its
    // base is 0.
    const ColourPairSpans redToBlue = colourPairSpans(SOLID_RED, SOLID_BLUE);
    EXPECT_EQ(redToBlue.channels[1], (ChannelSpan{0x10000, 0x10000, true}));   // cyan rises
    EXPECT_EQ(redToBlue.channels[3], (ChannelSpan{0, 0x10000, false}));       // yellow falls

    // With one colour missing there is no distance to measure, so the span holds the ONE_COLOUR
    // marker. The base comes from the colour that exists, and rising tells which side it is on.
    const ColourPairSpans onlyA = colourPairSpans(SOLID_RED, ABSENT);
    const ColourPairSpans onlyB = colourPairSpans(ABSENT, SOLID_RED);
    for (size_t c = 0; c < 5; ++c) {
        EXPECT_EQ(onlyA.channels[c].span, ChannelSpan::ONE_COLOUR);
        EXPECT_FALSE(onlyA.channels[c].rising);
        EXPECT_TRUE(onlyB.channels[c].rising);
        EXPECT_EQ(onlyA.channels[c].base, onlyB.channels[c].base);
    }
    const ColourPairSpans neither = colourPairSpans(ABSENT, ABSENT);
    EXPECT_EQ(neither.intensity(), ChannelSpan{});
}

TEST(PresetColourTest, LookElementChannel)
{
    FixtureModelElement entry;
    Parameter intensity;
    intensity.ranges = {ParamRange(0, 255, "%", 0x2)};
    entry.parameters[0] = intensity;
    Parameter inverted;
    // The 0x8 flag turns the range round: level 0 gives the top value 110 and half level gives 60.
    inverted.ranges = {ParamRange(10, 110, "%", 0x2 | 0x8)};
    entry.parameters[1] = inverted;

    EXPECT_EQ(parameterValueAt(entry, 0, 0x10000), 255);
    // Half of 255 is 127.5 and is rounded up to 128. A parameter the element does not have, such
    // as 7, gives 0.
    EXPECT_EQ(parameterValueAt(entry, 0, 0x8000), 128);
    EXPECT_EQ(parameterValueAt(entry, 1, 0), 110);
    EXPECT_EQ(parameterValueAt(entry, 7, 0x8000), 0);
    EXPECT_EQ(parameterRangeSpan(entry, 0, 0x8000), 128);
    EXPECT_EQ(parameterRangeSpan(entry, 1, 0x8000), 127);  // |60 - 110| x 255 / 100
    EXPECT_EQ(parameterRangeSpan(entry, 7, 0x8000), 0);

    Lkel element;
    // Bit 0 of the third word is clear when the flag equals rising and set when they differ. A
    // ONE_COLOUR span is written as a size of 1 instead of being scaled through the parameter's
    // range.
    setLkelChannel(element, 0, ChannelSpan{0x10000, 0x8000, true}, entry, true);
    EXPECT_EQ(element.funcId(), 0);
    EXPECT_EQ(element.valueOrId(), 255);
    EXPECT_EQ(element.subIndexByte(), 128);
    EXPECT_EQ(element.words[2] & 1u, 0u) << "flag equals rising: up";
    setLkelChannel(element, 0, ChannelSpan{0x10000, 0x8000, true}, entry, false);
    EXPECT_EQ(element.words[2] & 1u, 1u);
    setLkelChannel(element, 0, ChannelSpan{0, ChannelSpan::ONE_COLOUR, false}, entry, false);
    EXPECT_EQ(element.subIndexByte(), 1);
    EXPECT_EQ(element.words[2] & 1u, 0u) << "one colour, not rising: up";
}

TEST(PreviewPaintingTest, ColourStripsThereAndBack)
{
    QImage image(8, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const RGBData green{0, 255, 0, 255, 128, RGBData::COMPLETE};
    // Going there and back does not repeat the end colours, so one round of three colours has four
    // strips: red, green, blue, green. On 8 pixels each strip is 2 wide.
    paintColourStrips({SOLID_RED, green, SOLID_BLUE}, 2, painter, 8, 1);
    // The painter has to finish before the image is read.
    painter.end();
    const std::vector<QRgb> expected{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
    for (int strip = 0; strip < 4; ++strip)
        EXPECT_EQ(image.pixel(2 * strip, 0), expected[size_t(strip)]) << strip;
}

TEST(PreviewPaintingTest, ShapeBlendRunsFromAToB)
{
    QImage image(8, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintShapeBlend(SOLID_RED, SOLID_BLUE, shapeOf(EffectShape::Linear, 0, 0, 0), 0, painter, 8, 1);
    painter.end();
    const QColor left = image.pixelColor(0, 0);
    const QColor right = image.pixelColor(7, 0);
    EXPECT_GT(left.red(), left.blue());
    EXPECT_GT(right.blue(), right.red());

    // Colour A absent: the blend fades B in over the checkerboard.
    QImage faded(8, 1, QImage::Format_ARGB32);
    faded.fill(Qt::transparent);
    QPainter second(&faded);
    paintShapeBlend(ABSENT, SOLID_BLUE, shapeOf(EffectShape::Linear, 0, 0, 0), 0, second, 8, 1);
    second.end();
    // The checkerboard below is opaque, so the alpha is full even where the blend itself shows
    // almost nothing of B.
    EXPECT_EQ(qAlpha(faded.pixel(0, 0)), 255);
    EXPECT_LT(faded.pixelColor(0, 0).blue(), faded.pixelColor(7, 0).blue());
}

TEST(PreviewPaintingTest, RainbowGradientTurnsRoundTheHueCircle)
{
    const QLinearGradient forwards = rainbowGradient(SOLID_RED, false);
    // Later lines index into the stops, so a wrong count must end the test here. Seven stops leave
    // six steps of 60 degrees: stop 2 is at 120 degrees or 1/3 forwards, and at 240 degrees or 2/3
    // backwards.
    ASSERT_EQ(forwards.stops().size(), 7);
    EXPECT_EQ(forwards.stops()[0].second, QColor(255, 0, 0));
    EXPECT_NEAR(forwards.stops()[2].second.hsvHueF(), 1.0 / 3, 1e-3);
    const QLinearGradient backwards = rainbowGradient(SOLID_RED, true);
    EXPECT_NEAR(backwards.stops()[2].second.hsvHueF(), 2.0 / 3, 1e-3);
    EXPECT_EQ(forwards.coordinateMode(), QGradient::ObjectBoundingMode);
}

} // namespace
