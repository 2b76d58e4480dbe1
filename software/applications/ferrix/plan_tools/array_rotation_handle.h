#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

class QPainter;
class QPalette;

// The rotation handle of the array creation tool: circles and a cross at the array's
// centre and a knob on a stem above it, turned with the array. The knob is what the
// pointer grabs to rotate the array. It keeps one size on screen at any zoom.
class ArrayRotationHandle
{
public:
    ArrayRotationHandle();

    const QPointF& centre() const { return m_centre; }
    double angle() const { return m_angle; }
    int size() const { return m_size; }
    double viewScale() const { return m_viewScale; }
    void setViewScale(double scale) { m_viewScale = scale; }

    // The drawing size in scene units.
    double drawingSize() const;
    void rebuild();
    bool knobContains(const QPointF& point) const;
    QRect boundingRect() const;
    void moveTo(const QPointF& centre);
    void setAngle(double angle);
    void paint(QPainter* painter, const QPalette& palette) const;

    const QPainterPath& centreCircles() const { return m_centreCircles; }
    const QPainterPath& knob() const { return m_knob; }
    const QPainterPath& cross() const { return m_cross; }
    const QPainterPath& stem() const { return m_stem; }

private:
    QTransform frame() const;
    QRectF knobSquare() const;
    void rebuildKnobAndStem();

    QPointF m_centre;
    double m_angle = 0;
    int m_size = 25;
    double m_viewScale = 1.0;
    QPainterPath m_centreCircles;
    QPainterPath m_knob;
    QPainterPath m_cross;
    QPainterPath m_stem;
};
