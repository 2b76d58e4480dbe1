#include "views/item_cache.h"

#include <algorithm>
#include <limits>
#include <map>

namespace Scheduling::Views {

void ItemCache::addItems(std::vector<Item> items)
{
    std::vector<Item*> added;
    for (Item& item : items) {
        m_items.push_back(std::make_unique<Item>(std::move(item)));
        added.push_back(m_items.back().get());
    }
    if (added.size() > 1)
        for (Item* item : added)
            for (Item* other : added)
                if (other != item)
                    item->siblings.push_back(other);
    assignLanes();
}

void ItemCache::clear()
{
    m_items.clear();
    m_groupLanes.clear();
}

void ItemCache::setItemLayout(const ItemLayout& layout)
{
    m_layout = layout;
    assignLanes();
}

int ItemCache::columnOf(const Item& item) const
{
    return m_layout.orientation == 2 ? item.x : item.y;
}

void ItemCache::assignLanes()
{
    const int orientation = m_layout.orientation;
    m_groupLanes.assign(m_items.size(), 1);
    std::map<int, std::vector<std::size_t>> byColumn;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        byColumn[columnOf(*m_items[i])].push_back(i);
    for (auto& [column, indexes] : byColumn) {
        std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
            const Item& ia = *m_items[a];
            const Item& ib = *m_items[b];
            if (ia.startAlong(orientation) != ib.startAlong(orientation))
                return ia.startAlong(orientation) < ib.startAlong(orientation);
            return ia.length > ib.length;
        });
        // Greedy lanes over groups of transitively overlapping items.
        std::vector<int> laneEnds;
        std::vector<std::size_t> group;
        int groupEnd = std::numeric_limits<int>::min();
        auto closeGroup = [&] {
            for (std::size_t index : group)
                m_groupLanes[index] = std::max<int>(1, int(laneEnds.size()));
            group.clear();
            laneEnds.clear();
        };
        for (std::size_t index : indexes) {
            Item& item = *m_items[index];
            const int start = item.startAlong(orientation);
            const int end = std::max(item.endAlong(orientation), start + 1);
            if (!group.empty() && start >= groupEnd)
                closeGroup();
            int lane = 0;
            while (lane < int(laneEnds.size()) && laneEnds[std::size_t(lane)] > start)
                ++lane;
            if (lane == int(laneEnds.size()))
                laneEnds.push_back(end);
            else
                laneEnds[std::size_t(lane)] = end;
            item.lane = lane;
            group.push_back(index);
            groupEnd = std::max(groupEnd, end);
        }
        closeGroup();
    }
}

int ItemCache::largestLaneCount() const
{
    int largest = 0;
    for (int lanes : m_groupLanes)
        largest = std::max(largest, lanes);
    return largest;
}

int ItemCache::laneCountOf(const Item& item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == &item)
            return m_groupLanes[i];
    return 0;
}

int ItemCache::lanesAt(const QPoint& cell) const
{
    const int orientation = m_layout.orientation;
    int lanes = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = *m_items[i];
        const int along = orientation == 2 ? cell.y() : cell.x();
        const int across = orientation == 2 ? cell.x() : cell.y();
        if (columnOf(item) == across && item.startAlong(orientation) <= along
            && along < std::max(item.endAlong(orientation), item.startAlong(orientation) + 1))
            lanes = std::max(lanes, m_groupLanes[i]);
    }
    return lanes;
}

std::vector<Item*> ItemCache::itemsOf(const std::set<Instance>& instances) const
{
    std::vector<Item*> found;
    for (const auto& item : m_items)
        if (item->instance && instances.count(*item->instance))
            found.push_back(item.get());
    return found;
}

std::vector<Item*> ItemCache::itemsAt(const QPoint& cell) const
{
    std::vector<Item*> found;
    for (const auto& item : m_items)
        if (item->rect(m_layout.orientation).contains(cell))
            found.push_back(item.get());
    return found;
}

std::vector<QRect> ItemCache::occupiedRuns(int laneLimit) const
{
    const int orientation = m_layout.orientation;
    std::map<int, std::vector<std::pair<int, int>>> spans;
    for (const auto& item : m_items)
        if (item->lane >= laneLimit)
            spans[columnOf(*item)].push_back({item->startAlong(orientation), item->endAlong(orientation)});
    std::vector<QRect> runs;
    for (auto& [column, list] : spans) {
        std::sort(list.begin(), list.end());
        int start = list.front().first;
        int end = list.front().second;
        auto emitRun = [&] {
            runs.push_back(orientation == 2 ? QRect(column, start, 1, end - start) : QRect(start, column, end - start, 1));
        };
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].first > end) {
                emitRun();
                start = list[i].first;
            }
            end = std::max(end, list[i].second);
        }
        emitRun();
    }
    return runs;
}

} // namespace Scheduling::Views
