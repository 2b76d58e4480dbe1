#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include "event/instance.h"
#include "model/view_item.h"

namespace Scheduling::Views {

// How the cache lays its items out: the logical grid, the orientation along which time
// runs inside a column, and how many lanes a column may hold.
struct ItemLayout
{
    QSize logicalSize{1, 1};
    int orientation = 2;
    int lanes = 2147483647;
};

// The items a calendar view shows. Items that overlap in time within one column (or
// band) share it side by side in lanes; every item of an overlapping group knows how
// many lanes the group needs.
class ItemCache
{
public:
    virtual ~ItemCache() = default;

    // The items of one instance know each other as siblings.
    void addItems(std::vector<Item> items);
    void clear();
    bool isEmpty() const { return m_items.empty(); }
    const std::vector<std::unique_ptr<Item>>& items() const { return m_items; }

    // 1: lanes lie along x (time runs down); 2: along y (time runs across).
    int laneOrientation() const { return m_layout.orientation == 2 ? 1 : 2; }
    int largestLaneCount() const;
    int lanesAt(const QPoint& cell) const;
    int laneCountOf(const Item& item) const;
    std::vector<Item*> itemsOf(const std::set<Instance>& instances) const;
    std::vector<Item*> itemsAt(const QPoint& cell) const;
    // Per column, runs [start, end) along the time axis where an item lies in a lane at
    // or beyond the limit.
    std::vector<QRect> occupiedRuns(int laneLimit) const;
    void setItemLayout(const ItemLayout& layout);
    const ItemLayout& itemLayout() const { return m_layout; }

private:
    int columnOf(const Item& item) const;
    void assignLanes();

    std::vector<std::unique_ptr<Item>> m_items;
    // Lane counts of the overlapping group of each item, by item index.
    std::vector<int> m_groupLanes;
    ItemLayout m_layout;
};

} // namespace Scheduling::Views
