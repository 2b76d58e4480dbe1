#pragma once

// Pure helpers of the plan tools: point-in-shape tests, offsets ordered by length,
// angle normalisation and the start corner of an array numbering.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include <QList>
#include <QPointF>
#include <QPolygonF>

// A test of points against a shape; it owns what it tests.
using PointPredicate = std::function<bool(const QPointF&)>;

// The predicate of a shape: a plain rectangle test for the closed outline of a
// rectangle (points on the edges are inside), the odd-even polygon test otherwise.
PointPredicate pointInShapePredicate(QPolygonF polygon);

// Points ordered by their squared length; points of equal squared length are one
// element, the first one inserted staying.
class PointsByLength
{
    struct KeyLess
    {
        bool operator()(const QPointF& a, const QPointF& b) const { return key(a) < key(b); }
    };

public:
    using Container = std::set<QPointF, KeyLess>;
    using const_iterator = Container::const_iterator;
    using const_reverse_iterator = Container::const_reverse_iterator;

    PointsByLength() = default;
    explicit PointsByLength(const QList<QPointF>& points);

    // False when a point of the same squared length is already held.
    bool insert(const QPointF& point) { return m_points.insert(point).second; }

    const_iterator begin() const { return m_points.begin(); }
    const_iterator end() const { return m_points.end(); }
    const_reverse_iterator rbegin() const { return m_points.rbegin(); }
    const_reverse_iterator rend() const { return m_points.rend(); }
    bool empty() const { return m_points.empty(); }
    std::size_t size() const { return m_points.size(); }
    // The shortest point held; the set must not be empty.
    const QPointF& first() const { return *m_points.begin(); }

    static double key(const QPointF& p) { return p.x() * p.x() + p.y() * p.y(); }

private:
    Container m_points;
};

// An angle in whole degrees brought into 0..359.
int32_t normalisedDegrees(int32_t degrees);

namespace Korvel {
// The edges of a rectangle as bits; a corner is the set of its two edges.
enum Edge : uint32_t {
    TopEdge = 1,
    LeftEdge = 2,
    BottomEdge = 4,
    RightEdge = 8,
    TopLeftCorner = TopEdge | LeftEdge,
    BottomLeftCorner = BottomEdge | LeftEdge,
    TopRightCorner = TopEdge | RightEdge,
    BottomRightCorner = BottomEdge | RightEdge,
};
} // namespace Korvel

// The corner of a grid at which a numbering starts, in the order of Qt::Corner.
enum class StartCorner : uint8_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// The start corner for an edge set, or none when the edges name no corner.
std::optional<StartCorner> cornerFromEdges(uint32_t edges);
