#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QSize>

#include "programming/presets/pomaric_pattern.h"

class FixtureModelElement;
struct EntryChannels;
class LookAccumulator;
class TimelineFragment;

// Kind 214 (Pomaric): the pixels of a matrix show the cells of a Pomaric pattern, every
// cell stepping through one of the pattern's palettes with its own phase. Each palette is
// one value sequence; each pixel refers to its cell's.
class PomaricPreset
{
public:
    // Registers the palettes' sequences, so the accumulator must exist before. False for a
    // parameter set that describes no pattern (a size of 0).
    bool prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator);
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    PomaricPattern pattern;
    // The pattern's cells for the frame's pixels.
    PomaricCellLookup cells;

private:
    // Words 1 to 3 of a cell's sequence reference (with function 0), worked out for the
    // first of its pixels and kept for the others: its palette, phase and their decimal
    // exponent take divisions the cell's pixels would each repeat. Kept with the cell value
    // they came from, so that a slot whose value has changed since is worked out again
    // (the pattern's period, hold and sequences stay as prepare left them).
    struct SlotReference
    {
        static constexpr uint32_t UNKNOWN = 0xFFFFFFFFu;
        uint32_t value = UNKNOWN;
        uint32_t words[3] = {0, 0, 0};
    };
    std::vector<SlotReference> m_references;
};
