#include "canvas/fixture_order_graphics_items.h"

#include <array>

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QPen>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace {

struct LineStyle
{
    double width;
    Qt::PenStyle style;
};

// By kind: step to step, step to step across a break, spoke.
constexpr std::array<LineStyle, 3> lineStyles{{{4, Qt::SolidLine}, {4, Qt::DotLine}, {2, Qt::SolidLine}}};

struct NodeStyle
{
    QRectF rect;
    qreal z;
};

// By kind: the centre of a step, a fixture in scope. The rectangles are in screen pixels:
// the nodes ignore the view's transformations.
const std::array<NodeStyle, 2> nodeStyles{{{QRectF(-5, -5, 10, 10), 12}, {QRectF(-3, -3, 6, 6), 11}}};

// The theme's Positive colour; outside a themed application the palette's highlight, so
// that the overlay never falls back to black.
QColor positiveColour()
{
    const QColor colour = ZelvoStyle::colour(ZelvoStyle::Positive);
    return colour.isValid() ? colour : QGuiApplication::palette().color(QPalette::Highlight);
}

} // namespace

FixtureOrderLineItem::FixtureOrderLineItem(QGraphicsItem* parent) : AntiAliasedGraphicsItem(parent)
{
    setZValue(Z_VALUE);
}

FixtureOrderNodeItem::FixtureOrderNodeItem(QGraphicsItem* parent) : AntiAliasedGraphicsItem(parent)
{
    setBrush(QBrush(positiveColour(), Qt::SolidPattern));
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

void setLineStyle(FixtureOrderLineItem* item, int kind)
{
    if (!item || kind < 0 || size_t(kind) >= lineStyles.size())
        return;
    const LineStyle& style = lineStyles[size_t(kind)];
    QPen pen(QBrush(positiveColour(), Qt::SolidPattern), Korvel::dpiScaled(style.width), style.style, Qt::SquareCap,
             Qt::BevelJoin);
    pen.setCosmetic(true);
    item->setPen(pen);
}

void setNodeStyle(FixtureOrderNodeItem* item, int kind)
{
    if (!item || kind < 0 || size_t(kind) >= nodeStyles.size())
        return;
    item->setRect(nodeStyles[size_t(kind)].rect);
    item->setZValue(nodeStyles[size_t(kind)].z);
}
