#include "views/mouse_handler.h"

#include <cmath>

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

#include "korvel_widgets/painting/painting_utils.h"
#include "os/failed_check.h"
#include "views/mouse_area_guide.h"
#include "views/view_coordinate_mapper.h"
#include "views/view_transform.h"

namespace Scheduling {

MouseHandler::MouseHandler() : m_transform(std::make_shared<ViewTransform>(2))
{
    m_snapper.setMinimumDistance(20);
    m_snapper.setAxes(2);
}

MouseHandler::~MouseHandler() = default;

void MouseHandler::setViewTransform(std::shared_ptr<ViewTransform> viewTransform)
{
    KORVEL_ASSERT(viewTransform);
    m_transform = std::move(viewTransform);
    m_snapper.setAxes(m_transform->orientation());
}

void MouseHandler::setLayout(const QSize& logicalSize, int orientation)
{
    m_logicalSize = logicalSize;
    m_orientation = orientation;
    m_span.setGrid(logicalSize, orientation);
}

void MouseHandler::setEnabled(bool enabled)
{
    cancel();
    m_enabled = enabled;
}

QPointF MouseHandler::logicalAt(const QPoint& widgetPos) const
{
    return m_transform->inverse().map(QPointF(widgetPos - m_transform->contentOrigin()));
}

QPoint MouseHandler::cellAt(const QPoint& widgetPos) const
{
    return cellAt(widgetPos, AlongFloor);
}

QPoint MouseHandler::cellAt(const QPoint& widgetPos, AlongMode mode) const
{
    const QPointF logical = logicalAt(widgetPos);
    auto alongValue = [mode](double value) {
        switch (mode) {
        case AlongRound: return int(std::lround(value));
        case AlongCeil: return int(std::ceil(value));
        default: return int(std::floor(value));
        }
    };
    if (m_orientation == 2)
        return QPoint(int(std::floor(logical.x())), alongValue(logical.y()));
    return QPoint(alongValue(logical.x()), int(std::floor(logical.y())));
}

Views::Item* MouseHandler::itemAt(const QPoint& widgetPos) const
{
    return m_itemGeometry ? m_itemGeometry->itemAt(logicalAt(widgetPos)) : nullptr;
}

Views::Item* MouseHandler::activeItemAt(const QPoint& widgetPos) const
{
    return m_itemGeometry ? m_itemGeometry->activeItemAt(logicalAt(widgetPos)) : nullptr;
}

QDateTime MouseHandler::dateTimeAt(const QPoint& cell) const
{
    return m_mapper ? m_mapper->dateTimeAt(cell) : QDateTime();
}

int MouseHandler::columnLength() const
{
    return std::max(1, m_orientation == 2 ? m_logicalSize.height() : m_logicalSize.width());
}

long long MouseHandler::linear(const QPoint& cell) const
{
    return (long long)column(cell) * columnLength() + along(cell);
}

QPoint MouseHandler::fromLinear(long long value) const
{
    const int length = columnLength();
    long long col = value >= 0 ? value / length : -((-value + length - 1) / length);
    long long at = value - col * length;
    if (at == 0 && col > 0 && col >= (m_orientation == 2 ? m_logicalSize.width() : m_logicalSize.height())) {
        --col;
        at = length;
    }
    return m_orientation == 2 ? QPoint(int(col), int(at)) : QPoint(int(at), int(col));
}

QPoint MouseHandler::clampCell(const QPoint& cell, bool openEnds) const
{
    const QPointF first = m_transform->inverse().map(QPointF(0, 0));
    const QPointF last = m_transform->inverse().map(QPointF(m_transform->viewportEnd() - m_transform->contentOrigin()));
    const QPoint firstCell(std::max(0, int(std::floor(first.x()))), std::max(0, int(std::floor(first.y()))));
    const QPoint lastCell(std::min(m_logicalSize.width(), int(std::lround(last.x()))),
                          std::min(m_logicalSize.height(), int(std::lround(last.y()))));
    const int firstColumn = column(firstCell);
    const int lastColumn = std::max(firstColumn, column(lastCell) - 1);
    int col = column(cell);
    int at = along(cell);
    if (openEnds) {
        if (col < firstColumn) {
            col = firstColumn;
            at = 0;
        } else if (col > lastColumn) {
            col = lastColumn;
            at = columnLength();
        }
        at = std::clamp(at, 0, columnLength());
    } else {
        col = std::clamp(col, firstColumn, lastColumn);
        at = std::clamp(at, along(firstCell), std::max(along(firstCell), along(lastCell)));
    }
    return m_orientation == 2 ? QPoint(col, at) : QPoint(at, col);
}

QPoint MouseHandler::gridSnap(const QPoint& cell, SnapGrid::Mode mode) const
{
    return m_snapper.snap(cell, mode);
}

std::optional<MouseHandler::Snap> MouseHandler::edgeSnap(const QPoint& cell, bool starts, bool ends,
                                                         const Views::Item* excluded, bool excludePressEdge) const
{
    if (!m_snapping || m_freeMovement || !m_itemGeometry)
        return std::nullopt;
    const int radius = int(std::lround(1.5 * snapStep()));
    auto nearest = [&](const std::vector<Views::ItemGeometry::Edge>& edges) -> std::optional<Snap> {
        std::optional<Snap> best;
        long long bestDistance = 0;
        for (const auto& edge : edges) {
            if (excludePressEdge && m_pressSnap && edge.cell == *m_pressSnap)
                continue;
            const long long distance = std::llabs(linear(edge.cell) - linear(cell));
            if (!best || distance < bestDistance) {
                best = Snap{edge.cell, edge.isStart, edge.item};
                bestDistance = distance;
            }
        }
        return best;
    };
    std::optional<Snap> start = starts ? nearest(m_itemGeometry->startsNear(cell, radius, excluded)) : std::nullopt;
    std::optional<Snap> end = ends ? nearest(m_itemGeometry->endsNear(cell, radius, excluded)) : std::nullopt;
    if (start && end)
        return std::llabs(linear(start->cell) - linear(cell)) < std::llabs(linear(end->cell) - linear(cell)) ? start : end;
    return start ? start : end;
}

bool MouseHandler::dragDistanceReached(QMouseEvent* event) const
{
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPointF delta = event->globalPosition() - m_pressPosition;
    return std::abs(delta.x()) + std::abs(delta.y()) >= QApplication::startDragDistance();
}

bool MouseHandler::isResizeCursor() const
{
    return m_cursorShape == Qt::SizeVerCursor || m_cursorShape == Qt::SizeHorCursor;
}

bool MouseHandler::mousePress(QMouseEvent* event)
{
    m_clicks.registerPress(*event);
    m_snapper.setCellSize(m_transform->cellPixelSize());
    m_freeMovement = event->modifiers() & Qt::ShiftModifier;
    if ((m_state == Idle || m_state >= FirstSubclassState) && pressed(event, m_clicks.clickCount()))
        return true;
    if (m_state >= FirstSubclassState)
        return false;
    if (event->buttons() != event->button() || m_state != Idle)
        return false;
    m_pressedButton = int(event->button());
    const QPoint pos = event->position().toPoint();

    if (!isResizeCursor()) {
        Views::Item* item = activeItemAt(pos);
        if (m_selection)
            m_selection->pressAt(item, event->modifiers());
        if (!m_enabled)
            return true;
        m_pressPosition = event->globalPosition();
        if (item) {
            m_pressCell = m_freeMovement ? cellAt(pos) : gridSnap(cellAt(pos, AlongRound), SnapGrid::Nearest);
            m_span.beginItem(item);
            m_state = ItemPressed;
        } else {
            const QPoint cell = cellAt(pos);
            if (const auto snap = edgeSnap(cell, true, true, nullptr, false)) {
                m_pressCell = snap->cell;
                m_pressSnap = snap->cell;
            } else {
                m_pressCell = m_freeMovement ? cell : gridSnap(cell, SnapGrid::Floor);
            }
            m_state = EmptyPressed;
        }
        return true;
    }
    if (m_hoveredGuide) {
        if (m_guideGeometry && m_guideGeometry->guide(*m_hoveredGuide)) {
            if (m_selection)
                m_selection->selectGuide(*m_hoveredGuide);
            m_pressPosition = event->globalPosition();
            m_state = GuidePressed;
        } else {
            m_hoveredGuide.reset();
        }
        return true;
    }
    if (m_hoveredItem && m_hitPart != NoPart && m_enabled) {
        m_pressPosition = event->globalPosition();
        m_pressCell = cellAt(pos, AlongRound);
        m_span.beginItem(m_hoveredItem);
        if (m_selection)
            m_selection->pressAt(m_hoveredItem, event->modifiers());
        m_state = EdgePressed;
    }
    return true;
}

void MouseHandler::computeRange(const QPoint& pos, QPoint& start, QPoint& end) const
{
    const QPoint pointer = cellAt(pos, AlongCeil);
    const long long step = snapStep();
    auto snapped = [&](const QPoint& cell) {
        if (const auto snap = edgeSnap(cell, true, true, nullptr, true))
            return clampCell(snap->cell, true);
        return clampCell(m_freeMovement ? cell : gridSnap(cell, SnapGrid::Nearest), true);
    };
    if (linear(pointer) >= linear(m_pressCell)) {
        start = m_pressCell;
        end = snapped(pointer);
        if (linear(end) <= linear(m_pressCell))
            end = fromLinear(linear(m_pressCell) + step);
    } else {
        start = snapped(pointer);
        if (m_pressSnap) {
            end = m_pressCell;
            if (linear(start) >= linear(end))
                start = fromLinear(linear(end) - step);
        } else {
            end = fromLinear(linear(m_pressCell) + step);
        }
    }
}

void MouseHandler::updateMove(const QPoint& pos)
{
    Views::Item* item = m_span.item();
    if (!item)
        return;
    const QPoint pointer = clampCell(m_freeMovement ? cellAt(pos) : cellAt(pos, AlongRound), false);
    const long long offset = linear(pointer) - linear(m_pressCell);
    const long long itemStart = linear(m_span.initialStart());
    if (offset == 0) {
        m_span.moveBy(QPoint());
        return;
    }
    const long long current = m_span.isValid() ? linear(m_span.startCell()) : itemStart;
    long long proposed = itemStart + offset;
    const QPoint proposedCell = fromLinear(proposed);
    if (const auto snap = edgeSnap(proposedCell, true, true, item, false);
        snap && ((linear(snap->cell) - current >= 0) == (offset >= 0))) {
        proposed = linear(snap->cell);
    } else if (!m_freeMovement) {
        const long long snappedValue = linear(gridSnap(proposedCell, SnapGrid::Nearest));
        proposed = std::llabs(proposed - current) < std::llabs(proposed - snappedValue) ? current : snappedValue;
    }
    // The span stays on the grid, except for the part of an item that already lay
    // outside it.
    const long long duration = linear(m_span.initialEnd()) - itemStart;
    const long long columns = m_orientation == 2 ? m_logicalSize.width() : m_logicalSize.height();
    const long long total = columns * columnLength();
    proposed = std::clamp(proposed, std::min(0LL, itemStart), std::max(itemStart, total - duration));
    m_span.moveBy(proposed == itemStart ? QPoint() : fromLinear(proposed) - m_span.initialStart());
}

void MouseHandler::updateResize(const QPoint& pos)
{
    Views::Item* item = m_span.item();
    if (!item)
        return;
    const bool draggingEnd = m_hitPart == EndVertical || m_hitPart == EndHorizontal;
    const QPoint pointer = clampCell(cellAt(pos, AlongRound), true);
    const long long fixed = draggingEnd ? linear(m_span.startCell()) : linear(m_span.endCell());
    const long long current = draggingEnd ? linear(m_span.endCell()) : linear(m_span.startCell());
    long long edge = linear(pointer);
    const long long step = snapStep();
    if (const auto snap = edgeSnap(pointer, true, true, item, false);
        snap && (draggingEnd ? linear(snap->cell) > fixed : linear(snap->cell) < fixed)) {
        edge = linear(snap->cell);
    } else if (!m_freeMovement) {
        const long long snappedValue = linear(gridSnap(pointer, SnapGrid::Nearest));
        edge = std::llabs(edge - current) < std::llabs(edge - snappedValue) ? current : snappedValue;
    }
    if (draggingEnd && edge <= fixed)
        edge = fixed + step;
    if (!draggingEnd && edge >= fixed)
        edge = fixed - step;
    // The item's own edge, however its cell is written, hides the preview.
    const QPoint initial = draggingEnd ? m_span.initialEnd() : m_span.initialStart();
    const QPoint cell = edge == linear(initial) ? initial : fromLinear(edge);
    if (draggingEnd)
        m_span.setEnd(cell);
    else
        m_span.setStart(cell);
}

void MouseHandler::updateGuide(const QPoint& pos)
{
    if (!m_hoveredGuide || !m_guideGeometry)
        return;
    MouseAreaGuide* guide = m_guideGeometry->guide(*m_hoveredGuide);
    if (!guide) {
        m_hoveredGuide.reset();
        return;
    }
    QPoint cell = cellAt(pos, AlongRound);
    if (!m_freeMovement)
        cell = gridSnap(cell, SnapGrid::Nearest);
    cell = clampCell(cell, false);
    const QPointF pixel = m_transform->transform().map(QPointF(cell));
    const QPoint scroll = m_transform->scrollOffset();
    guide->setPosition(guide->orientation() == 1 ? int(std::lround(pixel.y())) + scroll.y()
                                                 : int(std::lround(pixel.x())) + scroll.x());
}

bool MouseHandler::mouseMove(QMouseEvent* event)
{
    m_snapper.setCellSize(m_transform->cellPixelSize());
    m_freeMovement = event->modifiers() & Qt::ShiftModifier;
    const QPoint pos = event->position().toPoint();
    switch (m_state) {
    case Idle:
        hover(pos);
        return false;
    case EmptyPressed:
        if (dragDistanceReached(event)) {
            QPoint start, end;
            computeRange(pos, start, end);
            m_span.resetAndSetSpan(start, end);
            m_state = DrawingRange;
        }
        return true;
    case DrawingRange: {
        QPoint start, end;
        computeRange(pos, start, end);
        m_span.setSpan(start, end);
        return true;
    }
    case ItemPressed:
        if (!dragDistanceReached(event))
            return true;
        m_state = MovingItem;
        [[fallthrough]];
    case MovingItem:
        updateMove(pos);
        return true;
    case EdgePressed:
        if (!dragDistanceReached(event))
            return true;
        m_state = ResizingItem;
        [[fallthrough]];
    case ResizingItem:
        updateResize(pos);
        return true;
    case GuidePressed:
        if (!dragDistanceReached(event))
            return true;
        if (!m_hoveredGuide || !m_guideGeometry || !m_guideGeometry->guide(*m_hoveredGuide)) {
            m_hoveredGuide.reset();
            return true;
        }
        m_guideGeometry->guide(*m_hoveredGuide)->setDragging(true);
        m_state = DraggingGuide;
        [[fallthrough]];
    case DraggingGuide:
        updateGuide(pos);
        return true;
    default:
        return moved(event);
    }
}

bool MouseHandler::mouseRelease(QMouseEvent* event)
{
    if (m_state >= FirstSubclassState)
        return released(event);
    if (m_state == Idle)
        return false;
    if (int(event->button()) != m_pressedButton)
        return false;
    if (m_selection)
        m_selection->applyPending();
    const QPoint pos = event->position().toPoint();
    switch (m_state) {
    case DrawingRange: {
        m_span.reset();
        QPoint start, end;
        computeRange(pos, start, end);
        const QDateTime from = dateTimeAt(start);
        const QDateTime to = dateTimeAt(end);
        if (from.isValid() && to.isValid() && from != to)
            rangeSelected(std::min(from, to), std::max(from, to));
        break;
    }
    case MovingItem: {
        updateMove(pos);
        Views::Item* item = m_span.item();
        if (m_span.isValid() && item && item->instance && m_mapper) {
            // Shifted by whole cells, so the time of day within a cell is kept.
            const Instance instance = *item->instance;
            const QDateTime from = dateTimeAt(m_span.initialStart());
            const QDateTime to = dateTimeAt(m_span.startCell());
            m_span.reset();
            if (from.isValid() && to.isValid())
                itemMoved(instance, instance.start.addSecs(from.secsTo(to)));
        }
        break;
    }
    case ResizingItem: {
        updateResize(pos);
        Views::Item* item = m_span.item();
        if (m_span.isValid() && item && item->instance) {
            const Instance instance = *item->instance;
            const bool endEdge = m_hitPart == EndVertical || m_hitPart == EndHorizontal;
            const QDateTime at = dateTimeAt(endEdge ? m_span.endCell() : m_span.startCell());
            m_span.reset();
            if (at.isValid()) {
                if (endEdge)
                    itemEndChanged(instance, at);
                else
                    itemStartChanged(instance, at);
            }
        }
        break;
    }
    case DraggingGuide:
        updateGuide(pos);
        if (m_hoveredGuide && m_guideGeometry)
            if (MouseAreaGuide* guide = m_guideGeometry->guide(*m_hoveredGuide))
                guide->setDragging(false);
        break;
    default: break;
    }
    m_span.reset();
    m_pressPosition = QPointF();
    m_pressCell = QPoint();
    m_pressSnap.reset();
    m_pressedButton = 0;
    m_state = Idle;
    return true;
}

bool MouseHandler::mouseDoubleClick(QMouseEvent* event)
{
    // The press this double click follows already handled it.
    if ((m_clicks.clockReading() - m_clicks.lastPress()) / ClickCounter::kTicksPerMillisecond <= 50)
        return false;
    return mousePress(event);
}

void MouseHandler::wheel(QWheelEvent* event)
{
    if (m_state == Idle)
        hover(event->position().toPoint());
}

void MouseHandler::setHoveredItem(Views::Item* item)
{
    if (item == m_hoveredItem)
        return;
    auto mark = [](Views::Item* target, bool on) {
        if (!target)
            return;
        target->setPaintFlag(Views::Item::Hovered, on);
        for (Views::Item* sibling : target->siblings)
            sibling->setPaintFlag(Views::Item::Hovered, on);
    };
    mark(m_hoveredItem, false);
    m_hoveredItem = item;
    mark(m_hoveredItem, true);
}

void MouseHandler::hover(const QPoint& pos)
{
    const double tolerance = Korvel::dpiScaled(10);
    std::optional<int> guideId = m_guideGeometry ? m_guideGeometry->hitTest(QPointF(pos), tolerance) : std::nullopt;
    if (guideId != m_hoveredGuide) {
        if (m_hoveredGuide && m_guideGeometry)
            if (MouseAreaGuide* old = m_guideGeometry->guide(*m_hoveredGuide))
                old->setHovered(false);
        m_hoveredGuide = guideId;
        if (m_hoveredGuide)
            m_guideGeometry->guide(*m_hoveredGuide)->setHovered(true);
    }
    if (m_hoveredGuide && m_hoveredItem)
        setHoveredItem(nullptr);

    m_hitPart = NoPart;
    if (m_hoveredItem && !m_hoveredGuide) {
        const Views::Item& item = *m_hoveredItem;
        const QPointF content = QPointF(pos - m_transform->contentOrigin());
        const QPoint cell = cellAt(pos);
        const bool inColumn = column(cell) == (m_orientation == 2 ? item.x : item.y);
        const QMarginsF margins = m_transform->scaledMargins();
        const QTransform& t = m_transform->transform();
        auto mapped = [&](int at) {
            const QPointF p = t.map(m_orientation == 2 ? QPointF(0, at) : QPointF(at, 0));
            return m_orientation == 2 ? p.y() : p.x();
        };
        const double pointer = m_orientation == 2 ? content.y() : content.x();
        if (inColumn && item.showsEnd()) {
            const double edge = mapped(item.endAlong(m_orientation)) - (m_orientation == 2 ? margins.bottom() : margins.right());
            if (std::abs(pointer - edge) <= tolerance)
                m_hitPart = m_orientation == 2 ? EndVertical : EndHorizontal;
        }
        if (m_hitPart == NoPart && inColumn && item.showsStart()) {
            const double edge = mapped(item.startAlong(m_orientation)) + (m_orientation == 2 ? margins.top() : margins.left());
            if (std::abs(pointer - edge) <= tolerance)
                m_hitPart = m_orientation == 2 ? StartVertical : StartHorizontal;
        }
    }

    if (m_hoveredGuide) {
        const MouseAreaGuide* guide = m_guideGeometry->guide(*m_hoveredGuide);
        m_cursorShape = guide && guide->orientation() == 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    } else if (m_hitPart == StartVertical || m_hitPart == EndVertical) {
        m_cursorShape = Qt::SizeVerCursor;
    } else if (m_hitPart == StartHorizontal || m_hitPart == EndHorizontal) {
        m_cursorShape = Qt::SizeHorCursor;
    } else {
        m_cursorShape = Qt::ArrowCursor;
    }
    if (!isResizeCursor() && !m_hoveredGuide)
        setHoveredItem(activeItemAt(pos));
}

void MouseHandler::leave()
{
    if (m_state == Idle && m_hoveredItem)
        setHoveredItem(nullptr);
}

void MouseHandler::cancel()
{
    m_span.reset();
    if (m_hoveredGuide && m_guideGeometry)
        if (MouseAreaGuide* guide = m_guideGeometry->guide(*m_hoveredGuide)) {
            guide->setHovered(false);
            guide->setDragging(false);
        }
    m_hoveredGuide.reset();
    setHoveredItem(nullptr);
    m_hitPart = NoPart;
    m_cursorShape = Qt::ArrowCursor;
    m_state = Idle;
    m_pressSnap.reset();
    m_pressedButton = 0;
}

} // namespace Scheduling
