/*
 * Turns a busy flag into a delayed, animated indicator. setBusy(true) starts a one-shot timer
 * whose timeout makes the action visible; the changed signal then leads to onChanged(), which
 * starts the time line that turns the created widgets. setBusy(false) cancels the timer and hides
 * the action, and the time line stops by the same route.
 */
#include "widgets/rebuild_progress_action.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimeLine>
#include <QtCore/QTimer>

#include "widgets/rebuild_progress_widget.h"

RebuildProgressAction::RebuildProgressAction(QObject* parent)
    : QWidgetAction(parent)
    , m_showTimer(new QTimer(this))
    , m_animation(new QTimeLine(TURN_MS, this))
{
    setVisible(false);
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(SHOW_DELAY_MS);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    // A loop count of zero repeats the turn until stop().
    m_animation->setLoopCount(0);
    m_animation->setFrameRange(0, FULL_TURN);
    connect(this, &QAction::changed, this, &RebuildProgressAction::onChanged);
    connect(m_showTimer, &QTimer::timeout, this, [this] { setVisible(true); });
}

RebuildProgressAction::~RebuildProgressAction()
{
    // The widgets go with their tool bars; no frame may reach them once the action is gone.
    m_animation->stop();
    m_showTimer->stop();
}

void RebuildProgressAction::setBusy(bool busy)
{
    if (busy) {
        // A second busy report while waiting keeps the first deadline.
        if (!m_showTimer->isActive())
            m_showTimer->start();
        return;
    }
    m_showTimer->stop();
    setVisible(false);
}

void RebuildProgressAction::onChanged()
{
    // The changed signal also fires for text or icon changes; comparing with the running state
    // makes those do nothing.
    const bool running = m_animation->state() == QTimeLine::Running;
    if (isVisible() && !running)
        m_animation->start();
    else if (!isVisible() && running)
        m_animation->stop();
}

QWidget* RebuildProgressAction::createWidget(QWidget* parent)
{
    auto* widget = new RebuildProgressWidget(parent);
    connect(m_animation, &QTimeLine::frameChanged, widget, &RebuildProgressWidget::setAngle);
    return widget;
}
