/*
 * Checks how a dot pattern is built, how a pixel finds its cell, and which elements and sequences
 * come out of rendering. PomaricPattern::build turns parameters, a size and a duration into a
 * grid, seeded cell values and palettes, and cellIndex maps a pixel to a slot of that grid.
 * PomaricPreset wraps the same pattern: prepare registers one sequence for each palette, and
 * renderElement then writes elements that refer to them, so prepare has to run first. Several
 * tests overwrite cellValues or splitDepth between those steps, so that the expected numbers can
 * be worked out by hand instead of depending on the seed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framebuilding/element_contributions.h"
#include "framebuilding/look_accumulator.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/pomaric_pattern.h"
#include "programming/presets/pomaric_preset.h"
#include "effect_renderer_test_support.h"

namespace PomaricPresetTests {

using namespace effect_renderer_test;

// The template's parameter set: red, blue and orange thirds; a 60 s cycle of four-colour
// palettes, six of them, with 7.5 s fades; cells of 3 x 4 pixels halved at most once.
DotPatternParameters templateParameters()
{
    DotPatternParameters p;
    const RGBData red(255, 0, 0, 255, 128, RGBData::COMPLETE);
    const RGBData blue(0, 0, 255, 255, 128, RGBData::COMPLETE);
    const RGBData orange(255, 125, 0, 255, 128, RGBData::COMPLETE);
    // Each third has a point at both ends, and neighbouring thirds meet at adjacent positions
    // (21845 and 21846), so the colours change at a hard edge with no blended range for a palette
    // sample to land in.
    for (const auto& [position, colour] : {std::pair{uint16_t(0), red}, std::pair{uint16_t(21845), red},
                                           std::pair{uint16_t(21846), blue}, std::pair{uint16_t(43690), blue},
                                           std::pair{uint16_t(43691), orange}, std::pair{uint16_t(65535), orange}})
        p.gradient.pointIndex(position, colour);
    p.timeFlag = true;
    // Milliseconds while timeFlag is set. The pattern counts in ticks of 10 ms, so 60000 becomes a
    // period of 6000 and the 7500 below becomes 750.
    p.cycleValue = 60000;
    p.i32 = 7500;
    p.firstByte = 4;   // palette size
    p.secondByte = 6;  // palette count
    p.width = 3;
    p.height = 4;
    p.fifthByte = 1;   // split depth
    p.lastU16 = 34625; // seed
    return p;
}

// A pattern of 2 x 2 cells of 4 x 4 pixels (six slots) whose cell values the test sets.
PomaricPattern handMadePattern(uint8_t splitDepth, std::vector<uint32_t> values)
{
    DotPatternParameters p = templateParameters();
    p.width = 4;
    p.height = 4;
    p.fifthByte = splitDepth;
    PomaricPattern pattern = PomaricPattern::build(p, QSize(8, 8), 10000, true);
    // The replacement needs six values, one for each slot, because build has already fixed the
    // slot count from the size and cellIndex reads the values by slot.
    pattern.cellValues = std::move(values);
    return pattern;
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class PomaricPresetTest : public EffectRendererTest
{
};

TEST_F(PomaricPresetTest, GridOfCellsWithAPartialLastCell)
{
    const PomaricPattern pattern = PomaricPattern::build(templateParameters(), QSize(7, 9), 10000, true);
    ASSERT_TRUE(pattern.isValid());
    // Both divisions round up: 7 / 3 gives 3 columns and 9 / 4 gives 3 rows, so the last column
    // and row are only partly covered by the matrix.
    EXPECT_EQ(pattern.columns, 3);
    EXPECT_EQ(pattern.rows, 3);
    // Slots are numbered along diagonals, and whole diagonals are counted. A 3 x 3 grid touches 3
    // + 3 - 1 = 5 of them, which hold 1 + 2 + 3 + 4 + 5 = 15 slots, more than the 9 cells.
    EXPECT_EQ(pattern.diagonalCount, 15);
    EXPECT_EQ(pattern.cellValues.size(), 15u);
    EXPECT_EQ(pattern.period, 6000);
    // Steps of 1500 ticks, 750 of them fading.
    EXPECT_EQ(pattern.hold, 2047);
    EXPECT_EQ(pattern.paletteLength, 4);
    // Stops the test on a wrong count, as the next line indexes the last palette.
    ASSERT_EQ(pattern.palettes.size(), 6u);
    EXPECT_EQ(pattern.palettes[5].size(), 4u);

    struct Row
    {
        int32_t x;
        int32_t y;
        bool inside;
    };
    // The limits are those of the whole cells, not of the 7 x 9 matrix: x runs to 3 * 3 - 1 = 8
    // and y to 3 * 4 - 1 = 11. Negative coordinates must be refused before any division, which
    // would round -1 / 3 to column 0.
    const Row rows[] = {{0, 0, true}, {6, 0, true}, {8, 0, true}, {9, 0, false}, {0, 11, true},
                        {0, 12, false}, {-1, 0, false}, {0, -1, false}};
    for (const Row& row : rows)
        EXPECT_EQ(PomaricPattern::cellIndex(pattern, row.x, row.y) >= 0, row.inside) << row.x << ", " << row.y;

    // A matrix narrower than one cell still shows that one, partial cell.
    const PomaricPattern small = PomaricPattern::build(templateParameters(), QSize(2, 2), 0, true);
    EXPECT_EQ(PomaricPattern::cellIndex(small, 1, 1), 0);
}

// As the rows show, bit 0 of a cell value turns the split on, bit 1 chooses width (set) or height
// (clear), and bit 2 chooses whether the near (set) or far (clear) half moves. The moving half
// takes the slot of the next column or row, and the other half keeps its own.
TEST_F(PomaricPresetTest, SplitsFollowTheCellValueBits)
{
    // Slots: (column, row) (0, 0) -> 0, (1, 0) -> 1, (0, 1) -> 2, (1, 1) -> 4.
    struct Row
    {
        const char* what;
        uint8_t splitDepth;
        std::vector<uint32_t> values;
        int32_t x;
        int32_t y;
        int32_t slot;
    };
    // Cells are 4 pixels wide and high, so offsets 0 and 1 are the near half and 2 and 3 the far
    // half. In the last row, pixel (5, 5) lies in cell (1, 1), slot 4, at offset 1. Its near half
    // moves to column 2, row 1, which pairs to 1 + 3 * 4 / 2 = 7, and 7 mod 6 = 1.
    const Row rows[] = {
        {"bit 0 clear: the cell is whole", 1, {0b110, 0, 0, 0, 0, 0}, 1, 1, 0},
        {"width first, near half split: the near half moves on a column", 1, {0b111, 0, 0, 0, 0, 0}, 1, 3, 1},
        {"width first, near half split: the far half stays", 1, {0b111, 0, 0, 0, 0, 0}, 2, 3, 0},
        {"width first, far half split", 1, {0b011, 0, 0, 0, 0, 0}, 2, 0, 1},
        {"width first, far half split: the near half stays", 1, {0b011, 0, 0, 0, 0, 0}, 1, 0, 0},
        {"height first, near half split: moves on a row", 1, {0b101, 0, 0, 0, 0, 0}, 3, 1, 2},
        {"height first, near half split: the far half stays", 1, {0b101, 0, 0, 0, 0, 0}, 3, 2, 0},
        {"split depth 0 keeps every cell whole", 0, {0b111, 0, 0, 0, 0, 0}, 1, 1, 0},
        // The first split moves to slot 1, whose value splits again, along the other axis.
        {"a second split halves the height", 2, {0b111, 0b101, 0, 0, 0, 0}, 1, 1, 4},
        {"the second split's far half stays", 2, {0b111, 0b101, 0, 0, 0, 0}, 1, 2, 1},
        {"the second split needs a split depth of 2", 1, {0b111, 0b101, 0, 0, 0, 0}, 1, 1, 1},
        // Column 2, row 1 pairs to 7, which wraps onto slot 1.
        {"a half past the grid's slots wraps onto another cell", 1, {0, 0, 0, 0, 0b111, 0}, 5, 5, 1},
    };
    for (const Row& row : rows) {
        const PomaricPattern pattern = handMadePattern(row.splitDepth, row.values);
        EXPECT_EQ(PomaricPattern::cellIndex(pattern, row.x, row.y), row.slot) << row.what;
    }
}

TEST_F(PomaricPresetTest, WholeCellsShareTheirSlotWithoutSplits)
{
    DotPatternParameters p = templateParameters();
    p.fifthByte = 0;
    const PomaricPattern pattern = PomaricPattern::build(p, QSize(9, 8), 10000, true);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const int32_t d = x / 3;
            const int32_t f = y / 4;
            // The diagonal numbering written out: all slots of the earlier diagonals, plus the row
            // within this one. Column 2, row 1 gives 1 + 3 * 4 / 2 = 7. Without splits, every
            // pixel of a cell must give the same number.
            EXPECT_EQ(PomaricPattern::cellIndex(pattern, x, y), f + (d + f) * (d + f + 1) / 2) << x << ", " << y;
        }
}

TEST_F(PomaricPresetTest, TheSeedDecidesEverything)
{
    const DotPatternParameters p = templateParameters();
    const PomaricPattern a = PomaricPattern::build(p, QSize(7, 9), 10000, true);
    const PomaricPattern b = PomaricPattern::build(p, QSize(7, 9), 10000, true);
    EXPECT_EQ(a.cellValues, b.cellValues);
    EXPECT_EQ(a.palettes, b.palettes);

    DotPatternParameters other = p;
    other.lastU16 = 1;
    DotPatternParameters zero = p;
    zero.lastU16 = 0;
    const PomaricPattern one = PomaricPattern::build(other, QSize(7, 9), 10000, true);
    // Guards the comparison below: if the seed had no effect, seeds 0 and 1 would agree for the
    // wrong reason.
    EXPECT_NE(one.cellValues, a.cellValues);
    EXPECT_EQ(PomaricPattern::build(zero, QSize(7, 9), 10000, true).cellValues, one.cellValues)
        << "seed 0 acts as 1";
    // Values are stored in 32 bits but must stay within 16, because the phase is scaled by value /
    // 65535 and a larger value would go past the period.
    for (const uint32_t value : a.cellValues)
        EXPECT_LE(value, 65535u);
}

TEST_F(PomaricPresetTest, PalettesAreNormalisedGradientSamples)
{
    // One dark red point: every sample is red at full brightness, its brightness kept apart.
    DotPatternParameters p = templateParameters();
    p.gradient = ColourGradient();
    // With a single point the gradient has the same colour everywhere, so the expected samples do
    // not depend on the seed.
    p.gradient.pointIndex(100, RGBData(128, 0, 0, 255, 51, RGBData::COMPLETE));
    p.secondByte = 2;
    PomaricPattern pattern = PomaricPattern::build(p, QSize(3, 4), 10000, true);
    for (const auto& palette : pattern.palettes)
        for (const RGBData& colour : palette)
            EXPECT_EQ(colour.red, 255);
    // The strongest component, 128 of 255, on a scale where 65536 is full: 65536 * 128 / 255 =
    // 32896.5, rounded to 32897.
    EXPECT_EQ(pattern.brightness[1][3], 32897u);

    LookAccumulator accumulator;
    // Takes index 0 first, so the pattern has to record the indices the accumulator gives out and
    // cannot assume that palette n is sequence n.
    accumulator.addSequence(LookSequence());
    PomaricPattern::addSequences(pattern, accumulator);
    EXPECT_EQ(pattern.sequenceIndices, (std::vector<uint32_t>{1, 2}));
    const LookSequence& sequence = accumulator.sequences().at(2);
    using Values = std::vector<uint32_t>;
    // The repeated first colour lets the cycle run from the last colour back to the start without
    // a jump.
    EXPECT_EQ(*sequence.find(0), Values(5, 32897)) << "four colours, closed with the first";
    EXPECT_EQ(*sequence.find(1), Values(5, 0));
    EXPECT_EQ(*sequence.find(2), Values(5, 65536));
    EXPECT_EQ(*sequence.find(3), Values(5, 65536));
    // Comes from the 51 given to the gradient point: 65536 * 51 / 255 = 13107.2, rounded to 13107.
    EXPECT_EQ(*sequence.find(4), Values(5, 13107));

    // A period shorter than the palette collapses every palette to one colour, held whole.
    p.cycleValue = 30;
    // 30 ms is 3 ticks, too few to give each of the four colours a tick of its own. With one
    // colour left there is nothing to fade to, hence the full hold of 4095.
    const PomaricPattern collapsed = PomaricPattern::build(p, QSize(3, 4), 10000, true);
    EXPECT_EQ(collapsed.period, 3);
    EXPECT_EQ(collapsed.paletteLength, 1);
    EXPECT_EQ(collapsed.hold, 4095);
    EXPECT_EQ(collapsed.palettes[0].size(), 1u);

    // The preview's form: no duration in count mode gives a period of 1.
    p.timeFlag = false;
    p.cycleValue = 5;
    // With timeFlag clear, cycleValue is a count of cycles within the duration. A duration of 0
    // would give a period of 0, so it is raised to 1, and phaseOf still has a valid period to work
    // with.
    const PomaricPattern preview = PomaricPattern::build(p, QSize(3, 4), 0, true);
    EXPECT_EQ(preview.period, 1);
    EXPECT_EQ(preview.phaseOf(0), 0);
}

TEST_F(PomaricPresetTest, PixelsReferToTheirCellsPaletteWithItsPhase)
{
    TimelineFragment element = fragment(214);
    payload<DotPatternParameters>(element) = templateParameters();
    element.timelineEl().firstValue = 2;
    PomaricPreset renderer;
    LookAccumulator accumulator;
    ASSERT_TRUE(renderer.prepare(element, QSize(7, 9), accumulator));
    // The accumulator started empty, so here palette and sequence indices are the same, and
    // palette 4 is sequence 4 below.
    ASSERT_EQ(accumulator.sequences().size(), 6u);
    // Give slot 0 a known value: palette 40000 mod 6 = 4, phase 6000 x 40000 / 65535 = 3662.
    renderer.pattern.cellValues[0] = 40000;
    // Keeps pixel (1, 1) in slot 0, whatever split bits 40000 carries.
    renderer.pattern.splitDepth = 0;
    renderer.renderElement(1, 1, 9, modelElement(FixtureModelElement::CmyMixing, true), 77, 10000, 5, 6,
                           accumulator);
    // Column 9 is the first one past the three cells of width 3, so cellIndex returns -1 for it.
    renderer.renderElement(9, 0, 10, modelElement(FixtureModelElement::CmyMixing, true), 77, 10000, 5, 6,
                           accumulator);
    // The CMY model element yields five elements, one for each of the value lists 0 to 4 that a
    // palette's sequence holds.
    EXPECT_EQ(writtenOf(accumulator), (std::vector<Written>{{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}}))
        << "a pixel outside the grid gets nothing";
    for (const Lkel& e : elementsOf(accumulator)) {
        EXPECT_EQ(e.getType(), Lkel::LKEL_SEQUENCE_REF);
        EXPECT_EQ(e.sequenceReferenceId(), 4u);
        // The first word packs the element number 9 in the low bits, the 77 passed to
        // renderElement from bit 16, and the timeline element's firstValue of 2 from bit 28.
        EXPECT_EQ(e.words[0], 9u | 77u << 16 | 2u << 28);
        // 6000 and 3662 share one decimal exponent: 600 and 366.
        EXPECT_EQ(e.valueA(), 600u);
        EXPECT_EQ(e.valueB(), 366u);
        EXPECT_EQ(e.exponent(), 1u);
        EXPECT_EQ(e.valueC(), 2047u);
    }
}

// A cell's reference is worked out for its first pixel and kept for the others; a cell
// value changed after that is read again.
TEST_F(PomaricPresetTest, AChangedCellValueIsReadAgain)
{
    TimelineFragment element = fragment(214);
    payload<DotPatternParameters>(element) = templateParameters();
    PomaricPreset renderer;
    LookAccumulator first;
    ASSERT_TRUE(renderer.prepare(element, QSize(7, 9), first));
    renderer.pattern.splitDepth = 0;
    const int32_t slot = PomaricPattern::cellIndex(renderer.pattern, 1, 1);
    ASSERT_GE(slot, 0);
    // If the seed had already produced 40000, the change below would change nothing and the test
    // would pass without proving anything.
    ASSERT_NE(renderer.pattern.cellValues[size_t(slot)], 40000u);
    // Makes the renderer work out and keep this cell's reference, so that the second call has an
    // outdated one to notice.
    renderer.renderElement(1, 1, 9, modelElement(FixtureModelElement::CmyMixing, true), 77, 10000, 5, 6, first);
    // Palette 40000 mod 6 = 4, phase 6000 x 40000 / 65535 = 3662, as the slot 0 case above.
    renderer.pattern.cellValues[size_t(slot)] = 40000;
    // A fresh accumulator keeps the first call's elements out of the checks. The sequences stay in
    // the first one, and only their indices are compared.
    LookAccumulator second;
    renderer.renderElement(1, 1, 9, modelElement(FixtureModelElement::CmyMixing, true), 77, 10000, 5, 6, second);
    ASSERT_EQ(elementsOf(second).size(), 5u);
    for (const Lkel& e : elementsOf(second)) {
        EXPECT_EQ(e.sequenceReferenceId(), renderer.pattern.sequenceIndices[4]);
        EXPECT_EQ(e.valueA(), 600u);
        EXPECT_EQ(e.valueB(), 366u);
        EXPECT_EQ(e.exponent(), 1u);
    }
}

TEST_F(PomaricPresetTest, VisitingOrderDoesNotChangeTheElements)
{
    // Each run has its own renderer and accumulator, so no kept cell reference passes from one
    // order to the other. Going backwards, a cell is first met at its last pixel, which must give
    // the same reference as its first.
    const auto render = [&](bool backwards) {
        TimelineFragment element = fragment(214);
        payload<DotPatternParameters>(element) = templateParameters();
        PomaricPreset renderer;
        LookAccumulator accumulator;
        EXPECT_TRUE(renderer.prepare(element, QSize(7, 9), accumulator));
        for (int32_t i = 0; i < 63; ++i) {
            // Counts the 7 x 9 = 63 pixels row by row, so that pixel % 7 is x and pixel / 7 is y;
            // backwards, i = 0 is pixel 62 at (6, 8).
            const int32_t pixel = backwards ? 62 - i : i;
            renderer.renderElement(pixel % 7, pixel / 7, uint32_t(pixel), modelElement(0), 0, 10000, 0, 0,
                                   accumulator);
        }
        return elementsOf(accumulator);
    };
    const std::vector<Lkel> forwards = render(false);
    const std::vector<Lkel> backwards = render(true);
    ASSERT_EQ(forwards.size(), 63u);
    // Comparing by position relies on elementsOf returning the elements in an order that does not
    // depend on when they were rendered.
    for (size_t i = 0; i < forwards.size(); ++i)
        EXPECT_EQ(std::memcmp(&forwards[i], &backwards[i], sizeof(Lkel)), 0) << "pixel " << i;
}

// A size of 0 describes no pattern: nothing is divided by it and nothing is rendered.
TEST_F(PomaricPresetTest, SizesOfZeroAreRefused)
{
    addFixture(1, 100);
    addFixture(2, 102);
    addMatrix(8, 1, {100, 101, 102, 103});
    struct Row
    {
        const char* what;
        void (*change)(DotPatternParameters&);
    };
    const Row rows[] = {
        {"palette size 0", [](DotPatternParameters& p) { p.firstByte = 0; }},
        {"palette count 0", [](DotPatternParameters& p) { p.secondByte = 0; }},
        {"cell width 0", [](DotPatternParameters& p) { p.width = 0; }},
        {"cell height 0", [](DotPatternParameters& p) { p.height = 0; }},
    };
    for (const Row& row : rows) {
        DotPatternParameters p = templateParameters();
        row.change(p);
        const PomaricPattern pattern = PomaricPattern::build(p, QSize(4, 1), 10000, true);
        EXPECT_FALSE(pattern.isValid()) << row.what;
        // An invalid pattern must answer -1 before it divides by the cell size or wraps by the
        // slot count, even for pixel (0, 0).
        EXPECT_EQ(PomaricPattern::cellIndex(pattern, 0, 0), -1) << row.what;

        TimelineFragment element = fragment(214);
        payload<DotPatternParameters>(element) = p;
        element.timelineEl().linkedRows = {FixOrGroupKey::pixelMatrix(8)};
        LookAccumulator accumulator;
        // Goes through the whole accumulation path, to show that a refused pattern leaves behind
        // neither elements nor unused palette sequences.
        accumulateActive(element, accumulator);
        EXPECT_EQ(accumulator.count(), 0) << row.what;
        EXPECT_TRUE(accumulator.sequences().empty()) << row.what;
    }

    // The same matrix with valid sizes must render, which proves that the zero counts above come
    // from the sizes and not from a matrix that was never found.
    TimelineFragment element = fragment(214);
    payload<DotPatternParameters>(element) = templateParameters();
    element.timelineEl().linkedRows = {FixOrGroupKey::pixelMatrix(8)};
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);
    EXPECT_EQ(accumulator.count(), 12) << "the template's set renders every pixel of the matrix";
    EXPECT_EQ(accumulator.sequences().size(), 6u);
}

} // namespace PomaricPresetTests
