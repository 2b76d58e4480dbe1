#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPixmap>

class QPainter;

// The double-arrow cursor that canvas tools draw themselves at the pointer while an
// edge is dragged, turned along the edge's normal and kept at one size on screen.
class ResizeCursorIndicator
{
public:
    ResizeCursorIndicator();

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    const QPointF& position() const { return m_position; }
    void setPosition(const QPointF& position) { m_position = position; }
    double angle() const { return m_angle; }
    void setAngle(double angle) { m_angle = angle; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

    // A pixel larger than the drawing, about the position.
    QRectF boundingRect() const;
    // Nothing while hidden; restores the painter's transform and hints.
    void paint(QPainter* painter) const;

private:
    bool m_visible = false;
    QPointF m_position;
    double m_angle = 0;
    double m_scale = 1.0;
    int m_size = 24;
    QPixmap m_pixmap;
};
