#pragma once

// The view of a plan scene. Its zoom and centre follow a PlanTransformController; it
// adds wheel and pinch zooming around the pointer, panning with Space, zoom to fit and
// to a rectangle, margins around the plan, auto-scrolling near the edges during drags,
// and tells its scene when the mouse enters and leaves. A plan not fitted stays where it
// stands on the screen as the view changes size (a pane opens or closes beside it).

#include <optional>

#include <QGraphicsView>
#include <QPointer>
#include <QTimer>

#include "korvel_widgets/canvas/auto_scroll_controller.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class PlanScene;
class QGestureEvent;
class QShortcut;

class PlanView : public TranslatableWidget<QGraphicsView, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit PlanView(QWidget* parent = nullptr);
    ~PlanView() override;

    virtual void setScene(PlanScene* scene);
    virtual void zoomToFit();

    PlanScene* planScene() const;
    void setTransformController(PlanTransformController* controller);
    PlanTransformController* transformController() const { return m_controller; }
    // Mode 0 leaves the scene rectangle alone, 1 adds a margin in scene units, 2 makes
    // the rectangle `margin` times the plan's size with the plan one size in.
    void setSceneRectMargins(int mode, double margin);
    int sceneRectMarginMode() const { return m_sceneRectMarginMode; }
    double sceneRectMargin() const { return m_sceneRectMargin; }
    void setZoomToFitMargin(int pixels) { m_zoomToFitMargin = pixels; }
    // While on, a plan zoomed to fit is fitted again whenever the view changes size, until
    // its zoom is changed otherwise (the user zooms in, say). A change of size while a button
    // is held on the plan keeps the plan under the pointer instead, and ends the fit. Off by
    // default.
    void setFitFollowsResize(bool on) { m_fitFollowsResize = on; }
    // Whether the zoom is still the one the last zoom to fit set.
    bool isFitted() const { return m_fitted; }
    void zoomToRect(const QRectF& rect);
    void retranslateUi() override;

    QAction* zoomToFitAction() const { return m_zoomToFitAction; }
    AutoScrollController& autoScroll() { return m_autoScroll; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    bool resizePending() const;
    bool mouseOverView() const;
    QPointF cursorScenePosition() const;
    QPointF viewportCentreInScene() const;
    double controllerScale() const;
    void applySceneRectMargins();
    void followZoom(double percent);
    void followCentre(const QPointF& centre);
    void followDragMode(bool checked);
    void syncCentre();
    void keepScenePointUnder(const QPoint& viewPoint, const QPointF& scenePoint);
    void applyZoomToFit();
    void applyZoomToRect(QRectF rect);
    bool handleGesture(QGestureEvent* event);
    void forwardAutoScroll(const QPoint& step);
    // The pointer as the last event of a press or drag on the viewport left it.
    void notePointer(const QMouseEvent* event);
    // While a button is held on the plan the view may change its size or place under the
    // pointer (a pane opens as a tool starts): the plan's point that was under the pointer
    // is put back under it, so what is being drawn keeps to the hand.
    void keepHeldPointUnder(const QPointF& scenePoint);
    // The scene point put at the viewport's point, the scroll range widened past the margins
    // where they do not reach so far.
    void keepPointInPlace(const QPoint& viewPoint, const QPointF& scenePoint);
    void followMovedViewport();

    int m_zoomToFitMargin = 5;
    AutoScrollController m_autoScroll;
    QPointer<PlanScene> m_attachedScene;
    bool m_zoomToFitPending = false;
    bool m_fitFollowsResize = false;
    bool m_fitted = false;
    bool m_applyingFit = false;
    std::optional<QRectF> m_pendingFitRect;
    double m_pinchStartZoom = 100;
    QTimer* m_centreSyncTimer;
    bool m_updatingCentreFromView = false;
    bool m_suppressCentreSync = false;
    int m_sceneRectMarginMode = 0;
    double m_sceneRectMargin = 1.0;
    QAction* m_zoomToFitAction;
    QPointer<PlanTransformController> m_controller;
    QShortcut* m_selectAllShortcut;
    // A button is held on the viewport; where the pointer was then, on the screen and in
    // the viewport.
    bool m_pointerHeld = false;
    QPointF m_heldGlobal;
    QPoint m_heldInViewport;
    QPoint m_heldOrigin;
    // The scroll range was widened past the margins to keep a held point under the pointer.
    bool m_sceneRectWidened = false;
};
