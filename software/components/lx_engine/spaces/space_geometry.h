#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPolygonF>

#include "stream/bitvector.h"

class Space;

// Plan geometry of spaces. Coordinates are layout units, y growing downwards. A space's
// outline is stored relative to its position, and its position lies in its parent's
// coordinates; fixture instances, scenes and stations lie in their space's coordinates.
// Everything here reads the project as the calling thread sees it (its open edit
// context first) and changes nothing but the space handed to setSpaceOutline.
namespace PellixOperations {

// Applied to every candidate offset before it is kept; callers pass the identity.
using OffsetTransform = std::function<QPointF(const QPointF&)>;

// The outline as stored, in the space's own coordinates: the frame of its children.
QPolygonF polygonFromPoints(const Space& space);
// The outline moved by the space's position, in the parent's coordinates.
QPolygonF translatedPolygon(const Space& space);
// One edge from each point to the next; no closing edge, the stored outline is closed.
std::vector<QLineF> polygonEdges(const QPolygonF& polygon);
void setSpaceOutline(Space& space, const QPolygonF& polygon);

// Whether the point lies in the space's outline (local coordinates).
bool pointInShape(const QPointF& point, const Space& space);
// False when the space does not exist.
bool pointInSpace(const QPointF& point, int32_t spaceId);
// pointInSpace on the committed space, whatever the calling thread has changed: what
// the plan shows, for containment queries that run while an edit is open.
bool spaceContainsPoint(const QPointF& point, int32_t spaceId);
// spaceContainsPoint for one space and many points: the space is read and its outline
// prepared once. False for every point when the space does not exist.
std::function<bool(const QPointF&)> spaceContainmentTest(int32_t spaceId);
// Whether inner lies within outer (edges may touch).
bool polygonContains(const QPolygonF& outer, const QPolygonF& inner);
// A simple polygon (no two edges but neighbours cross) with a non-zero area.
bool isValidPolygon(const QPolygonF& polygon);
// Whether the space may take the outline at the position: a valid polygon inside its
// parent, holding its child spaces and everything placed in it.
bool isValidSpaceShape(const Space& space, const QPolygonF& outline, const QPointF& position);
// The direct child spaces of the space whose placed outline lies within the polygon.
bitvector childSpacesWithin(int32_t spaceId, const QPolygonF& polygon);
// The positions of the space's fixture instances, placed scenes and stations, in that order.
std::vector<QPointF> itemPositionsInSpace(int32_t spaceId);

// How far a point of the space may move towards point + offset without leaving the
// space: it stops where its straight path first crosses the outline. Coordinates are
// truncated toward zero; the offset unchanged when the space does not exist.
QPointF allowedPointOffset(int32_t spaceId, const QPointF& point, const QPointF& offset,
                           const OffsetTransform& transform);
// The longest candidate offset (the requested one, or one that stops at a crossing of
// the two outlines) that keeps the moving polygon inside the container; (0, 0) when none.
QPointF allowedShapeOffset(const QPolygonF& moving, const QPolygonF& container, const QPointF& offset,
                           const OffsetTransform& transform);
// allowedShapeOffset of the space's placed outline inside its parent's outline; (0, 0)
// for a space without a parent, which is never moved this way.
QPointF allowedSpaceOffset(const Space& space, const QPointF& offset, const OffsetTransform& transform);

QRectF spaceBoundingRect(const Space& space);
// The same for a space id; a null rectangle when the space does not exist.
QRectF spaceBoundingRect(int32_t spaceId);
// The box around everything placed in the space and its direct child spaces' outlines.
// With nothing in it, the inverted box from (max, max) to (-max, -max), so that callers
// can merge it by minimum and maximum.
QRectF spaceContentBounds(int32_t spaceId);

} // namespace PellixOperations

// Whether the ancestor is the space or lies above it, after first stepping `skip` levels
// up: with 0 a space is within itself, with 1 only proper ancestors count.
bool isSpaceWithin(int32_t ancestorId, int32_t spaceId, uint8_t skip);
