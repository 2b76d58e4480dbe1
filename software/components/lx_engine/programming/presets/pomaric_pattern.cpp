#include "programming/presets/pomaric_pattern.h"

#include <algorithm>
#include <utility>

#include "framebuilding/look_accumulator.h"
#include "framebuilding/preset_timing_colour.h"
#include "framebuilding/renderer_random.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/presets/sequence_element.h"

namespace pomaric_pattern_detail {

inline int32_t cellsAcross(int32_t pixels, uint8_t cellSize)
{
    return int32_t((int64_t(std::max(pixels, 0)) + cellSize - 1) / cellSize);
}

} // namespace pomaric_pattern_detail

PomaricPattern PomaricPattern::build(const DotPatternParameters& parameters, const QSize& matrixSize,
                                     int32_t durationMs, bool normalise)
{
    using namespace pomaric_pattern_detail;
    PomaricPattern pattern;
    // The record's i32 holds the fade (ms); its five bytes palette size, palette count, cell
    // width, cell height and split depth; its last u16 the seed.
    pattern.gradient = parameters.gradient;
    pattern.cycleTimeMode = parameters.timeFlag ? 1 : 0;
    pattern.speed = parameters.cycleValue;
    pattern.fade = parameters.i32;
    pattern.paletteSize = parameters.firstByte;
    pattern.paletteCount = parameters.secondByte;
    pattern.cellWidth = parameters.width;
    pattern.cellHeight = parameters.height;
    pattern.splitDepth = parameters.fifthByte;
    pattern.seed = parameters.lastU16;
    // Every size divides the pattern: with one of them 0 there is no pattern.
    if (pattern.paletteSize == 0 || pattern.paletteCount == 0 || pattern.cellWidth == 0 || pattern.cellHeight == 0)
        return pattern;

    const int32_t columns = cellsAcross(matrixSize.width(), pattern.cellWidth);
    const int32_t rows = cellsAcross(matrixSize.height(), pattern.cellHeight);
    const int64_t sum = int64_t(columns) + rows;
    const int64_t diagonalCount = sum * (sum - 1) / 2;
    if (diagonalCount > INT32_MAX)
        return pattern;
    pattern.columns = columns;
    pattern.rows = rows;
    pattern.diagonalCount = int32_t(diagonalCount);

    pattern.period = presetPeriod(pattern.cycleTimeMode, pattern.speed, durationMs);
    const SequenceElement::StepTiming timing =
        SequenceElement::stepTiming(pattern.period, pattern.paletteSize, pattern.fade);
    pattern.paletteLength = int32_t(timing.steps);
    pattern.hold = timing.hold;

    // Palette colours first, palette by palette, then the cell values in slot order.
    MinstdDraws random(pattern.seed == 0 ? 1 : pattern.seed);
    pattern.palettes.assign(pattern.paletteCount, std::vector<RGBData>(size_t(pattern.paletteLength)));
    pattern.brightness.assign(pattern.paletteCount, std::vector<uint32_t>(size_t(pattern.paletteLength)));
    for (size_t palette = 0; palette < pattern.paletteCount; ++palette)
        for (size_t k = 0; k < size_t(pattern.paletteLength); ++k) {
            const uint16_t position = uint16_t(drawRandomInteger(random, 0, 65535));
            // Colours taken as they are keep full intensity.
            uint32_t level = 0x10000;
            pattern.palettes[palette][k] = pattern.gradient.colourAt(position, normalise, &level);
            pattern.brightness[palette][k] = level;
        }
    pattern.cellValues.resize(size_t(pattern.diagonalCount));
    for (uint32_t& value : pattern.cellValues)
        value = uint32_t(drawRandomInteger(random, 0, 65535));
    pattern.sequenceIndices.assign(pattern.paletteCount, 0);
    pattern.valid = true;
    return pattern;
}

int32_t PomaricPattern::cellIndex(const PomaricPattern& pattern, int32_t x, int32_t y)
{
    using namespace pomaric_pattern_detail;
    if (!pattern.valid || x < 0 || y < 0)
        return -1;
    int64_t w = pattern.cellWidth;
    int64_t h = pattern.cellHeight;
    int64_t d = x / w;
    int64_t f = y / h;
    if (d >= pattern.columns || f >= pattern.rows)
        return -1;
    int64_t slot = pairing(d, f);
    // Bit 0 of a value splits its cell, bit 1 halves the width first (else the height), bit
    // 2 splits the half nearer the origin further (else the far half).
    bool horizontal = pattern.splitDepth > 0 && (pattern.cellValues[size_t(slot)] & 2u) != 0;
    for (uint32_t split = 0; split < pattern.splitDepth && w > 0 && h > 0; ++split) {
        const uint32_t v = pattern.cellValues[size_t(slot)];
        if ((v & 1u) == 0)
            break;
        const bool nearHalf = (v & 4u) != 0;
        if (horizontal) {
            if (nearHalf != (x % w < w / 2))
                break;
            ++d;
            w /= 2;
            horizontal = false;
        } else {
            if (nearHalf != (y % h < h / 2))
                break;
            ++f;
            h /= 2;
            horizontal = true;
        }
        // A half's slot may lie past the grid's; it shares the value of the slot it wraps to.
        slot = pairing(d, f) % pattern.diagonalCount;
    }
    return int32_t(slot);
}

void PomaricPattern::addSequences(PomaricPattern& pattern, LookAccumulator& accumulator)
{
    pattern.sequenceIndices.assign(pattern.palettes.size(), 0);
    for (size_t palette = 0; palette < pattern.palettes.size(); ++palette) {
        LookSequence sequence;
        // Each list with room for its colours and the first again, which closes it.
        const size_t length = pattern.palettes[palette].size();
        if (length > 0)
            for (uint32_t function = FxElement::INTENSITY; function <= FxElement::COLOUR_TEMPERATURE; ++function)
                sequence.values[function].reserve(length + 1);
        for (size_t k = 0; k < length; ++k) {
            const RGBData& colour = pattern.palettes[palette][k];
            sequence.appendValue(FxElement::INTENSITY, pattern.brightness[palette][k]);
            sequence.appendValue(FxElement::CYAN, SequenceElement::subtractive(colour.red));
            sequence.appendValue(FxElement::MAGENTA, SequenceElement::subtractive(colour.green));
            sequence.appendValue(FxElement::YELLOW, SequenceElement::subtractive(colour.blue));
            sequence.appendValue(FxElement::COLOUR_TEMPERATURE, colourTemperatureOf(colour));
        }
        pattern.sequenceIndices[palette] = SequenceElement::closeAndRegister(std::move(sequence), accumulator);
    }
}

PomaricCellLookup::PomaricCellLookup(const PomaricPattern& pattern)
{
    for (uint32_t k = 0; k < HALVINGS; ++k) {
        m_widths[k] = FixedDivisor(uint32_t(pattern.cellWidth) >> k);
        m_heights[k] = FixedDivisor(uint32_t(pattern.cellHeight) >> k);
    }
    m_slots = FixedDivisor(uint32_t(std::max(pattern.diagonalCount, 1)));
    m_palettes = FixedDivisor(pattern.paletteCount);
}

PomaricCellLookup::PomaricCellLookup(const PomaricPattern& pattern, const QSize& matrixSize)
    : PomaricCellLookup(pattern)
{
    if (!pattern.valid)
        return;
    m_columns = axisCells(matrixSize.width(), m_widths, pattern.cellWidth);
    m_rows = axisCells(matrixSize.height(), m_heights, pattern.cellHeight);
}

std::vector<PomaricCellLookup::AxisCell> PomaricCellLookup::axisCells(int32_t pixels, const FixedDivisor* sizes,
                                                                     uint8_t cellSize)
{
    std::vector<AxisCell> cells(size_t(std::max(pixels, 0)));
    // Counted along the axis rather than divided: each halved size's remainder steps by one
    // and wraps at the size (a size of 0 divides as 1, as FixedDivisor takes it).
    uint32_t divisors[HALVINGS];
    uint32_t remainders[HALVINGS] = {};
    for (uint32_t k = 0; k < HALVINGS; ++k)
        divisors[k] = sizes[k].divisor();
    int64_t cell = 0;
    for (size_t at = 0; at < cells.size(); ++at) {
        cells[at].cell = cell;
        for (uint32_t k = 0; k < HALVINGS; ++k) {
            if (remainders[k] < (uint32_t(cellSize) >> k) / 2)
                cells[at].nearHalves |= 1u << k;
            if (++remainders[k] == divisors[k])
                remainders[k] = 0;
        }
        if (remainders[0] == 0)
            ++cell;
    }
    return cells;
}
