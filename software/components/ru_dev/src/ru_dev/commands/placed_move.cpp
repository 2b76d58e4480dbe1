/*
 * Turns a requested offset into a target position, using allowedPointOffset to cut the offset to
 * what the space permits.
 */
#include "ru_dev/commands/placed_move.h"

#include "archive/archive_ids.h"
#include "spaces/space_geometry.h"

namespace PellixOperations {

std::optional<QPointF> placedMoveTarget(const SpaceLocation& location, const QPointF& requestedOffset)
{
    const int32_t spaceId = location.spaceId == Archive::INVALID_OBJECT ? -1 : int32_t(location.spaceId);
    const QPointF allowed =
        allowedPointOffset(spaceId, location.position, requestedOffset, [](const QPointF& offset) { return offset; });
    // One blocked axis is not a refusal: an allowed (0, 5) still moves the object.
    if (allowed.x() == 0 && allowed.y() == 0)
        return std::nullopt;
    return location.position + allowed;
}

} // namespace PellixOperations
