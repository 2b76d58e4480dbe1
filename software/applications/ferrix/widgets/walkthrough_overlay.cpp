#include "widgets/walkthrough_overlay.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPointingDevice>
#include <QtGui/QResizeEvent>

#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "widgets/place_rect.h"
#include "widgets/walkthrough_tool_tip.h"

WalkthroughOverlay::WalkthroughOverlay(WalkthroughExecutor* executor, QWidget* parent)
    : TranslatableWidget<QWidget>(parent), m_executor(executor), m_toolTip(new WalkthroughToolTip(this))
{
    setObjectName(QStringLiteral("walkthroughOverlay"));
    connect(m_toolTip, &WalkthroughToolTip::closeRequested, m_executor, &WalkthroughExecutor::stop);
    connect(m_toolTip, &WalkthroughToolTip::backRequested, m_executor, &WalkthroughExecutor::back);
    connect(m_toolTip, &WalkthroughToolTip::nextRequested, m_executor, &WalkthroughExecutor::next);
    if (parent) {
        parent->installEventFilter(this);
        resize(parent->size());
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(m_executor, &WalkthroughExecutor::stepChanged, this, &WalkthroughOverlay::onStepChanged);
    connect(m_executor, &WalkthroughExecutor::finished, this, &QWidget::hide);
}

bool WalkthroughOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        resize(static_cast<QResizeEvent*>(event)->size());
        placeToolTip();
    }
    return false;
}

void WalkthroughOverlay::updateTexts()
{
    m_toolTip->setTitle(m_executor->title());
    m_toolTip->setStepText(m_executor->stepText());
    m_toolTip->setDescription(m_executor->description());
}

void WalkthroughOverlay::onStepChanged()
{
    updateTexts();
    const WalkthroughSequence* sequence = m_executor->sequence();
    m_toolTip->setStepPosition(sequence ? sequence->currentIndex() : 0, sequence ? sequence->stepCount() : 0);
    // Back and Next only where they move the run: a tour. The steps of a task walkthrough
    // complete as the user works, and the executor does not step them by hand.
    m_toolTip->setNavigationEnabled(sequence && sequence->navigationMode() == 1);
    placeToolTip();
    setVisible(m_executor->isRunning());
    raise();
    update();
}

void WalkthroughOverlay::placeToolTip()
{
    QWidget* target = m_executor->targetWidget();
    m_targetRect = QRect();
    // A hidden target (a pane the user switched off) has nothing on screen to point at.
    if (target && target->window() == window() && target->isVisible()) {
        const QRect rect = m_executor->targetRect();
        const QPoint inWindow = target->mapTo(window(), rect.topLeft());
        m_targetRect = QRect(mapFrom(window(), inWindow), rect.size());
    }
    const QSizeF size = m_toolTip->minimumSizeHint();
    const QPointF position = m_targetRect.isNull()
                                 ? QPointF(0, 0)
                                 : placeRect(size, m_executor->bubbleAnchor(), m_targetRect,
                                             m_executor->targetAnchor(), QSizeF(this->size()));
    m_toolTipRect = QRectF(position, size);
    m_toolTip->setGeometry(QRect(QPoint(int(std::round(position.x())), int(std::round(position.y()))), size.toSize()));
}

void WalkthroughOverlay::paintEvent(QPaintEvent*)
{
    // Without a target on this window there is nothing to single out: the window stays as
    // it is and only the tool tip shows.
    if (m_targetRect.isNull())
        return;
    QColor dim = palette().color(QPalette::Window);
    dim.setAlphaF(0.75f);
    QPainter painter(this);
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(m_targetRect)));
    painter.fillRect(rect(), dim);
}

bool WalkthroughOverlay::handleEvent(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // Without a target on this window (hidden, or in a popover or dialog) the overlay
        // stays out of the way: even a click on the tool tip reaches what lies below it.
        if (!isVisible() || m_targetRect.isNull() || !receiver->isWidgetType()
            || static_cast<QWidget*>(receiver)->window() != window())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint inOverlay = mapFromGlobal(mouse->globalPosition()).toPoint();
        if (m_toolTipRect.contains(inOverlay)) {
            const QPointF local = m_toolTip->mapFrom(this, inOverlay);
            QMouseEvent forwarded(type, local, local, QCursor::pos(), mouse->button(), mouse->buttons(),
                                  mouse->modifiers(), QPointingDevice::primaryPointingDevice());
            m_toolTip->mousePressEvent(&forwarded);
            return true;
        }
        // The click still reaches the widget below.
        if (!m_targetRect.contains(inOverlay))
            m_executor->stop();
        return false;
    }
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) {
        // The target moves with whatever holds it: a bar that appears above the panel moves
        // the panel, not the target within it. A pointer left behind would single out the
        // wrong place, and a click on the target itself would then end the run.
        QWidget* target = m_executor->targetWidget();
        if (target && receiver->isWidgetType()
            && (receiver == target || static_cast<QWidget*>(receiver)->isAncestorOf(target))) {
            placeToolTip();
            update();
        }
    }
    return false;
}

void WalkthroughOverlay::retranslateUi()
{
    if (!m_executor)
        return;
    updateTexts();
    placeToolTip();
    update();
}
