#include <gtest/gtest.h>

#include "test_views.h"
#include "views/view_geometry.h"

using namespace views_test;
using Scheduling::Views::SpanGeometry;

namespace {

class SpanGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.showDate(QDate(2026, 3, 4));
        first = view.dateMapper().firstDate();
        span.setGrid(QSize(7, 1440), 2);
        span.setCoordinateMapper(&view);
    }

    Views::Item* addItem(int day, int hour, int minutes)
    {
        view.addInstance(Instance(7, QDateTime(first.addDays(day), QTime(hour, 0), Qt::UTC), minutes * 60));
        return view.items().back().get();
    }

    WeekView view;
    QDate first;
    SpanGeometry span;
};

TEST_F(SpanGeometryTest, SpansRunDownColumnsAndWrap)
{
    span.setSpan(QPoint(3, 100), QPoint(3, 100));
    EXPECT_EQ(span.rects(), (std::vector<QRect>{QRect(3, 100, 1, 1)}));
    EXPECT_TRUE(span.isValid());
    span.setSpan(QPoint(3, 0), QPoint(2, 1430));
    EXPECT_EQ(span.rects(), (std::vector<QRect>{QRect(2, 1430, 1, 10), QRect(3, 0, 1, 0)}));
    EXPECT_EQ(span.endCell(), QPoint(3, 0));
    span.setSpan(QPoint(1, 1000), QPoint(3, 60));
    EXPECT_EQ(span.rects(), (std::vector<QRect>{QRect(1, 1000, 1, 440), QRect(2, 0, 1, 1440), QRect(3, 0, 1, 60)}));
    span.reset();
    EXPECT_EQ(span.startCell(), QPoint(0, 0));
    EXPECT_EQ(span.endCell(), QPoint(0, 0));

    SpanGeometry across;
    across.setGrid(QSize(7, 5), 1);
    across.setSpan(QPoint(5, 1), QPoint(2, 3));
    EXPECT_EQ(across.rects(), (std::vector<QRect>{QRect(5, 1, 2, 1), QRect(0, 2, 7, 1), QRect(0, 3, 2, 1)}));
    EXPECT_EQ(across.endCell(), QPoint(2, 3));
}

TEST_F(SpanGeometryTest, MovingShowsTheNewPlaceAndGreysTheOld)
{
    Views::Item* item = addItem(1, 23, 60);
    span.beginItem(item);
    EXPECT_FALSE(span.isValid());
    EXPECT_EQ(span.initialStart(), QPoint(1, 1380));
    EXPECT_EQ(span.initialEnd(), QPoint(2, 0));
    span.moveBy(QPoint(0, 0));
    EXPECT_FALSE(span.isValid());
    EXPECT_TRUE(item->isVisible());
    // One row down: the end wraps into the next column.
    span.moveBy(QPoint(0, 1));
    EXPECT_TRUE(span.isValid());
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(span.startCell(), QPoint(1, 1381));
    EXPECT_EQ(span.endCell(), QPoint(2, 1));
    span.moveBy(QPoint(0, -1400));
    EXPECT_EQ(span.startCell(), QPoint(0, 1420));
    span.reset();
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(span.item(), nullptr);
}

TEST_F(SpanGeometryTest, ResizingKeepsAtLeastOneCell)
{
    Views::Item* item = addItem(2, 9, 60);
    span.beginItem(item);
    span.setEnd(QPoint(2, 700));
    EXPECT_TRUE(span.isValid());
    EXPECT_EQ(span.endCell(), QPoint(2, 700));
    // Back onto the initial end: preview hidden, item greyed until the pointer moves on.
    span.setEnd(QPoint(2, 600));
    EXPECT_FALSE(span.isValid());
    EXPECT_FALSE(item->isVisible());
    span.setEnd(QPoint(2, 100));
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(span.rects(), (std::vector<QRect>{QRect(2, 540, 1, 1)}));
    span.setEnd(QPoint(1, 100));
    EXPECT_EQ(span.endCell(), QPoint(2, 541));

    span.beginItem(item);
    span.setStart(QPoint(2, 900));
    EXPECT_EQ(span.startCell(), QPoint(2, 599));
    EXPECT_EQ(span.endCell(), QPoint(2, 600));
    span.setStart(QPoint(1, 900));
    EXPECT_EQ(span.startCell(), QPoint(1, 900));
    EXPECT_EQ(span.rects().size(), 2u);
}

TEST_F(SpanGeometryTest, ADrawnSpanNeedsNoItem)
{
    span.resetAndSetSpan(QPoint(4, 600), QPoint(4, 660));
    span.setEnd(QPoint(4, 500));
    EXPECT_EQ(span.rects(), (std::vector<QRect>{QRect(4, 500, 1, 100)}));
    EXPECT_TRUE(span.isValid());
}

} // namespace
