/*
 * Checks how a month grid seven columns wide turns dates and instances into cells and cells back
 * into dates. The fixture shows March 2026 and takes the mapper's first date as day 0, so the
 * expectations are offsets: day 9 is column 2 of row 1. Instances go straight through
 * itemsForInstance and are not added to the view.
 */
#include <gtest/gtest.h>

#include "test_views.h"

using namespace views_test;

namespace {

class GridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.showDate(QDate(2026, 3, 15));
        first = view.dateMapper().firstDate();
    }

    std::vector<Views::Item> itemsOf(int day, int hour, qint64 seconds) const
    {
        return view.itemsForInstance(Instance(5, QDateTime(first.addDays(day), QTime(hour, 0), Qt::UTC), seconds));
    }

    MonthView view;
    QDate first;
};

TEST_F(GridViewTest, TheGridFollowsTheMappersWeeks)
{
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(view.gridSize(), QSize(7, view.dateMapper().dateCount() / 7));
    EXPECT_EQ(view.itemLayout().count, view.gridSize().height());
    view.setGridSize(QSize(0, 0));
    EXPECT_EQ(view.gridSize(), QSize(1, 1));
}

TEST_F(GridViewTest, InstancesBecomeOnePiecePerRow)
{
    // Day 4 of a row for four days wraps into the next row.
    expectPieces(itemsOf(4, 0, 4 * 86400), {{4, 0, 3, 2}, {0, 1, 1, 4}});
    expectPieces(itemsOf(9, 0, 86400), {{2, 1, 1, 0}});
    expectPieces(itemsOf(7, 0, 7 * 86400), {{0, 1, 7, 1}});
    // The end at 10:00 on day 14 reaches into an eighth day, which adds a one-cell piece in row 2.
    // The midnight end in the case above adds none.
    expectPieces(itemsOf(7, 10, 7 * 86400), {{0, 1, 7, 2}, {0, 2, 1, 4}});
    // Starting before the range and ending in its second row.
    expectPieces(itemsOf(-3, 12, 11 * 86400), {{0, 0, 7, 3}, {0, 1, 2, 4}});
    EXPECT_TRUE(itemsOf(-10, 0, 86400).empty());
}

TEST_F(GridViewTest, CellsAndDateTimesMapBothWays)
{
    const QDateTime tenOClock(first.addDays(9), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(view.cellAt(tenOClock, false), QPoint(2, 1));
    // With true the time is read as an end: 10:00 reaches into the cell of day 9, so the end lies
    // at column 3, while midnight falls on the border and stays at 2.
    EXPECT_EQ(view.cellAt(tenOClock, true), QPoint(3, 1));
    EXPECT_EQ(view.cellAt(QDateTime(first.addDays(9), QTime(0, 0), Qt::UTC), true), QPoint(2, 1));
    // Column 7 is accepted as the end of a row and equals the first day of the next one; column 8
    // has no date.
    EXPECT_EQ(view.dateTimeAt(QPoint(7, 0)), QDateTime(first.addDays(7), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(view.dateTimeAt(QPoint(8, 0)).isValid());
    EXPECT_EQ(view.dateTimeAt(QPoint(3, 2)), QDateTime(first.addDays(17), QTime(0, 0), Qt::UTC));
}

TEST_F(GridViewTest, DayLabelsNumberTheDaysOfTheRange)
{
    const auto labels = view.dayLabels(0x21);
    ASSERT_EQ(int(labels.size()), view.dateMapper().dateCount());
    EXPECT_EQ(labels[8].cell, QPoint(1, 1));
    EXPECT_EQ(labels[8].text.text(), QString::number(first.addDays(8).day()));
    EXPECT_EQ(labels[8].alignment, 0x21);
}

TEST_F(GridViewTest, LateEventsStayOnTheirWallClockDayInEveryZone)
{
    for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        // In Tokyo 23:30 UTC is already the next morning, so converting the time would move the
        // piece to column 3. The 1800 seconds end exactly at midnight and add no second piece.
        const QDateTime late(first.addDays(9), QTime(23, 30), Qt::UTC);
        expectPieces(view.itemsForInstance(Instance(5, late, 1800)), {{2, 1, 1, 0}});
        const QDateTime local(first.addDays(9), QTime(23, 30), Qt::LocalTime);
        expectPieces(view.itemsForInstance(Instance(5, local, 1800)), {{2, 1, 1, 0}});
        EXPECT_EQ(view.cellAt(local, false), QPoint(2, 1));
        EXPECT_EQ(view.dateTimeAt(QPoint(2, 1)).date(), first.addDays(9));
    }
}

} // namespace
