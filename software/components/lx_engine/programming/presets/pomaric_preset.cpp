/*
 * Turns one Pomaric timeline element into look elements, one per pixel that lies in the pattern's
 * grid. prepare builds the pattern from the element's parameter record, then the cell lookup, the
 * sequences and an empty cache of reference words; renderElement finds a pixel's cell and points
 * its look element at that cell's palette sequence. Both work on the same pattern, so prepare must
 * have succeeded before pixels are rendered.
 */
#include "programming/presets/pomaric_preset.h"

#include <algorithm>

#include <QtCore/QDebug>

#include "framebuilding/entry_channels.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/presets/sequence_element.h"
#include "programming/timeline_fragment.h"

bool PomaricPreset::prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const DotPatternParameters* p = record.value.record<DotPatternParameters>();
    if (!p)
        return false;
    pattern = PomaricPattern::build(*p, matrixSize, fragment.getEnd() - fragment.getStart(), true);
    if (!pattern.isValid()) {
        qWarning("Pomaric element %u describes no pattern: palette size %u, palette count %u, cell %u x %u",
                 unsigned(fragment.getId()), unsigned(pattern.paletteSize), unsigned(pattern.paletteCount),
                 unsigned(pattern.cellWidth), unsigned(pattern.cellHeight));
        return false;
    }
    lookFlags = uint32_t(record.firstValue);
    // The lookup copies its divisors and counts from the pattern, so it can only be made once
    // build has filled them in.
    cells = PomaricCellLookup(pattern, matrixSize);
    // Fills pattern.sequenceIndices, which renderElement reads for each cell it meets for the
    // first time.
    PomaricPattern::addSequences(pattern, accumulator);
    // One entry per slot. Cell values are drawn from 0 to 65535, so none equals UNKNOWN and the
    // first pixel of a cell always works its words out.
    m_references.assign(pattern.cellValues.size(), SlotReference());
    return true;
}

void PomaricPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    renderElement(x, y, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

// Called for every element: what it calls is inlined, so that the element stays in
// registers while it is built.
[[gnu::flatten]]
void PomaricPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    const int32_t cell = cells.cellIndex(pattern, x, y);
    if (cell < 0)
        return;
    // begin leaves words 1 to 3 clear and the reference sets nothing else: the reference
    // set on a clear element gives those words for every pixel of the cell.
    const uint32_t value = pattern.valueAt(cell);
    SlotReference& reference = m_references[size_t(cell)];
    if (reference.value != value) [[unlikely]] {
        Lkel cleared;
        SequenceElement::setReference(cleared, pattern.sequenceIndices[cells.paletteOf(pattern, cell)], pattern.period,
                                      pattern.phaseOf(cell), pattern.hold);
        reference.value = value;
        // The source range ends before word 4, so exactly words 1 to 3 are kept, shifted down to
        // indices 0 to 2.
        std::copy(cleared.words + 1, cleared.words + 4, reference.words);
    }
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    element.words[1] = reference.words[0];
    element.words[2] = reference.words[1];
    element.words[3] = reference.words[2];
    SequenceElement::addReferences(element, channels, duration, accumulator);
}
