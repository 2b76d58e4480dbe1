// The engine keeps the processor table for the open project: filled when the project
// opens, with the paired processor's row, and emptied when it closes.

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "archive/object_transponder.h"
#include "brevan_processor_test_support.h"
#include "models/brevan_processor_integration_model.h"
#include "processor/narv_configuration_manager.h"

namespace brevan_processor_engine_test {
namespace {

using brevan_processor_test::ProcessorProjectTest;
using narv_test::processor;
using Model = BrevanProcessorIntegrationModel;

TEST_F(ProcessorProjectTest, ThePairedProcessorKeepsItsRowWhileItComesAndGoes)
{
    // Opening alone fills the table: no proxy is connected yet, so the PX-7 row can only come from
    // the pairing stored in the project.
    openProject("PX-7");
    Model* table = engine->integrationServices().brevanProcessorIntegrationModel();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1) << "shown before the proxy reports anything";
    // This index is good only until the next insertion. A-1 sorts ahead of PX-7 and pushes it to
    // row 1, so the checks further down build fresh indexes.
    const QModelIndex paired = table->index(0, 0);
    EXPECT_EQ(paired.data().toString(), QStringLiteral("PX-7"));
    EXPECT_FALSE(paired.data(Model::OnlineRole).toBool());
    EXPECT_EQ(table->index(0, Model::DeviceType).data().toString(), QStringLiteral("Unknown"));

    connectToProxy();
    report({processor("A-1", Narv::TolmHub, "10.0.0.1")});
    ASSERT_EQ(table->rowCount(), 2);

    // The spies start after A-1 has its row, so they count just what PX-7 causes by coming online
    // and going offline.
    QSignalSpy inserted(table, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    report({processor("A-1", Narv::TolmHub, "10.0.0.1"), processor("PX-7", Narv::KessraProcessor, "10.0.0.7")});
    EXPECT_EQ(inserted.size(), 0) << "the offline row turns online in place";
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{Model::OnlineRole});
    EXPECT_TRUE(table->index(1, 0).data(Model::OnlineRole).toBool());
    EXPECT_EQ(table->index(1, Model::DeviceType).data().toString(), QStringLiteral("Kessra Processor"));

    report({processor("A-1", Narv::TolmHub, "10.0.0.1")});
    EXPECT_EQ(removed.size(), 0) << "and offline again without leaving";
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_FALSE(table->index(1, 0).data(Model::OnlineRole).toBool());

    engine->deactivateProject(nullProgressHandler());
    EXPECT_EQ(table->rowCount(), 0) << "closing the project empties the table";
    EXPECT_TRUE(table->configuredSerial().isNull());
    EXPECT_TRUE(engine->integrationServices().narvConfigurationManager()->configuration().empty());
    // With the engine gone, TearDown finds a null pointer and does not deactivate the project a
    // second time. The table belongs to the engine's services and must not be touched from here
    // on.
    engine.reset();
}

TEST_F(ProcessorProjectTest, ANewPairingReachesTheTableThroughTheEngine)
{
    openProject(QByteArray());
    Model* table = engine->integrationServices().brevanProcessorIntegrationModel();
    EXPECT_EQ(table->rowCount(), 0) << "an unpaired project shows no offline row";

    // The transponder must exist before the commit below, since it carries the change signal from
    // the archive to the engine. It goes out of scope at the end of the test, before TearDown
    // destroys the engine that its lambda uses.
    Archive::ObjectTransponder transponder(0, BrevanConfigData::OBJECT_ID, [this](const Archive::ObjectChangeSignal& s) {
        engine->onBrevanConfigDataChanged(s);
    });
    {
        Archive::EditContext context;
        Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID)->pairingData = "Q-5";
        context.commit();
    }
    // No wait is needed: the commit delivers the change through the transponder, and the row is
    // there when it returns.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->index(0, 0).data().toString(), QStringLiteral("Q-5"));
    EXPECT_TRUE(table->index(0, 0).data(Model::ConfiguredRole).toBool());
}

} // namespace
} // namespace brevan_processor_engine_test
