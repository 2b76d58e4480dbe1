#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QSize>

#include "core/rgb_data.h"
#include "framebuilding/fixed_divisor.h"
#include "programming/colour_gradient.h"

class LookAccumulator;
struct DotPatternParameters;

namespace pomaric_pattern_detail {
// Column d and row f paired into one number (Cantor pairing).
inline int64_t pairing(int64_t d, int64_t f)
{
    return f + (d + f) * (d + f + 1) / 2;
}
} // namespace pomaric_pattern_detail

// The Pomaric pattern of a pixel matrix: the matrix is cut into cells of cellWidth x
// cellHeight pixels, a cell may be halved up to splitDepth times, and every resulting
// cell shows one of paletteCount palettes of paletteSize colours sampled from a gradient,
// stepping through them with its own phase. Everything random is drawn from the seed, so
// one parameter set and matrix size always give the same pattern, whatever order its
// pixels are visited in.
//
// The renderer of kind 214 builds it for a timeline element; the preset's preview builds
// it with duration 0 and draws it at time 0: a pixel's slot is cellIndex, its palette is
// palettes[cellValues[slot] % paletteCount], its phase trunc(period x value / 65535) mod
// period, and the colour shown at time 0 is the palette's entry
// (phase x paletteLength) / period.
struct PomaricPattern
{
    // Builds the pattern of a parameter set for a matrix of matrixSize pixels and an element
    // of durationMs (the period in count mode). With normalise the palette colours are
    // taken at full brightness and their brightness kept apart (the renderers' form).
    // A set whose paletteSize, paletteCount, cellWidth or cellHeight is 0 describes no
    // pattern: the result is not valid, and every pixel lies outside its grid.
    static PomaricPattern build(const DotPatternParameters& parameters, const QSize& matrixSize, int32_t durationMs,
                                bool normalise);
    // The slot of the cell that shows pixel (x, y), after the cell's splits; -1 for a pixel
    // outside the grid (or of a pattern that is not valid).
    static int32_t cellIndex(const PomaricPattern& pattern, int32_t x, int32_t y);
    // Registers one closed value sequence per palette with the accumulator and keeps its
    // index in sequenceIndices: per colour its brightness (function 0), the cyan, magenta
    // and yellow of the colour (functions 1 to 3) and its colour temperature (function 4).
    static void addSequences(PomaricPattern& pattern, LookAccumulator& accumulator);

    bool isValid() const { return valid; }
    // The value drawn for a slot that cellIndex gave.
    uint32_t valueAt(int32_t slot) const { return cellValues[size_t(slot)]; }
    // The palette of a slot's cell: its value modulo the palette count.
    uint32_t paletteOf(int32_t slot) const { return valueAt(slot) % paletteCount; }
    // A cell's phase in the period (10 ms ticks): trunc(period x value / 65535) mod period.
    int32_t phaseOf(int32_t slot) const
    {
        // Values up to 65535 give a product within the period: the division it needs only
        // for larger ones is skipped.
        const int64_t product = int64_t(period) * valueAt(slot) / 65535;
        return int32_t(product >= 0 && product < period ? product : product % period);
    }

    // Copies of the parameter set.
    ColourGradient gradient;
    uint8_t cycleTimeMode = 0;
    uint32_t speed = 0;
    // Milliseconds of every step spent changing to the next colour.
    int32_t fade = 0;
    uint8_t paletteSize = 0;
    uint8_t paletteCount = 0;
    uint8_t cellWidth = 0;
    uint8_t cellHeight = 0;
    uint8_t splitDepth = 0;
    uint16_t seed = 0;

    bool valid = false;
    // Cells across and down; the last of each may be partial.
    int32_t columns = 0;
    int32_t rows = 0;
    // The number of slots of the column-and-row pairing the cells are numbered by.
    int32_t diagonalCount = 0;
    // Colours per palette: paletteSize, or 1 when the period is shorter than a step each.
    int32_t paletteLength = 0;
    // One random value 0..65535 per slot.
    std::vector<uint32_t> cellValues;
    // paletteCount palettes of paletteLength colours, with each colour's brightness (16.16).
    std::vector<std::vector<RGBData>> palettes;
    std::vector<std::vector<uint32_t>> brightness;
    // The sequence of each palette, once addSequences has run.
    std::vector<uint32_t> sequenceIndices;
    // In 10 ms ticks.
    int32_t period = 1;
    // 0..4095 of a step spent on its colour.
    int32_t hold = 4095;
};

// PomaricPattern::cellIndex and paletteOf for the pixels of one frame: the divisions by the
// cell sizes (and their halves), the slot count and the palette count are worked out once
// from a pattern and then done by multiplying; made with the matrix size, the cell column
// and row of every pixel column and row and the halves it lies in are looked up. Asked
// with the pattern it was made from (its cell values and split depth may change in
// between, its sizes and counts not).
class PomaricCellLookup
{
public:
    PomaricCellLookup() = default;
    explicit PomaricCellLookup(const PomaricPattern& pattern);
    PomaricCellLookup(const PomaricPattern& pattern, const QSize& matrixSize);

    // What PomaricPattern::cellIndex gives.
    int32_t cellIndex(const PomaricPattern& pattern, int32_t x, int32_t y) const;
    // What pattern.paletteOf gives.
    uint32_t paletteOf(const PomaricPattern& pattern, int32_t slot) const
    {
        return uint32_t(m_palettes.remainder(pattern.cellValues[size_t(slot)]));
    }

private:
    // A cell size is at most 255, so it halves to 0 within eight splits.
    static constexpr uint32_t HALVINGS = 8;

    // A pixel column's cell column and, in bit k, whether it lies in the near half of its
    // cell's width halved k times (the same for rows and heights).
    struct AxisCell
    {
        int64_t cell = 0;
        uint32_t nearHalves = 0;
    };
    static std::vector<AxisCell> axisCells(int32_t pixels, const FixedDivisor* sizes, uint8_t cellSize);

    // The steps of PomaricPattern::cellIndex from the pixel's cell column d and row f on;
    // nearX(k) and nearY(k) tell whether the pixel lies in the near half of the cell's width
    // or height halved k times.
    template <class NearX, class NearY>
    int32_t splitCell(const PomaricPattern& pattern, int64_t d, int64_t f, NearX nearX, NearY nearY) const;

    // The cell width and height halved 0..7 times.
    FixedDivisor m_widths[HALVINGS];
    FixedDivisor m_heights[HALVINGS];
    FixedDivisor m_slots;
    FixedDivisor m_palettes;
    // Per pixel column and row of the matrix; empty without a matrix size.
    std::vector<AxisCell> m_columns;
    std::vector<AxisCell> m_rows;
};

template <class NearX, class NearY>
inline int32_t PomaricCellLookup::splitCell(const PomaricPattern& pattern, int64_t d, int64_t f, NearX nearX,
                                            NearY nearY) const
{
    using namespace pomaric_pattern_detail;
    if (d >= pattern.columns || f >= pattern.rows)
        return -1;
    // w and h are the cell's size halved `across` and `down` times.
    uint32_t across = 0;
    uint32_t down = 0;
    int64_t slot = pairing(d, f);
    const uint32_t* values = pattern.cellValues.data();
    bool horizontal = pattern.splitDepth > 0 && (values[size_t(slot)] & 2u) != 0;
    for (uint32_t split = 0; split < pattern.splitDepth; ++split) {
        const uint32_t w = uint32_t(pattern.cellWidth) >> across;
        const uint32_t h = uint32_t(pattern.cellHeight) >> down;
        if (w == 0 || h == 0)
            break;
        const uint32_t v = values[size_t(slot)];
        if ((v & 1u) == 0)
            break;
        const bool nearHalf = (v & 4u) != 0;
        if (horizontal) {
            if (nearHalf != nearX(across))
                break;
            ++d;
            ++across;
            horizontal = false;
        } else {
            if (nearHalf != nearY(down))
                break;
            ++f;
            ++down;
            horizontal = true;
        }
        // Only a half at the grid's far edge pairs past the slot count.
        const uint64_t paired = uint64_t(pairing(d, f));
        slot = int64_t(paired < m_slots.divisor() ? paired : m_slots.remainder(paired));
    }
    return int32_t(slot);
}

inline int32_t PomaricCellLookup::cellIndex(const PomaricPattern& pattern, int32_t x, int32_t y) const
{
    if (!pattern.valid || x < 0 || y < 0)
        return -1;
    if (uint32_t(x) < m_columns.size() && uint32_t(y) < m_rows.size()) {
        const AxisCell& column = m_columns[size_t(x)];
        const AxisCell& row = m_rows[size_t(y)];
        return splitCell(
            pattern, column.cell, row.cell, [&](uint32_t k) { return ((column.nearHalves >> k) & 1u) != 0; },
            [&](uint32_t k) { return ((row.nearHalves >> k) & 1u) != 0; });
    }
    return splitCell(
        pattern, int64_t(m_widths[0].quotient(uint64_t(x))), int64_t(m_heights[0].quotient(uint64_t(y))),
        [&](uint32_t k) { return m_widths[k].remainder(uint64_t(x)) < (uint32_t(pattern.cellWidth) >> k) / 2; },
        [&](uint32_t k) { return m_heights[k].remainder(uint64_t(y)) < (uint32_t(pattern.cellHeight) >> k) / 2; });
}
