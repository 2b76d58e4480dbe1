#include "core/fit_rect.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

void fitRect(const QRectF& target, int mode, QRectF& rect)
{
    switch (mode) {
    case FitRectInside:
        // A rectangle without area has no aspect ratio; Qt then takes the target's size.
        rect.setSize(rect.size().scaled(target.size(), Qt::KeepAspectRatio));
        break;
    case FitRectCover:
        rect.setSize(rect.size().scaled(target.size(), Qt::KeepAspectRatioByExpanding));
        break;
    case FitRectStretch:
        rect.setSize(target.size());
        break;
    default:
        break;
    }
    rect.moveCenter(target.center());
}
