#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "test_views.h"
#include "views/view_geometry.h"

using namespace views_test;

namespace {

class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.showDate(QDate(2026, 3, 4));
        const QDate first = view.dateMapper().firstDate();
        // Event 4 runs over three days; events 5 and 6 are single pieces.
        view.addInstance(Instance(4, QDateTime(first.addDays(1), QTime(20, 0), Qt::UTC), 30 * 3600));
        view.addInstance(Instance(5, QDateTime(first.addDays(5), QTime(8, 0), Qt::UTC), 3600));
        view.addInstance(Instance(6, QDateTime(first.addDays(6), QTime(8, 0), Qt::UTC), 3600));
        ASSERT_EQ(view.items().size(), 5u);
        for (const auto& item : view.items())
            items.push_back(item.get());
    }

    WeekView view;
    SelectionHandler selection;
    std::vector<Views::Item*> items;
};

TEST_F(SelectionTest, ListsSelectTheirItemsWithOneSignal)
{
    QSignalSpy spy(&selection, &SelectionHandler::selectionChanged);
    selection.setItemsSelected({items[0], items[3], items[4]}, 5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(selection.selectedItems(), (std::vector<Views::Item*>{items[0], items[3], items[4]}));
    EXPECT_TRUE(selection.selectedEvents().test(4) && selection.selectedEvents().test(5) && selection.selectedEvents().test(6));
    EXPECT_FALSE(items[1]->isSelected()) << "linked parts are left alone";
    selection.clear();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(selection.selectedEvents().none());
    selection.clear();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SelectionTest, AnItemIsSelectedWithItsLinkedParts)
{
    selection.setItemSelected(items[1], 1);
    EXPECT_EQ(selection.selectedItems().size(), 3u);
    EXPECT_TRUE(items[0]->isSelected() && items[1]->isSelected() && items[2]->isSelected());
    selection.setItemSelected(items[1], 0);
    EXPECT_TRUE(selection.selectedItems().empty());
    EXPECT_FALSE(selection.selectedEvents().test(4));
    EXPECT_FALSE(items[0]->isSelected());
}

TEST_F(SelectionTest, PressesOnSelectedItemsWaitForTheRelease)
{
    selection.pressAt(items[3], Qt::NoModifier);
    selection.pressAt(items[4], Qt::ControlModifier);
    EXPECT_EQ(selection.selectedItems(), (std::vector<Views::Item*>{items[3], items[4]}));
    // A plain press on one of them keeps both until the release.
    selection.pressAt(items[4], Qt::NoModifier);
    EXPECT_EQ(selection.selectedItems().size(), 2u);
    selection.applyPending();
    EXPECT_EQ(selection.selectedItems(), (std::vector<Views::Item*>{items[4]}));
    EXPECT_FALSE(items[3]->isSelected());
    // Control on a selected item deselects it on release.
    selection.pressAt(items[4], Qt::ControlModifier);
    EXPECT_TRUE(items[4]->isSelected());
    selection.applyPending();
    EXPECT_TRUE(selection.selectedItems().empty());
    EXPECT_FALSE(selection.selectedEvents().test(6));
    // Without multiple selection Control replaces.
    selection.setMultiSelection(false);
    selection.pressAt(items[3], Qt::NoModifier);
    selection.pressAt(items[4], Qt::ControlModifier);
    EXPECT_EQ(selection.selectedItems(), (std::vector<Views::Item*>{items[4]}));
    selection.pressAt(nullptr, Qt::NoModifier);
    EXPECT_TRUE(selection.selectedItems().empty());
}

} // namespace
