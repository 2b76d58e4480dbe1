/*
 * Checks the store that keeps the pieces of instances in a grid and places overlapping ones in
 * parallel lanes. The fixture sets seven day columns of 1440 minutes, and adding an item may
 * change the lanes of those already there. The tests therefore hold on to the pointers that
 * addItem returns and read their lanes after later additions. Overlap regions, queries by cell and
 * links between pieces are then read from the same cache, the last test using rows that flow
 * across.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include "views/item_cache.h"

using Scheduling::Instance;
using Scheduling::Views::Item;
using Scheduling::Views::ItemCache;
using Scheduling::Views::ItemLayout;

namespace {

const QDate kDay(2026, 3, 2);

// One item in a day column of minutes for an instance from hh:mm lasting minutes.
Item dayItem(int column, int hour, int minute, int minutes, int eventId = 1)
{
    const QDateTime start(kDay, QTime(hour, minute), Qt::UTC);
    return Item(column, hour * 60 + minute, minutes, Instance(eventId, start, minutes * 60));
}

class ItemCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { cache.setItemLayout(ItemLayout{QSize(7, 1440), 2, 7}); }

    Item* add(const Item& item) { return cache.addItem(std::make_unique<Item>(item)); }

    ItemCache cache;
};

TEST_F(ItemCacheTest, OverlappingItemsShareARegionAndLateItemsReuseFreedLanes)
{
    Item* first = add(dayItem(0, 9, 0, 60, 1));
    Item* second = add(dayItem(0, 9, 30, 90, 2));
    EXPECT_EQ(first->lane, 0);
    EXPECT_EQ(second->lane, 1);
    EXPECT_EQ(cache.laneCountAt(QPoint(0, 9 * 60 + 45)), 2);
    // The third item starts at 10:00, just as the first one ends, and takes over lane 0. It still
    // overlaps the second item, which runs until 11:00, so all three stay in one region from 540
    // to 660 with two lanes.
    Item* third = add(dayItem(0, 10, 0, 30, 3));
    EXPECT_EQ(third->lane, 0);
    EXPECT_EQ(cache.laneCountAt(QPoint(0, 10 * 60 + 15)), 2);
    EXPECT_EQ(cache.maximumLaneCounts(), (std::vector<int>{2, 0, 0, 0, 0, 0, 0}));

    const auto lanes = cache.lanesAt(QPoint(0, 10 * 60 + 10));
    ASSERT_EQ(lanes.size(), 2u);
    EXPECT_EQ(lanes[0], third);
    EXPECT_EQ(lanes[1], second);
    // The regions of a column follow each other without gaps from 0 to the extent.
    const auto& regions = cache.overlapRegions()[0];
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].start, 0);
    EXPECT_EQ(regions[0].end, 540);
    EXPECT_EQ(regions[1].start, 540);
    EXPECT_EQ(regions[1].end, 660);
    EXPECT_EQ(regions[2].end, 1440);
}

TEST_F(ItemCacheTest, TouchingItemsGetSeparateRegions)
{
    Item* early = add(dayItem(1, 8, 0, 60));
    Item* late = add(dayItem(1, 9, 0, 60));
    EXPECT_EQ(early->lane, 0);
    EXPECT_EQ(late->lane, 0);
    EXPECT_EQ(cache.laneCountAt(QPoint(1, 8 * 60)), 1);
    EXPECT_EQ(cache.laneCountAt(QPoint(1, 9 * 60)), 1);
    // The end of an item is exclusive, so 540 belongs to the later region alone and both items can
    // use lane 0. A limit of 0 leaves out the empty stretches of the column.
    EXPECT_EQ(cache.crowdedRegions(0)[1], (std::vector<std::pair<int, int>>{{480, 540}, {540, 600}}));
    EXPECT_TRUE(cache.lanesAt(QPoint(1, 7 * 60)).empty());
    // Columns outside the grid are answered with nothing instead of being looked up.
    EXPECT_TRUE(cache.lanesAt(QPoint(9, 7 * 60)).empty());
    EXPECT_EQ(cache.laneCountAt(QPoint(-1, 0)), 0);
}

TEST_F(ItemCacheTest, EqualStartsOrderByDurationThenEventId)
{
    Item* shortOne = add(dayItem(2, 9, 0, 30, 1));
    // The longer item is added second and still gets lane 0, which moves the shorter one to lane
    // 1. Lanes depend on the sort order and not on the order of adding.
    Item* longOne = add(dayItem(2, 9, 0, 60, 2));
    EXPECT_EQ(longOne->lane, 0);
    EXPECT_EQ(shortOne->lane, 1);

    Item* higher = add(dayItem(3, 9, 0, 30, 8));
    Item* lower = add(dayItem(3, 9, 0, 30, 5));
    EXPECT_EQ(lower->lane, 0);
    EXPECT_EQ(higher->lane, 1);
}

TEST_F(ItemCacheTest, ItemsOutsideTheGridAreDropped)
{
    EXPECT_NE(add(dayItem(0, 23, 0, 60)), nullptr);   // ends exactly at the extent
    EXPECT_EQ(add(Item(0, 1440, 1, dayItem(0, 0, 0, 1).instance)), nullptr);
    // The item starts inside the column but would end at 1450, past the extent of 1440. It is
    // dropped whole and not cut off.
    EXPECT_EQ(add(Item(0, 1430, 20, dayItem(0, 0, 0, 1).instance)), nullptr);
    EXPECT_EQ(add(dayItem(7, 9, 0, 30)), nullptr);
    EXPECT_EQ(add(Item(0, 10, 5, std::nullopt)), nullptr);
    EXPECT_EQ(cache.items().size(), 1u);

    // A layout with no columns empties the cache and refuses further items until another layout is
    // set.
    cache.setItemLayout(ItemLayout{QSize(7, 1440), 2, 0});
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(add(dayItem(0, 9, 0, 30)), nullptr);
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(ItemCacheTest, BatchesLinkOnlyTheKeptItems)
{
    // Column 9 lies outside the grid, so the third piece is dropped. The others must not link to
    // it, as the pointer would lead to no stored item.
    std::vector<Item> pieces{dayItem(0, 22, 0, 120, 4), dayItem(1, 0, 0, 60, 4), dayItem(9, 0, 0, 60, 4)};
    cache.addItems(pieces);
    ASSERT_EQ(cache.items().size(), 2u);
    const Item* a = cache.items()[0].get();
    const Item* b = cache.items()[1].get();
    ASSERT_EQ(a->siblings.size(), 1u);
    EXPECT_EQ(a->siblings[0], b);
}

TEST_F(ItemCacheTest, QueriesBetweenCellsOrderOuterIndexFirst)
{
    Item* a = add(dayItem(0, 9, 0, 60, 1));
    Item* b = add(dayItem(1, 8, 0, 60, 2));
    Item* c = add(dayItem(2, 7, 0, 60, 3));
    // The bounds come in reverse and are put in order first: column 0, minute 540, up to column 1,
    // minute 0. The item starting exactly at 540 is included, and the one at 08:00 in column 1
    // comes too late.
    EXPECT_EQ(cache.itemsStartingBetween(QPoint(1, 0), QPoint(0, 540)), (std::vector<Item*>{a}));
    EXPECT_EQ(cache.itemsStartingBetween(QPoint(0, 600), QPoint(2, 420)), (std::vector<Item*>{b, c}));
    EXPECT_EQ(cache.itemsEndingBetween(QPoint(0, 600), QPoint(1, 540)), (std::vector<Item*>{a, b}));

    const auto first = cache.firstItemsOf({*c->instance, *a->instance});
    // The result follows the order of the items in the grid, not the order in which the instances
    // were passed.
    EXPECT_EQ(first, (std::vector<Item*>{a, c}));
}

TEST_F(ItemCacheTest, RowsOfAGridFlowAcross)
{
    cache.setItemLayout(ItemLayout{QSize(7, 5), 1, 5});
    EXPECT_EQ(cache.laneOrientation(), 2);
    const Instance instance(1, QDateTime(kDay, QTime(9, 0), Qt::UTC), 3 * 86400);
    // The piece covers columns 2 to 4 of row 1. Its region has two lanes along its full length, so
    // column 4 reports two although the narrow item covers column 3 alone.
    Item* wide = cache.addItem(std::make_unique<Item>(Item(2, 1, 3, instance)));
    Item* narrow = cache.addItem(std::make_unique<Item>(
        Item(3, 1, 1, Instance(2, QDateTime(kDay.addDays(1), QTime(9, 0), Qt::UTC), 3600))));
    ASSERT_TRUE(wide && narrow);
    EXPECT_EQ(narrow->lane, 1);
    EXPECT_EQ(cache.laneCountAt(QPoint(4, 1)), 2);
    EXPECT_EQ(cache.laneCountAt(QPoint(4, 0)), 0);
    EXPECT_EQ(cache.crowdedRects(1), (std::vector<QRect>{QRect(2, 1, 3, 1)}));
    EXPECT_EQ(cache.itemsAt(QPoint(3, 1)).size(), 2u);
    // Ends are exclusive here as well: columns 2 to 4 end at cell 5.
    EXPECT_EQ(cache.itemsEndingBetween(QPoint(5, 1), QPoint(5, 1)), (std::vector<Item*>{wide}));
}

} // namespace
