/*
 * Checks space outlines and limits how far points and shapes may be moved within them. An outline
 * and the items placed in a space use that space's own coordinates; a child's outline must be
 * shifted by its position before it is compared with its parent. Most functions read through
 * getCurrent, while spaceContainsPoint and spaceContainmentTest use get. The allowed-offset
 * functions collect possible offsets from edge crossings and then choose one by length.
 * isSpaceWithin works on the parent chain alone and uses no geometry.
 */
#include "spaces/space_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "scenes/scene.h"
#include "spaces/space_tree.h"
#include "stations/station.h"

namespace {

// Compared with twice the polygon's area, so an outline needs an area above 0.0005.
constexpr double MIN_POLYGON_AREA_SUM = 0.001;

// Offsets ordered by their squared length; of offsets of the same length the first one
// stays.
struct ShorterOffset
{
    // The set treats equal lengths as duplicates: once (3,4) is in, (5,0) is not added, because
    // both have the squared length 25.
    bool operator()(const QPointF& a, const QPointF& b) const
    {
        return a.x() * a.x() + a.y() * a.y() < b.x() * b.x() + b.y() * b.y();
    }
};
using OffsetCandidates = std::set<QPointF, ShorterOffset>;

enum CrossingFlags : unsigned
{
    REVERSE_MOTION = 1,
    COUNT_START_CROSSING = 2,
};

QPointF truncatedTowardZero(const QPointF& offset)
{
    // Cuts the fraction off each axis, (2.9,-2.9) becoming (2,-2), so that rounding does not push
    // the result past the limit just found.
    return QPointF(std::trunc(offset.x()), std::trunc(offset.y()));
}

// Adds to the candidates the offset from the start to every point where the motion
// crosses an edge.
void collectCrossings(OffsetCandidates& candidates, const std::vector<QLineF>& edges, const QPointF& start,
                      const QPointF& offset, const PellixOperations::OffsetTransform& transform, unsigned flags)
{
    // In reverse, a fixed corner is treated as if it moved against the shape. With a corner at x
    // 10, an offset of +5 and a moving edge at x 7, the path from 10 to 5 crosses at 7 and gives
    // the offset 3, which brings the edge to the corner.
    const bool reverse = flags & REVERSE_MOTION;
    const QLineF motion(start, reverse ? start - offset : start + offset);
    for (const QLineF& edge : edges) {
        QPointF crossing;
        // Parallel lines, and lines that would meet only beyond their ends, add no candidate.
        if (motion.intersects(edge, &crossing) != QLineF::BoundedIntersection)
            continue;
        // QPointF compares fuzzily.
        if (!(flags & COUNT_START_CROSSING) && crossing == start)
            continue;
        candidates.insert(transform(reverse ? start - crossing : crossing - start));
    }
}

Archive::ConstObjectPtr<Space> spaceAsSeen(int32_t spaceId)
{
    if (spaceId < 0)
        return {};
    return Archive::getCurrent<Space>(Archive::ObjectId(spaceId));
}

template <class T, class F>
void forEachPlaced(const bitvector& ids, F&& f)
{
    // Hands over just the objects that exist. The next bit is searched for after the callback
    // returns, so the callback may clear the bit of the object it was given.
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        if (const auto object = Archive::getCurrent<T>(Archive::ObjectId(id)))
            f(*object);
}

// The test a containment check runs on many points: an axis-aligned rectangle stored as
// its five corners uses the rectangle's own test, which counts its right and bottom
// edges as inside, where the odd-even fill of a polygon would not.
std::function<bool(const QPointF&)> pointInShapePredicate(const QPolygonF& polygon)
{
    const QRectF rect = polygon.boundingRect();
    const QPolygonF rectPolygon(rect);
    // Compares the corners without regard to their order, so an outline drawn clockwise and one
    // drawn anticlockwise both match.
    const bool isRectangle = polygon.size() == rectPolygon.size()
                             && std::is_permutation(polygon.begin(), polygon.end(), rectPolygon.begin());
    if (isRectangle)
        return [rect](const QPointF& point) { return rect.contains(point); };
    // Both tests hold copies, so they can be used after the polygon or the space they came from is
    // gone.
    return [polygon](const QPointF& point) { return polygon.containsPoint(point, Qt::OddEvenFill); };
}

} // namespace

namespace PellixOperations {

QPolygonF polygonFromPoints(const Space& space)
{
    return QPolygonF(QList<QPointF>(space.outline.begin(), space.outline.end()));
}

QPolygonF translatedPolygon(const Space& space)
{
    // Moves the outline into the parent's coordinates, where it can be compared with the parent's
    // own outline.
    return polygonFromPoints(space).translated(space.location.position);
}

std::vector<QLineF> polygonEdges(const QPolygonF& polygon)
{
    std::vector<QLineF> edges;
    // No closing edge is added: the last point has to repeat the first. Five points of a square
    // give four edges; fewer than two points give none.
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i)
        edges.emplace_back(polygon[i], polygon[i + 1]);
    return edges;
}

void setSpaceOutline(Space& space, const QPolygonF& polygon)
{
    space.outline.assign(polygon.begin(), polygon.end());
}

bool pointInShape(const QPointF& point, const Space& space)
{
    return pointInShapePredicate(polygonFromPoints(space))(point);
}

bool pointInSpace(const QPointF& point, int32_t spaceId)
{
    const auto space = spaceAsSeen(spaceId);
    return space && pointInShape(point, *space);
}

bool spaceContainsPoint(const QPointF& point, int32_t spaceId)
{
    const auto space = spaceId < 0 ? Archive::ConstObjectPtr<Space>() : Archive::get<Space>(Archive::ObjectId(spaceId));
    return space && pointInShape(point, *space);
}

std::function<bool(const QPointF&)> spaceContainmentTest(int32_t spaceId)
{
    // The space is looked up and its shape prepared once, which suits testing many points. Later
    // changes to the space do not reach the returned test.
    const auto space = spaceId < 0 ? Archive::ConstObjectPtr<Space>() : Archive::get<Space>(Archive::ObjectId(spaceId));
    if (!space)
        return [](const QPointF&) { return false; };
    return pointInShapePredicate(polygonFromPoints(*space));
}

bool polygonContains(const QPolygonF& outer, const QPolygonF& inner)
{
    // The outer polygon contains the inner one when their union adds no area to it, so an inner
    // polygon that touches the border from inside is accepted.
    return inner.united(outer).subtracted(outer).isEmpty();
}

// Requires that no two edges apart from neighbours meet and that the outline encloses some area.
// An empty polygon has no edges to check and fails on the area.
bool isValidPolygon(const QPolygonF& polygon)
{
    const std::vector<QLineF> edges = polygonEdges(polygon);
    const int n = int(edges.size());
    for (int i = 0; i < n; ++i) {
        // Every edge but the edge itself and its two neighbours, which share its ends.
        const int end = (i - 1 + n) % n;
        // With four edges, edge 0 is tested against edge 2 alone, as 1 and 3 are its neighbours.
        // With two edges the walk starts at the edge itself, which the check below skips.
        for (int j = (i + 2) % n; j != end; j = (j + 1) % n) {
            if (j == i)
                continue;
            if (edges[size_t(i)].intersects(edges[size_t(j)], nullptr) == QLineF::BoundedIntersection)
                return false;
        }
    }
    double sum = 0;
    // Sums the cross products of successive points, giving twice the area with a sign for the
    // direction. The triangle (0,0), (10,0), (0,10), closed at (0,0), gives 100 for an area of 50.
    for (qsizetype k = 0; k + 1 < polygon.size(); ++k)
        sum += polygon[k].x() * polygon[k + 1].y() - polygon[k].y() * polygon[k + 1].x();
    return std::abs(sum) > MIN_POLYGON_AREA_SUM;
}

// Tests an outline and position that need not be stored in the space yet. The parent check uses
// the shifted outline; children and items are compared with the unshifted one, because their
// positions are relative to this space. A space without a parent skips the first check.
bool isValidSpaceShape(const Space& space, const QPolygonF& outline, const QPointF& position)
{
    if (!isValidPolygon(outline))
        return false;
    if (const auto parent = spaceAsSeen(int32_t(space.parentSpaceId())))
        if (!polygonContains(polygonFromPoints(*parent), outline.translated(position)))
            return false;
    const int32_t spaceId = int32_t(space.objectId());
    bool childrenInside = true;
    forEachPlaced<Space>(UsageTracker::childSpaces(spaceId, 0, false), [&](const Space& child) {
        // After the first child that sticks out, the short circuit spares the remaining children
        // the costly polygon operations.
        childrenInside = childrenInside && polygonContains(outline, translatedPolygon(child));
    });
    if (!childrenInside)
        return false;
    const auto contains = pointInShapePredicate(outline);
    for (const QPointF& item : itemPositionsInSpace(spaceId))
        if (!contains(item))
            return false;
    return true;
}

bitvector childSpacesWithin(int32_t spaceId, const QPolygonF& polygon)
{
    bitvector children = UsageTracker::childSpaces(spaceId, 0, false);
    forEachPlaced<Space>(children, [&](const Space& child) {
        // Starts from all children and removes those not fully inside the polygon; overlapping it
        // is not enough.
        if (!polygonContains(polygon, translatedPolygon(child)))
            children.reset(child.objectId());
    });
    return children;
}

std::vector<QPointF> itemPositionsInSpace(int32_t spaceId)
{
    std::vector<QPointF> positions;
    forEachPlaced<FixtureInstance>(UsageTracker::fixtureInstancesInSpace(spaceId),
                                   [&](const FixtureInstance& instance) { positions.push_back(instance.location.position); });
    // Scenes that are not playable are left out, so they do not stop isValidSpaceShape from
    // accepting an outline.
    forEachPlaced<Scene>(UsageTracker::scenesInSpace(spaceId), [&](const Scene& scene) {
        if (scene.isPlayable())
            positions.push_back(scene.location.position);
    });
    forEachPlaced<Station>(UsageTracker::stationsInSpace(spaceId),
                           [&](const Station& station) { positions.push_back(station.location.position); });
    return positions;
}

// Returns the shortest candidate, so the point stops at the first edge it meets. From (5,5) in a
// square from 0 to 10, the offset (8,0) crosses at (10,5) and becomes (5,0). If the space does not
// exist, the offset comes back unchanged, without the transform.
QPointF allowedPointOffset(int32_t spaceId, const QPointF& point, const QPointF& offset,
                           const OffsetTransform& transform)
{
    const auto space = spaceAsSeen(spaceId);
    if (!space)
        return offset;
    // Decides how a start on the outline is treated. A move that ends inside must ignore the
    // crossing at its start, or the point could never leave the outline inwards.
    const bool targetInside = pointInShape(point + offset, *space);
    OffsetCandidates candidates{transform(offset)};
    // A point on the outline pushed outwards crosses it where it starts: that crossing
    // counts, so the point stays.
    collectCrossings(candidates, polygonEdges(polygonFromPoints(*space)), point, offset, transform,
                     targetInside ? 0u : unsigned(COUNT_START_CROSSING));
    return truncatedTowardZero(*candidates.begin());
}

// Tries the candidates from the longest down and takes the first at which the whole shape fits. A
// shape from x 1 to 4 in a container from 0 to 10, pushed by (8,0), would reach 12; its right
// corners cross at 10, so (6,0) is tried next and fits.
QPointF allowedShapeOffset(const QPolygonF& moving, const QPolygonF& container, const QPointF& offset,
                           const OffsetTransform& transform)
{
    OffsetCandidates candidates{transform(offset)};
    const std::vector<QLineF> containerEdges = polygonEdges(container);
    for (const QPointF& vertex : moving)
        collectCrossings(candidates, containerEdges, vertex, offset, transform, 0);
    // Container corners that the moving edges would sweep over.
    const std::vector<QLineF> movingEdges = polygonEdges(moving);
    for (const QPointF& corner : container)
        collectCrossings(candidates, movingEdges, corner, offset, transform, REVERSE_MOTION);
    for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate)
        if (moving.translated(*candidate).subtracted(container).isEmpty())
            return truncatedTowardZero(*candidate);
    // Not even a shortened move fits, so the shape stays where it is.
    return QPointF(0, 0);
}

QPointF allowedSpaceOffset(const Space& space, const QPointF& offset, const OffsetTransform& transform)
{
    const auto parent = spaceAsSeen(int32_t(space.parentSpaceId()));
    // A space without a parent has no container to move in and stays put.
    if (!parent)
        return QPointF(0, 0);
    return allowedShapeOffset(translatedPolygon(space), polygonFromPoints(*parent), offset, transform);
}

QRectF spaceBoundingRect(const Space& space)
{
    return polygonFromPoints(space).boundingRect();
}

QRectF spaceBoundingRect(int32_t spaceId)
{
    const auto space = spaceAsSeen(spaceId);
    return space ? spaceBoundingRect(*space) : QRectF();
}

QRectF spaceContentBounds(int32_t spaceId)
{
    constexpr double LARGEST = std::numeric_limits<double>::max();
    // The limits start reversed so that the first point sets all four. With nothing in the space
    // they stay reversed and QRectF reports the result as invalid; a single item gives a rectangle
    // of zero width and height.
    double minX = LARGEST, minY = LARGEST, maxX = -LARGEST, maxY = -LARGEST;
    const auto extend = [&](const QPointF& p) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    };
    forEachPlaced<FixtureInstance>(UsageTracker::fixtureInstancesInSpace(spaceId),
                                   [&](const FixtureInstance& instance) { extend(instance.location.position); });
    // The filter here is the scene type, not isPlayable as in itemPositionsInSpace, so the two
    // functions can consider different scenes.
    forEachPlaced<Scene>(UsageTracker::scenesInSpace(spaceId), [&](const Scene& scene) {
        if (scene.type != Scene::StaticContent)
            extend(scene.location.position);
    });
    forEachPlaced<Station>(UsageTracker::stationsInSpace(spaceId),
                           [&](const Station& station) { extend(station.location.position); });
    forEachPlaced<Space>(UsageTracker::childSpaces(spaceId, 0, false), [&](const Space& child) {
        // A child counts with its whole outline, not just its position, so both opposite corners
        // of its shifted bounding box are added.
        const QRectF rect = translatedPolygon(child).boundingRect();
        extend(rect.topLeft());
        extend(rect.bottomRight());
    });
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

} // namespace PellixOperations

// Climbs skip levels first and then compares each space up to the root. If 7 lies in 4 and 4 in 1,
// then 7 is within 7 for skip 0 but not for skip 1, while 1 is found in both cases.
bool isSpaceWithin(int32_t ancestorId, int32_t spaceId, uint8_t skip)
{
    SpaceCursor cursor(spaceId);
    for (uint8_t step = 0; step < skip; ++step)
        cursor.toParent();
    // A damaged file whose parents form a cycle is walked once.
    std::set<int32_t> passed;
    // Inserting an id that was already passed fails and ends the walk. An ancestor id of -1 is
    // never found, because the loop stops at -1 before comparing.
    for (; cursor.id() != -1 && passed.insert(cursor.id()).second; cursor.toParent())
        if (cursor.id() == ancestorId)
            return true;
    return false;
}
