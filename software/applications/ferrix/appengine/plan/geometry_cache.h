#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QtCore/QPointF>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>

#include "archive/archive_ids.h"
#include "archive/array_change.h"
#include "output/space_location.h"
#include "stream/bitvector.h"

class Space;

// Whether a space must hold every point of a containment query or one of them.
namespace ContainerMode {
struct All_t
{
};
struct Any_t
{
};
} // namespace ContainerMode

// Plan coordinates of the nested spaces. Every object on the plan stores its position in
// its space's local coordinates and every space its origin in its parent's; the cache
// keeps, per space, the translation from its local coordinates to the plan (the local
// coordinates of the project space, id 0), computed on first use and dropped when the
// space or one above it moves. Space id -1 stands for the plan itself.
//
// GUI thread only. Transforms are computed from the calling thread's view of the spaces,
// so inside an edit context they see its uncommitted positions.
class GeometryCache
{
public:
    // Results of containment queries: one bit per space id, the Space array's capacity.
    static constexpr size_t SPACE_BITS = 30;
    using SpaceBits = bitvector;

    GeometryCache() = default;
    GeometryCache(const GeometryCache&) = delete;
    GeometryCache& operator=(const GeometryCache&) = delete;

    // The space's entry, made when missing; valid until the entry is dropped. Space 0 and
    // -1 give the identity. A space that cannot be read, or whose parents never reach
    // space 0, gets the translation walked so far, which is not kept.
    const QTransform& transform(int32_t spaceId);
    // The committed space's outline in plan coordinates; empty when there is no such space.
    QPolygonF spaceOutline(int32_t spaceId);
    QPointF toSpace(const QPointF& planPoint, int32_t spaceId);
    SpaceLocation locate(const QPointF& planPoint, int32_t spaceId);
    QPointF toPlan(const SpaceLocation& location);
    // The names the commands use: a location's point on the canvas (the plan), and a
    // canvas point as a location in the space (space -1: the point itself).
    QPointF mapToCanvas(const SpaceLocation& location) { return toPlan(location); }
    SpaceLocation mapToSpace(const QPointF& canvasPoint, int32_t spaceId) { return locate(canvasPoint, spaceId); }
    // The groups (1867 bits) whose owning space, by the group index (group id to space
    // id), is the space.
    static bitvector idsWithParent(const std::map<int32_t, int32_t>& groupSpaces, int32_t spaceId);
    // The location in the target space's coordinates (-1: the plan); the location itself,
    // without arithmetic, when it already lies in the target.
    SpaceLocation convert(const SpaceLocation& location, int32_t targetSpaceId);

    // The spaces that contain every one of the objects (fixture instances, array 4, or
    // stations, array 50); objects at the same plan point count once. Any other array
    // gives no points, and an empty point set passes every space reachable from space 0.
    SpaceBits spacesContainingObjects(Archive::ArrayId arrayId, const bitvector& objectIds);
    // The spaces that contain at least one of the points; none for no points.
    SpaceBits spacesContainingAnyPoint(const std::vector<QPointF>& planPoints);

    // Drops the entries of the spaces that moved (or changed parent) and of everything
    // below them, and of the removed spaces.
    void onSpacesChanged(const Archive::ArrayChange<Space>& change);
    void clear();

    bool hasEntry(int32_t spaceId) const { return m_transforms.count(uint32_t(spaceId)) != 0; }

private:
    // Visits space 0 and, below every space that qualifies, its direct children in id
    // order; a space qualifies when its committed outline holds every point (All_t) or
    // one of them (Any_t).
    template <class Iterator, class Mode>
    SpaceBits getContainingSpaceIds(Iterator first, Iterator last, Mode mode) const;
    template <class Iterator, class Mode>
    void visitSpace(int32_t spaceId, Iterator first, Iterator last, Mode mode, SpaceBits& result) const;

    // Mutable: a query fills in the transforms it needs.
    mutable std::map<uint32_t, QTransform> m_transforms;
    mutable QTransform m_unkept;
};

// For each station of the set, in ascending id order, whose stored location lies in a
// space other than the target: its id and its location converted to the target, so that
// a station moved into the space keeps its place on the plan.
std::vector<std::pair<uint32_t, SpaceLocation>> stationLocationsInSpace(GeometryCache& cache,
                                                                         const bitvector& stationIds,
                                                                         int32_t targetSpaceId);
