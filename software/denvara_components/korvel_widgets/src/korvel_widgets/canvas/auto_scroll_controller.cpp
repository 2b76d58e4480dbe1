/*
 * Scrolls a scroll area step by step while the cursor stays near or beyond an edge of its
 * viewport. start() runs a timer for the given directions, and each timer event leads to tick(),
 * which reads the cursor, sizes a step per axis and moves the scroll bars. An axis with nothing
 * left to scroll drops out of m_directions, and the timer ends with the last one, so scrolling
 * resumes only after another start().
 */
#include "korvel_widgets/canvas/auto_scroll_controller.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <QTimerEvent>

AutoScrollController::AutoScrollController(QAbstractScrollArea* area, QObject* parent)
    : QObject(parent), m_area(area)
{
}

void AutoScrollController::setMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

void AutoScrollController::setSteps(uint minimum, uint maximum)
{
    m_minimumStep = minimum;
    m_maximumStep = maximum;
}

bool AutoScrollController::isNearEdge(const QPoint& point) const
{
    if (!m_enabled)
        return false;
    const QRect r = m_area->viewport()->rect();
    // QRect::right() is the last column inside the rectangle, not one past it: with a width of 100
    // and margins of 10, x is near an edge below 10 and from 89 on.
    return point.x() < r.left() + m_marginLeft || point.x() >= r.right() - m_marginRight ||
           point.y() < r.top() + m_marginTop || point.y() >= r.bottom() - m_marginBottom;
}

void AutoScrollController::start(int directions)
{
    if (!m_enabled)
        return;
    // A repeated call keeps the running timer, so its rhythm is not reset, and only replaces the
    // directions.
    if (m_timerId == 0)
        m_timerId = startTimer(std::chrono::milliseconds(m_interval), Qt::CoarseTimer);
    m_directions = directions;
}

void AutoScrollController::stop(int directions)
{
    m_directions &= ~directions;
    if (m_directions == 0)
        killTimer();
}

void AutoScrollController::killTimer()
{
    if (m_timerId != 0) {
        QObject::killTimer(m_timerId);
        // Zero means that no timer runs; start() relies on it to begin a new one.
        m_timerId = 0;
    }
}

int AutoScrollController::stepFor(int beyond) const
{
    const double range = double(m_maximumStep) - double(m_minimumStep);
    if (m_accelerationDistance == 0)
        return int(m_minimumStep);
    // Inside the margin the distance is negative and counts as 0, which gives the minimum step.
    // With steps 2 to 10 and a distance of 40, a cursor 20 beyond the edge gives 2 + 8 * 0.5 = 6.
    const double ratio = std::min(1.0, double(std::max(0, beyond)) / double(m_accelerationDistance));
    return int(double(m_minimumStep) + range * ratio);
}

int AutoScrollController::boundedStep(int step, double lowEdge, double highEdge, double extent)
{
    // Scrolling on by s moves the content back by s: the far edge may come no nearer than
    // the viewport's far side, the near edge no further in than its near side. An edge
    // already inside the viewport stops the step without scrolling back.
    if (step > 0)
        return std::min(step, std::max(0, int(std::floor(highEdge - extent))));
    // Both roundings go toward zero, so a step never passes the edge: a low edge at -3.5 cuts a
    // step of -8 to -3.
    if (step < 0)
        return std::max(step, std::min(0, int(std::ceil(lowEdge))));
    return 0;
}

void AutoScrollController::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QObject::timerEvent(event);
        return;
    }
    tick();
}

void AutoScrollController::tick()
{
    const QRect r = m_area->viewport()->rect();
    // Read afresh on each tick, so scrolling goes on while the mouse rests.
    const QPoint p = m_area->viewport()->mapFromGlobal(QCursor::pos());
    QScrollBar* horizontal = m_area->horizontalScrollBar();
    QScrollBar* vertical = m_area->verticalScrollBar();
    const int h = horizontal->value();
    const int v = vertical->value();

    int newH = h;
    if (m_directions & Horizontal) {
        if (p.x() < r.left() + m_marginLeft)
            newH = h - stepFor(r.left() - p.x());
        else if (p.x() >= r.right() - m_marginRight)
            newH = h + stepFor(p.x() - r.right());
    }
    int newV = v;
    if (m_directions & Vertical) {
        if (p.y() < r.top() + m_marginTop)
            newV = v - stepFor(r.top() - p.y());
        else if (p.y() >= r.bottom() - m_marginBottom)
            newV = v + stepFor(p.y() - r.bottom());
    }

    if (m_bounds) {
        const QRectF bounds = m_bounds();
        // A null rectangle sets no limit.
        if (!bounds.isNull()) {
            newH = h + boundedStep(newH - h, bounds.left(), bounds.right(), r.width());
            newV = v + boundedStep(newV - v, bounds.top(), bounds.bottom(), r.height());
        }
    }

    // No movement means that the cursor left the margin or the bounds were reached.
    if (newH == h)
        stop(Horizontal);
    else
        horizontal->setValue(newH);
    if (newV == v)
        stop(Vertical);
    else
        vertical->setValue(newV);

    if (newH != h || newV != v)
        emit scrolled(QPoint(newH - h, newV - v));
}
