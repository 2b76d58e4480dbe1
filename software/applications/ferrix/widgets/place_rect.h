#pragma once

#include <cstdint>

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

// Where a box goes against an anchor rectangle inside a container: the box's alignment
// point is put on the rectangle's alignment point. Alignments hold the horizontal choice
// in the low byte and the vertical one in the high byte (0 start, 1 centre, 2 end; any
// other value counts as 0). A box that then sticks out of the container along an axis is
// shifted back inside when it lies wholly before or after the rectangle on the other axis,
// and otherwise flipped to the other side of the rectangle; when both axes would shift,
// the vertical one flips. The flipped position is not checked again.
QPointF placeRect(const QSizeF& boxSize, uint16_t boxAlignment, const QRectF& anchor, uint16_t anchorAlignment,
                  const QSizeF& container);
