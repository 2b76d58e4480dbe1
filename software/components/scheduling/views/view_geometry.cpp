/*
 * Maps pointer positions and drags in a schedule grid to items, guide lines, selections and cell
 * ranges. Item hit testing takes logical points, whose whole part is the cell and whose fraction
 * is the place inside it, and uses the view transform for pixel sizes. A press on an item changes
 * the selection at once or leaves an operation pending until it is applied; listeners hear through
 * selectionChanged. A drag remembers the item's original cells and rebuilds a list of rectangles
 * from them. An orientation value decides which axis a range runs along. Click counting and
 * snapping keep their own small state.
 */
#include "views/view_geometry.h"

#include <chrono>
#include <cmath>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include "korvel_widgets/painting/painting_utils.h"
#include "views/item_cache.h"
#include "views/mouse_area_guide.h"
#include "views/view_transform.h"

namespace Scheduling {

namespace Views {

namespace {

// The lane slot across the item band under the offset o, or -1 in a gap, on a boundary
// or before the band.
int slotAt(double offset, double thickness, double spacing)
{
    // One pitch is a lane plus the gap after it. With thickness 10 and spacing 2, offset 13 gives
    // ratio 1.083 and slot 1, while offset 11 gives fraction 0.917, beyond 10/12, and so lies in
    // the gap.
    const double pitch = thickness + spacing;
    if (pitch <= 0)
        return -1;
    const double ratio = offset / pitch;
    const double whole = std::floor(ratio);
    const double fraction = ratio - whole;
    // A negative offset has a negative whole part, so callers must treat any value below 0 as a
    // miss, not just -1.
    return fraction > 0 && fraction < 1 - spacing / pitch ? int(whole) : -1;
}

} // namespace

// Finds the lane across the cell first, then decides whether the margins around the cell count as
// part of the item. The lane arithmetic has to agree with how the renderer places lanes, or clicks
// land on the wrong item.
Item* ItemGeometry::itemAt(const QPointF& logicalPoint) const
{
    if (!m_cache)
        return nullptr;
    if (logicalPoint.x() <= 0 || logicalPoint.y() <= 0)
        return nullptr;
    // Splits the point into cell and fraction: (2.25, 7.5) is cell (2, 7), a quarter across and
    // half way down.
    const QPoint cell(int(std::floor(logicalPoint.x())), int(std::floor(logicalPoint.y())));
    const double fx = logicalPoint.x() - cell.x();
    const double fy = logicalPoint.y() - cell.y();
    const std::vector<Item*> lanes = m_cache->lanesAt(cell);
    if (lanes.empty())
        return nullptr;

    const bool lanesAcross = m_cache->laneOrientation() == 1; // side by side: time runs down
    // Without a transform a cell counts as 1 by 1 with no margins or spacing, so the arithmetic
    // below still works on plain fractions.
    const QSizeF cellSize = m_transform ? m_transform->cellPixelSize() : QSizeF(1, 1);
    const QMarginsF margins = m_transform ? m_transform->scaledMargins() : QMarginsF();
    const double spacing = m_transform ? m_transform->scaledLaneSpacing() : 0.0;
    const double usable = m_transform ? m_transform->innerCellSize(lanesAcross ? Qt::Horizontal : Qt::Vertical)
                                      : (lanesAcross ? cellSize.width() : cellSize.height());
    // Measured from the inner edge of the margin, since lanes start there; a point inside the
    // leading margin gives a negative offset and no slot.
    const double offset = lanesAcross ? cellSize.width() * fx - margins.left() : cellSize.height() * fy - margins.top();
    const bool fixedThickness = m_transform && m_transform->isLaneStretchingOff();
    const bool limited = m_transform && m_transform->lanesLimited();

    int k = -1;
    if (!fixedThickness) {
        // The renderer shares the band among the lanes that fit.
        const int n = std::min<int>(int(lanes.size()), limited ? m_transform->lanesThatFit() : int(lanes.size()));
        if (n >= 1)
            k = slotAt(offset, (usable - (n - 1) * spacing) / n, spacing);
    } else {
        const double thickness = m_transform->scaledLaneExtent();
        k = slotAt(offset, thickness, spacing);
        if (limited && k >= 0) {
            // Drops a lane that would be cut off. With 50 usable pixels, thickness 20 and spacing
            // 2, fitting is 52 / 22 = 2.36: lane 1 leaves 1.36 and counts, lane 2 leaves 0.36 and
            // does not.
            const double fitting = (usable + spacing) / (thickness + spacing);
            if (fitting - k < 1)
                k = -1;
        }
    }
    // The slot can lie past the last lane, and a lane can be empty in this cell.
    if (k < 0 || k >= int(lanes.size()) || !lanes[std::size_t(k)])
        return nullptr;
    Item* candidate = lanes[std::size_t(k)];

    const double px = cellSize.width() * fx;
    const double py = cellSize.height() * fy;
    // From here on the point is known to be in the item's lane. A margin strip belongs to the item
    // just where it runs on into the neighbouring cell, so a long item has no dead strips between
    // its cells.
    const bool left = px < margins.left();
    const bool right = !left && px > cellSize.width() - margins.right();
    const bool top = py < margins.top();
    const bool bottom = !top && py > cellSize.height() - margins.bottom();
    if (!left && !right && !top && !bottom)
        return candidate;
    const int kind = candidate->pieceKind;
    // A first or middle piece goes on in another piece, so it also counts as running on where its
    // own cells end; likewise a middle or last piece at its start.
    const bool continuesAfter = kind == Item::FirstPiece || kind == Item::MiddlePiece;
    const bool continuesBefore = kind == Item::MiddlePiece || kind == Item::LastPiece;
    if (!lanesAcross) {
        if (top || bottom)
            return nullptr;
        // An item at x 2 with length 3 covers cells 2 to 4: the right margin of cell 3 hits, as 4
        // < 5, but that of cell 4 hits just when another piece follows.
        if (right)
            return cell.x() + 1 < candidate->x + candidate->length || continuesAfter ? candidate : nullptr;
        return candidate->x < cell.x() || continuesBefore ? candidate : nullptr;
    }
    if (left || right)
        return nullptr;
    if (bottom)
        return cell.y() + 1 < candidate->y + candidate->length || continuesAfter ? candidate : nullptr;
    return candidate->y < cell.y() || continuesBefore ? candidate : nullptr;
}

// Treats an item that is not visible as a miss, even though itemAt() finds it.
Item* ItemGeometry::activeItemAt(const QPointF& logicalPoint) const
{
    Item* item = itemAt(logicalPoint);
    return item && item->isVisible() ? item : nullptr;
}

std::vector<Item*> ItemGeometry::itemsStartingNear(int halfWidth, const QPoint& cell) const
{
    if (!m_cache)
        return {};
    // The search reaches out along the axis that items extend on, by halfWidth cells to either
    // side of the given one.
    const QPoint reach = m_cache->orientation() == 1 ? QPoint(halfWidth, 0) : QPoint(0, halfWidth);
    return m_cache->itemsStartingBetween(cell - reach, cell + reach);
}

std::vector<Item*> ItemGeometry::itemsEndingNear(int halfWidth, const QPoint& cell) const
{
    if (!m_cache)
        return {};
    const QPoint reach = m_cache->orientation() == 1 ? QPoint(halfWidth, 0) : QPoint(0, halfWidth);
    return m_cache->itemsEndingBetween(cell - reach, cell + reach);
}

// Collects item starts or ends in the same column, or row for the other orientation, within radius
// cells of the given cell. startsNear() and endsNear() choose the kind.
std::vector<ItemGeometry::Edge> ItemGeometry::edgesNear(const QPoint& cell, int radius, const Item* excluded,
                                                        bool starts) const
{
    std::vector<Edge> edges;
    if (!m_cache)
        return edges;
    const int orientation = m_cache->itemLayout().orientation;
    const int column = orientation == 2 ? cell.x() : cell.y();
    const int along = orientation == 2 ? cell.y() : cell.x();
    for (const auto& owned : m_cache->items()) {
        Item* item = owned.get();
        // The excluded item's siblings are skipped with it, so an item in several pieces does not
        // find its own edges.
        if (excluded && (item == excluded
                         || std::find(excluded->siblings.begin(), excluded->siblings.end(), item) != excluded->siblings.end()))
            continue;
        if ((orientation == 2 ? item->x : item->y) != column)
            continue;
        // A piece cut off at this side has no real edge there and offers none.
        if (starts ? !item->showsStart() : !item->showsEnd())
            continue;
        const int edge = starts ? item->startAlong(orientation) : item->endAlong(orientation);
        // The radius is inclusive: with radius 2 around cell 10, edges at 8 to 12 match.
        if (std::abs(edge - along) > radius)
            continue;
        const QPoint edgeCell = orientation == 2 ? QPoint(column, edge) : QPoint(edge, column);
        edges.push_back({edgeCell, starts, item});
    }
    return edges;
}

std::vector<ItemGeometry::Edge> ItemGeometry::startsNear(const QPoint& cell, int radius, const Item* excluded) const
{
    return edgesNear(cell, radius, excluded, true);
}

std::vector<ItemGeometry::Edge> ItemGeometry::endsNear(const QPoint& cell, int radius, const Item* excluded) const
{
    return edgesNear(cell, radius, excluded, false);
}

// Returns a guide just when the mouse can act on it: visible, interactive and enabled. lines()
// asks the collection directly instead, because a guide that cannot be used may still have to be
// drawn.
MouseAreaGuide* GuideGeometry::guide(int id) const
{
    MouseAreaGuide* found = m_guides ? m_guides->guide(id) : nullptr;
    if (!found || !found->isVisible() || !found->isInteractive() || !(found->state() & QStyle::State_Enabled))
        return nullptr;
    return found;
}

// Converts the guide's content position to view pixels: origin 40, position 300 and scroll 250
// give 90. Needs m_transform to be set.
double GuideGeometry::linePosition(const MouseAreaGuide& guide) const
{
    const QPoint origin = m_transform->contentOrigin();
    const QPoint scroll = m_transform->scrollOffset();
    return guide.orientation() == 1 ? origin.y() + guide.position() - scroll.y()
                                    : origin.x() + guide.position() - scroll.x();
}

// Gives the id of a guide within tolerance of the point, or nothing. Where several qualify, the
// rules below choose by orientation and position, not by distance.
std::optional<int> GuideGeometry::hitTest(const QPointF& point, double tolerance) const
{
    if (!m_guides)
        return std::nullopt;
    std::optional<int> best;
    const bitvector ids = m_guides->ids();
    for (std::size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const MouseAreaGuide* candidate = guide(int(id));
        if (!candidate)
            continue;
        const double coordinate = candidate->orientation() == 1 ? point.y() : point.x();
        if (std::abs(linePosition(*candidate) - coordinate) > tolerance)
            continue;
        if (!best) {
            best = int(id);
            continue;
        }
        // Between parallel guides the smaller position wins, and equal positions keep the lower id
        // found first. Between crossing guides the current one stays if it has the preferred
        // orientation and is replaced otherwise.
        const MouseAreaGuide* current = m_guides->guide(*best);
        if (current->orientation() == candidate->orientation()) {
            if (candidate->position() < current->position())
                best = int(id);
        } else if (current->orientation() != m_preferredOrientation) {
            best = int(id);
        }
    }
    return best;
}

// Pairs visible guides with a line spanning rect, leaving out those outside it. A guide exactly on
// the border is kept.
std::vector<std::pair<MouseAreaGuide*, QLineF>> GuideGeometry::lines(const QRectF& rect) const
{
    std::vector<std::pair<MouseAreaGuide*, QLineF>> result;
    if (!m_guides)
        return result;
    result.reserve(std::size_t(m_guides->count()));
    const bitvector ids = m_guides->ids();
    for (std::size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        MouseAreaGuide* guide = m_guides->guide(int(id));
        if (!guide || !guide->isVisible())
            continue;
        const double at = linePosition(*guide);
        if (guide->orientation() == 1) {
            if (at >= rect.top() && at <= rect.bottom())
                result.push_back({guide, QLineF(rect.left(), at, rect.right(), at)});
        } else if (at >= rect.left() && at <= rect.right()) {
            result.push_back({guide, QLineF(at, rect.top(), at, rect.bottom())});
        }
    }
    return result;
}

} // namespace Views

void SelectionHandler::setEventBit(const Views::Item* item, bool on)
{
    // Event ids serve as bit indexes, so an item without an instance or with a negative id cannot
    // be recorded.
    if (!item->instance || item->instance->eventId < 0)
        return;
    const std::size_t bit = std::size_t(item->instance->eventId);
    // The set grows just when a bit is switched on. Event 9 needs size 10; clearing a bit beyond
    // the end has nothing to do.
    if (m_events.size() <= bit) {
        if (!on)
            return;
        m_events.resize(bit + 1);
    }
    m_events.set(bit, on);
}

// Clears the guide without a signal, so that callers can emit once when their whole change is
// done. The id is reset even if the collection no longer has that guide.
void SelectionHandler::dropGuide()
{
    if (!m_guide)
        return;
    if (m_guides)
        if (MouseAreaGuide* guide = m_guides->guide(*m_guide))
            guide->setSelected(false);
    m_guide.reset();
}

void SelectionHandler::clear()
{
    // Nothing selected means no change and so no signal.
    if (m_items.empty() && !m_guide)
        return;
    dropGuide();
    for (Views::Item* item : m_items)
        item->setPaintFlag(Views::Item::Selected, false);
    m_events.clear();
    m_items.clear();
    emit selectionChanged();
}

void SelectionHandler::pressAt(Views::Item* item, Qt::KeyboardModifiers modifiers)
{
    if (item)
        pressItem(item, modifiers);
    else
        clear();
}

void SelectionHandler::pressItem(Views::Item* item, Qt::KeyboardModifiers modifiers)
{
    // Done before clear(), which then finds no guide left and stays silent if no items were
    // selected either.
    dropGuide();
    const bool toggle = m_multiSelection && (modifiers & Qt::ControlModifier);
    // An unselected item is selected right away. On a selected one the change is put off, so the
    // present selection, possibly of several items, stays intact until applyPending().
    if (!item->isSelected()) {
        if (!toggle)
            clear();
        setItemSelected(item, Select);
        return;
    }
    m_pending = {{item, toggle ? 2 : Select | ClearFirst}};
}

void SelectionHandler::applyPending()
{
    // The list is taken out and emptied before the loop, because setItemSelected() emits a signal
    // and a listener could add a new pending entry meanwhile.
    const auto pending = std::move(m_pending);
    m_pending.clear();
    for (const auto& [item, operation] : pending)
        setItemSelected(item, operation);
}

// Changes an item together with its siblings, so the pieces of one instance look alike.
// setItemsSelected() differs: it changes just the items it is handed.
void SelectionHandler::setItemSelected(Views::Item* item, int operation)
{
    if (!item)
        return;
    if (operation & ClearFirst) {
        // Silences the signal from clear(), so listeners see one change instead of a brief empty
        // selection. The blocker ends with this block; otherwise the emit at the end would be lost
        // too.
        const QSignalBlocker blocker(this);
        clear();
    }
    const bool on = operation & Select;
    item->setPaintFlag(Views::Item::Selected, on);
    for (Views::Item* part : item->siblings)
        part->setPaintFlag(Views::Item::Selected, on);
    setEventBit(item, on);
    if (on) {
        m_items.push_back(item);
        m_items.insert(m_items.end(), item->siblings.begin(), item->siblings.end());
    } else {
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [item](Views::Item* selected) {
                                         return selected == item
                                             || std::find(item->siblings.begin(), item->siblings.end(), selected)
                                             != item->siblings.end();
                                     }),
                      m_items.end());
    }
    emit selectionChanged();
}

// Applies one operation to a list and emits a single signal after the loop, even if nothing in the
// list changed. Null entries and items already in the wanted state are passed over.
void SelectionHandler::setItemsSelected(const std::vector<Views::Item*>& items, int operation)
{
    if (operation & ClearFirst) {
        const QSignalBlocker blocker(this);
        clear();
    } else {
        dropGuide();
    }
    const bool on = operation & Select;
    for (Views::Item* item : items) {
        if (!item)
            continue;
        if (on && !item->isSelected()) {
            setEventBit(item, true);
            item->setPaintFlag(Views::Item::Selected, true);
            m_items.push_back(item);
        } else if (!on && item->isSelected()) {
            setEventBit(item, false);
            m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
            item->setPaintFlag(Views::Item::Selected, false);
        }
    }
    emit selectionChanged();
}

// Selecting a guide replaces any item selection. If that guide is the selected one already, no
// signal follows.
void SelectionHandler::selectGuide(int id)
{
    for (Views::Item* item : m_items)
        item->setPaintFlag(Views::Item::Selected, false);
    m_items.clear();
    m_events.clear();
    if (m_guide == id)
        return;
    dropGuide();
    m_guide = id;
    if (m_guides)
        if (MouseAreaGuide* guide = m_guides->guide(id))
            guide->setSelected(true);
    emit selectionChanged();
}

void SelectionHandler::deselectGuide()
{
    if (!m_guide)
        return;
    dropGuide();
    emit selectionChanged();
}

namespace Views {

// Sets the flag on the item and its siblings alike, so the pieces of an item are shown or held
// back together. Does nothing while a range is dragged without an item.
void SpanGeometry::setItemActive(bool active)
{
    if (!m_item)
        return;
    m_item->setPaintFlag(Item::ShownInPlace, active);
    for (Item* part : m_item->siblings)
        part->setPaintFlag(Item::ShownInPlace, active);
}

// Breaks the range between two cells into one rectangle per column, or per row in the other
// orientation, in time order. The end is exclusive, and the two cells may come in either order.
// startCell() and endCell() read the first and last rectangle back, so the order matters.
void SpanGeometry::computeRects(const QPoint& a, const QPoint& b)
{
    m_rects.clear();
    const int rows = m_gridSize.height();
    const int columns = m_gridSize.width();
    if (m_orientation == 2) {
        if (a.x() == b.x()) {
            const int top = std::min(a.y(), b.y());
            // Equal cells still give one cell, so a range started by a click is not empty.
            m_rects.emplace_back(a.x(), top, 1, a.y() == b.y() ? 1 : std::abs(a.y() - b.y()));
            return;
        }
        const QPoint& s = a.x() < b.x() ? a : b;
        const QPoint& e = a.x() < b.x() ? b : a;
        // With 48 rows, (1, 40) to (3, 6) gives 8 cells in column 1, the whole of column 2 and 6
        // cells in column 3.
        m_rects.emplace_back(s.x(), s.y(), 1, rows - s.y());
        for (int column = s.x() + 1; column < e.x(); ++column)
            m_rects.emplace_back(column, 0, 1, rows);
        // An end at row 0 leaves a rectangle of height 0 here. It is kept so that endCell() still
        // returns that column.
        m_rects.emplace_back(e.x(), 0, 1, e.y());
        return;
    }
    if (a.y() == b.y()) {
        const int left = std::min(a.x(), b.x());
        m_rects.emplace_back(left, a.y(), a.x() == b.x() ? 1 : std::abs(a.x() - b.x()), 1);
        return;
    }
    const QPoint& s = a.y() < b.y() ? a : b;
    const QPoint& e = a.y() < b.y() ? b : a;
    m_rects.emplace_back(s.x(), s.y(), columns - s.x(), 1);
    for (int row = s.y() + 1; row < e.y(); ++row)
        m_rects.emplace_back(0, row, columns, 1);
    m_rects.emplace_back(0, e.y(), e.x(), 1);
}

void SpanGeometry::setSpan(const QPoint& a, const QPoint& b)
{
    computeRects(a, b);
    m_valid = !m_rects.empty();
}

void SpanGeometry::resetAndSetSpan(const QPoint& a, const QPoint& b)
{
    reset();
    setSpan(a, b);
}

// Remembers where the item lies before a drag. The rectangles describe its present place, but
// m_valid stays false until a move or resize yields a different range.
void SpanGeometry::beginItem(Item* item)
{
    // Has to come before m_item changes, since reset() restores the flag on the item held until
    // now.
    reset();
    m_item = item;
    if (item && item->instance && m_mapper) {
        m_initialStart = m_mapper->cellAt(item->instance->start, false);
        // The true argument asks for the exclusive end, matching what computeRects() expects.
        m_initialEnd = m_mapper->cellAt(item->instance->end(), true);
    }
    computeRects(m_initialStart, m_initialEnd);
    m_valid = false;
}

// Carries a cell that left its column over to the neighbouring one. With 48 rows, (2, -3) becomes
// (1, 45) and (2, 50) becomes (3, 2). It wraps once, which covers shifts of up to one column
// length.
QPoint SpanGeometry::wrapped(QPoint cell) const
{
    const int rows = m_gridSize.height();
    const int columns = m_gridSize.width();
    if (m_orientation == 2) {
        if (cell.y() < 0)
            cell += QPoint(-1, rows);
        else if (cell.y() > rows)
            cell += QPoint(1, -rows);
    } else {
        if (cell.x() < 0)
            cell += QPoint(columns, -1);
        else if (cell.x() > columns)
            cell += QPoint(-columns, 1);
    }
    return cell;
}

// The delta counts from the item's original cells, not from the previous call, so repeated calls
// during a drag do not add up.
void SpanGeometry::moveBy(const QPoint& delta)
{
    // Back at the original place there is no new range to show, so the item itself is shown again.
    if (delta.isNull()) {
        m_valid = false;
        setItemActive(true);
        return;
    }
    QPoint start = wrapped(m_initialStart + delta);
    QPoint end = wrapped(m_initialEnd + delta);
    if (m_orientation == 2) {
        // Limits one side of each cell: the start goes no further than the last column and the end
        // no further back than the first. This keeps the range touching the grid when the item is
        // dragged partly out.
        start.setX(std::min(start.x(), m_gridSize.width() - 1));
        end.setX(std::max(end.x(), 0));
    } else {
        start.setY(std::min(start.y(), m_gridSize.height() - 1));
        end.setY(std::max(end.y(), 0));
    }
    computeRects(start, end);
    m_valid = true;
    setItemActive(false);
}

// Moves the end and keeps the start given by the current rectangles. Returning an item's end to
// its original cell marks the range as not valid, as nothing would change.
void SpanGeometry::setEnd(const QPoint& p)
{
    if (m_item && p == m_initialEnd) {
        m_valid = false;
        setItemActive(false);
        return;
    }
    const QPoint start = startCell();
    QPoint end = p;
    if (m_item) {
        if (m_orientation == 2) {
            // Keeps a resized item at least one cell long. With the start at (2, 10), p (2, 7)
            // gives the end (2, 11), and p (1, 20) is held in the start's column as (2, 20).
            const bool later = p.x() > start.x() || p.y() > start.y() + 1;
            end = QPoint(std::max(start.x(), p.x()), later ? p.y() : start.y() + 1);
        } else {
            const bool later = p.y() > start.y() || p.x() > start.x() + 1;
            end = QPoint(later ? p.x() : start.x() + 1, std::max(start.y(), p.y()));
        }
    }
    computeRects(start, end);
    m_valid = !m_rects.empty();
    setItemActive(true);
}

// Mirror of setEnd(): the end stays and the start moves, to no later than one cell before the end.
void SpanGeometry::setStart(const QPoint& p)
{
    if (m_item && p == m_initialStart) {
        m_valid = false;
        setItemActive(false);
        return;
    }
    const QPoint end = endCell();
    QPoint start = p;
    if (m_item) {
        if (m_orientation == 2) {
            start.setX(std::min(p.x(), end.x()));
            // The row is limited just when p is in the end's column or past it. With the end at
            // (2, 12), p (2, 15) becomes (2, 11), while p (1, 15) stays, being a day column
            // earlier.
            if (p.x() >= end.x())
                start.setY(std::min(p.y(), end.y() - 1));
        } else {
            start.setY(std::min(p.y(), end.y()));
            if (p.y() >= end.y())
                start.setX(std::min(p.x(), end.x() - 1));
        }
    }
    computeRects(start, end);
    m_valid = !m_rects.empty();
    setItemActive(true);
}

void SpanGeometry::reset()
{
    // Must run while m_item is still set, or the flag on the dragged item would not be restored.
    setItemActive(true);
    m_item = nullptr;
    m_initialStart = QPoint();
    m_initialEnd = QPoint();
    m_valid = false;
    m_rects.clear();
}

QPoint SpanGeometry::startCell() const
{
    return m_rects.empty() ? QPoint() : m_rects.front().topLeft();
}

QPoint SpanGeometry::endCell() const
{
    if (m_rects.empty())
        return QPoint();
    const QRect& last = m_rects.back();
    // Exclusive end, one past the last cell along the range: the rectangle (3, 0, 1, 6) gives (3,
    // 6).
    return m_orientation == 2 ? QPoint(last.x(), last.y() + last.height()) : QPoint(last.x() + last.width(), last.y());
}

} // namespace Views

qint64 ClickCounter::now()
{
    using namespace std::chrono;
    // Ticks of 100 nanoseconds from a monotonic clock, so a change of the system time cannot
    // distort the gap between presses. press() divides by kTicksPerMillisecond, which has to match
    // this unit.
    return duration_cast<duration<qint64, std::ratio<1, 10000000>>>(steady_clock::now().time_since_epoch()).count();
}

int ClickCounter::registerPress(const QMouseEvent& event)
{
    return press(event.button(), event.globalPosition(), m_clock());
}

// Returns the press's number in its series: 1 for a single click, 2 for a double click and so on.
// Another button or another place starts a new series.
int ClickCounter::press(Qt::MouseButton button, const QPointF& globalPosition, qint64 time)
{
    const QPointF delta = globalPosition - m_position;
    // Sum of both distances, below 3 pixels: (1, 1) still counts as the same place, (2, 1) does
    // not. m_position is not moved by repeats, so small shifts add up against it.
    const bool samePlace = std::abs(delta.x()) + std::abs(delta.y()) < 3;
    if (button == m_button && samePlace && m_count > 0) {
        // The gap is taken from the previous press, not the first. With an interval of 400 ms,
        // presses at 0, 300 and 600 ms count 1, 2, 3.
        if ((time - m_time) / kTicksPerMillisecond > qint64(QApplication::doubleClickInterval()))
            m_count = 1;
        else
            ++m_count;
    } else {
        m_count = 1;
        m_button = button;
        m_position = globalPosition;
    }
    m_time = time;
    return m_count;
}

void SnapGrid::setAxes(int axes)
{
    if (axes == m_axes)
        return;
    m_axes = axes;
    computeSteps();
}

void SnapGrid::setCellSize(const QSizeF& cellPixelSize)
{
    // An empty size is ignored because computeSteps() divides by width and height. A practically
    // equal size would give the same steps.
    if (cellPixelSize.isEmpty()
        || (qFuzzyCompare(cellPixelSize.width(), m_cellPixelSize.width())
            && qFuzzyCompare(cellPixelSize.height(), m_cellPixelSize.height())))
        return;
    m_cellPixelSize = cellPixelSize;
    computeSteps();
}

// Picks for each snapping axis the largest listed step that is not above the minimum distance
// counted in cells. At distance 10, cells of 1.5 pixels give ratio 6.67 and step 5.
void SnapGrid::computeSteps()
{
    const double distance = Korvel::dpiScaled(m_minimumDistance);
    auto stepFor = [distance](double pixels) {
        const double ratio = distance / pixels;
        // Cells larger than the distance give a ratio below 1 and keep step 1, which means no
        // snapping. The listed steps divide 60, so multiples of 60 are snap positions at whichever
        // step is chosen.
        int step = 1;
        for (int candidate : {1, 3, 5, 10, 15, 30, 60})
            if (candidate <= ratio)
                step = candidate;
        return step;
    };
    m_stepX = (m_axes & 1) ? stepFor(m_cellPixelSize.width()) : 1;
    m_stepY = (m_axes & 2) ? stepFor(m_cellPixelSize.height()) : 1;
}

// Integer division cuts towards zero, so the value is shifted first, depending on its sign, to get
// the wanted rounding.
int SnapGrid::snapValue(int value, int step, int mode)
{
    if (step <= 1)
        return value;
    if (mode == Nearest)
        value += value >= 0 ? step / 2 : -(step / 2);
    else if (mode == Floor)
        value -= value < 0 ? step - 1 : 0;
    else
        value += value >= 0 ? step - 1 : 0;
    return value / step * step;
}

QPoint SnapGrid::snap(const QPoint& cell, int mode) const
{
    // An axis that does not snap has step 1 and stays as it is.
    return QPoint(snapValue(cell.x(), (m_axes & 1) ? m_stepX : 1, mode), snapValue(cell.y(), (m_axes & 2) ? m_stepY : 1, mode));
}

} // namespace Scheduling
