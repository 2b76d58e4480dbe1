#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include "event/instance.h"
#include "model/view_item.h"

namespace Scheduling::Views {

// The grid a view asks the cache for: its size in cells (columns x rows), the axis along
// which time flows inside one lane, and how many outer indices (columns or rows) it has.
struct ItemLayout
{
    QSize size{1, 1};
    int orientation = 2;
    int count = 1;
};

// The items a calendar view shows, placed in a cell grid. Items that overlap in time
// within one outer index (a column when time runs down, a row when it runs across) share
// it side by side in lanes; every stretch of an outer index remembers how many lanes it
// needs. The lanes of a stretch are recomputed whenever an item joins it.
class ItemCache
{
public:
    // A stretch [start, end) of one outer index; laneCount 0 means free.
    struct Region
    {
        int start = 0;
        int end = 0;
        int laneCount = 0;
    };

    ItemCache();
    virtual ~ItemCache() = default;

    // Deletes every item and re-shapes the grid; a count below 1 leaves no outer index.
    void setItemLayout(const ItemLayout& layout);
    // Items that do not fit the grid (or show no instance) are dropped; the accepted
    // items of one call know each other as siblings.
    void addItems(std::vector<Item> items);
    // Takes the item, or drops it when it does not fit; returns it when kept.
    Item* addItem(std::unique_ptr<Item> item);
    void clear();
    bool isEmpty() const { return m_items.empty(); }
    const std::vector<std::unique_ptr<Item>>& items() const { return m_items; }

    int orientation() const { return m_orientation; }
    int extent() const { return m_extent; }
    const ItemLayout& itemLayout() const { return m_layout; }
    // 1: lanes stack along x (time runs down); 2: along y (time runs across).
    int laneOrientation() const { return m_orientation == 2 ? 1 : 2; }

    std::vector<Item*> itemsAt(const QPoint& cell) const;
    // One entry per lane of the region under the cell: the item of that lane covering the
    // cell, or null. Empty outside the grid or in a free region.
    std::vector<Item*> lanesAt(const QPoint& cell) const;
    int laneCountAt(const QPoint& cell) const;
    // The lane count of the region holding the item.
    int laneCountOf(const Item& item) const { return laneCountAt(QPoint(item.x, item.y)); }
    std::vector<int> maximumLaneCounts() const;
    int largestLaneCount() const;
    // Per outer index, the (start, end) of every region needing more than n lanes.
    std::vector<std::vector<std::pair<int, int>>> crowdedRegions(int n) const;
    // The same regions as cell rectangles of the grid.
    std::vector<QRect> crowdedRects(int n) const;
    // Cells are ordered outer index first; the bounds are put in order and are inclusive.
    std::vector<Item*> itemsStartingBetween(const QPoint& a, const QPoint& b) const;
    std::vector<Item*> itemsEndingBetween(const QPoint& a, const QPoint& b) const;
    // For each instance, the first item showing it.
    std::vector<Item*> firstItemsOf(const std::vector<Instance>& instances) const;
    // Every item showing one of the instances.
    std::vector<Item*> itemsOf(const std::set<Instance>& instances) const;
    const std::vector<std::vector<Region>>& overlapRegions() const { return m_regions; }

private:
    int outerOf(const QPoint& cell) const { return m_orientation == 2 ? cell.x() : cell.y(); }
    int flowOf(const QPoint& cell) const { return m_orientation == 2 ? cell.y() : cell.x(); }
    const Region* regionAt(const QPoint& cell) const;
    void resetRegions();
    void merge(Item* item);
    bool cellBefore(const QPoint& a, const QPoint& b) const;
    std::vector<Item*> itemsWithCellBetween(QPoint a, QPoint b, bool ends) const;

    std::vector<std::vector<Region>> m_regions;
    // The items of each outer index, in the order they were added.
    std::vector<std::vector<Item*>> m_itemsByOuter;
    int m_orientation = 2;
    int m_extent = 1;
    std::vector<std::unique_ptr<Item>> m_items;
    ItemLayout m_layout;
};

} // namespace Scheduling::Views
