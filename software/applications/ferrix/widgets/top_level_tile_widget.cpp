/*
 * Paints the whole widget as one antialiased rounded rectangle without an outline, so its colour
 * follows the widget's palette.
 */
#include "widgets/top_level_tile_widget.h"

#include <QtGui/QPainter>

#include "appengine/style/zelvo_style.h"

void TopLevelTileWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZelvoStyle::drawRoundedRect(&painter, QRectF(rect()), Qt::NoPen, palette().brush(QPalette::Window),
                                ZelvoStyle::smallMargin());
}
