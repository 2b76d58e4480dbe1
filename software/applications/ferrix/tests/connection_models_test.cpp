#include <gtest/gtest.h>

#include <memory>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "comms/node_watcher.h"
#include "models/cloud_site_model.h"
#include "models/direct_connect_addresses_model.h"
#include "models/node_user_database_model.h"
#include "node_table_test_support.h"

namespace connection_models_test {

using Tester = QAbstractItemModelTester;

QStringList names(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data().toString());
    return result;
}

TEST(CloudSiteModelTest, SitesAreSortedNaturallyAndTheCheckMovesBetweenThem)
{
    CloudSiteModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    model.setSites({{QStringLiteral("a"), QStringLiteral("Site 10")},
                    {QStringLiteral("b"), QStringLiteral("site 9")},
                    {QStringLiteral("c"), QStringLiteral("Site 2")}});
    EXPECT_EQ(names(model), QStringList({QStringLiteral("Site 2"), QStringLiteral("site 9"), QStringLiteral("Site 10")}));
    EXPECT_EQ(model.index(0, 0).data(CloudSiteModel::SiteIdRole).toString(), QStringLiteral("c"));
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));

    QSignalSpy current(&model, &CloudSiteModel::currentSiteChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setCurrentSite(QStringLiteral("c"));
    model.setCurrentSite(QStringLiteral("c"));
    EXPECT_EQ(current.count(), 1) << "the current site again emits nothing";
    changed.clear();
    current.clear();

    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(2, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toString(), QStringLiteral("b"));
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    EXPECT_FALSE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole)) << "already current";
    EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole)) << "not current";
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
    current.clear();
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toString(), QString());
}

TEST(DirectConnectAddressesModelTest, AddressesAreInTextOrderAndOnlyTheAddressRoleAnswers)
{
    DirectConnectAddressesModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    model.setAddresses({QStringLiteral("10.0.0.2"), QStringLiteral("controller.local:38008"), QStringLiteral("10.0.0.10")});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.index(0, 0).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(model.index(0, 0).data(DirectConnectAddressesModel::AddressRole).toString(), QStringLiteral("10.0.0.10"));
    EXPECT_EQ(model.index(2, 0).data(DirectConnectAddressesModel::AddressRole).toString(),
              QStringLiteral("controller.local:38008"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(NodeUserDatabaseModelTest, FollowsTheWatchedControllersUserTable)
{
    node_table_test::NodeTable nodes;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("VGK-0001"));
    NodeInfo info = node_table_test::NodeTable::local(key, QStringLiteral("10.0.0.7"));
    nodes.add(key, info);
    NodeWatcher watcher(&nodes.controller);
    watcher.setNodeKey(key);

    NodeUserDatabaseModel model(&watcher, nullptr);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0) << "no users";

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    info.status.users = {{QStringLiteral("operator"), 3}, {QStringLiteral("admin"), 7}};
    nodes.change(key, info);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(names(model), QStringList({QStringLiteral("admin"), QStringLiteral("operator")}));
    info.status.users.emplace(QStringLiteral("guard"), 1);
    nodes.change(key, info);
    EXPECT_EQ(names(model), QStringList({QStringLiteral("admin"), QStringLiteral("guard"), QStringLiteral("operator")}));
    const auto groups = model.index(0, 0).data(NodeUserDatabaseModel::SecurityGroupsRole).value<SecurityGroups>();
    EXPECT_EQ(groups, SecurityGroup::Status | SecurityGroup::Control | SecurityGroup::Admin);
    EXPECT_EQ(model.index(1, 0).data(NodeUserDatabaseModel::SecurityGroupsRole).value<SecurityGroups>(),
              SecurityGroups(SecurityGroup::Status));
    EXPECT_EQ(QMetaType::fromName("SecurityGroups"), QMetaType::fromType<SecurityGroups>());
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
}

} // namespace connection_models_test
