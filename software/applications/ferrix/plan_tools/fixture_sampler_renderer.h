#pragma once

#include <cstdint>
#include <utility>

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QBrush>
#include <QtGui/QCursor>
#include <QtGui/QPen>
#include <QtGui/QRgb>
#include <QtGui/QTransform>

#include "appengine/plan/resize_cursor_indicator.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"

class FixtureSamplerEditor;
class QGraphicsSceneMouseEvent;
class QPainter;

// The on-plan half of the fixture sampler editor: keeps the geometry of the grid being
// edited, draws it over the plan with the cells that fixtures take, dims the plan around
// it, and turns drags into moves and resizes of the grid, which it hands to the editor as
// commands. The plan scene passes it its pointer events and foreground painting while the
// sampler editor's mode lasts, shows cursor() after every move and release, and repaints
// what invalidated() names (a null rectangle: the whole foreground).
//
// GUI thread only.
class FixtureSamplerRenderer : public QObject
{
    Q_OBJECT

public:
    enum Mode
    {
        Idle = 0,
        Moving = 1,
        Resizing = 2,
    };
    // Inside the grid, away from its edges.
    static constexpr uint32_t INSIDE = 15;
    // In view pixels.
    static constexpr double EDGE_TOLERANCE = 3;

    // The editor may be null (a renderer that only draws).
    explicit FixtureSamplerRenderer(FixtureSamplerEditor* editor, QObject* parent = nullptr);

    // --- Set by the editor ---------------------------------------------------------------
    // The geometry as FixtureSamplerCache::contentRect gives it, the grid as gridSize does
    // (rows, columns).
    void setGeometry(const FixtureSamplerGeometry& geometry, std::pair<uint16_t, uint16_t> grid);
    void setSpaceTransform(const QTransform& transform);
    void setLayout(const PixelMatrix::PixelMap& layout);
    // Transparent is drawn grey; the cell outlines are black on light colours, white on dark.
    void setSpaceColour(QRgb colour);
    // Pens and brushes from the application palette.
    void updateStyle();

    // --- Called by the plan scene --------------------------------------------------------
    void mousePressed(QGraphicsSceneMouseEvent* event);
    void mouseMoved(QGraphicsSceneMouseEvent* event);
    void mouseReleased(QGraphicsSceneMouseEvent* event);
    void pointerLeft();
    void paint(QPainter* painter, const QRectF& exposed);

    // --- State -----------------------------------------------------------------------
    Mode mode() const { return m_mode; }
    uint32_t edges() const { return m_edges; }
    const QCursor& cursor() const { return m_cursor; }
    const QPointF& position() const { return m_position; }
    const QSizeF& size() const { return m_size; }
    double angle() const { return m_angle; }
    std::pair<uint16_t, uint16_t> grid() const { return {m_rows, m_columns}; }
    const QList<QRectF>& cells() const { return m_cells; }
    const QList<QLineF>& gridLines() const { return m_gridLines; }
    const QRectF& localRect() const { return m_localRect; }
    const QTransform& gridTransform() const { return m_gridTransform; }
    // The grid's outline on the plan, as a bounding rectangle.
    QRectF outline() const;
    const ResizeCursorIndicator& indicator() const { return m_indicator; }
    const QPen& cellPen() const { return m_cellPen; }
    const QBrush& cellBrush() const { return m_cellBrush; }
    const QPen& framePen() const { return m_framePen; }
    const QPen& gridLinePen() const { return m_gridLinePen; }
    const QBrush& maskBrush() const { return m_maskBrush; }

    // The edges of the rectangle within the tolerance of the point: right before left and
    // bottom before top, each only within the band of the other axis.
    static uint32_t edgesNear(const QPointF& point, const QRectF& rect, double tolerance);

signals:
    void invalidated(QRectF rect = QRectF());

private:
    void rebuildTransform();
    void rebuildGridLines();
    void rebuildCells();
    void updateCursor(QGraphicsSceneMouseEvent* event);

    FixtureSamplerEditor* m_editor;
    Mode m_mode = Idle;
    QPointF m_position;
    QSizeF m_size;
    double m_angle = 0;
    uint16_t m_rows = 0;
    uint16_t m_columns = 0;
    PixelMatrix::PixelMap m_layout;
    QList<QRectF> m_cells;
    QList<QLineF> m_gridLines;
    QTransform m_spaceTransform;
    QTransform m_gridTransform;
    QRectF m_localRect;
    QPointF m_moveOffset;
    uint32_t m_edges = 0;
    QPointF m_lastResizePoint;
    QCursor m_cursor;
    ResizeCursorIndicator m_indicator;
    QPen m_framePen;
    QPen m_gridLinePen;
    QPen m_cellPen;
    QBrush m_maskBrush;
    QBrush m_cellBrush;
};
