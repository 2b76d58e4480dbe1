/*
 * Checks how a week view cuts instances into pieces per day and maps between cells and date-times.
 * A cell's column is the day and its row the minute of that day, from 0 to 1439. The tests build
 * their times relative to the first shown day, pass instances to the view and compare the pieces.
 * The last test repeats this in several time zones, since the results must depend on wall-clock
 * time alone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include <QtCore/QByteArray>

#include "test_views.h"

using namespace views_test;

namespace {

class ColumnViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.showDate(QDate(2026, 3, 4));
        // Read from the mapper instead of written out, so the tests hold whichever weekday the
        // week starts on.
        first = view.dateMapper().firstDate();
    }

    std::vector<Views::Item> itemsOf(const QDateTime& start, qint64 seconds) const
    {
        return view.itemsForInstance(Instance(3, start, seconds));
    }
    QDateTime onDay(int day, int hour, int minute = 0) const
    {
        return QDateTime(first.addDays(day), QTime(hour, minute), Qt::UTC);
    }

    WeekView view;
    QDate first;
};

TEST_F(ColumnViewTest, InstancesBecomeOnePiecePerShownDay)
{
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(view.columnCount(), 7);
    EXPECT_EQ(view.logicalSize(), QSize(7, 1440));
    // The values are column, first minute, length in minutes and a number for the piece's place in
    // its instance. In these cases that number is 2 for the first piece, 3 for a middle one, 4 for
    // the last and 0 for an instance within one day. 22:00 is minute 1320, and four hours split
    // into 120 and 120.
    expectPieces(itemsOf(onDay(1, 22), 4 * 3600), {{1, 1320, 120, 2}, {2, 0, 120, 4}});
    expectPieces(itemsOf(onDay(3, 0), 24 * 3600), {{3, 0, 1440, 1}});
    expectPieces(itemsOf(onDay(3, 8), 0), {{3, 480, 0, 0}});
    // Ending at 00:00 of the first shown day only touches the day before.
    EXPECT_TRUE(itemsOf(onDay(-1, 22), 2 * 3600).empty());
    expectPieces(itemsOf(onDay(-1, 20), 10 * 86400),
                 {{0, 0, 1440, 3}, {1, 0, 1440, 3}, {2, 0, 1440, 3}, {3, 0, 1440, 3}, {4, 0, 1440, 3}, {5, 0, 1440, 3},
                  {6, 0, 1440, 3}});
    // Four hours reach 00:00 of the first shown day; the other 34 fill that day and leave ten
    // hours, 600 minutes, for the next.
    expectPieces(itemsOf(onDay(-1, 20), 4 * 3600 + 34 * 3600), {{0, 0, 1440, 3}, {1, 0, 600, 4}});
    EXPECT_TRUE(itemsOf(onDay(9, 8), 3600).empty());
}

TEST_F(ColumnViewTest, PiecesOfAnInstanceKnowEachOtherInTheCache)
{
    view.addInstance(Instance(3, onDay(1, 22), 4 * 3600));
    ASSERT_EQ(view.items().size(), 2u);
    EXPECT_EQ(view.items()[0]->siblings, (std::vector<Views::Item*>{view.items()[1].get()}));
    EXPECT_EQ(view.items()[1]->siblings, (std::vector<Views::Item*>{view.items()[0].get()}));
}

TEST_F(ColumnViewTest, CellsAndDateTimesMapBothWays)
{
    // Row 1440 is accepted as the end of the day, meaning 00:00 of the next one; 1441 and -1 give
    // an invalid result.
    EXPECT_EQ(view.dateTimeAt(QPoint(2, 1440)), onDay(3, 0));
    EXPECT_EQ(view.dateTimeAt(QPoint(2, 61)), onDay(2, 1, 1));
    EXPECT_FALSE(view.dateTimeAt(QPoint(2, 1441)).isValid());
    EXPECT_FALSE(view.dateTimeAt(QPoint(2, -1)).isValid());
    EXPECT_EQ(view.cellOf(onDay(4, 13, 5)), QPoint(4, 785));
    // A day outside the shown week gives (0, 0), the same cell as 00:00 of the first day.
    EXPECT_EQ(view.cellOf(onDay(8, 13)), QPoint(0, 0));
}

TEST_F(ColumnViewTest, AMapperWithoutDaysKeepsTheColumns)
{
    view.setDateMapper(std::make_unique<NullDateMapper>());
    EXPECT_EQ(view.columnCount(), 7);
    view.setDateMapper(std::make_unique<DayDateMapper>());
    EXPECT_EQ(view.columnCount(), 1);
    EXPECT_EQ(view.itemLayout().count, 1);
}

TEST_F(ColumnViewTest, LateEventsStayOnTheirWallClockDayInEveryZone)
{
    for (const char* zone : {"UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        // Set up before any date-time of this turn is made; the first day is a plain date and does
        // not depend on the zone.
        ZoneScope scope(zone);
        // 23:30 for an hour: the last half hour of its day and the first of the next.
        expectPieces(itemsOf(onDay(2, 23, 30), 3600), {{2, 1410, 30, 2}, {3, 0, 30, 4}});
        // A local-time reading of the same wall clock lands on the same cells.
        const QDateTime local(first.addDays(2), QTime(23, 30), Qt::LocalTime);
        // Half an hour from 23:30 ends exactly at midnight, so there is no empty piece on the next
        // day.
        expectPieces(itemsOf(local, 1800), {{2, 1410, 30, 0}});
        EXPECT_EQ(view.cellOf(local), QPoint(2, 1410));
        EXPECT_EQ(view.dateTimeAt(QPoint(2, 1410)), onDay(2, 23, 30));
        EXPECT_EQ(view.dateTimeAt(QPoint(2, 1410)).date(), first.addDays(2));
        EXPECT_EQ(view.cellOf(view.dateTimeAt(QPoint(6, 1439))), QPoint(6, 1439));
    }
}

} // namespace
