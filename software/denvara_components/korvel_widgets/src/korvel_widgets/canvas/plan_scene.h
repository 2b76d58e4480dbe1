#pragma once

// The base of plan drawings: a scene whose scene rectangle is the drawing area, painted
// with a background colour, optional image layers and a grid, with the outside shaded.
// It runs the mouse and keyboard interactions (rubber band, zoom rectangle, moves with
// copy, axis lock and bounds, nudges) and leaves every decision about items to hooks.

#include <cstdint>
#include <memory>

#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QPolygonF>

class LayerCompositor;
class QGraphicsRectItem;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneContextMenuEvent;

class PlanScene : public QGraphicsScene
{
    Q_OBJECT

public:
    enum InteractionMode {
        Idle = 0,
        RubberBandPending = 1,
        RubberBand = 2,
        ZoomRectPending = 5,
        ZoomRect = 6,
        Moving = 7,
        CopyMoving = 8,
        FirstCustomMode = 128,
    };
    enum GridStyle { NoGrid = 0, GridLines = 1, GridDots = 2 };
    enum SelectionPhase { SelectionUpdate = 0, SelectionFinish = 1, SelectionCancel = 2 };

    explicit PlanScene(QObject* parent = nullptr);
    ~PlanScene() override;

    // --- Hooks ---------------------------------------------------------------------
    virtual QRectF zoomToFitRect() const { return sceneRect(); }
    virtual QRectF selectionRect();
    virtual void selectAll() {}
    virtual bool allowsAutoScroll(const QPointF& viewportPoint);
    virtual void stopInteraction() { finishInteraction(); }
    virtual QRectF movingRect() const { return m_movingRect; }

protected:
    virtual void drawBackgroundAboveGrid(QPainter* painter, const QRectF& exposed);

public:
    virtual void finishInteraction();

protected:
    virtual void interactionModeChanged(int oldMode, int newMode);
    virtual void windowActivated() {}
    virtual void mousePressed(QGraphicsSceneMouseEvent* event, int clickCount);
    virtual void mouseMoved(QGraphicsSceneMouseEvent* event);
    virtual void mouseReleased(QGraphicsSceneMouseEvent* event);
    virtual bool contextMenuRequested(QGraphicsSceneContextMenuEvent* event);
    virtual void contextMenuIgnored(QGraphicsSceneContextMenuEvent* event);
    virtual void selectInRect(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers, int phase);
    virtual void selectInPolygon(const QPolygonF& polygon, Qt::KeyboardModifiers modifiers, int phase);
    virtual void applySelection(const QList<QGraphicsItem*>& items, Qt::KeyboardModifiers modifiers);
    virtual bool nudge(const QPointF& offset);
    virtual double uniformStep(Qt::KeyboardModifiers modifiers) { return step(modifiers).x(); }
    virtual QPointF step(Qt::KeyboardModifiers modifiers);
    virtual void deleteRequested(Qt::KeyboardModifiers modifiers);
    virtual bool beginDuplicate(Qt::KeyboardModifiers modifiers);
    virtual QRectF movableRect() { return QRectF(); }
    virtual bool dragMove(const QPointF& offset, Qt::KeyboardModifiers modifiers);
    virtual QRectF moveBounds(const QPointF& offset, const QRectF& movingRect);
    virtual bool moveItems(const QPointF& offset, int moveCount, bool final);
    virtual void moveFinished() {}

public:
    // --- State and settings -----------------------------------------------------------
    int interactionMode() const { return m_interactionMode; }
    // Enters or leaves a custom mode; ignored during a built-in interaction.
    void setInteractionMode(int mode);

    void setCompositor(const std::shared_ptr<LayerCompositor>& compositor);
    const std::shared_ptr<LayerCompositor>& compositor() const { return m_compositor; }
    void setOutsideBrush(const QBrush& brush);
    const QBrush& outsideBrush() const { return m_outsideBrush; }
    // Whether the background covers every pixel it is laid on, inside the scene rectangle
    // and outside it, so that nothing laid before it shows through.
    bool backgroundIsOpaque() const;
    void setBackgroundColour(const QColor& colour);
    const QColor& backgroundColour() const { return m_backgroundColour; }
    void setGridColour(const QColor& colour);
    // The colour in which a subclass outlines the scene rectangle; black unless set.
    void setOutlineColour(const QColor& colour) { m_outlineColour = colour; }
    const QColor& outlineColour() const { return m_outlineColour; }
    const QColor& gridColour() const { return m_gridColour; }
    void setGridStyle(int style);
    int gridStyle() const { return m_gridStyle; }
    void setGridSpacing(int spacing);
    QPoint gridSpacing() const { return m_gridSpacing; }
    void setGridSubdivisions(int subdivisions);
    QPoint gridSubdivisions() const { return m_gridSubdivisions; }
    void setSnapToGridSpacing(bool snap) { m_snapToGridSpacing = snap; }
    bool snapToGridSpacing() const { return m_snapToGridSpacing; }
    void setCursor(const QCursor& cursor);
    void unsetCursor();

    void setGridScale(double scale) { m_gridScale = scale; }
    double gridScale() const { return m_gridScale; }
    void setClipGridToSceneRect(bool clip) { m_clipGridToSceneRect = clip; }
    void setRubberBandEnabled(bool enabled) { m_rubberBandEnabled = enabled; }
    bool rubberBandEnabled() const { return m_rubberBandEnabled; }
    void setLiveSelection(bool live) { m_liveSelection = live; }
    void setRubberBandIntersects(bool intersects) { m_rubberBandIntersects = intersects; }
    void setSnapThreshold(uint pixels) { m_snapThreshold = pixels; }
    void setMinorGridAlpha(int alpha) { m_minorGridAlpha = alpha; }
    void setMinimumGridPixels(uint pixels) { m_minimumGridPixels = pixels; }
    void setSnapWithoutGrid(bool snap) { m_snapWithoutGrid = snap; }
    void setInvertSnapModifier(bool invert) { m_invertSnapModifier = invert; }
    void setSnapModifier(Qt::KeyboardModifiers modifiers) { m_snapModifier = modifiers; }
    void setAxisLockModifier(Qt::KeyboardModifiers modifiers) { m_axisLockModifier = modifiers; }
    void setMoveCommitDelay(int milliseconds) { m_moveCommitDelay = milliseconds; }
    // The millisecond clock that tells a double click from two clicks: the system tick
    // unless another is set (null restores it), so that a test can let the interval pass.
    void setClickClock(uint64_t (*clock)()) { m_clickClock = clock; }
    int moveCount() const { return m_moveCount; }
    QWidget* currentView() const;
    bool viewEntered() const { return m_viewEntered; }
    int axisLock() const { return m_axisLock; }
    QGraphicsRectItem* rubberBandItem() const { return m_rubberBandItem; }
    // The scene area that the paint in progress covers, from its background to its
    // foreground; null outside a paint. An item that paints many others culls them by it,
    // as the scene culls its items.
    const QRectF& paintingArea() const { return m_paintingArea; }
    // Nanoseconds since the paint under way began (its background), 0 outside a paint.
    qint64 paintElapsed() const { return m_paintingArea.isNull() ? 0 : m_paintClock.nsecsElapsed(); }

    // --- Operations for subclasses and views --------------------------------------------
    // Puts point + offset on the nearest snap position (within the threshold).
    void snapToGrid(const QPointF& point, QPointF& offset, double spacing = 0.0);
    double viewScale() const;
    bool cancelInteraction(bool notify);
    void beginMove(QGraphicsSceneMouseEvent* event);
    void endMove();
    QPointF constrainDrag(QPointF& offset);
    void commitMove(bool final);
    QPointF clampToMoveBounds(QPointF& offset, const QRectF& rect);

signals:
    void gridSpacingChanged(uint spacing);
    void gridSubdivisionsChanged(uint subdivisions);
    void asymmetricGridSpacingChanged(QPoint spacing);
    void asymmetricGridSubdivisionsChanged(QPoint subdivisions);

public slots:
    void invalidateSelectionRect() { m_selectionRectDirty = true; }

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& exposed) override;
    void drawForeground(QPainter* painter, const QRectF& exposed) override;

private:
    void changeMode(int mode);
    void showRubberBand();
    void removeRubberBand();
    void repaintBackground();
    QBrush effectiveOutsideBrush() const;
    // With fillUnder (the scene area the background brush covers), the background is laid
    // together with the lines, and withLayers the compositor's layers between the two, or
    // nothing is drawn and the answer is false. False too where no line shows.
    bool drawGridLines(QPainter* painter, const QRectF& exposed, const QRectF* fillUnder, bool withLayers);
    // False (nothing drawn) where the painter cannot draw in pixels, or cannot lay the
    // background asked for with them.
    bool drawGridLinesInPixels(QPainter* painter, const QVector<QLineF>& majors, const QColor& majorColour,
                               const QVector<QLineF>& minors, const QColor& minorColour, const QRectF* fillUnder,
                               bool withLayers);
    void drawGridDots(QPainter* painter, const QRectF& exposed);
    void moveStep(QGraphicsSceneMouseEvent* event);
    void applyCursorTo(QWidget* view, bool set);

    int m_minorGridAlpha = 128;
    uint m_minimumGridPixels = 5;
    bool m_snapWithoutGrid = false;
    bool m_invertSnapModifier = false;
    Qt::KeyboardModifiers m_snapModifier = Qt::ShiftModifier;
    Qt::KeyboardModifiers m_axisLockModifier = Qt::AltModifier;
    QMetaObject::Connection m_selectionConnection;
    int m_interactionMode = Idle;
    QBrush m_outsideBrush;
    QColor m_backgroundColour;
    std::shared_ptr<LayerCompositor> m_compositor;
    double m_gridScale = 1.0;
    int m_gridStyle = NoGrid;
    QPoint m_gridSpacing{10, 10};
    QPoint m_gridSubdivisions{1, 1};
    bool m_clipGridToSceneRect = true;
    QColor m_gridColour = Qt::black;
    QColor m_outlineColour = Qt::black;
    bool m_snapToGridSpacing = false;
    uint m_snapThreshold = 0;
    bool m_rubberBandEnabled = true;
    int m_rubberBandIntersects = false;
    bool m_selectionRectDirty = false;
    QRectF m_cachedSelectionRect;
    QRectF m_rubberBandRect;
    QPointF m_dragPoint;
    QGraphicsRectItem* m_rubberBandItem;
    bool m_liveSelection = false;
    Qt::KeyboardModifiers m_pressModifiers;
    QPoint m_lastPressScreenPos;
    int m_lastPressButton = 0;
    int m_clickCount = 0;
    quint64 m_lastPressTime = 0;
    uint64_t (*m_clickClock)() = nullptr;
    int m_interactionButton = 0;
    int m_moveButton = 0;
    bool m_moveStarted = false;
    int m_axisLock = 0;
    QPointF m_anchorPoint;
    QPointF m_moveCurrent;
    QRectF m_movingRect;
    int m_moveTimerId = 0;
    int m_moveCommitDelay = 250;
    int m_moveCount = 0;
    bool m_viewEntered = false;
    QPointer<QWidget> m_currentView;
    QCursor m_sceneCursor;
    bool m_cursorSet = false;
    QRectF m_paintingArea;
    QElapsedTimer m_paintClock;
};
