/*
 * Derives the inverse and the cell size when the view's transform changes, while margins, spacing
 * and lane thickness are stored unscaled and scaled for the screen at each call. The static
 * helpers read the scroll out of a transform or drop it along one axis.
 */
#include "views/view_transform.h"

#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"

namespace Scheduling {

void ViewTransform::setTransform(const QTransform& transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    // A transform that cannot be inverted gives the identity here.
    m_inverse = transform.inverted();
    ++m_inverseComputations;
    // The size ignores the translation, so scrolling alone leaves it as it was.
    m_cellPixelSize = transform.mapRect(QRectF(0, 0, 1, 1)).size();
}

QMarginsF ViewTransform::scaledMargins() const
{
    return QMarginsF(Korvel::dpiScaled(m_margins.left()), Korvel::dpiScaled(m_margins.top()),
                     Korvel::dpiScaled(m_margins.right()), Korvel::dpiScaled(m_margins.bottom()));
}

double ViewTransform::scaledLaneSpacing() const
{
    return Korvel::dpiScaled(m_laneSpacing);
}

double ViewTransform::scaledLaneExtent() const
{
    return Korvel::dpiScaled(m_fixedLaneExtent);
}

double ViewTransform::innerCellSize(Qt::Orientation axis) const
{
    const QMarginsF margins = scaledMargins();
    // The result is negative when the margins outgrow the cell: width 10 with scaled margins of 6
    // and 6 gives -2.
    if (axis == Qt::Horizontal)
        return m_cellPixelSize.width() - margins.left() - margins.right();
    return m_cellPixelSize.height() - margins.top() - margins.bottom();
}

QPoint ViewTransform::scrollOffset(const QTransform& transform)
{
    // A dx of -120.6 gives 121, where a bare int cast would cut it to 120.
    return QPoint(int(std::lround(-transform.dx())), int(std::lround(-transform.dy())));
}

QTransform ViewTransform::withoutVerticalTranslation(const QTransform& transform)
{
    return QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), transform.dx(), 0);
}

QTransform ViewTransform::withoutHorizontalTranslation(const QTransform& transform)
{
    return QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, transform.dy());
}

} // namespace Scheduling
