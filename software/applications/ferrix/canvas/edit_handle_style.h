#pragma once

#include <QtGui/QTransform>

class QAbstractGraphicsShapeItem;
class QGraphicsSceneEvent;

// Gives an ellipse or rectangle item the look of an edit handle (space vertices, painter
// handles): white with a thin black outline, 12 screen pixels across (DPI-scaled) at every
// zoom. Other shapes get the look and keep their geometry.
void styleEditHandle(QAbstractGraphicsShapeItem* item);

// The viewport transform of the view whose viewport sent the scene event, and its
// horizontal scale; the identity and 1 for an event that no view sent.
QTransform viewTransform(const QGraphicsSceneEvent* event);
double viewScale(const QGraphicsSceneEvent* event);
