/*
 * Tests the list of discovered devices and the filter models above it: which nodes get a row, what
 * the cells answer in each role, and which signals follow a find, a loss or a change. The node
 * table owns the controller whose signals drive the list, and tests act on it rather than on the
 * model. The filters take the same controller and use the list as their source. Each model is
 * watched by a QAbstractItemModelTester in fatal mode, which aborts the run on an inconsistent
 * index or signal.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "models/discovered_devices_model.h"
#include "models/download_project_controller_proxy_model.h"
#include "node_table_test_support.h"

namespace discovered_devices_model_test {

using Model = DiscoveredDevicesModel;

// Three keys share model 7, so tests can tell them apart only by identifier, number or flags; the
// panel is model 111 and the other controller model 3.
const NodeKey Vgk1 = NodeKey::ownModel(7, QStringLiteral("VGK-0001"));
const NodeKey Vgk2 = NodeKey::ownModel(7, QStringLiteral("VGK-0002"));
const NodeKey Vgk3 = NodeKey::ownModel(7, QStringLiteral("VGK-0003"));
const NodeKey Panel = NodeKey::ownModel(111, QStringLiteral("P-0001"));
const NodeKey OtherController = NodeKey::ownModel(3, QStringLiteral("C-0001"));
// Has the same number 7 as the listed controllers but is an external device, so a check of the
// number alone would wrongly list it.
const NodeKey Foreign = NodeKey::externalDevice(7, QStringLiteral("X-1"));

class DiscoveredDevicesModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = std::make_unique<Model>(&nodes.controller, nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Project id, project name and value32 are the same for each key; the address and number are
    // what tests vary.
    static NodeInfo controllerWithProject(const NodeKey& key, const QString& address, uint16_t number)
    {
        NodeInfo info = node_table_test::NodeTable::local(key, address, number);
        info.status.projectId = QUuid(QStringLiteral("{6f1b2a90-0000-4000-8000-000000000001}"));
        info.status.projectName = QStringLiteral("Lobby");
        info.status.value32 = 42;
        return info;
    }

    // An index outside the model gives an invalid QVariant, which also reads as an empty string,
    // so an expected empty cell proves something only once the row is known to exist.
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->index(row, column).data(role);
    }

    // Destroyed in reverse order: the tester goes before the model it watches, and the model
    // before the controller it points to.
    node_table_test::NodeTable nodes;
    std::unique_ptr<Model> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DiscoveredDevicesModelTest, ListsOnlyTheVgkAndTheEthernetDevicesWithTheirFacts)
{
    // The panel carries a project name that column 6 must hold back, and two flags whose effect is
    // read below as false configured and security roles.
    NodeInfo panel = node_table_test::NodeTable::local(Panel, QStringLiteral("10.0.0.9"), 4);
    panel.status.projectName = QStringLiteral("not a controller's");
    panel.flags = NodeInfo::WrongNetwork | NodeInfo::Uninitialised;
    nodes.add(Vgk1, controllerWithProject(Vgk1, QStringLiteral("10.0.0.7"), 3));
    nodes.add(OtherController, node_table_test::NodeTable::local(OtherController, QStringLiteral("10.0.0.8")));
    nodes.add(Foreign, NodeInfo());
    nodes.add(Panel, panel);

    // Four nodes were added and two are listed, in the order they were found: Vgk1 in row 0 and
    // the panel in row 1.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 8);
    // The edit role of column 0 carries the whole NodeKey; the filter tests rely on this to
    // identify rows.
    EXPECT_EQ(cell(0, 0, Qt::EditRole).value<NodeKey>(), Vgk1);
    EXPECT_EQ(cell(0, 0).toString(), Vgk1.displayText(0));
    EXPECT_EQ(cell(0, 1).toString(), QStringLiteral("3"));
    EXPECT_EQ(cell(0, 1, Qt::EditRole).toUInt(), 3u);
    // The test sets no version itself, so 3.2.1 is what NodeTable::local fills in.
    EXPECT_EQ(cell(0, 2).toString(), SoftwareVersion(3, 2, 1).toString());
    EXPECT_EQ(cell(0, 3).toString(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(cell(0, 3, Qt::EditRole).toUInt(), 0x0A000007u);
    EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("42"));
    EXPECT_EQ(cell(0, 5).toString(), QStringLiteral("{6f1b2a90-0000-4000-8000-000000000001}"));
    EXPECT_FALSE(cell(0, 5, Qt::EditRole).toUuid().isNull());
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("Lobby"));
    EXPECT_TRUE(cell(0, 0, Model::OnlineRole).toBool());
    EXPECT_TRUE(cell(0, 3, Model::ConfiguredRole).toBool());

    // A touch panel shows no project facts.
    EXPECT_FALSE(cell(1, 5, Qt::EditRole).isValid());
    EXPECT_EQ(cell(1, 6).toString(), QString());
    EXPECT_EQ(cell(1, 4, Qt::EditRole).toUInt(), 0u);
    EXPECT_FALSE(cell(1, 0, Model::ConfiguredRole).toBool());
    EXPECT_TRUE(cell(1, 0, Model::FirmwareUpToDateRole).toBool());
    EXPECT_FALSE(cell(1, 0, Model::SecurityInitialisedRole).toBool());
    // Columns run from 0 to 7, so 8 is the first one outside.
    EXPECT_FALSE(model->index(0, 8).isValid());
    EXPECT_FALSE(cell(0, 0, Qt::DecorationRole).isValid());
}

TEST_F(DiscoveredDevicesModelTest, AControllerOnlyOnTheRemoteSiteIsOnlineExactlyWhenTheSiteSaysSo)
{
    for (const uint8_t online : {uint8_t(0), uint8_t(1)}) {
        const NodeKey key = NodeKey::ownModel(7, QStringLiteral("R-%1").arg(online));
        NodeInfo info;
        // The remaining fields keep their defaults, so the row has no local address and its online
        // state can come only from the remote site.
        info.model = key.type();
        info.remoteSiteId = QStringLiteral("site-1");
        info.remoteSiteDevice = QStringLiteral("Roof <controller>");
        info.remoteSiteState = online;
        nodes.add(key, info);
        // A new row goes to the end, so the last row belongs to the key just added.
        const int row = model->rowCount() - 1;
        EXPECT_EQ(cell(row, 0, Model::OnlineRole).toBool(), online != 0);
        // The name is joined with the identifier, giving "Roof <controller> (R-0)" in the first
        // pass; the angle brackets come through unescaped.
        EXPECT_EQ(cell(row, 0).toString(), QStringLiteral("Roof <controller> (R-%1)").arg(online));
        const auto status = cell(row, 0, Model::RemoteSiteStatusRole).value<Cloud::DeviceStatusFlags>();
        // Identity is set in both passes, while Online follows remoteSiteState.
        EXPECT_TRUE(status.testFlag(Cloud::DeviceStatusFlag::Identity));
        EXPECT_EQ(status.testFlag(Cloud::DeviceStatusFlag::Online), online != 0);
        EXPECT_EQ(cell(row, 3).toString(), QString()) << "no IP address";
        EXPECT_EQ(cell(row, 7).toString(), QString()) << "no cloud facade, no site name";
    }
}

TEST_F(DiscoveredDevicesModelTest, FindingTwiceAddsOneRowAndLossOrChangeOfUnlistedKeysChangesNothing)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    nodes.add(Vgk1, controllerWithProject(Vgk1, QStringLiteral("10.0.0.7"), 1));
    // A second find of a listed key must not insert again; the one insertion counted below comes
    // from the add.
    emit nodes.controller.nodeFound(Vgk1);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(inserted.count(), 1);

    // Vgk2 has not been added yet, so neither its loss nor its change may touch a row.
    nodes.lose(Vgk2);
    emit nodes.controller.nodeConfigChanged(Vgk2);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    NodeInfo moved = controllerWithProject(Vgk1, QStringLiteral("10.0.0.70"), 1);
    moved.status.projectName = QStringLiteral("Atrium");
    nodes.change(Vgk1, moved);
    ASSERT_EQ(changed.count(), 1);
    // One signal covers the row from column 0 to 7. The empty role list means in Qt that any role
    // may have changed.
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(0, 7));
    EXPECT_TRUE(changed[0][2].value<QList<int>>().isEmpty());
    EXPECT_EQ(cell(0, 3).toString(), QStringLiteral("10.0.0.70"));
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("Atrium"));

    nodes.add(Vgk2, controllerWithProject(Vgk2, QStringLiteral("10.0.0.8"), 2));
    nodes.add(Vgk3, controllerWithProject(Vgk3, QStringLiteral("10.0.0.9"), 3));
    // Removes row 0 of three, so Vgk2 moves from row 1 to 0 and Vgk3 from 2 to 1.
    nodes.lose(Vgk1);
    ASSERT_EQ(removed.count(), 1);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(cell(0, 0, Qt::EditRole).value<NodeKey>(), Vgk2) << "later rows move up";
    EXPECT_EQ(cell(1, 0, Qt::EditRole).value<NodeKey>(), Vgk3);
}

class DeviceFilterTest : public DiscoveredDevicesModelTest
{
protected:
    void SetUp() override
    {
        // Must run first, since it creates the list model that the nodes below are added to and
        // that makeFilter uses as source.
        DiscoveredDevicesModelTest::SetUp();
        nodes.add(Vgk1, controllerWithProject(Vgk1, QStringLiteral("10.0.0.7"), 3));
        NodeInfo direct = controllerWithProject(Vgk2, QStringLiteral("10.0.0.8"), 3);
        // Numbers are 3, 3, 4 and 3, and Vgk2 alone is given this flag, so filtering by model,
        // number or direct connection picks a different subset each time.
        direct.flags |= NodeInfo::Direct;
        nodes.add(Vgk2, direct);
        nodes.add(Vgk3, controllerWithProject(Vgk3, QStringLiteral("10.0.0.9"), 4));
        nodes.add(Panel, node_table_test::NodeTable::local(Panel, QStringLiteral("10.0.0.10"), 3));
    }

    // The tester is attached after the source is set and is kept in the fixture. There is room for
    // one, so a second call in a test ends the watch over the first filter.
    template <class Filter>
    std::unique_ptr<Filter> makeFilter()
    {
        auto filter = std::make_unique<Filter>(&nodes.controller, nullptr);
        filter->setSourceModel(model.get());
        filterTester = std::make_unique<QAbstractItemModelTester>(
            filter.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return filter;
    }

    // Sorted, so that tests compare which devices pass and not the order of the rows.
    static QStringList keys(const QAbstractItemModel& filter)
    {
        QStringList result;
        for (int row = 0; row < filter.rowCount(); ++row)
            result.append(filter.index(row, 0).data(Qt::EditRole).value<NodeKey>().identifier());
        result.sort();
        return result;
    }

    std::unique_ptr<QAbstractItemModelTester> filterTester;
};

TEST_F(DeviceFilterTest, ModelNumberAndDirectConnectionsNarrowTheList)
{
    auto filter = makeFilter<DiscoveredDevicesFilterModel>();
    EXPECT_EQ(filter->rowCount(), 4) << "no model filter, no number, direct connections included";
    // Without a model list the filter does not narrow step by step: any other setting takes it
    // from four rows to none, although three of the nodes are not marked direct here.
    filter->setIncludeDirectConnections(false);
    EXPECT_EQ(filter->rowCount(), 0) << "without a model filter only the open setting passes";
    filter->setIncludeDirectConnections(true);
    // Three nodes have number 3, yet none passes until models are given.
    filter->setNumber(3);
    EXPECT_EQ(filter->rowCount(), 0);

    filter->setModels({7});
    EXPECT_EQ(keys(*filter), QStringList({QStringLiteral("VGK-0001"), QStringLiteral("VGK-0002")}));
    // Vgk2 has the right model and number and drops out for its direct connection alone.
    filter->setIncludeDirectConnections(false);
    EXPECT_EQ(keys(*filter), QStringList({QStringLiteral("VGK-0001")}));
    filter->setModels({7, 111});
    filter->setIncludeDirectConnections(true);
    EXPECT_EQ(keys(*filter),
              QStringList({QStringLiteral("P-0001"), QStringLiteral("VGK-0001"), QStringLiteral("VGK-0002")}));
    filter->setNumber(4);
    EXPECT_EQ(keys(*filter), QStringList({QStringLiteral("VGK-0003")}));
}

TEST_F(DeviceFilterTest, TheCheckMovesBetweenRowsAndOnlyAdmittedModelsCanBeChosen)
{
    auto checkable = makeFilter<CheckableDeviceModel>();
    checkable->setIncludeDirectConnections(true);
    // Leaves the three model 7 devices and shuts out the panel, which is used below as a device
    // that may not be chosen.
    checkable->setModels({7});
    ASSERT_EQ(checkable->rowCount(), 3);
    QSignalSpy device(checkable.get(), &CheckableDeviceModel::deviceChanged);
    QSignalSpy changed(checkable.get(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(checkable->flags(checkable->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_TRUE(checkable->currentDevice().isNull());

    EXPECT_TRUE(checkable->setData(checkable->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(checkable->setData(checkable->index(0, 0), Qt::Checked, Qt::CheckStateRole)) << "already chosen";
    // The first choice has already been announced; clearing the spies leaves just the signals of
    // the move.
    changed.clear();
    device.clear();
    EXPECT_TRUE(checkable->setData(checkable->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // The key is read from the row, so the test does not depend on the filter's row order.
    const NodeKey second = checkable->index(1, 0).data(Qt::EditRole).value<NodeKey>();
    ASSERT_EQ(changed.count(), 1);
    // Moving the check from row 0 to row 1 gives one signal over the whole column, rows 0 to 2,
    // limited to the check state role.
    EXPECT_EQ(changed[0][0].toModelIndex(), checkable->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), checkable->index(2, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    ASSERT_EQ(device.count(), 1);
    EXPECT_EQ(device[0][0].value<NodeKey>(), second);
    EXPECT_EQ(checkable->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(checkable->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    // Unchecking works only on the chosen row, where it leaves no device chosen.
    EXPECT_FALSE(checkable->setData(checkable->index(0, 0), Qt::Unchecked, Qt::CheckStateRole)) << "not the chosen";
    EXPECT_TRUE(checkable->setData(checkable->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(checkable->currentDevice().isNull());

    device.clear();
    checkable->setCurrentDevice(Panel);
    EXPECT_EQ(device.count(), 0) << "model 111 is not admitted";
    // The repeated call changes nothing, so one signal is expected for the two.
    checkable->setCurrentDevice(Vgk3);
    checkable->setCurrentDevice(Vgk3);
    ASSERT_EQ(device.count(), 1);
    EXPECT_EQ(checkable->currentDevice(), Vgk3);
}

TEST_F(DeviceFilterTest, ProjectDownloadsOfferVgksAndEnableOnlyThoseRunningAProject)
{
    // Same address and number as before but no project, which makes Vgk3 the one controller
    // without one.
    NodeInfo empty = node_table_test::NodeTable::local(Vgk3, QStringLiteral("10.0.0.9"), 4);
    nodes.change(Vgk3, empty);
    auto download = makeFilter<DownloadProjectControllerProxyModel>();
    // The test sets no model list, so this proxy itself leaves out the panel. The direct
    // connection Vgk2 is offered.
    EXPECT_EQ(keys(*download),
              QStringList({QStringLiteral("VGK-0001"), QStringLiteral("VGK-0002"), QStringLiteral("VGK-0003")}));
    for (int row = 0; row < download->rowCount(); ++row) {
        const QModelIndex at = download->index(row, 3);
        // The row of Vgk3 must be disabled and the other two enabled, while all three remain
        // selectable.
        const bool running = at.data(Qt::EditRole).isValid() &&
                             at.siblingAtColumn(0).data(Qt::EditRole).value<NodeKey>() != Vgk3;
        EXPECT_EQ(download->flags(at).testFlag(Qt::ItemIsEnabled), running) << row;
        EXPECT_TRUE(download->flags(at).testFlag(Qt::ItemIsSelectable));
    }
}

} // namespace discovered_devices_model_test
