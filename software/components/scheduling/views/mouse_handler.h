#pragma once

#include <memory>
#include <optional>

#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QSize>

#include "event/instance.h"
#include "views/view_geometry.h"

class QMouseEvent;
class QWheelEvent;

namespace Scheduling {

class ViewCoordinateMapper;
class ViewTransform;

// Turns the mouse input of a calendar view into hovering, selection and four drags:
// drawing a range on empty cells, moving an item, moving one edge of an item and moving
// a guide. Works in logical cells, snaps to other items' edges and to a time step that
// follows the zoom, and hands results to a subclass as dates and times.
class MouseHandler
{
public:
    enum State
    {
        Idle = 0,
        EmptyPressed = 1,
        DrawingRange = 2,
        ItemPressed = 3,
        MovingItem = 4,
        EdgePressed = 5,
        ResizingItem = 6,
        GuidePressed = 7,
        DraggingGuide = 8,
        FirstSubclassState = 128,
    };

    // Which edge of the hovered item is under the pointer.
    enum HitPart
    {
        NoPart = 0,
        StartVertical = 1,
        StartHorizontal = 2,
        EndVertical = 4,
        EndHorizontal = 8,
    };

    MouseHandler();
    virtual ~MouseHandler();

    virtual void rangeSelected(const QDateTime& from, const QDateTime& to) = 0;
    virtual void itemMoved(const Instance& instance, const QDateTime& newStart) = 0;
    virtual void itemStartChanged(const Instance& instance, const QDateTime& newStart) = 0;
    virtual void itemEndChanged(const Instance& instance, const QDateTime& newEnd) = 0;
    virtual bool pressed(QMouseEvent*, int) { return false; }
    virtual bool moved(QMouseEvent*) { return false; }
    virtual bool released(QMouseEvent*) { return false; }

    // Called by the view; true when the event was consumed.
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool mouseDoubleClick(QMouseEvent* event);
    void wheel(QWheelEvent* event);
    void leave();
    void cancel();
    bool isShowingPreview() const { return m_span.isValid(); }
    Qt::CursorShape cursorShape() const { return m_cursorShape; }

    void setSelectionHandler(std::shared_ptr<SelectionHandler> handler) { m_selection = std::move(handler); }
    void setCoordinateMapper(const ViewCoordinateMapper* mapper)
    {
        m_mapper = mapper;
        m_span.setCoordinateMapper(mapper);
    }
    void setViewTransform(std::shared_ptr<ViewTransform> transform);
    void setItemGeometry(std::shared_ptr<Views::ItemGeometry> geometry) { m_itemGeometry = std::move(geometry); }
    void setGuideGeometry(std::shared_ptr<Views::GuideGeometry> geometry) { m_guideGeometry = std::move(geometry); }
    void setLayout(const QSize& logicalSize, int orientation);

    int state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSnapping() const { return m_snapping; }
    void setSnapping(bool snapping) { m_snapping = snapping; }
    // The clock that tells a double click from two clicks (ClickCounter::setClock).
    void setClickClock(ClickCounter::Clock clock) { m_clicks.setClock(clock); }
    // The span a gesture is drawing, moving or resizing; the view paints it while valid.
    const Views::SpanGeometry& spanGeometry() const { return m_span; }
    Views::Item* hoveredItem() const { return m_hoveredItem; }
    int hitPart() const { return m_hitPart; }
    std::optional<int> hoveredGuide() const { return m_hoveredGuide; }
    const SnapGrid& snapper() const { return m_snapper; }

protected:
    void setState(int state) { m_state = state; }
    QPoint cellAt(const QPoint& widgetPos) const;
    Views::Item* itemAt(const QPoint& widgetPos) const;
    // None for an item drawn inactive.
    Views::Item* activeItemAt(const QPoint& widgetPos) const;
    QDateTime dateTimeAt(const QPoint& cell) const;
    Views::SpanGeometry& span() { return m_span; }

private:
    enum AlongMode
    {
        AlongFloor,
        AlongRound,
        AlongCeil,
    };
    struct Snap
    {
        QPoint cell;
        bool isStart = true;
        Views::Item* item = nullptr;
    };

    QPointF logicalAt(const QPoint& widgetPos) const;
    QPoint cellAt(const QPoint& widgetPos, AlongMode mode) const;
    QPoint clampCell(const QPoint& cell, bool openEnds) const;
    int along(const QPoint& cell) const { return m_orientation == 2 ? cell.y() : cell.x(); }
    int column(const QPoint& cell) const { return m_orientation == 2 ? cell.x() : cell.y(); }
    int columnLength() const;
    long long linear(const QPoint& cell) const;
    QPoint fromLinear(long long value) const;
    int snapStep() const { return m_snapper.stepAlong(m_orientation); }
    QPoint gridSnap(const QPoint& cell, SnapGrid::Mode mode) const;
    std::optional<Snap> edgeSnap(const QPoint& cell, bool starts, bool ends, const Views::Item* excluded,
                                 bool excludePressEdge) const;
    bool dragDistanceReached(QMouseEvent* event) const;
    void hover(const QPoint& pos);
    void setHoveredItem(Views::Item* item);
    void computeRange(const QPoint& pos, QPoint& start, QPoint& end) const;
    void updateMove(const QPoint& pos);
    void updateResize(const QPoint& pos);
    void updateGuide(const QPoint& pos);
    bool isResizeCursor() const;

    int m_state = Idle;
    bool m_enabled = true;
    bool m_snapping = true;
    ClickCounter m_clicks;
    int m_pressedButton = 0;
    QPointF m_pressPosition;
    QPoint m_pressCell;
    bool m_freeMovement = false;
    std::optional<QPoint> m_pressSnap;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    Views::SpanGeometry m_span;
    SnapGrid m_snapper;
    Views::Item* m_hoveredItem = nullptr;
    int m_hitPart = NoPart;
    std::optional<int> m_hoveredGuide;
    const ViewCoordinateMapper* m_mapper = nullptr;
    std::shared_ptr<Views::ItemGeometry> m_itemGeometry;
    std::shared_ptr<Views::GuideGeometry> m_guideGeometry;
    std::shared_ptr<SelectionHandler> m_selection;
    std::shared_ptr<ViewTransform> m_transform;
    QSize m_logicalSize{1, 1};
    int m_orientation = 2;
};

// Ignores every result: what a view has before a real handler is installed.
class NullMouseHandler : public MouseHandler
{
public:
    void rangeSelected(const QDateTime&, const QDateTime&) override {}
    void itemMoved(const Instance&, const QDateTime&) override {}
    void itemStartChanged(const Instance&, const QDateTime&) override {}
    void itemEndChanged(const Instance&, const QDateTime&) override {}
};

} // namespace Scheduling
