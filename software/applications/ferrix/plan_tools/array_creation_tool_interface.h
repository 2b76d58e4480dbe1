#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

#include "appengine/plan/resize_cursor_indicator.h"
#include "plan_tools/abstract_property_view.h"
#include "plan_tools/fixture_array.h"

class ArrayCreationToolPropertyModel;
class ArrayCreationToolUndoFramework;
class ArrayRotationHandle;
class FixturePainter;
class QGraphicsSceneMouseEvent;

// What the array creation tool shares with its interfaces and its painter: the resize
// cursor drawn at the pointer and the array's outline, rebuilt by the active interface.
struct ArrayOutlinePair
{
    ResizeCursorIndicator indicator;
    QPainterPath outline;
};

// The interactive geometry of the array creation tool, common to both shapes: how the
// first drag sizes a new array, how the array is moved, resized and rotated afterwards,
// what lies under the pointer and what must be repainted. The interfaces never change the
// project: they write the array's properties to the tool's property model, which turns
// them into steps of the tool's own undo history.
class ArrayCreationToolInterface : public AbstractPropertyView
{
    Q_OBJECT

public:
    enum Mode : int {
        Drawing = 0,
        Idle = 1,
        Moving = 2,
        Resizing = 3,
        Rotating = 4,
    };

    // The fixture painter (may be null) shows its preview while the pointer is off the array.
    ArrayCreationToolInterface(FixturePainter* fixturePainter, ArrayOutlinePair& outline, ArrayRotationHandle& handle,
                               ArrayCreationToolUndoFramework& undoFramework, QObject* parent = nullptr);

    void setModel(AbstractPropertyModel* model) override;

    void mousePressed(QGraphicsSceneMouseEvent* event);
    void mouseMoved(QGraphicsSceneMouseEvent* event);
    void mouseReleased(QGraphicsSceneMouseEvent* event);
    void pointerLeft();
    // A fixture painter drag that turns into an array.
    void beginFromPoint(const QPointF& point);
    void hoverAt(const QPointF& point);
    void updateHandle();

    int mode() const { return m_mode; }
    const QRect& region() const { return m_region; }
    double viewScale() const { return m_viewScale; }
    void setViewScale(double scale) { m_viewScale = scale; }
    bool isCursorSet() const { return m_cursorSet; }
    Qt::CursorShape cursorShape() const { return m_cursorShape; }
    const QPointF& dragOffset() const { return m_dragOffset; }
    uint32_t dragEdges() const { return m_dragEdges; }
    // The board the array is drawn and resized on, in scene coordinates: a drag that goes
    // past it (held at the view's edge while the view scrolls on) ends at its edge. Null
    // lets the drag go anywhere.
    void setBoard(const QRectF& board) { m_board = board; }
    // The point moved onto the board, when one is set.
    QPointF onBoard(const QPointF& point) const;

    virtual void rebuild() = 0;
    virtual uint32_t edgesAt(const QPointF& point) const = 0;
    virtual bool contains(const QPointF& point) const = 0;
    virtual void beginDraw(const QPointF& point);
    virtual void drawTo(const QPointF& point) = 0;
    virtual void resizeTo(const QPointF& point) = 0;
    virtual void showResizeIndicator(const QPointF& point, uint32_t edges) = 0;

signals:
    void regionChanged(QRect rect);

protected:
    void onValueChanged(int propertyId, const QVariant& value) override;

    ArrayCreationToolPropertyModel* arrayModel() const;
    QVariant valueOf(int propertyId) const;
    QPointF centre() const;
    double angle() const;
    QSizeF footprint() const;
    QSizeF spacing() const;
    // Hides the indicator; the region it covered is repainted.
    void hideIndicator();
    void setCursorRequest(Qt::CursorShape shape);
    void unsetCursorRequest() { m_cursorSet = false; }
    // Reports the union of the old and the new region and keeps the new one.
    void setRegion(const QRect& region);
    void rotateTo(const QPointF& point, Qt::KeyboardModifiers modifiers);
    // How many fixtures the array may hold: as many as the project can still take, at least
    // one; 0 when that is not known.
    int fixtureLimit() const;

    ArrayOutlinePair& outline() const { return m_outline; }
    ArrayRotationHandle& handle() const { return m_handle; }
    ArrayCreationToolUndoFramework& undoFramework() const { return m_undoFramework; }

private:
    void setFixturePainterPreviewVisible(bool visible);

    int m_mode = Idle;
    QRect m_region;
    double m_viewScale = 1.0;
    QPointF m_dragOffset;
    uint32_t m_dragEdges = 0;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    bool m_cursorSet = false;
    QRectF m_board;
    FixturePainter* m_fixturePainter;
    ArrayOutlinePair& m_outline;
    ArrayRotationHandle& m_handle;
    ArrayCreationToolUndoFramework& m_undoFramework;
};

// A grid of columns and rows.
class RectangularArrayCreationToolInterface : public ArrayCreationToolInterface
{
    Q_OBJECT

public:
    using ArrayCreationToolInterface::ArrayCreationToolInterface;

    void rebuild() override;
    uint32_t edgesAt(const QPointF& point) const override;
    bool contains(const QPointF& point) const override;
    void beginDraw(const QPointF& point) override;
    void drawTo(const QPointF& point) override;
    void resizeTo(const QPointF& point) override;
    void showResizeIndicator(const QPointF& point, uint32_t edges) override;

    const QRectF& geometryRect() const { return m_geometryRect; }
    const QPolygonF& outlinePolygon() const { return m_outlinePolygon; }
    const QPointF& anchor() const { return m_anchor; }
    int columnIndex() const { return m_columnIndex; }
    int rowIndex() const { return m_rowIndex; }
    uint32_t drawingEdges() const { return m_drawingEdges; }

signals:
    void rectChanged(QRectF geometryRect);

private:
    QRectF m_geometryRect;
    QPolygonF m_outlinePolygon;
    QPointF m_anchor;
    int m_columnIndex = 0;
    int m_rowIndex = 0;
    uint32_t m_drawingEdges = 15;
};

// A ring of fixtures on a circle.
class CircularArrayCreationToolInterface : public ArrayCreationToolInterface
{
    Q_OBJECT

public:
    using ArrayCreationToolInterface::ArrayCreationToolInterface;

    void rebuild() override;
    uint32_t edgesAt(const QPointF& point) const override;
    bool contains(const QPointF& point) const override;
    void drawTo(const QPointF& point) override;
    void resizeTo(const QPointF& point) override;
    void showResizeIndicator(const QPointF& point, uint32_t edges) override;

    double ringTolerance() const { return m_ringTolerance; }

private:
    double tolerance() const;

    double m_ringTolerance = 10.0;
};
