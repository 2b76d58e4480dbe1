#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPixmap>

class QPainter;

// The double arrow drawn on the canvas in place of the pointer while it rests on an edge
// or corner that a drag would resize, turned to the direction of the resize: a system
// cursor cannot follow a rotated outline.
class ResizeCursorIndicator
{
public:
    static constexpr double SIZE = 24;

    ResizeCursorIndicator();

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    const QPointF& position() const { return m_position; }
    void setPosition(const QPointF& position) { m_position = position; }
    // Degrees.
    double angle() const { return m_angle; }
    void setAngle(double angle) { m_angle = angle; }
    // The view's scale: the arrow keeps its size on the screen.
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale > 0 ? scale : 1.0; }

    // In scene coordinates, a pixel larger than the drawing on each side.
    QRectF boundingRect() const;
    // Nothing while hidden.
    void paint(QPainter* painter) const;

private:
    QPixmap m_pixmap;
    bool m_visible = false;
    QPointF m_position;
    double m_angle = 0;
    double m_scale = 1.0;
};
