/*
 * Checks the grid of seven columns and six rows that places a month's days among those of its
 * neighbours, and the date selection beside it. The layout follows a month value that can be
 * shared, and announces each change with one signal. The grid cases run with a German locale, so
 * that column 0 is Monday.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>

#include "views/calendar/days_layout.h"

using namespace Scheduling::Calendar;

namespace {

// Weeks start on Monday for these cases.
class DaysLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(m_oldLocale); }

private:
    QLocale m_oldLocale;
};

using Row = std::array<int, 7>;

TEST_F(DaysLayoutTest, DayNumbersRunIntoTheNeighbouringMonths)
{
    DaysLayout layout;
    layout.setDate(QDate(2021, 4, 14));
    EXPECT_EQ(layout.gridSize(), QSize(7, 6));
    // 1 April 2021 is a Thursday, index 3, so the 30th is at index 3 + 29 = 32, which is column 4
    // and row 4.
    EXPECT_EQ(layout.firstDayIndex(), 3);
    EXPECT_EQ(layout.lastDayColumn(), 4);
    EXPECT_EQ(layout.lastDayRow(), 4);
    EXPECT_EQ(layout.dayNumbers(0), (Row{29, 30, 31, 1, 2, 3, 4}));
    EXPECT_EQ(layout.dayNumbers(1), (Row{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(layout.dayNumbers(4), (Row{26, 27, 28, 29, 30, 1, 2}));
    EXPECT_EQ(layout.dayNumbers(5), (Row{3, 4, 5, 6, 7, 8, 9}));
    // Rows outside 0 to 5 give zeros, which can't be mistaken for day numbers.
    EXPECT_EQ(layout.dayNumbers(6), (Row{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(layout.dayNumbers(-1), (Row{0, 0, 0, 0, 0, 0, 0}));

    layout.setDate(QDate(2021, 3, 20));
    EXPECT_EQ(layout.firstDayIndex(), 0);
    EXPECT_EQ(layout.dayNumbers(0), (Row{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DaysLayoutTest, CellsAndDatesMapBothWays)
{
    auto value = std::make_shared<MonthAndYear>();
    DaysLayout layout(value);
    // No date has been set on the shared value yet, so there is no month to place.
    EXPECT_FALSE(layout.dateAt(QPoint(0, 0)).isValid());
    QSignalSpy spy(&layout, &DaysLayout::layoutChanged);
    value->setDate(QDate(2021, 4, 1));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(layout.dateAt(QPoint(0, 0)), QDate(2021, 3, 29));
    // The last cell has index 41, and 29 March plus 41 days is 9 May.
    EXPECT_EQ(layout.dateAt(QPoint(6, 5)), QDate(2021, 5, 9));
    EXPECT_FALSE(layout.dateAt(QPoint(7, 0)).isValid());
    EXPECT_FALSE(layout.dateAt(QPoint(0, 6)).isValid());
    EXPECT_EQ(layout.cellOf(QDate(2021, 4, 30)), QPoint(4, 4));
    // cellOf() does not stop at the grid's end: 10 May is at index 42, one row below the last.
    // Callers have to check the row themselves, while dateAt() rejects such cells.
    EXPECT_EQ(layout.cellOf(QDate(2021, 5, 10)), QPoint(0, 6));
    EXPECT_EQ(layout.cellOf(QDate()), QPoint(-1, -1));
    // Stepping the shared value moves the weeks along.
    value->next();
    EXPECT_EQ(spy.count(), 2);
    // 1 May 2021 is a Saturday, so its week starts on Monday 26 April.
    EXPECT_EQ(layout.dateAt(QPoint(0, 0)), QDate(2021, 4, 26));
}

TEST(DateSelectionTest, StartsTodayAndChangesOnlyInModeOne)
{
    DateSelection selection;
    EXPECT_EQ(selection.selectedDate(), QDateTime::currentDateTime().date());
    QSignalSpy spy(&selection, &DateSelection::selectedDateChanged);
    // Setting the date that is already selected emits nothing.
    selection.setSelectedDate(selection.selectedDate());
    EXPECT_EQ(spy.count(), 0);
    selection.setSelectedDate(QDate(2021, 4, 2));
    EXPECT_EQ(spy.count(), 1);
    // In mode 0 a new date is ignored without a signal, and the old selection stays.
    selection.setSelectionMode(0);
    selection.setSelectedDate(QDate(2021, 4, 3));
    EXPECT_EQ(selection.selectedDate(), QDate(2021, 4, 2));
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
