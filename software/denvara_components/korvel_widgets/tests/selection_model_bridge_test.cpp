/*
 * Checks that the rows selected in a view and the objects selected in the manager follow each
 * other through a bridge. LampBridge supplies the mapping between rows and lamp ids, passes view
 * selections to the manager and hears the manager's changes through its signal. The tests act on
 * one side and read the other. The bridge keeps a reference to the manager, which therefore has to
 * outlive it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/selection/selection_model_bridge.h"

namespace {

// The one array this bridge shows. Lamp ids stay below 1000, the size the manager gives the array
// and the size of the collected bits.
constexpr Archive::ArrayId Lamps = 4;

// A list whose row r shows lamp 10 + r, except rows that carry no object (-1). Each row
// may have two children (lamps 100 + 2r and 101 + 2r) for the multi-parent case.
QStandardItemModel* makeModel(int rows, const std::vector<int>& headings, bool children)
{
    // Has no parent, so the caller owns the returned model; the tests hold it in a unique_ptr.
    auto* model = new QStandardItemModel;
    for (int row = 0; row < rows; ++row) {
        auto* item = new QStandardItem(QStringLiteral("row %1").arg(row));
        model->appendRow(item);
        const bool heading = std::find(headings.begin(), headings.end(), row) != headings.end();
        // With headings {4}, row 4 gets -1 where it would have shown lamp 14.
        item->setData(heading ? -1 : 10 + row, ObjectIdRole);
        if (children) {
            for (int c = 0; c < 2; ++c) {
                auto* child = new QStandardItem;
                child->setData(100 + 2 * row + c, ObjectIdRole);
                item->appendRow(child);
            }
        }
    }
    return model;
}

class LampBridge : public SelectionModelBridge
{
public:
    LampBridge(QAbstractItemModel* model, SelectionManager& manager) : SelectionModelBridge(model), m_manager(manager)
    {
        // The base class is given only the model, so the manager's signal has to be connected here
        // for its changes to reach the rows.
        QObject::connect(&manager, &SelectionManager::selectionChanged, this, &LampBridge::onSelectionChanged);
    }

    // Counts single and collected selections alike, but not clearManagerSelection().
    int managerCalls = 0;

protected:
    void selectIndex(const QModelIndex& index, SelectionManager::SelectFlags flags) override
    {
        // Counted before the id is looked at, so a heading row counts although the manager is not
        // touched.
        ++managerCalls;
        const int id = index.data(ObjectIdRole).toInt();
        if (id >= 0)
            m_manager.selectObject(Lamps, Archive::ObjectId(id), flags);
    }
    bool wantsArray(Archive::ArrayId arrayId) override { return arrayId == Lamps; }
    QModelIndex indexForObject(Archive::ArrayId, Archive::ObjectId objectId) override
    {
        // Starting at row 0 covers the whole list without wrapping, and the recursive flag reaches
        // the child rows. One hit is enough; a lamp without a row, such as 500, gives an invalid
        // index.
        const QModelIndexList found = model()->match(model()->index(0, 0), ObjectIdRole, int(objectId), 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // Fresh bits for each round, so that ids from an earlier selection do not come along.
    void beginCollect() override { m_collected = SelectionManager::Bits(1000); }
    bool collectIndex(const QModelIndex& index) override
    {
        const int id = index.data(ObjectIdRole).toInt();
        // Has to come before the cast below: -1 as a size_t would be a position far beyond the
        // bits. The result false reports a row that carries no object.
        if (id < 0)
            return false;
        m_collected.set(size_t(id));
        return true;
    }
    void applyCollected(SelectionManager::SelectFlags& flags) override
    {
        ++managerCalls;
        // One call for all collected lamps lets the manager announce them together.
        m_manager.select(Lamps, m_collected, flags);
    }
    // Clears the lamps only; other arrays of the manager keep their selection.
    void clearManagerSelection() override { m_manager.clearArray(Lamps); }

private:
    SelectionManager& m_manager;
    SelectionManager::Bits m_collected;
};

std::vector<int> selectedRows(const QItemSelectionModel& selection)
{
    std::vector<int> rows;
    for (const QModelIndex& index : selection.selectedIndexes())
        rows.push_back(index.row());
    // Sorted because selectedIndexes() promises no order. Only row numbers are kept, so rows under
    // different parents look alike.
    std::sort(rows.begin(), rows.end());
    return rows;
}

class SelectionModelBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.reset(makeModel(6, {4}, false));
        // Watches the model for broken signals and indexes and aborts on the first one. As a child
        // of the model it is deleted together with it.
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal, model.get());
        bridge = std::make_unique<LampBridge>(model.get(), manager);
    }

    // Members are destroyed from the last to the first, so the bridge goes while its model and
    // manager still exist.
    SelectionManager manager{{{Lamps, 1000}}};
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<LampBridge> bridge;
};

TEST_F(SelectionModelBridgeTest, ViewSelectionReachesTheManagerOnce)
{
    QSignalSpy announced(&manager, &SelectionManager::selectionChanged);
    bridge->select(model->index(2, 0), QItemSelectionModel::ClearAndSelect);
    // Row 2 shows lamp 12. The manager's signal comes back to the bridge, and the count of one
    // shows that this answer is not passed to the manager a second time.
    EXPECT_EQ(bridge->managerCalls, 1);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(manager.isSelected(Lamps, 12));
    EXPECT_EQ(selectedRows(*bridge), (std::vector<int>{2}));

    // A toggle of a selected row deselects it.
    bridge->select(model->index(2, 0), QItemSelectionModel::Toggle);
    EXPECT_FALSE(manager.isSelected(Lamps, 12));
    EXPECT_TRUE(selectedRows(*bridge).empty());
}

TEST_F(SelectionModelBridgeTest, ManagerChangesSelectRowsDeselectionsFirst)
{
    bridge->select(model->index(0, 0), QItemSelectionModel::Select);
    SelectionManager::Bits bits(1000);
    // Row 0 with lamp 10 goes, lamps 11 and 13 bring rows 1 and 3, and lamp 500 has no row to
    // select.
    bits.set(11).set(13).set(500);
    manager.select(Lamps, bits, SelectionManager::ClearFirst | SelectionManager::Select);
    EXPECT_EQ(selectedRows(*bridge), (std::vector<int>{1, 3}));
    manager.selectObject(7, 11, SelectionManager::Select); // an array the bridge does not show
    EXPECT_EQ(selectedRows(*bridge), (std::vector<int>{1, 3}));
}

TEST_F(SelectionModelBridgeTest, ClearAndSelectOfRowsIsOneExclusiveSelection)
{
    // Lamp 400 has no row, yet an exclusive selection made in the view has to remove it as well.
    manager.selectObject(Lamps, 400, SelectionManager::Select);
    QSignalSpy announced(&manager, &SelectionManager::selectionChanged);
    // Rows 1 to 5 stand for lamps 11 to 15, without 14, as row 4 is a heading.
    QItemSelection rows(model->index(1, 0), model->index(5, 0));
    bridge->select(rows, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(manager.isSelected(Lamps, 400));
    for (Archive::ObjectId id : {11u, 12u, 13u, 15u})
        EXPECT_TRUE(manager.isSelected(Lamps, id)) << id;
    EXPECT_EQ(selectedRows(*bridge), (std::vector<int>{1, 2, 3, 5})) << "the heading row 4 is left out";
}

TEST_F(SelectionModelBridgeTest, ClearEmptiesBothSides)
{
    bridge->select(QItemSelection(model->index(0, 0), model->index(2, 0)), QItemSelectionModel::Select);
    // Makes sure there is something to clear; otherwise the checks below would pass without
    // clear() doing anything.
    ASSERT_TRUE(manager.isSelected(Lamps, Archive::INVALID_OBJECT));
    bridge->clear();
    EXPECT_FALSE(manager.isSelected(Lamps, Archive::INVALID_OBJECT));
    EXPECT_TRUE(bridge->selectedIndexes().isEmpty());
}

TEST(SelectionModelBridge, RowsUnderTwoParentsAreNotMirrored)
{
    SelectionManager manager({{Lamps, 1000}});
    std::unique_ptr<QStandardItemModel> model(makeModel(3, {}, true));
    LampBridge bridge(model.get(), manager);
    const QModelIndex first = model->index(0, 0);
    const QModelIndex second = model->index(1, 0);
    QItemSelection rows;
    rows.select(model->index(0, 0, first), model->index(1, 0, first));
    rows.select(model->index(0, 0, second), model->index(0, 0, second));
    bridge.select(rows, QItemSelectionModel::Select);
    // The rows under the first parent, lamps 100 and 101, still reach the manager. Lamp 102 under
    // the second parent does not, and the view side shows no selection at all.
    EXPECT_TRUE(bridge.selectedIndexes().isEmpty());
    EXPECT_TRUE(manager.isSelected(Lamps, 100));
    EXPECT_TRUE(manager.isSelected(Lamps, 101));
    EXPECT_FALSE(manager.isSelected(Lamps, 102));
}

} // namespace
