#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

// A resize handle drawn on the canvas with the resize cursor's picture. It keeps its size
// on screen whatever the zoom: the owning tool sets the view's scale before it paints and
// hit-tests. The owner writes the public fields directly.
class PopoverResizeGrip
{
public:
    PopoverResizeGrip();

    // The hit square in scene coordinates, a pixel wider than the drawing; reported also
    // while the grip is hidden.
    QRectF boundingRect() const;
    void paint(QPainter* painter) const;

    bool visible = false;
    QPointF position;
    double angle = 0;
    // The level of detail of the view's transform when the owner last painted.
    double viewScale = 1;
    // The side on screen, in device-independent pixels.
    int size = 24;
    QPixmap pixmap;
};
