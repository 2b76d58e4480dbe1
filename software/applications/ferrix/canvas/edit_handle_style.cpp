/*
 * Styles edit handles and finds the transform of the view behind a scene event.
 */
#include "canvas/edit_handle_style.h"

#include <QtGui/QPen>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsSceneEvent>
#include <QtWidgets/QGraphicsView>

#include "korvel_widgets/painting/painting_utils.h"

void styleEditHandle(QAbstractGraphicsShapeItem* item)
{
    if (!item)
        return;
    QPen pen(QBrush(Qt::black, Qt::SolidPattern), Korvel::dpiScaled(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    item->setPen(pen);
    item->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    // At a scale of 1 the rectangle runs from -6 to 6, centred on the item's origin, so the item's
    // position is the handle's centre.
    const double r = Korvel::dpiScaled(6);
    const QRectF rect(-r, -r, 2 * r, 2 * r);
    if (auto* ellipse = dynamic_cast<QGraphicsEllipseItem*>(item))
        ellipse->setRect(rect);
    else if (auto* rectangle = dynamic_cast<QGraphicsRectItem*>(item))
        rectangle->setRect(rect);
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

QTransform viewTransform(const QGraphicsSceneEvent* event)
{
    // A scene event carries the viewport, not the view, so the view is found as the viewport's
    // parent.
    QWidget* viewport = event ? event->widget() : nullptr;
    const auto* view = viewport ? qobject_cast<const QGraphicsView*>(viewport->parentWidget()) : nullptr;
    return view ? view->viewportTransform() : QTransform();
}

double viewScale(const QGraphicsSceneEvent* event)
{
    // A view that is only zoomed to 200 percent gives 2.
    return viewTransform(event).m11();
}
