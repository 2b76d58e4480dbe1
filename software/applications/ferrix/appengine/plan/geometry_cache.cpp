/*
 * Converts positions between the local coordinates of nested spaces and the plan, and finds the
 * spaces that hold given points. Conversions, outlines and containment queries all go through
 * transform, which walks a space's parents once and keeps the summed translation in m_transforms.
 * Containment queries descend from the project space and test plan points against each outline in
 * that space's own coordinates. Kept translations are not checked again on use, so onSpacesChanged
 * or clear must run after spaces move, or later results use the old positions.
 */
#include "appengine/plan/geometry_cache.h"

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/space_cursor.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "spaces/space_geometry.h"
#include "stations/station.h"

namespace geometry_cache_detail {

// A damaged file may chain its spaces' parents into a cycle; no real tree is deeper
// than the Space array is long.
constexpr int MAX_SPACE_LEVELS = int(GeometryCache::SPACE_BITS);

constexpr int32_t DIRECT_CHILDREN = 0;
constexpr int32_t ALL_DESCENDANTS = 1;

// Plan points ordered so that objects standing at the same point count once.
struct PointOrder
{
    // The coordinates are compared exactly, x first and then y, so two points that differ only by
    // rounding both stay in the set.
    bool operator()(const QPointF& a, const QPointF& b) const
    {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    }
};

template <class T>
void collectPlanPoints(GeometryCache& cache, const bitvector& ids, std::set<QPointF, PointOrder>& points)
{
    // The locations are read in one visit (a selection brings thousands), the plan points
    // made outside it, since they read the spaces.
    std::vector<Archive::ObjectId> objectIds;
    objectIds.reserve(ids.count());
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        objectIds.push_back(Archive::ObjectId(id));
    std::vector<SpaceLocation> locations;
    locations.reserve(objectIds.size());
    Archive::visitMany<T>(objectIds, true, [&locations](size_t, const T* object) {
        if (object)
            locations.push_back(object->location);
    });
    for (const SpaceLocation& location : locations)
        points.insert(cache.toPlan(location));
}

} // namespace geometry_cache_detail

const QTransform& GeometryCache::transform(int32_t spaceId)
{
    using namespace geometry_cache_detail;
    // Shared by the project space and the plan, which therefore never get an entry in the map.
    static const QTransform identity;
    if (spaceId <= 0)
        return identity;
    const auto found = m_transforms.find(uint32_t(spaceId));
    if (found != m_transforms.end())
        return found->second;

    QTransform translation;
    Korvel::SpaceCursor<Space> cursor(spaceId);
    int levels = 0;
    // Adds up the origins from the space upwards and stops at space 0, whose own position is not
    // added. With space 3 at (2, 1) in space 2, and space 2 at (10, 5) in space 0, space 3 gets
    // (12, 6), and its local point (1, 1) lies at (13, 7) on the plan.
    while (cursor.id() != 0 && cursor.space() && levels < MAX_SPACE_LEVELS) {
        const QPointF& position = cursor.space()->location.position;
        translation.translate(position.x(), position.y());
        cursor.toParent();
        ++levels;
    }
    // Only a walk that reached the project space gives a translation worth keeping: a
    // space that is not there yet would otherwise keep a wrong one once it is added.
    if (cursor.id() != 0) {
        // One member serves every walk that failed, so the returned reference shows the next such
        // result once another walk fails; copy it to keep it longer.
        m_unkept = translation;
        return m_unkept;
    }
    // References into a std::map stay valid while other entries come and go, which is why the
    // entry itself can be returned.
    return m_transforms.emplace(uint32_t(spaceId), translation).first->second;
}

QPolygonF GeometryCache::spaceOutline(int32_t spaceId)
{
    const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
    if (!space)
        return {};
    return transform(spaceId).map(PellixOperations::polygonFromPoints(*space));
}

QPointF GeometryCache::toSpace(const QPointF& planPoint, int32_t spaceId)
{
    if (spaceId == -1)
        return planPoint;
    // The transform holds nothing but a translation, so it always has an inverse.
    return transform(spaceId).inverted().map(planPoint);
}

bitvector GeometryCache::idsWithParent(const std::map<int32_t, int32_t>& groupSpaces, int32_t spaceId)
{
    constexpr size_t GROUP_BITS = 1867;
    bitvector groups(GROUP_BITS);
    // Group ids outside the bit set are skipped. With groups 4 and 12 owned by space 2 and group 9
    // by space 3, asking for space 2 sets bits 4 and 12.
    for (const auto& [groupId, owner] : groupSpaces)
        if (owner == spaceId && groupId >= 0 && size_t(groupId) < groups.size())
            groups.set(size_t(groupId));
    return groups;
}

SpaceLocation GeometryCache::locate(const QPointF& planPoint, int32_t spaceId)
{
    return SpaceLocation(Archive::ObjectId(spaceId), toSpace(planPoint, spaceId));
}

QPointF GeometryCache::toPlan(const SpaceLocation& location)
{
    return transform(int32_t(location.spaceId)).map(location.position);
}

SpaceLocation GeometryCache::convert(const SpaceLocation& location, int32_t targetSpaceId)
{
    if (int32_t(location.spaceId) == targetSpaceId)
        return location;
    // Goes by way of the plan: position (1, 1) in a space at (10, 5) is plan point (11, 6), which
    // in a space at (4, 4) becomes (7, 2).
    const QPointF planPoint = toPlan(location);
    if (targetSpaceId == -1)
        return SpaceLocation(Archive::INVALID_OBJECT, planPoint);
    return locate(planPoint, targetSpaceId);
}

GeometryCache::SpaceBits GeometryCache::spacesContainingObjects(Archive::ArrayId arrayId, const bitvector& objectIds)
{
    using namespace geometry_cache_detail;
    // An object that cannot be read adds no point, so a set with no readable object gives the same
    // answer as an empty one.
    std::set<QPointF, PointOrder> points;
    if (arrayId == FixtureInstance::ARRAY_ID)
        collectPlanPoints<FixtureInstance>(*this, objectIds, points);
    else if (arrayId == Station::ARRAY_ID)
        collectPlanPoints<Station>(*this, objectIds, points);
    return getContainingSpaceIds(points.begin(), points.end(), ContainerMode::All_t());
}

GeometryCache::SpaceBits GeometryCache::spacesContainingAnyPoint(const std::vector<QPointF>& planPoints)
{
    return getContainingSpaceIds(planPoints.begin(), planPoints.end(), ContainerMode::Any_t());
}

template <class Iterator, class Mode>
GeometryCache::SpaceBits GeometryCache::getContainingSpaceIds(Iterator first, Iterator last, Mode mode) const
{
    SpaceBits result(SPACE_BITS);
    visitSpace(0, first, last, mode, result);
    return result;
}

// Tests one space and goes down only if it qualifies, so a child is never reached through a parent
// that fails, even where the child's outline would hold the points. Each child is tested against
// the whole range again, not just the points its parent held.
template <class Iterator, class Mode>
void GeometryCache::visitSpace(int32_t spaceId, Iterator first, Iterator last, Mode mode, SpaceBits& result) const
{
    using namespace geometry_cache_detail;
    // The cache only fills in transforms here; the const is the caller's promise that
    // nothing it can see changes.
    auto& self = const_cast<GeometryCache&>(*this);
    // Read once for all the points: a selection brings thousands of them.
    const QTransform toSpace = spaceId == -1 ? QTransform() : self.transform(spaceId).inverted();
    const auto inSpace = PellixOperations::spaceContainmentTest(spaceId);
    auto contains = [&](const QPointF& planPoint) { return inSpace(toSpace.map(planPoint)); };
    bool qualifies;
    // The mode is chosen at compile time. With no points all_of is true and any_of is false, so
    // even space 0 is missing from an Any_t result.
    if constexpr (std::is_same_v<Mode, ContainerMode::All_t>)
        qualifies = std::all_of(first, last, contains);
    else
        qualifies = std::any_of(first, last, contains);
    // Also guards against a damaged tree that reaches a space twice.
    if (!qualifies || spaceId < 0 || size_t(spaceId) >= result.size() || result.test(size_t(spaceId)))
        return;
    // Set before the children are visited, so that a chain leading back to this space ends at the
    // test above instead of recursing without end.
    result.set(size_t(spaceId));
    const bitvector children = UsageTracker::childSpaces(spaceId, DIRECT_CHILDREN, false);
    for (size_t child = children.find_first(); child != bitvector::npos; child = children.find_next(child))
        visitSpace(int32_t(child), first, last, mode, result);
}

void GeometryCache::onSpacesChanged(const Archive::ArrayChange<Space>& change)
{
    using namespace geometry_cache_detail;
    SpaceBits drop(SPACE_BITS);
    for (const auto& [before, after] : change.changed) {
        // A new parent moves the space on the plan even where its position in the parent
        // stays the same.
        if (before->location.position == after->location.position
            && before->location.spaceId == after->location.spaceId)
            continue;
        const auto spaceId = int32_t(after.objectId());
        if (spaceId >= 0 && size_t(spaceId) < drop.size())
            drop.set(size_t(spaceId));
        // The translation of every space below includes that of the moved one, so those entries
        // are stale although their own positions did not change.
        const bitvector below = UsageTracker::childSpaces(spaceId, ALL_DESCENDANTS, false);
        for (size_t id = below.find_first(); id != bitvector::npos; id = below.find_next(id))
            m_transforms.erase(uint32_t(id));
    }
    for (size_t id = drop.find_first(); id != SpaceBits::npos; id = drop.find_next(id))
        m_transforms.erase(uint32_t(id));
    // Without this, a new space given the same id would be placed by the removed one's
    // translation.
    for (const auto& removed : change.removed)
        m_transforms.erase(uint32_t(removed.objectId()));
}

void GeometryCache::clear()
{
    m_transforms.clear();
}

// Only computes the new locations and leaves storing them to the caller. Stations that are missing
// or already in the target are left out, so the result can be shorter than the set, and each
// location is paired with its station's id.
std::vector<std::pair<uint32_t, SpaceLocation>> stationLocationsInSpace(GeometryCache& cache,
                                                                         const bitvector& stationIds,
                                                                         int32_t targetSpaceId)
{
    std::vector<std::pair<uint32_t, SpaceLocation>> moved;
    for (size_t id = stationIds.find_first(); id != bitvector::npos; id = stationIds.find_next(id)) {
        const auto station = Archive::getCurrent<Station>(Archive::ObjectId(id));
        if (!station || int32_t(station->location.spaceId) == targetSpaceId)
            continue;
        moved.emplace_back(uint32_t(id), cache.convert(station->location, targetSpaceId));
    }
    moved.shrink_to_fit();
    return moved;
}
