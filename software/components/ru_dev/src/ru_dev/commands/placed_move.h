#pragma once

#include <optional>

#include <QtCore/QPointF>

#include "output/space_location.h"

namespace PellixOperations {

// Where an object placed in a space goes when asked to move by the offset: as far as the
// space's outline lets it, truncated toward zero; nothing when it cannot move at all.
std::optional<QPointF> placedMoveTarget(const SpaceLocation& location, const QPointF& requestedOffset);

} // namespace PellixOperations
