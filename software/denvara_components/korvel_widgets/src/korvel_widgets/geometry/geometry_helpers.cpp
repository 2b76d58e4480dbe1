#include "korvel_widgets/geometry/geometry_helpers.h"

#include <array>

#include <QRectF>

namespace {

// True when the polygon's points are the five points of the rectangle's closed
// outline in any order, with the same multiplicities.
bool isRectangleOutline(const QPolygonF& polygon, const QPolygonF& outline)
{
    if (polygon.size() != 5 || outline.size() != 5)
        return false;
    std::array<bool, 5> used{};
    for (const QPointF& point : polygon) {
        bool matched = false;
        for (int i = 0; i < 5; ++i) {
            if (!used[i] && outline[i] == point) {
                used[i] = true;
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

} // namespace

PointPredicate pointInShapePredicate(QPolygonF polygon)
{
    const QRectF bounds = polygon.boundingRect();
    const QPolygonF outline(bounds);
    if (isRectangleOutline(polygon, outline))
        return [bounds](const QPointF& point) { return bounds.contains(point); };
    return [shape = std::move(polygon)](const QPointF& point) { return shape.containsPoint(point, Qt::OddEvenFill); };
}

PointsByLength::PointsByLength(const QList<QPointF>& points)
{
    for (const QPointF& point : points)
        insert(point);
}

int32_t normalisedDegrees(int32_t degrees)
{
    if (degrees >= 0)
        return degrees % 360;
    // Widened so that the most negative value has a magnitude.
    const int64_t remainder = -int64_t(degrees) % 360;
    return remainder == 0 ? 0 : int32_t(360 - remainder);
}

std::optional<StartCorner> cornerFromEdges(uint32_t edges)
{
    switch (edges) {
    case 1:
    case 2:
    case 3:
        return StartCorner::TopLeft;
    case 4:
    case 8:
    case 12:
        return StartCorner::BottomRight;
    case 6:
        return StartCorner::BottomLeft;
    case 9:
        return StartCorner::TopRight;
    default:
        return std::nullopt;
    }
}
