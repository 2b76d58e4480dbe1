#include "canvas/plan_item_index.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsScene>

namespace plan_item_index_detail {

// About one item per cell, but never so many cells that an empty canvas costs memory.
constexpr int MAX_CELLS_PER_SIDE = 256;
// An item over more cells than this (a room, the whole floor) goes to the short list.
constexpr int MAX_CELLS_PER_ITEM = 16;
// Below this, Qt counts an item as fully transparent and leaves it out.
constexpr double OPACITY_NULL = 0.001;

// Qt widens a bounding rectangle without width or height by a hair before testing it.
QRectF adjusted(QRectF rect)
{
    if (!rect.width())
        rect.adjust(-0.00001, 0, 0.00001, 0);
    if (!rect.height())
        rect.adjust(0, -0.00001, 0, 0.00001);
    return rect;
}

bool ignoresTransformations(const QGraphicsItem* item)
{
    for (const QGraphicsItem* at = item; at; at = at->parentItem()) {
        if (at->flags() & QGraphicsItem::ItemIgnoresTransformations)
            return true;
    }
    return false;
}

// Clipping ancestors change which children Qt's walk reaches; such a scene is answered by
// that walk itself.
bool hasClippingAncestor(const QGraphicsItem* item)
{
    for (const QGraphicsItem* at = item->parentItem(); at; at = at->parentItem()) {
        if (at->flags() & (QGraphicsItem::ItemClipsChildrenToShape | QGraphicsItem::ItemContainsChildrenInShape))
            return true;
    }
    return false;
}

} // namespace plan_item_index_detail

using namespace plan_item_index_detail;

PlanItemIndex::PlanItemIndex(Filter filter) : m_filter(std::move(filter)) {}

bool PlanItemIndex::hits(const QGraphicsItem* item, const QPointF& point, const QTransform& viewTransform)
{
    if (!item->isVisible() || item->effectiveOpacity() < OPACITY_NULL)
        return false;
    const QRectF bounds = adjusted(item->boundingRect());
    if (ignoresTransformations(item)) {
        const QTransform transform = item->deviceTransform(viewTransform);
        const QPointF local = (viewTransform * transform.inverted()).map(point);
        if (!bounds.contains(local))
            return false;
        QPainterPath touched;
        touched.addRect(QRectF(local, QSizeF(1, 1)));
        return item->collidesWithPath(touched, Qt::IntersectsItemShape);
    }
    const QTransform transform = item->sceneTransform();
    const bool translateOnly = transform.type() <= QTransform::TxTranslate;
    const QRectF sceneBounds = translateOnly ? bounds.translated(transform.dx(), transform.dy()) : transform.mapRect(bounds);
    if (!sceneBounds.intersects(QRectF(point, QSizeF(1, 1))))
        return false;
    const QPointF local = translateOnly ? QPointF(point.x() - transform.dx(), point.y() - transform.dy())
                                        : transform.inverted().map(point);
    return item->contains(local);
}

int PlanItemIndex::cellOf(double x, double y, bool& inside) const
{
    const int column = int(std::floor((x - m_bounds.left()) / m_cellWidth));
    const int row = int(std::floor((y - m_bounds.top()) / m_cellHeight));
    inside = column >= 0 && column < m_columns && row >= 0 && row < m_rows;
    return inside ? row * m_columns + column : -1;
}

void PlanItemIndex::rebuild(const QGraphicsScene& scene)
{
    m_cells.clear();
    m_loose.clear();
    m_columns = m_rows = 0;
    m_bounds = QRectF();
    std::vector<Entry> placed;
    // The walk of a rectangle query visits the items in stacking order, bottom first (the
    // list of all items is in no particular order without Qt's own index); it leaves out
    // hidden and fully transparent items, so showing one invalidates the grid.
    constexpr double FAR = 1e12;
    const QList<QGraphicsItem*> stacked =
        scene.items(QRectF(-FAR, -FAR, 2 * FAR, 2 * FAR), Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
    for (qsizetype rank = 0; rank < stacked.size(); ++rank) {
        QGraphicsItem* item = stacked[rank];
        if (!m_filter(item))
            continue;
        if (hasClippingAncestor(item)) {
            // Left to the scene's own walk until the next change.
            m_cells.clear();
            m_loose.clear();
            m_valid = true;
            m_columns = -1;
            return;
        }
        Entry entry{item, uint32_t(rank), QRectF()};
        if (ignoresTransformations(item)) {
            m_loose.push_back(entry);
            continue;
        }
        // A point's query rectangle reaches one unit right and down of it.
        entry.sceneRect = item->sceneTransform().mapRect(adjusted(item->boundingRect())).adjusted(-1, -1, 1, 1);
        m_bounds = m_bounds.isNull() ? entry.sceneRect : m_bounds.united(entry.sceneRect);
        placed.push_back(entry);
    }
    if (!placed.empty() && m_bounds.width() > 0 && m_bounds.height() > 0) {
        const double side = std::sqrt(double(placed.size()) / (m_bounds.width() * m_bounds.height()));
        m_columns = std::clamp(int(std::ceil(m_bounds.width() * side)), 1, MAX_CELLS_PER_SIDE);
        m_rows = std::clamp(int(std::ceil(m_bounds.height() * side)), 1, MAX_CELLS_PER_SIDE);
        m_cellWidth = m_bounds.width() / m_columns;
        m_cellHeight = m_bounds.height() / m_rows;
        m_cells.resize(size_t(m_columns) * size_t(m_rows));
        for (const Entry& entry : placed) {
            const QRectF& rect = entry.sceneRect;
            const int left = std::clamp(int(std::floor((rect.left() - m_bounds.left()) / m_cellWidth)), 0, m_columns - 1);
            const int right = std::clamp(int(std::floor((rect.right() - m_bounds.left()) / m_cellWidth)), 0, m_columns - 1);
            const int top = std::clamp(int(std::floor((rect.top() - m_bounds.top()) / m_cellHeight)), 0, m_rows - 1);
            const int bottom = std::clamp(int(std::floor((rect.bottom() - m_bounds.top()) / m_cellHeight)), 0, m_rows - 1);
            if ((right - left + 1) * (bottom - top + 1) > MAX_CELLS_PER_ITEM) {
                m_loose.push_back(entry);
                continue;
            }
            for (int row = top; row <= bottom; ++row) {
                for (int column = left; column <= right; ++column)
                    m_cells[size_t(row * m_columns + column)].push_back(entry);
            }
        }
    } else {
        m_loose.insert(m_loose.end(), placed.begin(), placed.end());
    }
    m_valid = true;
}

QList<QGraphicsItem*> PlanItemIndex::itemsAt(const QGraphicsScene& scene, const QPointF& point,
                                             const QTransform& viewTransform)
{
    if (!m_valid)
        rebuild(scene);
    QList<QGraphicsItem*> result;
    if (m_columns < 0) {
        for (QGraphicsItem* item : scene.items(point, Qt::IntersectsItemShape, Qt::DescendingOrder, viewTransform)) {
            if (m_filter(item))
                result.append(item);
        }
        return result;
    }
    m_hits.clear();
    for (const Entry& entry : m_loose) {
        if (hits(entry.item, point, viewTransform))
            m_hits.push_back(entry);
    }
    bool inside = false;
    const int cell = m_cells.empty() ? -1 : cellOf(point.x(), point.y(), inside);
    if (inside) {
        for (const Entry& entry : m_cells[size_t(cell)]) {
            if (hits(entry.item, point, viewTransform))
                m_hits.push_back(entry);
        }
    }
    std::sort(m_hits.begin(), m_hits.end(), [](const Entry& a, const Entry& b) { return a.rank > b.rank; });
    result.reserve(qsizetype(m_hits.size()));
    for (const Entry& entry : m_hits)
        result.append(entry.item);
    return result;
}
