/*
 * Lays a widget over its host and centres a frame in it. Showing fits the overlay to the host and
 * installs event filters on the host and its window; from then on the filter follows the host's
 * resizes and swallows the window's close, until hiding removes the filters again.
 */
#include "widgets/overlay/zelvo_overlay_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>

#include "appengine/style/zelvo_style.h"

void ZelvoOverlayFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    ZelvoStyle::drawFrame(&painter, rect(), QPen(pal.color(QPalette::AlternateBase)),
                          pal.brush(pal.currentColorGroup(), QPalette::Window), RADIUS);
}

ZelvoOverlayWidget::ZelvoOverlayWidget(QWidget* host)
    : QWidget(host, Qt::SubWindow), m_frame(new ZelvoOverlayFrame(this))
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_frame, 1, 1);
    // The 3:4:3 stretches give the frame about 400 of 1000 pixels unless its content needs more;
    // the outer rows share the spare height, which centres the frame.
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 4);
    layout->setColumnStretch(2, 3);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(1, 0);
    layout->setRowStretch(2, 1);
}

void ZelvoOverlayWidget::setFrameSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    m_frame->setSizePolicy(horizontal, vertical);
}

bool ZelvoOverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent*>(event)->size());
    else if (watched == window() && watched != this && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ZelvoOverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
}

void ZelvoOverlayWidget::showEvent(QShowEvent* event)
{
    QWidget* host = parentWidget();
    if (host)
        host->installEventFilter(this);
    // If the host is the window itself, this second install on the same object leaves just one
    // filter. With stacked overlays, the one shown last sees the close first.
    if (window() != this)
        window()->installEventFilter(this);
    // Open menus and popovers of the host would otherwise float over the dimmed host.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Only popups whose parent chain reaches the host are hidden; others stay.
        if (top->windowType() != Qt::Popup || !top->isVisible() || !host)
            continue;
        for (QWidget* w = top; w; w = w->parentWidget()) {
            if (w == host) {
                top->hide();
                break;
            }
        }
    }
    if (host) {
        move(0, 0);
        resize(host->size());
    }
    raise();
    setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void ZelvoOverlayWidget::hideEvent(QHideEvent* event)
{
    if (QWidget* host = parentWidget())
        host->removeEventFilter(this);
    window()->removeEventFilter(this);
    QWidget::hideEvent(event);
}

QWidget* findDialogHostWidget(QWidget* widget)
{
    // Overlays carry Qt::SubWindow, so a dialog asked for from inside one lies over it.
    constexpr Qt::WindowFlags subWindowBits = Qt::SubWindow;
    // Both SubWindow bits are needed, since Qt::Dialog shares one of them. From a label in an
    // overlay's frame the walk goes up to the overlay and stops there.
    while (widget && !widget->isWindow() && (widget->windowType() & subWindowBits) != subWindowBits &&
           widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}
