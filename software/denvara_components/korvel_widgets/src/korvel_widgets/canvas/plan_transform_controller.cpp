/*
 * Holds one zoom percentage and one centre and signals only when a value differs, so a view may
 * write back what it was just told without starting a loop. Steps, stops, the actual-size action
 * and range changes all pass through the private setZoom(), which clamps, refreshes the actions
 * and then emits.
 */
#include "korvel_widgets/canvas/plan_transform_controller.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

#include "korvel_widgets/util/widget_utils.h"

PlanTransformController::PlanTransformController(QObject* parent)
    : QObject(parent), m_zoomInAction(new QAction(this)), m_zoomOutAction(new QAction(this)),
      m_zoomActualAction(new QAction(this)), m_scrollDragAction(new QAction(this))
{
    m_zoomInAction->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOutAction->setShortcuts(QKeySequence::ZoomOut);
    m_zoomActualAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_scrollDragAction->setCheckable(true);
    connect(m_zoomInAction, &QAction::triggered, this, &PlanTransformController::zoomIn);
    connect(m_zoomOutAction, &QAction::triggered, this, &PlanTransformController::zoomOut);
    connect(m_zoomActualAction, &QAction::triggered, this, &PlanTransformController::zoomActual);
    retranslate();
}

void PlanTransformController::updateActions()
{
    m_zoomInAction->setEnabled(m_maximumZoom > m_zoom);
    m_zoomOutAction->setEnabled(m_zoom > m_minimumZoom);
}

void PlanTransformController::setZoom(double percent, ZoomOperation operation)
{
    // The minimum is applied last, so it wins if the range is ever inverted. With 20 to 400, a
    // request for 500 gives 400; a repeat then emits nothing.
    const double clamped = std::max(std::min(percent, m_maximumZoom), m_minimumZoom);
    if (clamped == m_zoom)
        return;
    m_zoom = clamped;
    updateActions();
    emit zoomLevelChanged(m_zoom, operation);
}

void PlanTransformController::zoomBy(double power)
{
    // With a step of 5 the factor is 1.05: power 1 takes 100 to 105, and power -1 takes it back.
    setZoom(m_zoom * std::pow((100 + m_zoomStep) / 100, power), ZoomStep);
}

void PlanTransformController::zoomIn()
{
    if (m_zoomStops.empty()) {
        zoomBy(1);
        return;
    }
    // The search is strict, so a zoom resting on a stop moves on: with stops 50, 100 and 200, both
    // 100 and 120 go to 200.
    const auto it = m_zoomStops.upper_bound(m_zoom);
    if (it != m_zoomStops.end())
        setZoom(*it, ZoomInToStop);
}

void PlanTransformController::zoomOut()
{
    if (m_zoomStops.empty()) {
        zoomBy(-1);
        return;
    }
    // The stop before lower_bound is strictly smaller: 120 goes to 100, and 100 to 50. At or below
    // the first stop nothing happens.
    auto it = m_zoomStops.lower_bound(m_zoom);
    if (it != m_zoomStops.begin())
        setZoom(*std::prev(it), ZoomOutToStop);
}

void PlanTransformController::zoomActual()
{
    setZoom(100, ZoomActual);
}

void PlanTransformController::setZoomRange(double minimum, double maximum)
{
    const bool changed = minimum != m_minimumZoom || maximum != m_maximumZoom;
    m_minimumZoom = minimum;
    m_maximumZoom = maximum;
    setZoom(m_zoom, ZoomSet);
    // Needed even after setZoom(), which returns early when the zoom still fits, although a moved
    // limit can change which actions are enabled.
    updateActions();
    if (changed)
        emit zoomRangeChanged(minimum, maximum);
}

void PlanTransformController::setCenter(const QPointF& centre)
{
    if (centre == m_centre)
        return;
    m_centre = centre;
    emit centerChanged(centre);
}

void PlanTransformController::retranslate()
{
    m_zoomInAction->setText(QCoreApplication::translate("PlanTransformController", "Zoom In"));
    m_zoomOutAction->setText(QCoreApplication::translate("PlanTransformController", "Zoom Out"));
    m_zoomActualAction->setText(QCoreApplication::translate("PlanTransformController", "Zoom Actual"));
    m_scrollDragAction->setText(QCoreApplication::translate("PlanTransformController", "Scroll Drag"));
    for (QAction* action : {m_zoomInAction, m_zoomOutAction, m_zoomActualAction}) {
        action->setToolTip(QString());
        setToolTipWithShortcut(action, QKeySequence(), QString());
    }
}
