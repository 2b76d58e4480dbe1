#include "programming/presets/pomaric_preset.h"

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
    cells = PomaricCellLookup(pattern);
    PomaricPattern::addSequences(pattern, accumulator);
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
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    SequenceElement::setReference(element, pattern.sequenceIndices[cells.paletteOf(pattern, cell)], pattern.period,
                                  pattern.phaseOf(cell), pattern.hold);
    SequenceElement::addReferences(element, channels, duration, accumulator);
}
