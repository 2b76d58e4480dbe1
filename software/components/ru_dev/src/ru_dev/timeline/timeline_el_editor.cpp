/*
 * Keeps the set of selected timeline elements and turns a mouse drag on them into one edit of
 * their times. Every selection change goes through announceSelection, and a change of timeline
 * empties the selection, since its bits are element ids of the old timeline. A drag runs from
 * beginDrag, which fixes the limits for the whole selection, through updateDrag, which alters only
 * a shared delta, to finishDrag or cancelDrag. Times are read from the row model throughout, and
 * the edit functions at the end change nothing in this base.
 */
#include "ru_dev/timeline/timeline_el_editor.h"

#include "ru_dev/timeline/timeline_element_searches.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "programming/timeline.h"
#include "ru_dev/timeline/quantise_time.h"
#include "ru_dev/timeline/timeline_row_model.h"

using std::chrono::milliseconds;

// --- Selected elements ----------------------------------------------------------------

const TimelineFragment* SelectedElementIterator::operator*() const
{
    return m_timeline && m_position != npos ? m_timeline->element(uint32_t(m_position)) : nullptr;
}

// Unlike operator*, which gives null at the end or without a timeline, this returns a reference
// and so has to throw there.
const TimelineEl& SelectedElementIterator::elementData() const
{
    if (!m_timeline || m_position == npos)
        throw std::runtime_error("element doesn't exist");
    return m_timeline->elementData(uint32_t(m_position));
}

SelectedElementIterator& SelectedElementIterator::operator++()
{
    // Running off the end, or having no selection to walk, parks the iterator at npos, where
    // further increments leave it. With a selection of size 8, position 7 goes straight to npos
    // without a search.
    if (!m_selection || m_selection->empty() || m_position == npos || m_position + 1 >= m_selection->size()) {
        m_position = npos;
        return *this;
    }
    const size_t next = m_selection->find_next(size_t(m_position));
    m_position = next == bitvector::npos ? npos : uint64_t(next);
    return *this;
}

// --- Drag operations ------------------------------------------------------------------

ElementTimes TimelineElEditor::MoveOperation::target(uint32_t id, const TimelineElEditor& editor, int64_t delta) const
{
    // Both times shift by the same delta, so the length is kept: 1000 to 3000 with delta -200
    // becomes 800 to 2800. The two edge operations shift one time and leave the other as the model
    // has it.
    return {id, editor.elementStart(id).count() + delta, editor.elementEnd(id).count() + delta};
}

ElementTimes TimelineElEditor::SetStartOperation::target(uint32_t id, const TimelineElEditor& editor,
                                                         int64_t delta) const
{
    return {id, editor.elementStart(id).count() + delta, editor.elementEnd(id).count()};
}

ElementTimes TimelineElEditor::SetEndOperation::target(uint32_t id, const TimelineElEditor& editor,
                                                       int64_t delta) const
{
    return {id, editor.elementStart(id).count(), editor.elementEnd(id).count() + delta};
}

// --- TimelineElEditor -----------------------------------------------------------------

TimelineElEditor::TimelineElEditor(TimelineRowModel* model, QObject* parent) : QObject(parent), m_model(model)
{
    connect(m_model, &TimelineRowModel::timelineChanged, this, &TimelineElEditor::handleTimelineChanged);
}

TimelineElEditor::~TimelineElEditor() = default;

// Reserves a run of consecutive numbers and returns the first. If the counter stands at 3, a
// request for 2 returns 3, the caller owns 3 and 4, and the next request starts at 5.
int32_t TimelineElEditor::takeMergeKinds(int32_t count)
{
    const int32_t first = m_mergeKinds;
    m_mergeKinds += count;
    return first;
}

// Needs a drag in progress. The delta is added to the times the model holds now, so those must
// stay as they were at beginDrag until the targets are taken.
ElementTimes TimelineElEditor::dragTarget(uint32_t id) const
{
    const AbstractDragOperation& operation = dragOperation();
    return operation.target(id, *this, operation.delta);
}

int32_t TimelineElEditor::timelineId() const
{
    return m_model->timelineId();
}

milliseconds TimelineElEditor::elementStart(uint32_t id) const
{
    return m_model->elementStart(id);
}

milliseconds TimelineElEditor::elementEnd(uint32_t id) const
{
    return m_model->elementEnd(id);
}

milliseconds TimelineElEditor::elementFadeTime(uint32_t id) const
{
    return m_model->elementFadeTime(id);
}

milliseconds TimelineElEditor::elementReleaseTime(uint32_t id) const
{
    return m_model->elementReleaseTime(id);
}

const TimelineEl& TimelineElEditor::elementData(uint32_t id) const
{
    return m_model->elementData(id);
}

SelectedElementRange TimelineElEditor::selectedElements() const
{
    // The bit set and the iterator each have their own npos, so an empty selection is translated
    // here and gives an empty range. The iterators point at m_selection itself, not at a copy.
    const size_t first = m_selection.find_first();
    const uint64_t position = first == bitvector::npos ? SelectedElementIterator::npos : uint64_t(first);
    return SelectedElementRange(SelectedElementIterator(m_model->timeline(), &m_selection, position),
                                SelectedElementIterator());
}

// --- Selection ------------------------------------------------------------------------

void TimelineElEditor::announceSelection()
{
    // Slots connected directly to the signal run before the editor's own hook.
    emit selectionChanged();
    onSelectionChanged();
}

void TimelineElEditor::select(uint32_t id, int flags)
{
    // The flags are applied in the order clear, select, deselect, so SELECT | CLEAR leaves just
    // this id selected. The bit set grows when an id lies past its end.
    if (flags & CLEAR)
        m_selection.reset();
    if (flags & SELECT) {
        if (id >= m_selection.size())
            m_selection.resize(size_t(id) + 1);
        m_selection.set(id);
    }
    if ((flags & DESELECT) && id < m_selection.size())
        m_selection.reset(id);
    announceSelection();
}

void TimelineElEditor::setSelection(const bitvector& ids)
{
    m_selection = ids;
    announceSelection();
}

void TimelineElEditor::clearSelection()
{
    m_selection.reset();
    announceSelection();
}

void TimelineElEditor::selectAll()
{
    m_selection = m_model->elementIds();
    announceSelection();
}

void TimelineElEditor::deselect(const bitvector& ids)
{
    // Ids come in ascending order, so the loop can stop at the first one past the end of the
    // selection; none after it can be selected.
    for (size_t id = ids.find_first(); id != bitvector::npos && id < m_selection.size(); id = ids.find_next(id))
        m_selection.reset(id);
    announceSelection();
}

void TimelineElEditor::handleTimelineChanged()
{
    // Tests the size and not the set bits, so a selection that has room for ids but holds none is
    // still replaced and announced.
    if (m_selection.size() != 0) {
        m_selection = bitvector();
        announceSelection();
    }
    onTimelineChanged();
}

// --- Dragging -------------------------------------------------------------------------

const TimelineElEditor::AbstractDragOperation& TimelineElEditor::dragOperation() const
{
    // The lambda names its return type because std::visit needs the same type from each
    // alternative, and a deduced one would be a copy. The reference is good only until m_drag is
    // assigned or reset.
    return std::visit([](const auto& operation) -> const AbstractDragOperation& { return operation; }, *m_drag);
}

TimelineElEditor::AbstractDragOperation& TimelineElEditor::dragOperation()
{
    return std::visit([](auto& operation) -> AbstractDragOperation& { return operation; }, *m_drag);
}

int32_t TimelineElEditor::earliestStartingElementId() const
{
    const SelectedElementRange range = selectedElements();
    const SelectedElementIterator found = findEarliestStartingElement(range);
    return found == range.end() ? -1 : int32_t(found.elementId());
}

int32_t TimelineElEditor::latestEndingElementId() const
{
    const SelectedElementRange range = selectedElements();
    const SelectedElementIterator found = findLatestEndingElement(range);
    return found == range.end() ? -1 : int32_t(found.elementId());
}

int64_t TimelineElEditor::shortestSelectedLength() const
{
    const SelectedElementRange range = selectedElements();
    const SelectedElementIterator found = findShortestElement(range);
    if (found == range.end())
        return 0;
    const TimelineFragment* element = *found;
    return int64_t(int32_t(element->getEnd() - element->getStart()));
}

// Works out how far the shared delta may go either way before any element of the selection hits a
// limit. A hit on anything but an edge or the body starts nothing.
void TimelineElEditor::beginDrag(const Hit& hit)
{
    if (hit.part != Hit::StartEdge && hit.part != Hit::Body && hit.part != Hit::EndEdge)
        return;
    // Grabbing an unselected element makes it the whole selection; grabbing a selected one keeps
    // the others, which are then dragged along.
    if (!isSelected(hit.elementId))
        select(hit.elementId, SELECT | CLEAR);

    constexpr int64_t NONE = std::numeric_limits<int64_t>::max();
    // The selection's bounds come from the searches, which pass over elements that are gone.
    const int32_t earliest = earliestStartingElementId();
    const int32_t latest = latestEndingElementId();
    const int64_t earliestStart = earliest < 0 ? 0 : elementStart(uint32_t(earliest)).count();
    // With no element found, the start falls back to 0 and the end to the timeline's length, which
    // leaves a body drag no room on either side.
    const int64_t latestEnd = latest < 0 ? m_model->timelineLength().count() : elementEnd(uint32_t(latest)).count();
    const int64_t shortest = shortestSelectedLength();
    int64_t roomBefore = NONE;
    int64_t roomAfter = NONE;
    for (size_t id = m_selection.find_first(); id != bitvector::npos; id = m_selection.find_next(id)) {
        const uint32_t elementId = uint32_t(id);
        const int64_t start = elementStart(elementId).count();
        const int64_t end = elementEnd(elementId).count();
        // The free time before and after this element in each of its rows.
        int64_t before = start;
        // The timeline's own ends are the first limit. Edge drags are narrowed further by the
        // neighbours in each linked row: a start at 5000 with a previous end at 4200 has 800
        // before it.
        int64_t after = m_model->timelineLength().count() - end;
        for (const FixOrGroupKey& key : elementData(elementId).linkedRows) {
            if (hit.part == Hit::StartEdge)
                before = std::min(before, start - m_model->previousEndBefore(key, milliseconds(start)).count());
            else if (hit.part == Hit::EndEdge)
                after = std::min(after, m_model->nextStartAfter(key, milliseconds(end)).count() - end);
        }
        // All elements share one delta, so the tightest one sets the limit for the whole
        // selection.
        roomBefore = std::min(roomBefore, before);
        roomAfter = std::min(roomAfter, after);
    }
    const int64_t start = elementStart(hit.elementId).count();
    const int64_t end = elementEnd(hit.elementId).count();
    // Assigned whole: an operation of another kind goes, one of the same kind is replaced.
    switch (hit.part) {
    case Hit::StartEdge:
        // Going later, a start edge stops where the shortest selected element would reach
        // MIN_LENGTH.
        m_drag = DragOperation(std::in_place_type<SetStartOperation>, this, start, -roomBefore,
                               shortest - MIN_LENGTH);
        break;
    case Hit::Body:
        // A body drag is limited by the timeline alone, not by neighbours in the rows. With the
        // earliest start at 2000, the delta can't go below -2000.
        m_drag = DragOperation(std::in_place_type<MoveOperation>, this, start, -earliestStart,
                               m_model->timelineLength().count() - latestEnd);
        break;
    case Hit::EndEdge:
        // The lower limit mirrors that of the start edge: the end may come back only until the
        // shortest element is MIN_LENGTH long.
        m_drag = DragOperation(std::in_place_type<SetEndOperation>, this, end, MIN_LENGTH - shortest, roomAfter);
        break;
    }
}

milliseconds TimelineElEditor::snapTime(milliseconds t, double pixelsPerMs) const
{
    // A boundary close enough on screen wins over the grid; otherwise the time is first clamped to
    // the timeline and then quantised.
    if (isSnapEnabled()) {
        const milliseconds boundary = m_model->nearestBoundary(t, std::nullopt, false);
        if (TimelineRowModel::isWithinSnapDistance(t, boundary, pixelsPerMs))
            return boundary;
    }
    return quantiseTime(m_model->clampToTimeline(t), pixelsPerMs);
}

// The requested delta counts from the anchor, the grabbed time at the start of the drag, and not
// from the last update. With anchor 1000, a request of 130 that snaps to 1150 gives delta 150; a
// maxDelta of 100 cuts it to 100, and 1100 is returned. The limits come last, so the result may
// lie off the snapped time. Needs a drag in progress.
milliseconds TimelineElEditor::updateDrag(milliseconds requestedDelta, double pixelsPerMs)
{
    AbstractDragOperation& operation = dragOperation();
    const milliseconds t = snapTime(milliseconds(operation.anchor) + requestedDelta, pixelsPerMs);
    operation.delta = std::clamp(t.count() - operation.anchor, operation.minDelta, operation.maxDelta);
    return milliseconds(operation.anchor + operation.delta);
}

void TimelineElEditor::finishDrag()
{
    if (!m_drag)
        return;
    std::vector<ElementTimes> targets;
    // The targets and the kind have to be read before the reset below, as both come from m_drag.
    for (size_t id = m_selection.find_first(); id != bitvector::npos; id = m_selection.find_next(id))
        targets.push_back(dragTarget(uint32_t(id)));
    const size_t kind = m_drag->index();
    // Cleared first, so the edit and whatever it sets off run with no drag in progress.
    m_drag.reset();
    // The cases are positions in the DragOperation variant; reordering its alternatives would send
    // a drag to the wrong edit.
    switch (kind) {
    case 0:
        moveElements(targets);
        break;
    case 1:
        setStartTimes(targets);
        break;
    case 2:
        setEndTimes(targets);
        break;
    }
}

void TimelineElEditor::cancelDrag()
{
    // Nothing to undo: a drag changes only its own delta until it is finished.
    m_drag.reset();
}

// --- The base's edits -----------------------------------------------------------------

bool TimelineElEditor::isSnapEnabled() const
{
    // With snapping off, snapTime goes straight to clamping and quantising.
    return false;
}

void TimelineElEditor::modifyElements(const QString&, const std::function<void(unsigned, TimelineEl&)>&, int) {}

bool TimelineElEditor::setStartTime(int)
{
    return false;
}

bool TimelineElEditor::setEndTime(int)
{
    return false;
}

bool TimelineElEditor::setLength(int)
{
    return false;
}

bool TimelineElEditor::setFadeTime(int)
{
    return false;
}

bool TimelineElEditor::setReleaseTime(int)
{
    return false;
}

void TimelineElEditor::onTimelineChanged() {}

void TimelineElEditor::onSelectionChanged() {}

// finishDrag ignores the result of this and the two functions below; false here means that no edit
// was made.
bool TimelineElEditor::moveElements(const std::vector<ElementTimes>&)
{
    return false;
}

bool TimelineElEditor::setStartTimes(const std::vector<ElementTimes>&)
{
    return false;
}

bool TimelineElEditor::setEndTimes(const std::vector<ElementTimes>&)
{
    return false;
}
