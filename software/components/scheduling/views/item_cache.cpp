/*
 * Owns the items of a calendar view and assigns overlapping ones to lanes. addItem() checks an
 * item against the grid, merge() joins the regions it touches and deals out their lanes again, and
 * the queries read the resulting regions and items. The regions of one outer index are kept in
 * order and cover the whole flow axis from 0 to m_extent, free stretches included. Items live on
 * the heap, so the raw pointers handed out, stored as siblings and kept per outer index hold until
 * clear() or setItemLayout() deletes the items.
 */
#include "views/item_cache.h"

#include <algorithm>
#include <cassert>

namespace Scheduling::Views {

namespace {

// An item's place in lane order, read once per merge: comparing the instances' date-times
// inside the sort made a busy day's merges the cost of the whole layout.
struct LaneKey
{
    // False puts the item ahead of those with a start; start is then 0 and does not decide
    // anything.
    bool hasStart;
    qint64 start;
    int64_t duration;
    int32_t eventId;
    Item* item;
};

LaneKey laneKeyOf(Item* item)
{
    const QDateTime start = item->instanceStart();
    return {start.isValid(), start.isValid() ? start.toMSecsSinceEpoch() : 0, item->instanceDuration(),
            item->instance ? item->instance->eventId : -1, item};
}

// Earlier start first (no start before any), then the longer instance, then the smaller
// event id.
bool laneOrderBefore(const LaneKey& a, const LaneKey& b)
{
    if (a.hasStart != b.hasStart)
        return !a.hasStart;
    if (a.start != b.start)
        return a.start < b.start;
    if (a.duration != b.duration)
        return a.duration > b.duration;
    if (a.eventId != b.eventId)
        return a.eventId < b.eventId;
    // Equal keys fall back to the address, so that distinct items never compare as equal. This
    // order is stable while the items live but may differ between runs.
    return a.item < b.item;
}

} // namespace

ItemCache::ItemCache()
{
    m_items.reserve(50);
    m_regions.resize(1);
    m_itemsByOuter.resize(1);
    resetRegions();
}

// Gives each outer index one free region over the whole axis, the state from which merge() cuts
// pieces.
void ItemCache::resetRegions()
{
    for (auto& regions : m_regions)
        regions.assign(1, Region{0, m_extent, 0});
}

void ItemCache::setItemLayout(const ItemLayout& layout)
{
    m_layout = layout;
    m_items.clear();
    m_regions.clear();
    m_itemsByOuter.clear();
    m_orientation = layout.orientation;
    // With no outer index addItem() rejects everything, and the extent keeps its previous value.
    if (layout.count < 1)
        return;
    m_regions.resize(std::size_t(layout.count));
    m_itemsByOuter.resize(std::size_t(layout.count));
    // The extent is the number of cells along the flow of time: the height when time runs down,
    // otherwise the width.
    m_extent = layout.orientation == 2 ? layout.size.height() : layout.size.width();
    resetRegions();
}

// Keeps the grid's shape, unlike setItemLayout(), so new items can be added straight away.
void ItemCache::clear()
{
    m_items.clear();
    for (auto& items : m_itemsByOuter)
        items.clear();
    resetRegions();
}

void ItemCache::addItems(std::vector<Item> items)
{
    std::vector<Item*> kept;
    for (Item& item : items)
        if (Item* added = addItem(std::make_unique<Item>(std::move(item))))
            kept.push_back(added);
    // Siblings are linked only after every item has been tried, so a dropped item is never among
    // them. Three accepted items end up with two siblings each, a lone one with none.
    for (Item* item : kept) {
        item->siblings.clear();
        if (kept.size() > 1)
            for (Item* other : kept)
                if (other != item)
                    item->siblings.push_back(other);
    }
}

Item* ItemCache::addItem(std::unique_ptr<Item> item)
{
    if (!item || !item->instance)
        return nullptr;
    const QPoint start(item->x, item->y);
    const int s = flowOf(start);
    // The end is exclusive: with an extent of 24, an item at 20 may have length 4 (end 24) but not
    // 5.
    const int e = s + item->length;
    const int outer = outerOf(start);
    if (s < 0 || s > m_extent - 1 || e < 0 || e > m_extent || outer < 0 || outer >= int(m_regions.size()))
        return nullptr;
    Item* raw = item.get();
    // Must come before the item is entered in m_itemsByOuter. merge() adds the new item itself and
    // then reads that list, so an item already listed would take two lanes.
    merge(raw);
    m_itemsByOuter[std::size_t(outerOf(start))].push_back(raw);
    m_items.push_back(std::move(item));
    return raw;
}

// Shapes one region around the item and everything it meets, then assigns lanes to all items in
// it. In a free axis [0, 10) an item [2, 5) leaves free [0, 2), occupied [2, 5) and free [5, 10).
void ItemCache::merge(Item* item)
{
    const QPoint start(item->x, item->y);
    const int outer = outerOf(start);
    assert(outer < int(m_regions.size()));
    const int s = flowOf(start);
    const int e = s + item->length;
    std::vector<Region>& regions = m_regions[std::size_t(outer)];

    auto containing = [&](int value) -> std::size_t {
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= value && value < regions[i].end)
                return i;
        // An end equal to the extent lies in no half-open region and is counted to the last one.
        return regions.size() - 1;
    };
    std::size_t g = containing(s);
    std::size_t d = containing(e);
    // Starting in free space, the part before the item is split off as its own free region. Both
    // indices move up by one because the insertion is in front of them.
    if (regions[g].laneCount == 0) {
        regions.insert(regions.begin() + std::ptrdiff_t(g), Region{regions[g].start, s, 0});
        ++g;
        ++d;
        regions[g].start = s;
    }
    // Ending in an occupied region takes over that region's end; this also holds when the item's
    // end merely touches the region's start. Ending in free space splits off the remainder behind
    // the item.
    if (regions[d].laneCount != 0) {
        regions[g].end = regions[d].end;
    } else {
        regions.insert(regions.begin() + std::ptrdiff_t(d) + 1, Region{e, regions[d].end, 0});
        regions[g].end = e;
    }
    // The regions between are now covered by the one at g and would overlap it if they stayed.
    if (d > g)
        regions.erase(regions.begin() + std::ptrdiff_t(g) + 1, regions.begin() + std::ptrdiff_t(d) + 1);
    // Taken only now, because the insertions and the erasure above invalidate references into the
    // vector.
    Region& merged = regions[g];

    std::vector<LaneKey> pending{laneKeyOf(item)};
    for (Item* held : m_itemsByOuter[std::size_t(outer)]) {
        const QPoint cell(held->x, held->y);
        // A region encloses its items completely, so testing the start cell is enough to find
        // them.
        if (flowOf(cell) >= merged.start && flowOf(cell) < merged.end)
            pending.push_back(laneKeyOf(held));
    }
    std::sort(pending.begin(), pending.end(), laneOrderBefore);
    int lane = 0;
    // Each pass fills one lane with the items that begin at or after the end of the last one
    // placed, and leaves the rest for the next. Items [0, 3), [1, 2) and [3, 5) in that order give
    // lane 0 the first and third and lane 1 the second. The first pending item always fits an
    // empty lane, so the loop ends.
    while (!pending.empty()) {
        int laneEnd = merged.start;
        std::vector<LaneKey> rest;
        for (const LaneKey& key : pending) {
            Item* candidate = key.item;
            const int from = flowOf(QPoint(candidate->x, candidate->y));
            if (from >= laneEnd) {
                candidate->lane = lane;
                laneEnd = from + candidate->length;
            } else {
                rest.push_back(key);
            }
        }
        pending.swap(rest);
        ++lane;
    }
    merged.laneCount = lane;
}

// The pointer goes into the region vector and is valid only until the next item is added or the
// regions are reset.
const ItemCache::Region* ItemCache::regionAt(const QPoint& cell) const
{
    const int outer = outerOf(cell);
    if (outer < 0 || outer >= int(m_regions.size()))
        return nullptr;
    const int flow = flowOf(cell);
    for (const Region& region : m_regions[std::size_t(outer)])
        if (region.start <= flow && flow < region.end)
            return &region;
    return nullptr;
}

std::vector<Item*> ItemCache::itemsAt(const QPoint& cell) const
{
    std::vector<Item*> found;
    for (const auto& item : m_items)
        if (item->rect(m_orientation).contains(cell))
            found.push_back(item.get());
    return found;
}

std::vector<Item*> ItemCache::lanesAt(const QPoint& cell) const
{
    const Region* region = regionAt(cell);
    if (!region || region->laneCount == 0)
        return {};
    // Lanes without an item at this cell stay null: three lanes with items in the first and last
    // give item, null, item.
    std::vector<Item*> lanes(std::size_t(region->laneCount), nullptr);
    for (const auto& item : m_items)
        if (item->lane >= 0 && item->lane < region->laneCount && item->rect(m_orientation).contains(cell))
            lanes[std::size_t(item->lane)] = item.get();
    return lanes;
}

int ItemCache::laneCountAt(const QPoint& cell) const
{
    const Region* region = regionAt(cell);
    return region ? region->laneCount : 0;
}

// One entry per outer index, 0 where nothing is placed.
std::vector<int> ItemCache::maximumLaneCounts() const
{
    std::vector<int> counts;
    counts.reserve(m_regions.size());
    for (const auto& regions : m_regions) {
        int largest = 0;
        for (const Region& region : regions)
            largest = std::max(largest, region.laneCount);
        counts.push_back(largest);
    }
    return counts;
}

int ItemCache::largestLaneCount() const
{
    int largest = 0;
    for (int count : maximumLaneCounts())
        largest = std::max(largest, count);
    return largest;
}

// With n = 0 this yields every occupied region.
std::vector<std::vector<std::pair<int, int>>> ItemCache::crowdedRegions(int n) const
{
    std::vector<std::vector<std::pair<int, int>>> crowded(m_regions.size());
    for (std::size_t outer = 0; outer < m_regions.size(); ++outer)
        for (const Region& region : m_regions[outer])
            if (region.laneCount > n)
                crowded[outer].push_back({region.start, region.end});
    return crowded;
}

std::vector<QRect> ItemCache::crowdedRects(int n) const
{
    std::vector<QRect> rects;
    const auto crowded = crowdedRegions(n);
    // Each rectangle is one cell thick across the outer axis. With time running down, region [4,
    // 9) of column 3 becomes x 3, y 4, width 1, height 5.
    for (std::size_t outer = 0; outer < crowded.size(); ++outer)
        for (const auto& [start, end] : crowded[outer])
            rects.push_back(m_orientation == 2 ? QRect(int(outer), start, 1, end - start)
                                               : QRect(start, int(outer), end - start, 1));
    return rects;
}

bool ItemCache::cellBefore(const QPoint& a, const QPoint& b) const
{
    if (outerOf(a) != outerOf(b))
        return outerOf(a) < outerOf(b);
    return flowOf(a) < flowOf(b);
}

std::vector<Item*> ItemCache::itemsWithCellBetween(QPoint a, QPoint b, bool ends) const
{
    if (cellBefore(b, a))
        std::swap(a, b);
    std::vector<Item*> found;
    for (const auto& item : m_items) {
        QPoint cell(item->x, item->y);
        // The end tested is the cell just past the item, so start 4 and length 3 count as 7. It
        // keeps its outer index even at the extent, and so sorts before the first cell of the next
        // one.
        if (ends)
            cell += m_orientation == 1 ? QPoint(item->length, 0) : QPoint(0, item->length);
        if (!cellBefore(cell, a) && !cellBefore(b, cell))
            found.push_back(item.get());
    }
    return found;
}

std::vector<Item*> ItemCache::itemsStartingBetween(const QPoint& a, const QPoint& b) const
{
    return itemsWithCellBetween(a, b, false);
}

std::vector<Item*> ItemCache::itemsEndingBetween(const QPoint& a, const QPoint& b) const
{
    return itemsWithCellBetween(a, b, true);
}

// The result follows the order of the cache, not of the request, and is shorter when an instance
// has no item.
std::vector<Item*> ItemCache::firstItemsOf(const std::vector<Instance>& instances) const
{
    std::vector<Instance> wanted = instances;
    std::vector<Item*> found;
    for (const auto& item : m_items) {
        if (wanted.empty())
            break;
        if (!item->instance)
            continue;
        const auto it = std::find(wanted.begin(), wanted.end(), *item->instance);
        if (it != wanted.end()) {
            found.push_back(item.get());
            // Each match uses up one request, so further items of the same instance are passed
            // over unless it was asked for more than once.
            wanted.erase(it);
        }
    }
    return found;
}

std::vector<Item*> ItemCache::itemsOf(const std::set<Instance>& instances) const
{
    std::vector<Item*> found;
    for (const auto& item : m_items)
        if (item->instance && instances.count(*item->instance))
            found.push_back(item.get());
    return found;
}

} // namespace Scheduling::Views
