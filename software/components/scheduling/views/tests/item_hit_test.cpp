/*
 * Checks which item lies under a logical point of a week view and which items have an edge close
 * to a cell. Points are given as day and minute, so 585.5 is shortly after 09:45. The fixture lays
 * out the view before adding instances, and its three instances become four items because the last
 * one runs past midnight.
 */
#include <gtest/gtest.h>

#include "test_views.h"
#include "views/view_geometry.h"

using namespace views_test;

namespace {

class ItemHitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(800, 600);
        view.setItemMargins(2, 0, 2, 0);
        view.showDate(QDate(2026, 3, 4));
        view.relayout();
        const QDate first = view.dateMapper().firstDate();
        view.addInstance(Instance(1, QDateTime(first.addDays(2), QTime(9, 0), Qt::UTC), 3600));
        view.addInstance(Instance(2, QDateTime(first.addDays(2), QTime(9, 30), Qt::UTC), 5400));
        view.addInstance(Instance(3, QDateTime(first.addDays(4), QTime(22, 0), Qt::UTC), 4 * 3600));
        ASSERT_EQ(view.items().size(), 4u);
        early = view.items()[0].get();
        late = view.items()[1].get();
    }

    WeekView view;
    Views::Item* early = nullptr;
    Views::Item* late = nullptr;
};

TEST_F(ItemHitTest, LanesSplitTheColumnAndMarginsBelongToNoItem)
{
    const Views::ItemGeometry& geometry = view.itemGeometry();
    const double width = view.viewTransform()->cellPixelSize().width();
    // With more than 10 pixels per column, a quarter of it lies beyond the 2-pixel margin, so the
    // points below fall inside their lanes.
    ASSERT_GT(width, 10);
    EXPECT_EQ(geometry.itemAt(QPointF(2.25, 585.5)), early);
    EXPECT_EQ(geometry.itemAt(QPointF(2.75, 585.5)), late);
    EXPECT_EQ(geometry.itemAt(QPointF(2.25, 545.5)), early);
    // The second item starts at 570, but its lane is kept free from 540 on, where their shared
    // region begins. At 545 the right half is empty and the first item does not widen into it.
    EXPECT_EQ(geometry.itemAt(QPointF(2.75, 545.5)), nullptr);
    EXPECT_EQ(geometry.itemAt(QPointF(2.75, 650.5)), late);
    EXPECT_EQ(geometry.itemAt(QPointF(2.25, 650.5)), nullptr);
    EXPECT_EQ(geometry.itemAt(QPointF(2.5, 700.5)), nullptr);
    // Within the left margin of a column nothing is hit.
    EXPECT_EQ(geometry.itemAt(QPointF(2 + 1 / width, 585.5)), nullptr);
    EXPECT_EQ(geometry.itemAt(QPointF(0, 0)), nullptr);
    // The piece before midnight and the one after it are both hit.
    EXPECT_EQ(geometry.itemAt(QPointF(4.5, 1439.5)), view.items()[2].get());
    EXPECT_EQ(geometry.itemAt(QPointF(5.5, 0.5)), view.items()[3].get());

    // An item that is not shown in place is passed over, and the neighbour's lane is not searched
    // instead.
    late->setPaintFlag(Views::Item::ShownInPlace, false);
    EXPECT_EQ(geometry.activeItemAt(QPointF(2.75, 585.5)), nullptr);
    EXPECT_EQ(geometry.activeItemAt(QPointF(2.25, 585.5)), early);
}

TEST_F(ItemHitTest, EdgesNearACellAlongTheFlow)
{
    const Views::ItemGeometry& geometry = view.itemGeometry();
    // The items start at 540 and 570, 20 and 10 minutes from cell 560, so a reach of 30 finds both
    // and a reach of 5 finds neither.
    EXPECT_EQ(geometry.itemsStartingNear(30, QPoint(2, 560)), (std::vector<Views::Item*>{early, late}));
    EXPECT_EQ(geometry.itemsStartingNear(5, QPoint(2, 560)), (std::vector<Views::Item*>{}));
    EXPECT_EQ(geometry.itemsEndingNear(5, QPoint(2, 598)), (std::vector<Views::Item*>{early}));
    // The reach runs along the minutes and does not cross into the next day's column.
    EXPECT_EQ(geometry.itemsEndingNear(5, QPoint(3, 598)), (std::vector<Views::Item*>{}));
}

} // namespace
