#pragma once

#include <functional>
#include <type_traits>

#include <QtCore/QLineF>
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPolygonF>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsLineItem>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsRectItem>

#include "appengine/services/editing_context.h"
#include "archive/archive_ids.h"
#include "canvas/fixture_order_graphics_items.h"

class GeometryCache;
class QGraphicsSceneMouseEvent;
class ZelvoPlanScene;
class ZelvoPreferences;

// An outline drawn as a dotted line over a solid backing line, so that it reads on any
// plan; the dots turn to the negative colour while the shape may not be created.
template <class T>
class DashedLineGraphicsItem : public T
{
public:
    using T::T;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        const QPainter::RenderHints hints = painter->renderHints();
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QPen ownPen = T::pen();
        T::setPen(basePen);
        T::paint(painter, option, widget);
        T::setPen(invalid ? invalidPen : validPen);
        if constexpr (std::is_base_of_v<QAbstractGraphicsShapeItem, T>) {
            const QBrush ownBrush = T::brush();
            // The second pass draws the line only: the fill is already there.
            T::setBrush(Qt::NoBrush);
            T::paint(painter, option, widget);
            T::setBrush(ownBrush);
        } else {
            T::paint(painter, option, widget);
        }
        T::setPen(ownPen);
        painter->setRenderHints(hints, true);
        painter->setRenderHints(~hints, false);
    }

    QPen basePen;
    QPen validPen;
    QPen invalidPen;
    bool invalid = false;
};

// Draws new spaces inside the active space: a rectangle by pressing and dragging, or a
// freeform polygon by clicking its vertices and clicking the first one again to close it.
// The steps of a freeform drawing live on the painter's own undo stack, which is the
// active one while drawing; the finished shape is one "Create Space" step of the project,
// after which the editor switches to space editing.
//
// GUI thread only.
class SpacePainter : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive = 0,
        Idle = 1,
        Rectangle = 2,
        Freeform = 3,
    };

    // What the painter works through: the editing context's undo manager, selection and
    // state machine, and the palette index the next new space takes its colour from, which
    // the other makers of spaces and groups share.
    struct Members
    {
        EditingContext editing;
        GeometryCache* geometryCache = nullptr;
        const ZelvoPreferences* preferences = nullptr;
        uint32_t* nextSpaceColour = nullptr;
        ZelvoPlanScene* canvas = nullptr;
    };

    explicit SpacePainter(Members members);
    ~SpacePainter() override;

    void pointerMoved(QGraphicsSceneMouseEvent* event);
    // A press that turned into a drag.
    void startRectangle(QGraphicsSceneMouseEvent* event);
    // A press released without dragging.
    void startFreeformSpace(QGraphicsSceneMouseEvent* event);
    void buttonReleased(QGraphicsSceneMouseEvent* event);
    void undoLastStep();
    void pointerLeft();
    void updatePens();

    // Segments against the open path of the outline's points; touching at an end point
    // is no crossing.
    static bool crossesOutline(const QList<QLineF>& segments, const QPolygonF& outline);
    static bool contains(const QPolygonF& outer, const QPolygonF& inner);

    State state() const { return m_state; }
    bool isInvalid() const { return m_invalid; }
    const QPolygonF& vertices() const { return m_vertices; }
    const QLineF& line() const { return m_line; }
    const QRectF& rect() const { return m_rect; }
    Archive::ObjectId parentSpace() const { return m_parentSpace; }
    QUndoStack* drawingStack() { return &m_drawingStack; }
    const DashedLineGraphicsItem<QGraphicsRectItem>* rectItem() const { return &m_rectItem; }
    const DashedLineGraphicsItem<QGraphicsLineItem>* lineItem() const { return &m_lineItem; }
    const DashedLineGraphicsItem<QGraphicsPathItem>* pathItem() const { return &m_pathItem; }
    const QGraphicsEllipseItem* startMarker() const { return &m_startMarker; }
    const QGraphicsEllipseItem* endMarker() const { return &m_endMarker; }

private:
    void setState(State state);
    void onStateChanged(State old, State now);
    QPointF snapped(const QPointF& point, Qt::KeyboardModifiers modifiers) const;
    bool insideCanvas(const QPointF& point) const;
    // The point, or the nearest point of the board when it lies beyond the board's edge.
    QPointF onBoard(const QPointF& point) const;
    void hover(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void captureParentSpace();
    void updateRectangle(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void finishRectangle(QGraphicsSceneMouseEvent* event);
    void updateFreeform(const QPointF& pos, Qt::KeyboardModifiers modifiers, double scale);
    void addEdgeToFreeformSpace();
    void createSpace(const QPolygonF& polygon);
    void reset();
    void showPath();
    void addItem(QGraphicsItem* item);
    void removeItem(QGraphicsItem* item);
    template <class Event>
    void post();

    Members m;
    QRectF m_rect;
    QLineF m_line;
    QPolygonF m_vertices;
    bool m_invalid = false;
    Archive::ObjectId m_parentSpace = Archive::INVALID_OBJECT;
    QPolygonF m_parentOutline;
    DashedLineGraphicsItem<QGraphicsRectItem> m_rectItem;
    DashedLineGraphicsItem<QGraphicsPathItem> m_pathItem;
    DashedLineGraphicsItem<QGraphicsLineItem> m_lineItem;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> m_startMarker;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> m_endMarker;
    State m_state = State::Inactive;
    std::function<void(const State& old, const State& now)> m_onStateChanged;
    QUndoStack m_drawingStack;
};
