#include <gtest/gtest.h>

#include <memory>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include "archive/change_signal.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/models/model_rows.h"
#include "korvel_widgets/models/tree_model.h"
#include "korvel_widgets/models/unique_proxy_model.h"
#include "test_app.h"

namespace {

using widgets_test::Lamp;
using Handle = Archive::ConstObjectPtr<Archive::ObjectBase>;

void attachTester(QAbstractItemModel* model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
}

Handle lampHandle(qint32 value)
{
    auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
    lamp->value = value;
    return lamp;
}

// A list of lamps named "Lamp <id>" (or a name table of the test), fed synthetic commits.
class LampModel : public ArchiveObjectModel
{
public:
    QString prefix = QStringLiteral("Lamp ");

    void fill(const std::vector<Archive::ObjectId>& ids)
    {
        beginResetModel();
        clearEntries();
        for (Archive::ObjectId id : ids)
            appendEntry({id, nameOf(id), lampHandle(0)});
        endResetModel();
    }
    QString nameOf(Archive::ObjectId id) const { return prefix + QString::number(id); }
    void apply(const Archive::ArrayChangeSignal& change, const RelevanceTest& test = RelevanceTest())
    {
        applyArrayChange(change, [this](Archive::ObjectId id) { return nameOf(id); }, test);
    }
};

struct Change
{
    Archive::ObjectId id;
    bool before;
    bool after;
};

Archive::ArrayChangeSignal commitOf(const std::vector<Change>& changes)
{
    auto set = std::make_shared<Archive::ArrayChangeSet>();
    for (const Change& change : changes)
        set->insert({change.id, change.after ? lampHandle(1) : Handle(), change.before ? lampHandle(0) : Handle()});
    return Archive::ArrayChangeSignal(1, widgets_test::LampArray, set);
}

std::vector<Archive::ObjectId> idsOf(const ArchiveObjectModel& model)
{
    std::vector<Archive::ObjectId> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.data(model.index(row), ObjectIdRole).toUInt());
    return ids;
}

TEST(ArchiveObjectModel, DeletionsComeAsBlocksAndCreationsLast)
{
    LampModel model;
    attachTester(&model);
    model.fill({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Rows 2, 3, 4 and 7 go; object 1 changes; 12 is new; 40 is unknown to the model.
    model.apply(commitOf({{1, true, true}, {2, true, false}, {3, true, false}, {4, true, false}, {7, true, false},
                          {12, false, true}, {40, true, false}, {41, true, true}}));
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 4);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 4);
    EXPECT_EQ(removed.at(1).at(2).toInt(), 4);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 6);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(idsOf(model), (std::vector<Archive::ObjectId>{0, 1, 5, 6, 8, 9, 12}));
    EXPECT_EQ(model.rowOfObject(12), 6);
    EXPECT_EQ(model.rowOfObject(7), -1);
}

TEST(ArchiveObjectModel, IrrelevantChangeRenamesSilently)
{
    LampModel model;
    attachTester(&model);
    model.fill({3});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.prefix = QStringLiteral("Light ");
    model.apply(commitOf({{3, true, true}}), [](const Handle&, const Handle&) { return false; });
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("Light 3"));
    EXPECT_EQ(Archive::ConstObjectPtr<Lamp>::castFrom(model.entryAt(0)->object)->value, 1);
}

TEST(ArchiveObjectModel, DataHeadersAndRoles)
{
    LampModel model;
    model.fill({4});
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Lamp 4"));
    EXPECT_EQ(model.data(model.index(0), ObjectIdRole).toUInt(), 4u);
    EXPECT_FALSE(model.data(model.index(0), Qt::EditRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.roleNames().value(ObjectIdRole), QByteArray("objectId"));
    model.rebuild();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ArchiveObjectModel, IndexForObjectThroughProxies)
{
    LampModel model;
    model.fill({5, 1, 9, 3});
    QSortFilterProxyModel filter;
    filter.setSourceModel(&model);
    filter.setFilterRegularExpression(QStringLiteral("^Lamp [139]$"));
    QSortFilterProxyModel sorter;
    sorter.setSourceModel(&filter);
    sorter.sort(0, Qt::DescendingOrder);
    attachTester(&sorter);

    const QModelIndex nine = ArchiveObjectModel::indexForObject(&sorter, 9);
    ASSERT_TRUE(nine.isValid());
    EXPECT_EQ(nine.row(), 0);
    EXPECT_EQ(ArchiveObjectModel::indexForObject(&sorter, 1).row(), 2);
    EXPECT_FALSE(ArchiveObjectModel::indexForObject(&sorter, 5).isValid()) << "filtered out";
    EXPECT_FALSE(ArchiveObjectModel::indexForObject(&sorter, 77).isValid());
    QStringListModel other;
    EXPECT_FALSE(ArchiveObjectModel::indexForObject(&other, 1).isValid());
}

TEST(ArchiveObjectEvent, CarriesOneObject)
{
    ArchiveObjectEvent event(QEvent::Type(QEvent::registerEventType()), 3, 6);
    EXPECT_EQ(event.objectIds.size(), 7u);
    EXPECT_EQ(event.objectIds.count(), 1u);
    EXPECT_TRUE(event.objectIds.test(6));
    EXPECT_FALSE(event.data.isValid());
    ArchiveObjectEvent none(QEvent::Type(QEvent::registerEventType()), 3, Archive::INVALID_OBJECT);
    EXPECT_EQ(none.objectIds.size(), 0u);
}

TEST(ArchiveObjectEvent, CarriesASetOfObjects)
{
    bitvector ids(40);
    ids.set(2);
    ids.set(33);
    ArchiveObjectEvent event(QEvent::Type(QEvent::User), 7, ids);
    EXPECT_EQ(event.arrayId, 7);
    EXPECT_EQ(event.objectIds.size(), 40u);
    EXPECT_EQ(event.objectIds.count(), 2u);
    EXPECT_TRUE(event.objectIds.test(33));
}

TEST(ModelRows, RemoveModelRowsLowersEachBlock)
{
    struct Row
    {
        std::vector<size_t> set;
        std::vector<std::pair<uint32_t, uint32_t>> blocks;
    };
    const std::vector<Row> rows = {
        {{}, {}},
        {{2, 3, 4, 7}, {{2, 4}, {4, 4}}},
        {{0, 1, 2}, {{0, 2}}},
        {{1, 3, 5}, {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Row& row : rows) {
        boost::dynamic_bitset<> bits(10);
        for (size_t bit : row.set)
            bits.set(bit);
        std::vector<std::pair<uint32_t, uint32_t>> blocks;
        Korvel::removeModelRows(bits, [&](uint32_t first, uint32_t last) { blocks.emplace_back(first, last); });
        EXPECT_EQ(blocks, row.blocks) << "rows " << ::testing::PrintToString(row.set);
    }
}

class HelperModel : public QStandardItemModel, public ModelHelper
{
public:
    HelperModel() : QStandardItemModel(8, 3) {}
    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override
    {
        emit dataChanged(topLeft, bottomRight, {});
    }
    void announce(const boost::dynamic_bitset<>& rows, int first, int last)
    {
        emitBatchedDataChanged(this, rows, first, last);
    }
};

TEST(ModelRows, BatchedDataChangedSpansRuns)
{
    HelperModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    boost::dynamic_bitset<> rows(8);
    model.announce(rows, -1, -1);
    EXPECT_EQ(changed.count(), 0);
    rows.set(0).set(1).set(2).set(5);
    model.announce(rows, -1, -1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), model.index(2, 2));
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>(), model.index(5, 0));
    EXPECT_EQ(changed.at(1).at(1).value<QModelIndex>(), model.index(5, 2));
}

// A tree of two manufacturers, the first with two fixtures.
class SmallTree : public TreeModel
{
public:
    class SelectableItem : public TreeModelItem
    {
    public:
        using TreeModelItem::TreeModelItem;
        Qt::ItemFlags flags() const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
    };

    SmallTree()
    {
        beginResetModel();
        auto* first = new TreeModelItem(root());
        first->setData(0, Qt::DisplayRole, QStringLiteral("Maker A"));
        (new SelectableItem(first))->setData(0, Qt::DisplayRole, QStringLiteral("Spot"));
        auto* wash = new SelectableItem(first);
        wash->setData(0, Qt::DisplayRole, QStringLiteral("Wash"));
        wash->setData(0, Qt::DisplayRole, QStringLiteral("Wash 2"));
        (new TreeModelItem(root()))->setData(0, Qt::DisplayRole, QStringLiteral("Maker B"));
        endResetModel();
    }
};

TEST(TreeModel, RowsParentsAndColumns)
{
    SmallTree tree;
    attachTester(&tree);
    EXPECT_EQ(tree.rowCount(), 2);
    EXPECT_EQ(tree.columnCount(), 1);
    const QModelIndex makerA = tree.index(0, 0);
    const QModelIndex makerB = tree.index(1, 0);
    EXPECT_EQ(tree.rowCount(makerA), 2);
    EXPECT_EQ(tree.columnCount(makerA), 1);
    EXPECT_EQ(tree.columnCount(makerB), 0) << "a leaf reports no columns";
    EXPECT_FALSE(tree.index(2, 0).isValid());
    EXPECT_FALSE(tree.index(2, 0, makerA).isValid());
    EXPECT_FALSE(tree.parent(makerA).isValid());
    const QModelIndex wash = tree.index(1, 0, makerA);
    EXPECT_EQ(tree.parent(wash), makerA);
    EXPECT_EQ(tree.data(wash).toString(), QStringLiteral("Wash 2"));
    EXPECT_FALSE(tree.data(wash, Qt::ToolTipRole).isValid());
    EXPECT_EQ(tree.flags(makerA), Qt::ItemIsEnabled);
    EXPECT_EQ(tree.flags(wash), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    EXPECT_EQ(tree.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(tree.data(QModelIndex()).isValid());

    TreeModelItem orphan;
    EXPECT_EQ(orphan.row(), 0);
}

TEST(UniqueProxyModel, OneRowPerValueInFirstOrder)
{
    QStringListModel source({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")});
    UniqueProxyModel proxy;
    attachTester(&proxy);
    proxy.setSourceModel(&source);
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.data(proxy.index(0, 0)).toString(), QStringLiteral("A"));
    EXPECT_EQ(proxy.data(proxy.index(2, 0)).toString(), QStringLiteral("C"));
    EXPECT_EQ(proxy.mapToSource(proxy.index(0, 0)).row(), 0);
    EXPECT_EQ(proxy.mapFromSource(source.index(2)).row(), 0);
    EXPECT_EQ(proxy.mapFromSource(source.index(3)).row(), 2);
    EXPECT_FALSE(proxy.index(3, 0).isValid());
    EXPECT_FALSE(proxy.index(0, 1).isValid());

    // Source changes rebuild unless switched off.
    source.insertRows(4, 1);
    source.setData(source.index(4), QStringLiteral("D"));
    EXPECT_EQ(proxy.rowCount(), 4);
    proxy.setRebuildOnSourceChange(false);
    source.insertRows(5, 1);
    source.setData(source.index(5), QStringLiteral("E"));
    EXPECT_EQ(proxy.rowCount(), 4);

    // Setting the same role does not rebuild; another one does.
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    proxy.setKeyRole(Qt::DisplayRole);
    EXPECT_EQ(resets.count(), 0);
    proxy.setKeyRole(Qt::EditRole);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(proxy.rowCount(), 5) << "the row E inserted while rebuilding was off";
}

TEST(UniqueProxyModel, InvalidValuesFormOneGroupAndDestroyedSourceEmpties)
{
    auto source = std::make_unique<QStandardItemModel>(4, 1);
    source->setData(source->index(1, 0), QStringLiteral("X"));
    UniqueProxyModel proxy;
    attachTester(&proxy);
    proxy.setSourceModel(source.get());
    ASSERT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.mapFromSource(source->index(0, 0)).row(), 0);
    EXPECT_EQ(proxy.mapFromSource(source->index(3, 0)).row(), 0);
    EXPECT_EQ(proxy.mapFromSource(source->index(1, 0)).row(), 1);
    source.reset();
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.columnCount(), 0);
}

} // namespace
