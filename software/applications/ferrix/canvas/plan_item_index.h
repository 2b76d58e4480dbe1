#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QTransform>

class QGraphicsItem;
class QGraphicsScene;

// A uniform grid over the canvas's pickable items, so that the item under the pointer is
// found among the few items near it instead of by a walk over the whole scene. It answers
// exactly what QGraphicsScene::items (point, Qt::IntersectsItemShape, Qt::DescendingOrder)
// answers, restricted to the items it holds: the same hit test per item and the same
// stacking order, read from the scene when the grid is made.
//
// The grid is a snapshot: whoever moves, reshapes, restacks, shows, hides, adds or removes a
// pickable item calls invalidate(), and the next query builds it afresh. Items that ignore the view's
// transformation (edit handles) and items that cover much of the canvas are kept in a short
// list that every query tests.
class PlanItemIndex
{
public:
    // Whether the scene's item belongs in the index.
    using Filter = std::function<bool(const QGraphicsItem*)>;

    explicit PlanItemIndex(Filter filter);

    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }

    // The held items under the point, topmost first. The view transform matters only to
    // items that ignore transformations; identity for a plain canvas position.
    QList<QGraphicsItem*> itemsAt(const QGraphicsScene& scene, const QPointF& point,
                                  const QTransform& viewTransform = QTransform());

    // The same test Qt's point query makes of one item.
    static bool hits(const QGraphicsItem* item, const QPointF& point, const QTransform& viewTransform);

private:
    struct Entry
    {
        QGraphicsItem* item;
        // Position in the scene's stacking order, bottom first.
        uint32_t rank;
        QRectF sceneRect;
    };

    void rebuild(const QGraphicsScene& scene);
    int cellOf(double x, double y, bool& inside) const;

    Filter m_filter;
    bool m_valid = false;
    QRectF m_bounds;
    int m_columns = 0;
    int m_rows = 0;
    double m_cellWidth = 1;
    double m_cellHeight = 1;
    // Per cell, the entries whose scene bounding rectangle touches it.
    std::vector<std::vector<Entry>> m_cells;
    // Tested by every query.
    std::vector<Entry> m_loose;
    std::vector<Entry> m_hits;
};
