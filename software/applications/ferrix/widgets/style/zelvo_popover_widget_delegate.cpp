/*
 * Lays out and draws the popover's frame, arrow and close button. setArrowEdge reserves a margin
 * band on the arrow's side, and contentsMargins, closeButtonRect and paint all work from that
 * margin, so it has to be set before they are used. paint is also handed the arrow's edge, which
 * must be the same one, or the chevron lands outside the reserved band. Hit testing and painting
 * share closeButtonRect, so the button reacts exactly where it is drawn.
 */
#include "widgets/style/zelvo_popover_widget_delegate.h"

#include <QPainter>
#include <QPalette>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace {

// Margins and the button's rectangle are whole pixels, so scaled lengths are rounded once here.
int popoverScaled(double length)
{
    return qRound(Korvel::dpiScaled(length));
}

constexpr int ARROW_BAND = 16;
constexpr int CLOSE_BAND = 24;
constexpr int CLOSE_SIZE = 16;
constexpr int CLOSE_INSET = 8;

} // namespace

ZelvoPopoverWidgetDelegate::ZelvoPopoverWidgetDelegate()
{
    loadCloseIcon();
}

ZelvoPopoverWidgetDelegate::~ZelvoPopoverWidgetDelegate() = default;

void ZelvoPopoverWidgetDelegate::loadCloseIcon()
{
    const int side = popoverScaled(CLOSE_SIZE);
    // addFile adds to what an icon already holds, so starting from an empty one drops the drawing
    // loaded before.
    m_closeIcon = QIcon();
    m_closeIcon.addFile(QStringLiteral("ovnr:/icons/close_popover.svg"), QSize(side, side), QIcon::Normal, QIcon::Off);
}

void ZelvoPopoverWidgetDelegate::setArrowEdge(int edge)
{
    const int band = popoverScaled(ARROW_BAND);
    // One side at most gets the band: the top edge gives margins of 0, 16, 0, 0 unscaled. A value
    // other than the four edges gives none.
    m_margins = QMargins(edge == Qt::LeftEdge ? band : 0, edge == Qt::TopEdge ? band : 0,
                         edge == Qt::RightEdge ? band : 0, edge == Qt::BottomEdge ? band : 0);
}

QMargins ZelvoPopoverWidgetDelegate::contentsMargins(bool closable)
{
    QMargins margins = m_margins;
    // The band of 24 is the button's inset of 8 plus its size of 16, so the content starts right
    // below the button. With the arrow at the top, the margin is 16 + 24 = 40.
    if (closable)
        margins.setTop(margins.top() + popoverScaled(CLOSE_BAND));
    return margins;
}

QRect ZelvoPopoverWidgetDelegate::closeButtonRect(const QRect& rect) const
{
    const QRect body = rect.marginsRemoved(m_margins);
    const int side = popoverScaled(CLOSE_SIZE);
    const int inset = popoverScaled(CLOSE_INSET);
    // In a popover of 200 by 100 at the origin with a top band of 16, the button starts at x = 200
    // - 8 - 16 = 176 and y = 16 + 8 = 24.
    return QRect(body.x() + body.width() - inset - side, body.y() + inset, side, side);
}

bool ZelvoPopoverWidgetDelegate::closeButtonContains(const QRect& rect, const QPoint& pos)
{
    return closeButtonRect(rect).contains(pos);
}

void ZelvoPopoverWidgetDelegate::paint(QPainter* painter, const QRect& rect, int arrowEdge, int arrowOffset,
                                       bool closable, bool)
{
    const QPalette palette;
    const QColor frame = palette.color(QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    ZelvoStyle::drawColouredFrame(painter, rect.marginsRemoved(m_margins), frame, palette.color(QPalette::Window), 6);

    // The chevron is 15 along the edge and 8 deep, so w and h swap for the left and right edges.
    // An inset of 4 plus the depth of 8 leaves 4 of the band free before the frame.
    const double w = Korvel::dpiScaled(15);
    const double h = Korvel::dpiScaled(8);
    const double inset = Korvel::dpiScaled(4);
    const double width = rect.width();
    const double height = rect.height();
    QRectF box;
    int kind = 0;
    switch (arrowEdge) {
    case Qt::TopEdge:
        box = QRectF((width - w) / 2 + arrowOffset, inset, w, h);
        kind = ZelvoStyle::ArrowUp;
        break;
    case Qt::LeftEdge:
        box = QRectF(inset, (height - w) / 2 + arrowOffset, h, w);
        kind = ZelvoStyle::ArrowLeft;
        break;
    case Qt::RightEdge:
        box = QRectF(width - h - inset, (height - w) / 2 + arrowOffset, h, w);
        kind = ZelvoStyle::ArrowRight;
        break;
    case Qt::BottomEdge:
        box = QRectF((width - w) / 2 + arrowOffset, height - h - inset, w, h);
        kind = ZelvoStyle::ArrowDown;
        break;
    default:
        break;
    }
    // The box was worked out from the popover's size alone, so it still has to move to where the
    // rectangle starts.
    if (kind != 0)
        ZelvoStyle::drawChevron(painter, kind, box.translated(rect.topLeft()),
                                ZelvoStyle::stylePen(frame, Korvel::dpiScaled(2)));

    if (closable) {
        const int side = popoverScaled(CLOSE_SIZE);
        // Asking for the screen's pixel ratio gets a pixmap with enough pixels to stay sharp on
        // dense screens.
        const QPixmap pixmap = m_closeIcon.pixmap(QSize(side, side), painter->device()->devicePixelRatioF(),
                                                  QIcon::Normal, QIcon::Off);
        Korvel::drawPixmapScaled(painter, closeButtonRect(rect), pixmap);
    }
    painter->restore();
}
