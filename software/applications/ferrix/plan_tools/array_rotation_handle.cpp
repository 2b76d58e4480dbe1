/*
 * Builds, hit-tests and paints a rotation handle from a centre, an angle and a view scale. The
 * four paths are cached in scene coordinates: rebuild makes them all, moveTo shifts them and
 * setAngle remakes only the knob and the stem. A new view scale is merely stored, so rebuild must
 * follow it before painting, while the hit test and the bounds are computed afresh from the
 * current values.
 */
#include "plan_tools/array_rotation_handle.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QPolygonF>

#include "korvel_widgets/painting/painting_utils.h"

ArrayRotationHandle::ArrayRotationHandle() = default;

double ArrayRotationHandle::drawingSize() const
{
    // At view scale 2 a size of 25 gives 12.5 scene units before DPI scaling, which the view
    // enlarges to 25 again. The scale must not be zero.
    return Korvel::dpiScaled(m_size / m_viewScale);
}

QTransform ArrayRotationHandle::frame() const
{
    // Points are rotated about the origin first and then moved to the centre, since QTransform
    // applies the last call first.
    return QTransform().translate(m_centre.x(), m_centre.y()).rotate(m_angle);
}

// The square of the knob in the handle's own frame; its offset of 2 is in scene units.
QRectF ArrayRotationHandle::knobSquare() const
{
    const double s = drawingSize();
    return QRectF(-0.5 * s, 2 - 1.5 * s, s, s);
}

void ArrayRotationHandle::rebuild()
{
    const double s = drawingSize();
    m_centreCircles = QPainterPath();
    m_centreCircles.addEllipse(m_centre, 0.5 * s, 0.5 * s);
    m_centreCircles.addEllipse(m_centre, 0.375 * s, 0.375 * s);
    m_cross = QPainterPath();
    m_cross.moveTo(m_centre + QPointF(0, -0.375 * s));
    m_cross.lineTo(m_centre + QPointF(0, 0.375 * s));
    m_cross.moveTo(m_centre + QPointF(-0.375 * s, 0));
    m_cross.lineTo(m_centre + QPointF(0.375 * s, 0));
    rebuildKnobAndStem();
}

void ArrayRotationHandle::rebuildKnobAndStem()
{
    const double s = drawingSize();
    const QTransform t = frame();
    m_knob = QPainterPath();
    m_knob.addEllipse(t.map(QPointF(0, -1.25 * s)), 0.25 * s, 0.25 * s);
    m_stem = QPainterPath();
    m_stem.moveTo(t.map(QPointF(0, -0.5 * s)));
    m_stem.lineTo(t.map(QPointF(0, -s)));
}

bool ArrayRotationHandle::knobContains(const QPointF& point) const
{
    return frame().map(QPolygonF(knobSquare())).containsPoint(point, Qt::OddEvenFill);
}

QRect ArrayRotationHandle::boundingRect() const
{
    const double s = drawingSize();
    const QRectF body(m_centre.x() - s / 2, m_centre.y() - s / 2, s, s);
    return body.united(frame().mapRect(knobSquare())).toAlignedRect();
}

void ArrayRotationHandle::moveTo(const QPointF& centre)
{
    const QPointF shift = centre - m_centre;
    if (shift.isNull())
        return;
    m_centreCircles.translate(shift);
    m_knob.translate(shift);
    m_cross.translate(shift);
    m_stem.translate(shift);
    m_centre = centre;
}

void ArrayRotationHandle::setAngle(double angle)
{
    m_angle = angle;
    rebuildKnobAndStem();
}

void ArrayRotationHandle::paint(QPainter* painter, const QPalette& palette) const
{
    const QPainter::RenderHints hints = painter->renderHints();
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setBrush(palette.color(QPalette::Button));
    QPen line(palette.color(QPalette::Text), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    line.setCosmetic(true);
    painter->setPen(line);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPath(m_cross);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPath(m_stem);
    painter->setPen(QPen(palette.color(QPalette::Shadow), 0, Qt::SolidLine));
    // The path's default odd-even fill paints only the ring between the two circles, so the cross
    // drawn before stays visible inside it.
    painter->drawPath(m_centreCircles);
    painter->drawPath(m_knob);
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHints(hints, true);
    // The call above can only switch hints on; those that were off before need this second call.
    painter->setRenderHints(~hints, false);
}
