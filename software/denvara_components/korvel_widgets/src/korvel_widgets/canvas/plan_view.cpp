#include "korvel_widgets/canvas/plan_view.h"

#include <cmath>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QMoveEvent>
#include <QWheelEvent>

#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/util/widget_utils.h"

PlanView::PlanView(QWidget* parent)
    : TranslatableWidget<QGraphicsView, Ui::NoForm>(parent), m_autoScroll(this), m_centreSyncTimer(new QTimer(this)),
      m_zoomToFitAction(new QAction(this))
{
    setFrameStyle(0);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    setResizeAnchor(AnchorViewCenter);
    grabGesture(Qt::PinchGesture);

    m_zoomToFitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_zoomToFitAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_zoomToFitAction);
    connect(m_zoomToFitAction, &QAction::triggered, this, &PlanView::zoomToFit);

    m_selectAllShortcut = new QShortcut(QKeySequence::SelectAll, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_selectAllShortcut, &QShortcut::activated, this, [this] {
        if (m_attachedScene)
            m_attachedScene->selectAll();
    });

    m_centreSyncTimer->setSingleShot(true);
    m_centreSyncTimer->setInterval(0);
    connect(m_centreSyncTimer, &QTimer::timeout, this, &PlanView::syncCentre);
    connect(&m_autoScroll, &AutoScrollController::scrolled, this, &PlanView::forwardAutoScroll);
    // A drag held at the edge brings the plan's edge into view and stops there, however far
    // the margins would let the view go; each scroll moves the scene under a pointer that
    // stands still, so a drawing tool would otherwise go on growing. The steps start slow
    // enough to follow and reach their most an acceleration distance beyond the edge.
    m_autoScroll.setSteps(4, 32);
    m_autoScroll.setBounds([this] {
        return m_attachedScene ? viewportTransform().mapRect(m_attachedScene->sceneRect()) : QRectF();
    });
}

PlanView::~PlanView()
{
    m_autoScroll.stop(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    m_pendingFitRect.reset();
    m_attachedScene.clear();
}

PlanScene* PlanView::planScene() const
{
    return m_attachedScene;
}

bool PlanView::resizePending() const
{
    return testAttribute(Qt::WA_PendingResizeEvent) || viewport()->testAttribute(Qt::WA_PendingResizeEvent);
}

bool PlanView::mouseOverView() const
{
    return underMouse() || viewport()->underMouse();
}

QPointF PlanView::cursorScenePosition() const
{
    return mapToScene(viewport()->mapFromGlobal(QCursor::pos()));
}

QPointF PlanView::viewportCentreInScene() const
{
    return viewportTransform().inverted().map(QRectF(viewport()->rect()).center());
}

double PlanView::controllerScale() const
{
    return m_controller ? m_controller->zoom() / 100.0 : 1.0;
}

// --- Controller --------------------------------------------------------------------------

void PlanView::setTransformController(PlanTransformController* controller)
{
    if (controller == m_controller)
        return;
    m_centreSyncTimer->stop();
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        disconnect(m_controller->scrollDragAction(), nullptr, this, nullptr);
    }
    m_controller = controller;
    if (m_attachedScene)
        setTransform(QTransform::fromScale(controllerScale(), controllerScale()));
    if (controller) {
        connect(controller, &PlanTransformController::zoomLevelChanged, this,
                [this](double percent, PlanTransformController::ZoomOperation) { followZoom(percent); });
        connect(controller, &PlanTransformController::centerChanged, this, &PlanView::followCentre);
        connect(controller->scrollDragAction(), &QAction::toggled, this, &PlanView::followDragMode);
    }
    followDragMode(controller && controller->scrollDragAction()->isChecked());
}

void PlanView::followZoom(double percent)
{
    if (!m_applyingFit)
        m_fitted = false;
    if (!m_attachedScene)
        return;
    setTransformationAnchor(AnchorViewCenter);
    setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
    setTransformationAnchor(AnchorUnderMouse);
}

void PlanView::followCentre(const QPointF& centre)
{
    if (!m_attachedScene)
        return;
    m_centreSyncTimer->stop();
    if (m_updatingCentreFromView)
        return;
    m_suppressCentreSync = true;
    centerOn(centre);
    m_suppressCentreSync = false;
}

void PlanView::followDragMode(bool checked)
{
    const bool current = dragMode() == ScrollHandDrag;
    if (checked == current)
        return;
    setDragMode(checked ? ScrollHandDrag : NoDrag);
    // Items must not react while the plan is being panned.
    setInteractive(!checked);
}

void PlanView::syncCentre()
{
    if (!m_controller)
        return;
    m_updatingCentreFromView = true;
    m_controller->setCenter(viewportCentreInScene());
    m_updatingCentreFromView = false;
}

void PlanView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (!m_suppressCentreSync && !m_centreSyncTimer->isActive())
        m_centreSyncTimer->start();
}

// --- Scene -------------------------------------------------------------------------------

void PlanView::setScene(PlanScene* scene)
{
    if (scene == m_attachedScene)
        return;
    m_centreSyncTimer->stop();
    if (m_attachedScene) {
        disconnect(m_attachedScene, nullptr, this, nullptr);
        if (mouseOverView()) {
            GraphicsSceneLeaveEvent leave(this);
            QCoreApplication::sendEvent(m_attachedScene, &leave);
        }
    }
    m_attachedScene = scene;
    QGraphicsView::setScene(scene);
    // While a scene is shown the view paints every pixel of each paint itself (see
    // drawBackground): Qt then lays no background of its own first, which would be one more
    // fill of the whole window for every full repaint. Without a scene the view paints nothing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, scene != nullptr);
    if (scene) {
        setTransformationAnchor(NoAnchor);
        applySceneRectMargins();
        setTransform(QTransform::fromScale(controllerScale(), controllerScale()));
        if (m_controller)
            followCentre(m_controller->center());
        if (mouseOverView()) {
            GraphicsSceneEnterEvent enter(this, cursorScenePosition());
            QCoreApplication::sendEvent(scene, &enter);
        }
        setTransformationAnchor(AnchorUnderMouse);
        connect(scene, &QGraphicsScene::sceneRectChanged, this, &PlanView::applySceneRectMargins);
    } else {
        resetTransform();
        setTransformationAnchor(NoAnchor);
    }
}

void PlanView::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The viewport is marked opaque, so nothing lies under the background: where the plan's
    // background lets anything through, the viewport's own background goes first, as Qt
    // would have laid it.
    const bool opaque = backgroundBrush().style() != Qt::NoBrush ? backgroundBrush().isOpaque()
                        : m_attachedScene                         ? m_attachedScene->backgroundIsOpaque()
                                                                  : false;
    if (!opaque) {
        const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(rect, viewport()->palette().brush(viewport()->backgroundRole()));
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
    }
    QGraphicsView::drawBackground(painter, rect);
}

void PlanView::setSceneRectMargins(int mode, double margin)
{
    if (mode == m_sceneRectMarginMode && margin == m_sceneRectMargin)
        return;
    m_sceneRectMarginMode = mode;
    m_sceneRectMargin = margin;
    applySceneRectMargins();
}

void PlanView::applySceneRectMargins()
{
    const QRectF r = m_attachedScene ? m_attachedScene->sceneRect() : sceneRect();
    const double m = m_sceneRectMargin;
    switch (m_sceneRectMarginMode) {
    case 1:
        setSceneRect(r.x() - m, r.y() - m, r.width() + 2 * m, r.height() + 2 * m);
        break;
    case 2:
        setSceneRect(r.x() - r.width(), r.y() - r.height(), m * r.width(), m * r.height());
        break;
    default:
        // The view's own range, widened for a hold, goes back to the scene's.
        if (m_sceneRectWidened)
            setSceneRect(QRectF());
        break;
    }
    m_sceneRectWidened = false;
}

// --- Zooming -----------------------------------------------------------------------------

void PlanView::zoomToFit()
{
    m_pendingFitRect.reset();
    if (resizePending()) {
        m_zoomToFitPending = true;
        return;
    }
    applyZoomToFit();
}

void PlanView::applyZoomToFit()
{
    if (m_attachedScene) {
        // The range widened to keep the plan in place goes back to the margins for the fit.
        if (m_sceneRectWidened && !m_pointerHeld)
            applySceneRectMargins();
        m_applyingFit = true;
        setTransformationAnchor(NoAnchor);
        const QRectF r = m_attachedScene->zoomToFitRect();
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        QRectF available = viewport()->rect();
        available.adjust(m_zoomToFitMargin, m_zoomToFitMargin,
                         -(m_zoomToFitMargin + (verticalScrollBar()->isVisible() ? 0 : extent)),
                         -(m_zoomToFitMargin + (horizontalScrollBar()->isVisible() ? 0 : extent)));
        // An empty plan has no size to fit; it is only centred.
        if (r.width() > 0 && r.height() > 0 && available.width() > 0 && available.height() > 0) {
            const double factor = r.width() / r.height() < available.width() / available.height()
                                      ? available.height() / r.height()
                                      : available.width() / r.width();
            if (m_controller)
                m_controller->setZoom(factor * 100);
        }
        if (m_controller)
            m_controller->setCenter(r.center());
        // A controller that has that centre already says nothing, yet the view may have moved
        // off it (a resize keeps the scroll bars where they were).
        m_suppressCentreSync = true;
        centerOn(r.center());
        m_suppressCentreSync = false;
        setTransformationAnchor(AnchorUnderMouse);
        m_applyingFit = false;
        m_fitted = true;
    }
    m_zoomToFitPending = false;
    m_pendingFitRect.reset();
}

void PlanView::zoomToRect(const QRectF& rect)
{
    m_zoomToFitPending = false;
    if (resizePending()) {
        m_pendingFitRect = rect;
        return;
    }
    applyZoomToRect(rect);
}

void PlanView::applyZoomToRect(QRectF rect)
{
    if (m_controller) {
        setTransformationAnchor(NoAnchor);
        const double k = 100.0 / m_controller->maximumZoom();
        const QPointF centre = rect.center();
        if (viewport()->width() * k > rect.width()) {
            rect.setWidth(viewport()->width() * k);
            rect.moveCenter(centre);
        }
        if (viewport()->height() * k > rect.height()) {
            rect.setHeight(viewport()->height() * k);
            rect.moveCenter(centre);
        }
        fitInView(rect, Qt::KeepAspectRatio);
        m_controller->setZoom(transform().m22() * 100);
        // The controller may have clamped to the zoom it already had and announced
        // nothing; the view must still show that zoom, not what fitInView chose.
        if (transform() != QTransform::fromScale(controllerScale(), controllerScale())) {
            setTransform(QTransform::fromScale(controllerScale(), controllerScale()));
            centerOn(centre);
        }
        setTransformationAnchor(AnchorUnderMouse);
    }
    m_zoomToFitPending = false;
    m_pendingFitRect.reset();
}

void PlanView::keepScenePointUnder(const QPoint& p, const QPointF& q)
{
    m_updatingCentreFromView = true;
    m_suppressCentreSync = true;
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (width > 0 && height > 0) {
        const QPointF origin = mapToScene(0, 0);
        const double w = mapToScene(width - 1, 0).x() - origin.x();
        const double h = mapToScene(0, height - 1).y() - origin.y();
        const QPointF corner(q.x() - p.x() * w / width, q.y() - p.y() * h / height);
        ensureVisible(QRectF(corner, QSizeF(w, h)), 0, 0);
        const QPointF error = q - mapToScene(p);
        ensureVisible(QRectF(corner + error, QSizeF(w, h)), 0, 0);
        if (m_controller)
            m_controller->setCenter(viewportCentreInScene());
    }
    m_updatingCentreFromView = false;
    m_suppressCentreSync = false;
}

// --- Events ------------------------------------------------------------------------------

bool PlanView::event(QEvent* event)
{
    if (event->type() == FitInViewRequestEvent::eventType()) {
        zoomToRect(static_cast<FitInViewRequestEvent*>(event)->rect);
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestureEvent = static_cast<QGestureEvent*>(event);
        if (gestureEvent->gesture(Qt::PinchGesture))
            return handleGesture(gestureEvent);
        return QGraphicsView::event(event);
    }
    return TranslatableWidget<QGraphicsView, Ui::NoForm>::event(event);
}

bool PlanView::handleGesture(QGestureEvent* event)
{
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (pinch->state() == Qt::GestureStarted) {
        if (m_controller)
            m_pinchStartZoom = m_controller->zoom();
        event->accept(pinch);
    } else if (pinch->state() == Qt::GestureUpdated) {
        if ((pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) && m_controller) {
            const QPoint centre = pinch->centerPoint().toPoint();
            QPoint viewPoint;
            QPointF scenePoint;
            if (!centre.isNull()) {
                viewPoint = viewport()->mapFromGlobal(centre);
                scenePoint = mapToScene(viewPoint);
            }
            m_controller->setZoom(pinch->totalScaleFactor() * m_pinchStartZoom);
            if (!scenePoint.isNull())
                keepScenePointUnder(viewPoint, scenePoint);
        }
        event->accept(pinch);
    }
    event->accept();
    return true;
}

bool PlanView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Enter && m_attachedScene) {
        QPointF position = cursorScenePosition();
        if (auto* enter = dynamic_cast<QEnterEvent*>(event))
            position = mapToScene(enter->position().toPoint());
        GraphicsSceneEnterEvent sceneEvent(this, position);
        QCoreApplication::sendEvent(m_attachedScene, &sceneEvent);
    } else if (event->type() == QEvent::Leave && m_attachedScene) {
        GraphicsSceneLeaveEvent sceneEvent(this);
        QCoreApplication::sendEvent(m_attachedScene, &sceneEvent);
    }
    return QGraphicsView::viewportEvent(event);
}

void PlanView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_controller && dragMode() != ScrollHandDrag) {
            const QPoint p = event->position().toPoint();
            const QPointF q = mapToScene(p);
            m_controller->zoomBy(event->angleDelta().y() / 120.0);
            keepScenePointUnder(p, q);
            event->accept();
        }
        return;
    }
    const bool sideways = event->modifiers() & Qt::ShiftModifier;
    QPoint angle = event->angleDelta();
    if (sideways)
        angle = QPoint(angle.y(), angle.x());
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), angle, event->buttons(),
                     event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(), event->source(),
                     QPointingDevice::primaryPointingDevice());
    copy.ignore();
    QGraphicsView::wheelEvent(&copy);
    event->accept();
}

void PlanView::notePointer(const QMouseEvent* event)
{
    m_heldGlobal = event->globalPosition();
    m_heldInViewport = event->position().toPoint();
    m_heldOrigin = viewport()->mapToGlobal(QPoint(0, 0));
}

void PlanView::keepHeldPointUnder(const QPointF& scenePoint)
{
    const QPoint now = viewport()->mapFromGlobal(m_heldGlobal).toPoint();
    keepPointInPlace(now, scenePoint);
    m_heldInViewport = now;
    m_heldOrigin = viewport()->mapToGlobal(QPoint(0, 0));
}

void PlanView::keepPointInPlace(const QPoint& viewPoint, const QPointF& scenePoint)
{
    keepScenePointUnder(viewPoint, scenePoint);
    const QPointF error = scenePoint - mapToScene(viewPoint);
    const double pixel = 1.0 / std::max(1e-9, transform().m11());
    if (std::abs(error.x()) > pixel || std::abs(error.y()) > pixel) {
        // The margins round the plan do not reach that far for a viewport of this shape:
        // the scroll range widens, and the next resize puts the margins back as far as the
        // plan's place then allows.
        const QRectF shown = mapToScene(viewport()->rect()).boundingRect().translated(error);
        setSceneRect(sceneRect().united(shown));
        m_sceneRectWidened = true;
        keepScenePointUnder(viewPoint, scenePoint);
    }
}

void PlanView::followMovedViewport()
{
    // Moved with a widget round it (the page scrolled, a bar above grew): the viewport's
    // own events never said so.
    if (m_pointerHeld && m_attachedScene && viewport()->mapToGlobal(QPoint(0, 0)) != m_heldOrigin)
        keepHeldPointUnder(mapToScene(m_heldInViewport));
}

void PlanView::mousePressEvent(QMouseEvent* event)
{
    m_pointerHeld = true;
    notePointer(event);
    QGraphicsView::mousePressEvent(event);
}

void PlanView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pointerHeld && event->buttons() != Qt::NoButton) {
        followMovedViewport();
        notePointer(event);
    }
    if (event->buttons() != Qt::NoButton && dragMode() == NoDrag && m_attachedScene &&
        m_attachedScene->allowsAutoScroll(event->position()) && m_autoScroll.isNearEdge(event->position().toPoint()))
        m_autoScroll.start(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    QGraphicsView::mouseMoveEvent(event);
}

void PlanView::mouseReleaseEvent(QMouseEvent* event)
{
    followMovedViewport();
    QGraphicsView::mouseReleaseEvent(event);
    // The plan stays where the hand left it: the view moves or zooms only when asked.
    if (event->buttons() == Qt::NoButton)
        m_pointerHeld = false;
    m_autoScroll.stop(AutoScrollController::Horizontal | AutoScrollController::Vertical);
}

void PlanView::moveEvent(QMoveEvent* event)
{
    // The viewport moved on the screen under a pointer that stands still.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        m_pointerHeld = false;
    const QPointF held = m_pointerHeld && m_attachedScene ? mapToScene(m_heldInViewport) : QPointF();
    QGraphicsView::moveEvent(event);
    if (m_pointerHeld && m_attachedScene)
        keepHeldPointUnder(held);
}

void PlanView::forwardAutoScroll(const QPoint& step)
{
    if (!m_attachedScene)
        return;
    const QTransform toScene = viewportTransform().inverted();
    ViewAutoScrollEvent event(toScene.map(QPointF(step)) - toScene.map(QPointF(0, 0)));
    QCoreApplication::sendEvent(m_attachedScene, &event);
}

void PlanView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && QApplication::mouseButtons() == Qt::NoButton && m_controller)
            m_controller->scrollDragAction()->setChecked(true);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void PlanView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && dragMode() != NoDrag && m_controller)
            m_controller->scrollDragAction()->setChecked(false);
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void PlanView::resizeEvent(QResizeEvent* event)
{
    // A release the view never saw (another window took the pointer) ends the hold too.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        m_pointerHeld = false;
    // Read before Qt's handling sets the scroll bars' new ranges: the scene point under the
    // pointer as the view stood.
    const bool held = m_pointerHeld && m_attachedScene;
    const QPointF heldPoint = held ? mapToScene(m_heldInViewport) : QPointF();
    // Where the plan stood: the scene point at the viewport's corner. A change of the layout
    // round the view (a pane closing beside it once a tool is done) leaves the plan there
    // rather than keeping the view's centre; only the user moves or zooms it.
    const bool shownBefore = m_attachedScene && event->oldSize().isValid() && !event->oldSize().isEmpty();
    const QPointF shownCorner = shownBefore ? mapToScene(QPoint(0, 0)) : QPointF();
    m_suppressCentreSync = true;
    QGraphicsView::resizeEvent(event);
    m_suppressCentreSync = false;
    if (!held && m_sceneRectWidened)
        applySceneRectMargins();
    if (held && !m_zoomToFitPending && !m_pendingFitRect) {
        keepHeldPointUnder(heldPoint);
        // What the hand drew on stays where it is, after the release too: the plan no longer
        // stands as the fit left it, and no later change of size fits it again unasked.
        m_fitted = false;
    } else if (m_zoomToFitPending)
        applyZoomToFit();
    else if (m_pendingFitRect)
        applyZoomToRect(*m_pendingFitRect);
    else if (m_fitFollowsResize && m_fitted)
        applyZoomToFit();
    else if (shownBefore)
        keepPointInPlace(QPoint(0, 0), shownCorner);
    else
        syncCentre();
}

void PlanView::retranslateUi()
{
    m_zoomToFitAction->setText(QCoreApplication::translate("PlanView", "Zoom To Fit"));
    m_zoomToFitAction->setToolTip(QString());
    setToolTipWithShortcut(m_zoomToFitAction, QKeySequence(), QString());
    if (m_controller)
        m_controller->retranslate();
}
