/*
 * Scrolls one widget along a single axis and gives it the viewport's size across that axis.
 * layoutContent() is the central step: it sizes the content, then derives the scroll bar range,
 * then places the content at the negative scroll value. Resizes, layout requests and a new widget
 * lead into it, while a size change of the content itself comes in through the event filter. The
 * filter also watches pointer and drag moves near the edges and starts a timer that scrolls on
 * until the pointer leaves the margin, the button is released or the end is reached.
 */
#include "korvel_widgets/widgets/semi_scroll_area.h"

#include <algorithm>

#include <QApplication>
#include <QDragMoveEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>

SemiScrollArea::SemiScrollArea(Qt::Orientation orientation, QWidget* parent)
    : QAbstractScrollArea(parent), m_orientation(orientation)
{
    if (orientation == Qt::Vertical) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

QScrollBar* SemiScrollArea::scrollBar() const
{
    return m_orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

void SemiScrollArea::setWidget(QWidget* widget)
{
    if (widget == m_widget)
        return;
    // The area owns its content, so the old widget is destroyed. The check above keeps a repeated
    // call from deleting the widget being set.
    delete m_widget.data();
    m_widget = widget;
    if (!widget)
        return;
    widget->setParent(viewport());
    widget->move(0, 0);
    layoutContent();
    widget->installEventFilter(this);
    // setParent() hides the widget, so it has to be shown again.
    widget->show();
}

void SemiScrollArea::setFillViewport(bool on)
{
    m_fillViewport = on;
    layoutContent();
}

void SemiScrollArea::layoutContent()
{
    if (!m_widget)
        return;
    const QSize view = viewport()->size();
    const QSize s = QLayout::closestAcceptableSize(m_widget, view);
    if (m_orientation == Qt::Vertical)
        m_widget->resize(view.width(), std::max(s.height(), m_fillViewport ? view.height() : 0));
    else
        m_widget->resize(std::max(s.width(), m_fillViewport ? view.width() : 0), view.height());
    updateScrollBar();
    positionContent();
}

void SemiScrollArea::updateScrollBar()
{
    if (!m_widget)
        return;
    QScrollBar* bar = scrollBar();
    const bool vertical = m_orientation == Qt::Vertical;
    const int v = bar->value();
    const int viewExtent = vertical ? viewport()->height() : viewport()->width();
    const int contentExtent = vertical ? m_widget->height() : m_widget->width();
    m_overscrolled = v + viewExtent - contentExtent > 0;
    // Keeps the current value within the range so that shrinking content doesn't jump. With a view
    // of 200 and a value of 100, content of 250 would allow at most 50, but the maximum stays 100
    // and m_overscrolled is set; scrollContentsBy() then lowers it as the user scrolls back.
    bar->setRange(0, std::max(contentExtent, viewExtent + v) - viewExtent);
    bar->setSingleStep(viewExtent / 10);
    bar->setPageStep(viewExtent);
}

void SemiScrollArea::positionContent()
{
    if (!m_widget)
        return;
    const int v = std::max(scrollBar()->value(), 0);
    if (m_orientation == Qt::Vertical)
        m_widget->move(0, -v);
    else
        m_widget->move(-v, 0);
}

void SemiScrollArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutContent();
}

bool SemiScrollArea::viewportEvent(QEvent* event)
{
    // The content is a child of the viewport, so a change of its size hints arrives here. The
    // area's own hint depends on them as well, hence updateGeometry().
    if (event->type() == QEvent::LayoutRequest) {
        layoutContent();
        updateGeometry();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SemiScrollArea::scrollContentsBy(int, int)
{
    positionContent();
    if (m_overscrolled)
        updateScrollBar();
}

void SemiScrollArea::scrollToRange(int centre, int halfExtent)
{
    QScrollBar* bar = scrollBar();
    const int viewExtent = m_orientation == Qt::Vertical ? viewport()->height() : viewport()->width();
    const int start = centre - halfExtent;
    const int end = centre + halfExtent;
    const int v = bar->value();
    // The start is tested first and wins if both ends lie outside. With a view of 200 at value 0,
    // a centre of 260 and a half extent of 40 end at 300, so the value becomes 100.
    if (start < v)
        bar->setValue(std::max(start, 0));
    else if (end > v + viewExtent)
        bar->setValue(std::min(end - viewExtent, bar->maximum()));
}

void SemiScrollArea::ensureWidgetVisible(QWidget* child, int margin)
{
    if (!m_widget || !child)
        return;
    const QRect area(child->mapTo(m_widget, QPoint(0, 0)), child->size());
    // The full height goes in as half extent, which asks for half the child's height beyond it on
    // either side, plus the margin.
    if (m_orientation == Qt::Vertical)
        scrollToRange(area.center().y(), margin + area.height());
    else
        scrollToRange(area.center().x(), margin + area.width());
}

bool SemiScrollArea::focusNextPrevChild(bool next)
{
    // The base moves the focus, so focusWidget() below is the newly focused one.
    if (!QAbstractScrollArea::focusNextPrevChild(next))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && m_widget && m_widget->isAncestorOf(focus))
        ensureWidgetVisible(focus, 0);
    return true;
}

QSize SemiScrollArea::sizeHint() const
{
    const int e = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int f = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    if (!m_widget)
        return QSize(e + f + 50, 100);
    const QSize content = m_widget->minimumSizeHint();
    if (m_orientation == Qt::Vertical)
        return QSize(f + content.width() + e, 100);
    return QSize(100, f + content.height() + e);
}

QSize SemiScrollArea::minimumSizeHint() const
{
    return sizeHint();
}

bool SemiScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Resize:
            updateScrollBar();
            positionContent();
            break;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() != Qt::NoButton)
                autoScrollCheck(mouse->position().toPoint());
            break;
        }
        case QEvent::DragMove:
            autoScrollCheck(static_cast<QDragMoveEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::DragLeave:
        case QEvent::Drop:
            stopAutoScroll();
            break;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SemiScrollArea::autoScrollCheck(const QPoint& contentPoint)
{
    if (!m_autoScrollEnabled || !m_widget)
        return;
    const QPoint point = m_widget->mapTo(viewport(), contentPoint);
    const int p = m_orientation == Qt::Vertical ? point.y() : point.x();
    const int extent = m_orientation == Qt::Vertical ? viewport()->height() : viewport()->width();
    // With a margin of 20 and an extent of 200, positions 20 to 180 stop the scrolling, 19 scrolls
    // back and 181 forward.
    if (m_autoScrollMargin <= p && p <= extent - m_autoScrollMargin) {
        stopAutoScroll();
        return;
    }
    m_autoScrollForward = p > extent - m_autoScrollMargin;
    // A running timer is kept and just follows the new direction; starting a second would lose the
    // id needed to stop the first.
    if (m_autoScrollTimer == -1)
        m_autoScrollTimer = startTimer(100, Qt::CoarseTimer);
}

void SemiScrollArea::stopAutoScroll()
{
    if (m_autoScrollTimer != -1) {
        killTimer(m_autoScrollTimer);
        m_autoScrollTimer = -1;
    }
}

void SemiScrollArea::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_autoScrollTimer || m_autoScrollTimer == -1)
        return;
    QScrollBar* bar = scrollBar();
    const int target = m_autoScrollForward ? std::min(bar->value() + m_autoScrollStep, bar->maximum())
                                           : std::max(bar->value() - m_autoScrollStep, bar->minimum());
    bar->setValue(target);
    if (target == (m_autoScrollForward ? bar->maximum() : bar->minimum()))
        stopAutoScroll();
}
