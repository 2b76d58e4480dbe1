/*
 * Draws presets into small pictures and checks them pixel by pixel. Most tests fill a parameter
 * struct, call a PresetPreview function, turn the pixmap into a 32-bit image and compare chosen
 * pixels, runs of colour or counts with values worked out by hand. Others compare the picture with
 * one drawn directly by the underlying renderer or pattern. Tests with extreme stored numbers draw
 * in a child process with bounded memory and time and report through its exit code.
 */
#include <cmath>
#include <limits>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

#include "framebuilding/effect_shape.h"
#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/ripple_preset.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/pomaric_pattern.h"
#include "programming/presets/preset_preview.h"

#include "bounded_child.h"

namespace {

// The fourth byte of 255 is what makes these colours count as set. The colours are pure, so that a
// channel near 0 or 255 tells which of them a pixel shows.
constexpr RGBData RED{255, 0, 0, 255, 128, RGBData::COMPLETE};
constexpr RGBData GREEN{0, 255, 0, 255, 128, RGBData::COMPLETE};
constexpr RGBData BLUE{0, 0, 255, 255, 128, RGBData::COMPLETE};
constexpr RGBData YELLOW{255, 255, 0, 255, 128, RGBData::COMPLETE};
constexpr RGBData WHITE{255, 255, 255, 255, 128, RGBData::COMPLETE};
// A preset colour that is not set: its fourth byte is 0.
constexpr RGBData UNSET{0, 0, 0, 0, 128, RGBData::COMPLETE};

const QRgb CHECKER_DARK = qRgb(128, 128, 128);
const QRgb CHECKER_LIGHT = qRgb(192, 192, 192);

// Brings each pixmap to one format. QImage's equality also compares formats, so two pictures with
// the same pixels but different formats would count as unequal.
QImage imageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Matches the two greys exactly, so a pixel with even a faint blend of a preset colour is not
// taken for checkerboard.
bool isChecker(QRgb pixel)
{
    return pixel == CHECKER_DARK || pixel == CHECKER_LIGHT;
}

ContourParameters contourOf(uint16_t type, uint16_t angle, uint32_t repeat, uint16_t repeatMode)
{
    ContourParameters contour;
    contour.type = type;
    contour.angle = angle;
    contour.u32 = repeat;
    contour.u16 = repeatMode;
    return contour;
}

// Uses both ends of the 16-bit position range, so red is the colour at the start, blue the one at
// the end, and everything between is a blend.
ColourGradient redToBlue()
{
    ColourGradient gradient;
    gradient.pointIndex(0, RED);
    gradient.pointIndex(65535, BLUE);
    return gradient;
}

// The distinct colours of a one-pixel-high row, in order, each run once.
std::vector<QRgb> runsOf(const QImage& image, int y = 0)
{
    // Only neighbours are compared, so a colour that returns is listed again: pixels r r g g r
    // give r, g, r. A blend between two colours adds entries of its own, which is how a hard edge
    // is told from a soft one.
    std::vector<QRgb> runs;
    for (int x = 0; x < image.width(); ++x)
        if (runs.empty() || runs.back() != image.pixel(x, y))
            runs.push_back(image.pixel(x, y));
    return runs;
}

// ---- flicker template and picture

TEST(PresetPreviewFlickerTest, TemplateIsWhiteAtTheTopDarkeningDownwardsWithStreaks)
{
    const QImage& image = PresetPreview::flickerTemplateImage();
    ASSERT_FALSE(image.isNull()) << "the compiled-in template must load";
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(&image, &PresetPreview::flickerTemplateImage()) << "loaded once and kept";
    // Checks for grey as it sums, so the loop over the rows below covers all 64 of them. The check
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    const auto rowAverage = [&image](int y) {
        double sum = 0;
        for (int x = 0; x < 64; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "greys only at " << x << "," << y;
            sum += qRed(p);
        }
        return sum / 64;
    };
    EXPECT_NEAR(rowAverage(0), 255, 1);
    EXPECT_NEAR(rowAverage(24), 150, 10);
    EXPECT_NEAR(rowAverage(48), 56, 8);
    EXPECT_NEAR(rowAverage(60), 7, 4);
    for (int y = 1; y < 64; ++y)
        EXPECT_LE(rowAverage(y), rowAverage(y - 1)) << "darkens downwards at row " << y;
    // Streaks: lighter and darker columns across a middle row.
    int lightest = 0, darkest = 255;
    for (int x = 0; x < 64; ++x) {
        lightest = std::max(lightest, qRed(image.pixel(x, 24)));
        darkest = std::min(darkest, qRed(image.pixel(x, 24)));
    }
    EXPECT_GT(lightest - darkest, 30);
}

TEST(PresetPreviewFlickerTest, TopRowTakesTheGradientEndAndBottomRowsItsStart)
{
    FlickerParameters parameters;
    parameters.gradient = redToBlue();
    // The first size is that of the template itself, the second makes the picture shrink it by a
    // different factor in each direction.
    for (const QSize size : {QSize(64, 64), QSize(20, 40)}) {
        const QImage image = PresetPreview::renderFlickerImage(parameters, size.width(), size.height());
        ASSERT_EQ(image.size(), size);
        // The gradient ends in blue, whose red is 0, so opaque blue is expected. Any other end
        // colour would make the expected value 0, which the opaque top row cannot match.
        const QRgb top = parameters.gradient.colourAt(65535, false).red == 0 ? qRgb(0, 0, 255) : 0;
        for (int x = 0; x < size.width(); ++x)
            EXPECT_EQ(image.pixel(x, 0), top) << x;
        const QColor bottom = image.pixelColor(size.width() / 2, size.height() - 1);
        EXPECT_GT(bottom.red(), 240) << "near the gradient's start";
        EXPECT_LT(bottom.blue(), 15);
        EXPECT_EQ(bottom.alpha(), 255);
    }
    const QImage pixmapImage = imageOf(PresetPreview::renderBrimstone(parameters, 64, 64));
    EXPECT_EQ(pixmapImage, PresetPreview::renderFlickerImage(parameters, 64, 64));
}

// ---- two-colour pictures

TEST(PresetPreviewTwoColourTest, SingleChaseRunsFromColourBAtTheTopToColourA)
{
    SingleChaseParameters parameters;
    parameters.firstColour = RED;    // A
    parameters.secondColour = BLUE;  // B
    parameters.style = 1;            // there and back
    const QImage folded = imageOf(PresetPreview::renderSingleChase(parameters, 8, 32));
    ASSERT_EQ(folded.size(), QSize(8, 32));
    EXPECT_GT(folded.pixelColor(3, 0).blue(), 240) << "colour B at the top";
    EXPECT_LT(folded.pixelColor(3, 0).red(), 15);
    EXPECT_GT(folded.pixelColor(3, 16).red(), 200) << "colour A in the middle";
    EXPECT_GT(folded.pixelColor(3, 31).blue(), 200) << "back to B at the bottom";
    EXPECT_EQ(folded.pixel(0, 10), folded.pixel(7, 10)) << "the same across a row";

    parameters.style = 3;  // a hard step at the middle
    const QImage stepped = imageOf(PresetPreview::renderSingleChase(parameters, 8, 32));
    // runsOf reads along a row, so the picture is turned to lay its columns flat. Exactly two runs
    // mean one step with no blended row between the colours.
    EXPECT_EQ(runsOf(stepped.transformed(QTransform().rotate(90))).size(), 2u);
    EXPECT_EQ(stepped.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(stepped.pixel(0, 31), qRgb(255, 0, 0));

    // Chase folds whatever its transition says.
    ChaseParameters chase;
    chase.firstColour = RED;
    chase.secondColour = BLUE;
    // This value gave the hard step above. The picture must still equal the folded one, so
    // renderChase may not pass it on.
    chase.style = 3;
    EXPECT_EQ(imageOf(PresetPreview::renderChase(chase, 8, 32)), folded);
}

TEST(PresetPreviewTwoColourTest, UnsetColourAShowsTheCheckerboardWithBFadingOut)
{
    SingleChaseParameters parameters;
    parameters.firstColour = UNSET;
    parameters.secondColour = GREEN;
    parameters.style = 2;  // straight
    const QImage image = imageOf(PresetPreview::renderSingleChase(parameters, 16, 40));
    EXPECT_GT(image.pixelColor(5, 0).green(), 240) << "B where the shape starts";
    // Down the image the green fades and the checkerboard comes through.
    int previousGreen = 256;
    // With checker squares of 4 pixels, a stride of 8 rows meets the same shade each time, so a
    // change in green comes from the fade and not from the pattern.
    for (int y = 0; y < 40; y += 8) {
        const QColor c = image.pixelColor(5, y);
        EXPECT_LE(c.green(), previousGreen) << y;
        EXPECT_EQ(c.alpha(), 255) << "drawn over the opaque checkerboard";
        previousGreen = c.green();
    }
    bool sawLight = false, sawDark = false;
    for (int x = 0; x < 16; ++x) {
        // The last row may keep a trace of green, which pulls red a little below the pure greys.
        // The limits 180 and 140 therefore lie near 192 and 128 instead of asking for them
        // exactly.
        sawLight |= image.pixel(x, 39) == CHECKER_LIGHT || qRed(image.pixel(x, 39)) > 180;
        sawDark |= qRed(image.pixel(x, 39)) < 140;
    }
    EXPECT_TRUE(sawLight && sawDark) << "both checker squares show at the bottom";
}

TEST(PresetPreviewTwoColourTest, BothColoursUnsetShowOnlyTheCheckerboard)
{
    TwoColourContourParameters parameters;
    parameters.firstColour = UNSET;
    parameters.secondColour = UNSET;
    parameters.contour = contourOf(EffectShape::Radial, 0, 0x10000, 0);
    parameters.style = 1;
    const QImage image = imageOf(PresetPreview::renderHalo(parameters, 12, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_TRUE(isChecker(image.pixel(x, y))) << x << "," << y;
    // Fixes the phase of the pattern: light in the corner, dark one square to the right, light
    // again one square down the diagonal. The square is at most 4 pixels wide, as column 4 already
    // lies in the next one.
    EXPECT_EQ(image.pixel(0, 0), CHECKER_LIGHT);
    EXPECT_EQ(image.pixel(4, 0), CHECKER_DARK);
    EXPECT_EQ(image.pixel(4, 4), CHECKER_LIGHT);
}

TEST(PresetPreviewTwoColourTest, SingleHaloReachesTheCornersWhereHaloStopsAtTheHalfHeight)
{
    // A wide radial picture: measured to the half height (halo), the left and right edges
    // are far past the end of the shape and show colour A; measured to the half diagonal
    // (single halo), they are just inside it.
    const ContourParameters radial = contourOf(EffectShape::Radial, 0, 0x10000, 0);
    TwoColourContourParameters halo;
    halo.firstColour = RED;
    halo.secondColour = BLUE;
    halo.contour = radial;
    halo.style = 2;
    SingleContourParameters singleHalo;
    singleHalo.firstColour = RED;
    singleHalo.secondColour = BLUE;
    singleHalo.contour = radial;
    singleHalo.sevenValued = 2;

    const QImage wide = imageOf(PresetPreview::renderHalo(halo, 40, 10));
    const QImage reaching = imageOf(PresetPreview::renderSingleHalo(singleHalo, 40, 10));
    // The picture is 40 x 10, so the half height is 5 and the half diagonal about 20.6. Column 10
    // is 10 pixels from the centre: at 10 / 5 = 2 it is well past the end of the halo's shape and
    // pure A, while at 10 / 20.6, about 0.49, the single halo still mixes both colours there.
    EXPECT_EQ(wide.pixel(0, 5), qRgb(255, 0, 0));
    EXPECT_EQ(wide.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_NE(reaching.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_GT(reaching.pixelColor(10, 5).blue(), 0);
    const QColor centre = reaching.pixelColor(20, 5);
    EXPECT_GT(centre.blue(), 200) << "B at the centre";
}

// ---- colour lists

TEST(PresetPreviewColourListTest, StripsPerColourOrderAndWidth)
{
    // Four distinct colours make every order recognisable. Order 2 runs out and back without
    // repeating the last colour or returning to the first, which gives 4 + 2 = 6 strips, each 10
    // pixels wide at width 60.
    const RGBData CYAN{0, 255, 255, 255, 128, RGBData::COMPLETE};
    ColourSequenceParameters sequence;
    sequence.colours = {RED, GREEN, BLUE, CYAN};
    const QRgb r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255), c = qRgb(0, 255, 255);
    struct Case
    {
        uint8_t order;
        int width;
        std::vector<QRgb> runs;
    };
    const std::vector<Case> cases{
        {0, 40, {r, g, b, c}},
        {1, 40, {c, b, g, r}},
        {2, 60, {r, g, b, c, b, g}},
        {0, 2, {r, g}},  // narrower than the list: the first w colours, a pixel each
        {2, 3, {r, g, b, g}},
    };
    for (const Case& test : cases) {
        sequence.mode = test.order;
        // Three rows are drawn and the middle one is read, so the strips must reach past the first
        // row.
        const QImage image = imageOf(PresetPreview::renderColourSequence(sequence, test.width, 3));
        std::vector<QRgb> runs = runsOf(image, 1);
        if (test.width == 3) {
            // Four strips on three pixels: the last pixel shows whichever strip covers it.
            EXPECT_EQ(runs.front(), r);
            continue;
        }
        EXPECT_EQ(runs, test.runs) << "order " << int(test.order) << " width " << test.width;
    }
    sequence.mode = 2;
    const QImage sixStrips = imageOf(PresetPreview::renderColourSequence(sequence, 60, 1));
    // The run list above shows that neighbouring strips differ. With the first and last pixel of
    // each block of ten also equal, the borders must lie at multiples of 10.
    for (int strip = 0; strip < 6; ++strip)
        EXPECT_EQ(sixStrips.pixel(strip * 10, 0), sixStrips.pixel(strip * 10 + 9, 0)) << "strip " << strip;

    ColourSampleParameters sample;
    sample.colours = {BLUE, RED};
    const QImage sampled = imageOf(PresetPreview::renderColourSample(sample, 10, 2));
    EXPECT_EQ(runsOf(sampled), (std::vector<QRgb>{b, r}));
}

TEST(PresetPreviewColourListTest, UnsetColoursLeaveTransparency)
{
    SingleColourParameters single;
    single.colour = YELLOW;
    const QImage filled = imageOf(PresetPreview::renderSingleColour(single, 5, 4));
    EXPECT_EQ(filled.size(), QSize(5, 4));
    EXPECT_EQ(filled.pixel(4, 3), qRgb(255, 255, 0));
    // A default colour leaves the pixmap transparent. That differs from UNSET, which is COMPLETE
    // with a fourth byte of 0 and brings up the checkerboard in the two-colour pictures.
    single.colour = RGBData{};  // nothing chosen
    EXPECT_EQ(qAlpha(imageOf(PresetPreview::renderSingleColour(single, 5, 4)).pixel(2, 2)), 0);

    // Two colours chosen in no component (a fresh parameter set): nothing is drawn.
    const QImage blank = imageOf(PresetPreview::renderSingleChase(SingleChaseParameters{}, 6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0) << x << "," << y;

    ColourSequenceParameters sequence;
    sequence.colours = {RED, RGBData{}};
    const QImage strips = imageOf(PresetPreview::renderColourSequence(sequence, 10, 1));
    // The colour that was not chosen keeps its place in the row: red still fills only its own half
    // and the other half stays transparent.
    EXPECT_EQ(strips.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(strips.pixel(9, 0)), 0);
}

TEST(PresetPreviewColourListTest, AcidSymmetryLaysTheListAlongTheShape)
{
    ColourSequenceContourParameters parameters;
    parameters.colours = {RED, GREEN, BLUE};
    // Linear along x: the shape value rises from about 0 at the left to about 1 at the
    // right, so e = 1 - value falls and order 0 shows the list backwards.
    parameters.contour = contourOf(EffectShape::Linear, 0, 0x10000, 0);
    parameters.mode = 0;
    const QRgb r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255);
    QImage image = PresetPreview::renderAcidSymmetryImage(parameters, 30, 2);
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    // At column 5 the value is about 0.18 and e about 0.82, which lies in the last third of a
    // three-colour list and so shows blue.
    EXPECT_EQ(runsOf(image), (std::vector<QRgb>{b, g, r}));

    parameters.mode = 1;  // ⌊(1 - e)(c - 1)⌋: the list forwards, the last colour never reached
    image = PresetPreview::renderAcidSymmetryImage(parameters, 30, 2);
    EXPECT_EQ(runsOf(image), (std::vector<QRgb>{r, g}));
    // With c = 3 the index is ⌊2 x value⌋: column 10 gives about 0.7, so index 0 and red, and
    // column 20 about 1.4, so index 1 and green. Index 2 would need a value of 1, which no pixel
    // reaches.
    EXPECT_EQ(image.pixel(10, 0), r);
    EXPECT_EQ(image.pixel(20, 0), g);

    parameters.mode = 2;  // there and back: out through the list as e falls to 0.5, back below
    image = PresetPreview::renderAcidSymmetryImage(parameters, 60, 2);
    // This fold returns to the first colour, unlike order 2 of the colour sequence, whose way back
    // stops one colour earlier.
    EXPECT_EQ(runsOf(image), (std::vector<QRgb>{r, g, b, g, r}));

    // A phase of 180 degrees moves every position half way round.
    parameters.mode = 0;
    parameters.u16 = 180;
    image = PresetPreview::renderAcidSymmetryImage(parameters, 30, 2);
    // Without the phase e would be about 0.95, in the last third, and the pixel blue. At 0.45 it
    // falls in the middle third, which is green.
    EXPECT_EQ(image.pixel(2, 0), g) << "e = 1 - 0.05 + 0.5 wraps to 0.45";

    parameters.colours.clear();
    image = PresetPreview::renderAcidSymmetryImage(parameters, 30, 2);
    EXPECT_EQ(qAlpha(image.pixel(3, 1)), 0) << "no colours, nothing drawn";
    // An empty list still yields a pixmap of the requested size. Only an empty size gives a null
    // one.
    EXPECT_EQ(imageOf(PresetPreview::renderAcidSymmetry(parameters, 30, 2)).size(), QSize(30, 2));
}

// ---- rainbow and gradient pictures

TEST(PresetPreviewRainbowTest, ChaseFillsWithTheHueCircleEitherWay)
{
    RainbowParameters parameters;
    parameters.colour = RED;
    const QImage forwards = imageOf(PresetPreview::renderRainbowChase(parameters, 60, 4));
    EXPECT_GT(forwards.pixelColor(0, 2).red(), 250);
    // Each of the 60 columns covers 6 degrees of hue, so the first may already lean a little
    // towards green: at 6 degrees green is 255 x 6 / 60, about 26.
    EXPECT_LT(forwards.pixelColor(0, 2).green(), 40);
    // A third of the way round: green forwards, blue backwards.
    EXPECT_GT(forwards.pixelColor(20, 2).green(), 200);
    parameters.threeValued = 1;
    const QImage backwards = imageOf(PresetPreview::renderRainbowChase(parameters, 60, 4));
    EXPECT_GT(backwards.pixelColor(20, 2).blue(), 200);
    EXPECT_LT(backwards.pixelColor(20, 2).green(), 60);
}

TEST(PresetPreviewRainbowTest, HaloTurnsTheWheelFromTheColourAlongTheShape)
{
    RainbowContourParameters parameters;
    parameters.colour = YELLOW;  // hue one sixth
    parameters.contour = contourOf(EffectShape::Linear, 0, 0x10000, 0);
    QImage image = PresetPreview::renderRainbowHaloImage(parameters, 64, 1);
    ASSERT_EQ(image.size(), QSize(64, 1));
    // At the right the value is about 1: k about 0, the colour's own hue.
    EXPECT_GT(image.pixelColor(63, 0).red(), 240);
    EXPECT_GT(image.pixelColor(63, 0).green(), 220);
    EXPECT_LT(image.pixelColor(63, 0).blue(), 20);
    // In the middle k is about 127: half a turn on from yellow is blue...
    const QColor middle = image.pixelColor(32, 0);
    // Yellow's hue of 1/6 plus 1/2 is 2/3 of the circle, 240 degrees, which is blue.
    EXPECT_GT(middle.blue(), 200);
    EXPECT_EQ(middle.alpha(), 255);
    // ...and with direct the other way: minus a half turn minus a sixth, green.
    parameters.direction = 1;
    image = PresetPreview::renderRainbowHaloImage(parameters, 64, 1);
    // Here the hue is -1/2 - 1/6 = -2/3, which wraps to 1/3 of the circle, 120 degrees, which is
    // green.
    EXPECT_GT(image.pixelColor(32, 0).green(), 200);
    EXPECT_LT(image.pixelColor(32, 0).blue(), 60);
    EXPECT_EQ(imageOf(PresetPreview::renderRainbowHalo(parameters, 64, 1)), image);
}

TEST(PresetPreviewRainbowTest, ColourBlurShowsTheGradientAlongTheShape)
{
    GradientContourParameters parameters;
    parameters.gradient = redToBlue();
    parameters.contour = contourOf(EffectShape::Linear, 0, 0x10000, 0);
    const QImage image = imageOf(PresetPreview::renderColourBlur(parameters, 32, 3));
    // The gradient follows the shape value directly, so its start lies on the left where the value
    // is near 0. The acid picture of the same contour in order 0 runs the other way.
    EXPECT_GT(image.pixelColor(0, 1).red(), 240);
    EXPECT_GT(image.pixelColor(31, 1).blue(), 240);
    EXPECT_LT(image.pixelColor(8, 1).blue(), image.pixelColor(24, 1).blue());
}

// ---- shimmer and strobe

int countOf(const QImage& image, QRgb colour)
{
    // Only exact matches count, each adding 1. Pixels on a smoothed edge hold a blend and are left
    // out, which the upper limits of the dot tests rely on.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(PresetPreviewShimmerTest, DotsOfBOnAGrowWithDensity)
{
    ShimmerParameters parameters;
    parameters.firstColour = BLUE;
    parameters.secondColour = WHITE;
    parameters.density = 0;
    const QImage sparse = imageOf(PresetPreview::renderShimmer(parameters, 200, 200));
    // The dots must fall in the same places on each call. Otherwise the preview would change
    // whenever it is redrawn, and the counts below could not be compared.
    EXPECT_EQ(sparse, imageOf(PresetPreview::renderShimmer(parameters, 200, 200))) << "seeded: the same dots";
    const int sparseWhite = countOf(sparse, qRgb(255, 255, 255));
    // Five dots of radius 10: at most 5 x pi x 100 fully covered pixels.
    EXPECT_GT(sparseWhite, 0);
    EXPECT_LE(sparseWhite, 1571);
    // The pixels that are not pure blue are those fully covered by a dot, at most 1571, and the
    // blended ones at the edges. The allowance of 1700 leaves some room for the latter.
    EXPECT_GT(countOf(sparse, qRgb(0, 0, 255)), 200 * 200 - 1700);

    parameters.density = 0x10000;  // 55 dots
    const QImage dense = imageOf(PresetPreview::renderShimmer(parameters, 200, 200));
    const int denseWhite = countOf(dense, qRgb(255, 255, 255));
    // There are 55 dots against 5, eleven times as many, but dots may overlap or be cut off at the
    // border, so only a factor of 4 is asked for.
    EXPECT_GT(denseWhite, 4 * sparseWhite);
    // A dot of radius 10 covers about 314.2 pixels, taken here as 315.
    EXPECT_LE(denseWhite, 55 * 315);
}

TEST(PresetPreviewShimmerTest, UnsetColoursShowTheCheckerboard)
{
    ShimmerParameters parameters;
    parameters.firstColour = UNSET;
    parameters.secondColour = UNSET;
    const QImage image = imageOf(PresetPreview::renderShimmer(parameters, 40, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(isChecker(image.pixel(x, y)) || qRed(image.pixel(x, y)) == qBlue(image.pixel(x, y)))
                << x << "," << y;
    // The loop above also lets blended greys pass, so these two exact pixels pin down that the
    // checkerboard itself is drawn.
    EXPECT_EQ(image.pixel(0, 0), CHECKER_LIGHT);
    EXPECT_EQ(image.pixel(5, 1), CHECKER_DARK);
}

TEST(PresetPreviewStrobeTest, ThreeBarsOnBlackOrOnTheCheckerboard)
{
    StrobeParameters parameters;
    parameters.colour = YELLOW;
    QImage image = imageOf(PresetPreview::renderStrobe(parameters, 60, 8));
    const QRgb y = qRgb(255, 255, 0), k = qRgb(0, 0, 0);
    // Six strips of 10 pixels, starting with a gap and ending with a bar. The two loops below test
    // the first and last column of each strip, so a border that is off by one pixel is noticed.
    EXPECT_EQ(runsOf(image, 4), (std::vector<QRgb>{k, y, k, y, k, y}));
    for (const int x : {10, 19, 30, 39, 50, 59})
        EXPECT_EQ(image.pixel(x, 7), y) << x;
    for (const int x : {0, 9, 20, 29, 40, 49})
        EXPECT_EQ(image.pixel(x, 0), k) << x;

    parameters.flag = 1;  // every channel flashes
    image = imageOf(PresetPreview::renderStrobe(parameters, 60, 8));
    // The flag changes only what lies in the gaps, checkerboard in place of black. The bar at
    // column 15 keeps its colour.
    EXPECT_EQ(image.pixel(0, 0), CHECKER_LIGHT);
    EXPECT_EQ(image.pixel(4, 0), CHECKER_DARK);
    EXPECT_EQ(image.pixel(15, 3), y);
}

// ---- Pomaric

DotPatternParameters pomaricParameters()
{
    DotPatternParameters p;
    const RGBData orange{255, 125, 0, 255, 128, RGBData::COMPLETE};
    // The steps lie on neighbouring positions at the thirds of the range (65535 / 3 = 21845), so a
    // sample at any position gives one of the three pure colours and never a blend. The cell test
    // depends on this when it accepts only red, blue and orange.
    for (const auto& [position, colour] : std::vector<std::pair<uint16_t, RGBData>>{
             {0, RED}, {21845, RED}, {21846, BLUE}, {43690, BLUE}, {43691, orange}, {65535, orange}})
        p.gradient.pointIndex(position, colour);
    p.timeFlag = true;
    p.cycleValue = 60000;
    p.i32 = 7500;      // fade
    p.firstByte = 4;   // palette size
    p.secondByte = 6;  // palette count
    p.width = 3;
    p.height = 4;
    p.fifthByte = 0;   // no splits
    p.lastU16 = 34625;
    return p;
}

TEST(PresetPreviewPomaricTest, CellsShowTheirPaletteColourAtTheStart)
{
    DotPatternParameters parameters = pomaricParameters();
    // Cells are 3 wide and 4 high, so 12 x 12 pixels hold four across and three down, which are
    // the bounds of the loops below.
    const QImage image = PresetPreview::renderPomaricImage(parameters, 12, 12);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    const QRgb r = qRgb(255, 0, 0), b = qRgb(0, 0, 255), o = qRgb(255, 125, 0);
    int distinct = 0;
    for (int cellY = 0; cellY < 3; ++cellY)
        for (int cellX = 0; cellX < 4; ++cellX) {
            const QRgb first = image.pixel(cellX * 3, cellY * 4);
            EXPECT_TRUE(first == r || first == b || first == o) << "a gradient colour: " << std::hex << first;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_EQ(image.pixel(cellX * 3 + x, cellY * 4 + y), first) << "one colour per unsplit cell";
            // Counts the cells that differ from the top left one, not the number of different
            // colours. One such cell is enough to rule out a plain picture.
            distinct += first != image.pixel(0, 0);
        }
    EXPECT_GT(distinct, 0) << "the cells differ";

    // Hand-checked through the pattern: period 6000 ticks, four colours per palette, the
    // colour of step trunc(6000 v / 65535) mod 6000 x 4 / 6000.
    const PomaricPattern pattern = PomaricPattern::build(parameters, QSize(12, 12), 0, true);
    ASSERT_EQ(pattern.period, 6000);
    const int32_t slot = PomaricPattern::cellIndex(pattern, 7, 5);
    const uint32_t v = pattern.valueAt(slot);
    // For v = 20000 the palette is 20000 mod 6 = 2, the step 20000 x 6000 / 65535 = 1831 and the
    // colour 1831 x 4 / 6000 = 1. For v = 65535 the step would be 6000, which the modulo wraps to
    // 0, as the palette has no fifth colour.
    const RGBData expected = pattern.palettes[v % 6][(uint64_t(v) * 6000 / 65535 % 6000) * 4 / 6000];
    EXPECT_EQ(image.pixel(7, 5), qRgb(expected.red, expected.green, expected.blue));

    // The pixmap passes through ARGB32 in imageOf and is converted back, since the image it is
    // compared with is RGB32.
    EXPECT_EQ(imageOf(PresetPreview::renderPomaric(parameters, 12, 12)).convertToFormat(QImage::Format_RGB32), image);
}

TEST(PresetPreviewPomaricTest, CountModeNarrowMatricesAndEmptyPatterns)
{
    // Count mode with duration 0: a period of one tick, so every cell its palette's first colour.
    DotPatternParameters parameters = pomaricParameters();
    parameters.timeFlag = false;
    parameters.cycleValue = 3;
    parameters.fifthByte = 2;
    const QImage image = PresetPreview::renderPomaricImage(parameters, 9, 8);
    // Builds the pattern a second time from the same parameters. The comparison holds only because
    // building is repeatable and gives the same palettes and cell values each time.
    const PomaricPattern pattern = PomaricPattern::build(parameters, QSize(9, 8), 0, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            // The cells are split here, so the index is looked up for each pixel instead of
            // assuming one colour for a block of 3 x 4.
            const RGBData& c = pattern.palettes[pattern.paletteOf(PomaricPattern::cellIndex(pattern, x, y))][0];
            ASSERT_EQ(image.pixel(x, y), qRgb(c.red, c.green, c.blue)) << x << "," << y;
        }

    // Narrower than one cell: one partial cell still shows.
    parameters = pomaricParameters();
    const QImage narrow = PresetPreview::renderPomaricImage(parameters, 2, 3);
    ASSERT_EQ(narrow.size(), QSize(2, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Black is the colour of a picture without a pattern, so any other colour shows that
            // the partial cell was drawn.
            EXPECT_NE(narrow.pixel(x, y), qRgb(0, 0, 0));
            EXPECT_EQ(narrow.pixel(x, y), narrow.pixel(0, 0));
        }

    // A size of 0 describes no pattern: the picture stays black.
    for (uint8_t DotPatternParameters::*field : {&DotPatternParameters::firstByte, &DotPatternParameters::secondByte,
                                                  &DotPatternParameters::width, &DotPatternParameters::height}) {
        // Starts from the full set each time, so exactly one field is 0 and each of the four is
        // shown to be enough on its own.
        parameters = pomaricParameters();
        parameters.*field = 0;
        const QImage empty = PresetPreview::renderPomaricImage(parameters, 6, 6);
        ASSERT_EQ(empty.size(), QSize(6, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(empty.pixel(x, y), qRgb(0, 0, 0));
    }
    // A picture without width is a null pixmap, whereas a pattern size of 0 above still gives a
    // black picture of the requested size.
    EXPECT_TRUE(PresetPreview::renderPomaric(pomaricParameters(), 0, 5).isNull());
}

// ---- frame-array and particle pictures

TEST(PresetPreviewFrameArrayTest, RenderersAtTheirPreviewTimes)
{
    ColourListWaveParameters mesh;
    mesh.colours = {RED, BLUE, GREEN};
    mesh.cycleValue = 1;
    mesh.firstU16 = 3;
    mesh.secondU16 = 2;
    mesh.thirdU16 = 3;
    mesh.twoU16 = {1, 7};
    const GradientMeshPreset::Renderer meshRenderer(&mesh, QSize(24, 16));
    // The preview must match what the renderer itself gives for the same parameters and size. The
    // conversion only brings both to the format that imageOf returns.
    EXPECT_EQ(imageOf(PresetPreview::renderAurora(mesh, 24, 16)),
              renderPreviewImage(24, 16, meshRenderer).convertToFormat(QImage::Format_ARGB32));

    NoiseParameters noise;
    noise.gradient = redToBlue();
    noise.cycleValue = 1;
    noise.scale = 2;
    noise.secondFloat = 2;
    noise.thirdFloat = 1;
    noise.secondU16 = 2;
    const GradientNoisePreset::Renderer noiseRenderer(&noise, QSize(24, 16));
    const QImage noiseImage = imageOf(PresetPreview::renderAmorphous(noise, 24, 16));
    EXPECT_EQ(noiseImage, renderPreviewImage(24, 16, noiseRenderer).convertToFormat(QImage::Format_ARGB32));
    // Guards the comparison above, which two plain pictures would pass as well.
    EXPECT_GT(runsOf(noiseImage, 8).size(), 1u) << "a picture, not one colour";

    DropsParameters drops;
    drops.timeFlag = true;
    drops.cycleValue = 10000;
    drops.colour = BLUE;
    drops.gradient = redToBlue();
    drops.i32 = 5000;
    drops.value = 10;
    drops.p = 2;
    drops.q = 4;
    drops.r = 9;
    drops.v = 2;
    // The expected time fits 5000 / 2 = 2500 out of a cycle of 10000, that is a quarter of it.
    EXPECT_DOUBLE_EQ(PresetPreview::raindropsPreviewTime(drops), 0.25);
    const RipplePreset::Renderer dropsRenderer(&drops, QSize(24, 16), 10000, drops.colour);
    EXPECT_EQ(imageOf(PresetPreview::renderRaindrops(drops, 24, 16)),
              renderPreviewImageAt(24, 16, dropsRenderer, 0.25).convertToFormat(QImage::Format_ARGB32));
    drops.v = 0;
    EXPECT_DOUBLE_EQ(PresetPreview::raindropsPreviewTime(drops), 0.0) << "no division by zero";
    // At time 0 the picture equals the one from renderPreviewImage, which takes no time argument.
    EXPECT_EQ(imageOf(PresetPreview::renderRaindrops(drops, 24, 16)),
              renderPreviewImage(24, 16, dropsRenderer).convertToFormat(QImage::Format_ARGB32));
}

TEST(PresetPreviewParticleTest, CycleAndSpeedHandedToTheParticlePicture)
{
    OutbreakParameters outbreak;
    struct CycleCase
    {
        bool fixed;
        uint32_t period;
        uint32_t cycle;
    };
    // A fixed cycle is handed on as it is, with 0 raised to 1. Otherwise the value divides 10000:
    // 4 gives 2500, 0 gives 10000 undivided, and 20000 would give 0 and is raised to 1.
    for (const CycleCase c : {CycleCase{true, 4000, 4000}, CycleCase{true, 0, 1}, CycleCase{false, 4, 2500},
                              CycleCase{false, 0, 10000}, CycleCase{false, 20000, 1}}) {
        outbreak.timeFlag = c.fixed;
        outbreak.cycleValue = c.period;
        EXPECT_EQ(PresetPreview::outbreakPreviewCycle(outbreak), c.cycle) << c.fixed << " " << c.period;
    }

    EscapeParameters escape;
    // The speed divides 200000 and the result is kept in 16 bits without being limited: 200000 / 3
    // = 66666 is compared as 1130, and 200000 as 3392. A speed of 0 gives 0 and is not divided by.
    for (const auto& [speed, expected] : std::vector<std::pair<uint16_t, uint16_t>>{
             {100, 2000}, {3, 66666}, {1, uint16_t(200000 & 0xFFFF)}, {0, 0}}) {
        escape.speed = speed;
        EXPECT_EQ(PresetPreview::escapeVelocityPreviewSpeed(escape), expected) << speed;
    }

    outbreak.timeFlag = true;
    outbreak.cycleValue = 2000;
    outbreak.firstColour = RED;
    outbreak.secondColour = YELLOW;
    outbreak.thirdColour = BLUE;
    outbreak.density = 40;
    outbreak.firstFloat = 1;
    outbreak.secondFloat = 1;
    outbreak.u32 = 1000;
    const QPixmap particles = PresetPreview::renderOutbreak(outbreak, 64, 48);
    EXPECT_EQ(particles.size(), QSize(64, 48));

    escape.firstColour = BLUE;
    escape.secondColour = WHITE;
    escape.speed = 100;
    escape.count = 30;
    escape.u16 = 5;
    escape.fraction = 1;
    EXPECT_EQ(PresetPreview::renderEscapeVelocity(escape, 64, 48).size(), QSize(64, 48));
}

// Every pixel of the picture in the one colour.
bool onlyColour(const QImage& image, QRgb colour)
{
    // An image without pixels passes, so the callers check the size first.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

// A project's file gives the particle pictures their numbers: none of them makes the
// picture take gigabytes or step for ever. Each row is drawn in a child whose memory and
// processor time are bounded, so that a picture past them fails its row instead of the
// machine. Where the schedule of one cycle would be too long to keep, the picture shows
// the background alone, as a preset without life does; a count or a life past what any
// preset makes is cut to it and its particles still show.
TEST(PresetPreviewParticleTest, StoredNumbersNeverTakeThePictureBeyondItsMemoryOrTime)
{
    constexpr float HUGE_FLOAT = std::numeric_limits<float>::max();
    constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
    // One set of stored numbers with the outcome it must lead to. The name appears in the failure
    // message, as the child itself reports no more than an exit code.
    struct Row
    {
        const char* name;
        uint32_t cycle;
        uint16_t density;
        uint32_t lifetime;
        float levelHigh;
        float speedFactor;
        // The background alone, particles over it, or either (the row asks for an end).
        enum Shows { Background, Particles, Either } shows;
    };
    const Row rows[] = {
        {"every number at its widest, a life of 1 ms", 0xFFFFFFFF, 0xFFFF, 1, 1, 1, Row::Background},
        {"the densest editor count over the longest loop, a life of 1 ms", 300000, 1000, 1, 1, 1, Row::Background},
        {"a usual life over the longest cycle a file holds", 0xFFFFFFFF, 100, 4000, 1, 1, Row::Background},
        {"a life as long as the longest cycle a file holds", 0xFFFFFFFF, 60, 0xFFFFFFFF, 1, 1, Row::Either},
        {"no life", 2000, 100, 0, 1, 1, Row::Background},
        {"the widest count over a usual cycle", 2000, 0xFFFF, 2000, 1, 1, Row::Particles},
        {"the editor's count and loop", 300000, 1000, 4000, 1, 1, Row::Particles},
        {"negative level and speed", 2000, 50, 2000, -1, -HUGE_FLOAT, Row::Background},
        {"level and speed not numbers", 2000, 50, 2000, NOT_A_NUMBER, NOT_A_NUMBER, Row::Background},
        {"huge level and speed", 2000, 50, 2000, HUGE_FLOAT, HUGE_FLOAT, Row::Either},
    };
    // The style is a global gtest flag, so it is kept here and put back at the end for the tests
    // that follow. "threadsafe" starts the test program anew for each child instead of continuing
    // in a bare fork, which matters once Qt may have started threads.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        OutbreakParameters outbreak;
        outbreak.timeFlag = true;
        outbreak.cycleValue = row.cycle;
        outbreak.density = row.density;
        outbreak.u32 = row.lifetime;
        outbreak.firstFloat = row.levelHigh;
        outbreak.secondFloat = row.speedFactor;
        outbreak.firstColour = RED;
        outbreak.secondColour = YELLOW;
        outbreak.thirdColour = BLUE;
        outbreak.lastU16 = 7;
        const auto draw = [&] {
            // The limit applies to the calling process, so it is set inside the child and before
            // anything is drawn. If it cannot be set, the child ends with 2 instead of drawing
            // without a bound.
            if (!bounded_child::limit(bounded_child::WORK_BYTES, bounded_child::WORK_SECONDS))
                std::_Exit(2);
            const QImage picture = imageOf(PresetPreview::renderOutbreak(outbreak, 64, 48));
            if (picture.size() != QSize(64, 48))
                std::_Exit(3);
            // The third colour is the background of this preset, so a picture that is blue
            // throughout shows no particle.
            const bool background = onlyColour(picture, qRgb(0, 0, 255));
            // The conditional takes the whole expression before it: the result is 0 if the row
            // accepts either outcome or if the finding agrees with it. For a Particles row and a
            // plain picture, true == false is false, so the child ends with 4. _Exit leaves at
            // once, without running static destructors.
            std::_Exit(row.shows == Row::Either || background == (row.shows == Row::Background) ? 0 : 4);
        };
        // The lambda runs only in the child. The empty pattern accepts any error output, so the
        // exit code alone decides.
        EXPECT_EXIT(draw(), ::testing::ExitedWithCode(0), "") << row.name;
    }

    // A stored particle system counts its particles in 32 bits.
    ParticleSystem stored;
    // Goes straight to the particle renderer, past the conversion from a preset, so the count of
    // 0xFFFFFFFF has to be cut there. The background of a particle system is its first colour, not
    // the third as in the preset above.
    stored.image = particleOrbImage();
    stored.thirdU32 = 0xFFFFFFFF;
    stored.firstColour = BLUE;
    const auto drawStored = [&] {
        if (!bounded_child::limit(bounded_child::WORK_BYTES, bounded_child::WORK_SECONDS))
            std::_Exit(2);
        const QImage picture = renderParticlePreview(stored, QSize(64, 48)).toImage();
        // The picture must hold something other than the background: a huge count is reduced and
        // may not be dropped altogether.
        std::_Exit(picture.size() == QSize(64, 48) && !onlyColour(picture, qRgb(0, 0, 255)) ? 0 : 3);
    };
    EXPECT_EXIT(drawStored(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// The aurora picture of a mesh whose sizes a damaged file made huge shows nothing and
// takes no gigabytes (drawn in a child whose memory and time are bounded).
TEST(PresetPreviewFrameArrayTest, MeshOfHugeStoredSizesShowsNothing)
{
    ColourListWaveParameters mesh;
    mesh.colours = {RED, BLUE, GREEN};
    mesh.timeFlag = true;
    mesh.cycleValue = 2000;
    // Two sizes of 65535 already multiply to about 4.3 billion, so storage in proportion to them
    // would go past the child's memory limit.
    mesh.firstU16 = 0xFFFF;
    mesh.secondU16 = 0xFFFF;
    mesh.thirdU16 = 0xFFFF;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto draw = [&] {
        if (!bounded_child::limit(bounded_child::WORK_BYTES, bounded_child::WORK_SECONDS))
            std::_Exit(2);
        const QImage picture = imageOf(PresetPreview::renderAurora(mesh, 24, 16));
        // The colour compared is opaque black, so a transparent picture would fail too. The size
        // is tested first because onlyColour passes an image without pixels.
        std::_Exit(picture.size() == QSize(24, 16) && onlyColour(picture, qRgb(0, 0, 0)) ? 0 : 3);
    };
    EXPECT_EXIT(draw(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(PresetPreviewTest, EmptySizesGiveEmptyPixmaps)
{
    const SingleChaseParameters singleChase{};
    const SingleContourParameters singleHalo{};
    const FlickerParameters flicker{};
    const ShimmerParameters shimmer{};
    const StrobeParameters strobe{};
    const ColourSequenceContourParameters acid{};
    const RainbowContourParameters rainbow{};
    // One side of 0 is enough for a null pixmap, whichever side it is, and negative sizes are
    // treated the same. The parameters are default ones, so an empty size must be handled even
    // when no colour is chosen.
    for (const QSize size : {QSize(0, 10), QSize(10, 0), QSize(-3, -3)}) {
        EXPECT_TRUE(PresetPreview::renderSingleChase(singleChase, size.width(), size.height()).isNull());
        EXPECT_TRUE(PresetPreview::renderSingleHalo(singleHalo, size.width(), size.height()).isNull());
        EXPECT_TRUE(PresetPreview::renderBrimstone(flicker, size.width(), size.height()).isNull());
        EXPECT_TRUE(PresetPreview::renderShimmer(shimmer, size.width(), size.height()).isNull());
        EXPECT_TRUE(PresetPreview::renderStrobe(strobe, size.width(), size.height()).isNull());
        EXPECT_TRUE(PresetPreview::renderAcidSymmetry(acid, size.width(), size.height()).isNull());
        EXPECT_TRUE(PresetPreview::renderRainbowHalo(rainbow, size.width(), size.height()).isNull());
    }
}

} // namespace
