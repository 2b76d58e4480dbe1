// The processor table and its checkable list, fed by a comms manager that talks to a
// stand-in processor proxy on loopback.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "core/software_version.h"
#include "integrations/brevan_config_data.h"
#include "models/brevan_processor_integration_model.h"
#include "models/brevan_processor_integration_proxy_model.h"
#include "narv_test_support.h"
#include "processor/brevan_comms_manager.h"
#include "scratch_project_database.h"

namespace brevan_processor_integration_model_test {
namespace {

using narv_test::processor;
using narv_test::waitFor;
using Model = BrevanProcessorIntegrationModel;
using Proxy = BrevanProcessorIntegrationProxyModel;

// A project paired with "PX-7" (or none) and a manager connected to the fake proxy.
class ProcessorTableTest : public ::testing::Test
{
protected:
    // The model is a member and so exists before the configuration object is added here. The
    // closing rebuild makes it read the pairing, and without it the PX-7 row would depend on the
    // first report.
    void SetUp() override
    {
        auto* config = new BrevanConfigData();
        config->pairingData = "PX-7";
        Archive::EditContext context;
        addNewObject(BrevanConfigData::OBJECT_ID, config);
        context.commit();

        manager.proxyClient().setPort(proxy.port());
        manager.connectToController(QHostAddress::LocalHost);
        ASSERT_TRUE(proxy.waitForOpening());
        model.rebuild(true);
    }

    // The proxy reports the list; back once the model has heard it.
    void report(const std::vector<Narv::Processor>& processors)
    {
        // The spy is set up before sending so that the signal cannot be missed. A failed ASSERT in
        // a helper leaves only the helper, and the test that called it runs on.
        QSignalSpy heard(&manager, &BrevanCommsManager::processorsChanged);
        proxy.sendProcessors(narv_test::processorMap(processors));
        ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    }

    // Straight to the model, for fields the proxy's messages do not carry (the firmware
    // version and the field after the device type).
    void deliver(const std::vector<Narv::Processor>& processors)
    {
        // Emitting the manager's own signal runs the model's handler before this returns, so
        // callers check the rows at once. Nothing passes through the proxy connection.
        emit manager.processorsChanged(narv_test::processorMap(processors));
    }

    // The serials in row order, with "*" after an online one.
    std::string rows() const
    {
        // With A-1 online and PX-7 paired but offline the result is "A-1* PX-7", so one comparison
        // covers the order, the serials and the online state.
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            texts << index.data().toString() + (index.data(Model::OnlineRole).toBool() ? QStringLiteral("*") : "");
        }
        return texts.join(QLatin1Char(' ')).toStdString();
    }

    // Commits a change of the stored serial with the change routed to the model, as the
    // engine routes it.
    void storeSerial(const QByteArray& serial)
    {
        // The transponder lives for this call only. A test that changes the configuration in
        // another way has to set up its own, or the model hears nothing of it.
        Archive::ObjectTransponder transponder(
            0, BrevanConfigData::OBJECT_ID,
            [this](const Archive::ObjectChangeSignal& signal) { model.onConfigDataChanged(signal); });
        Archive::EditContext context;
        Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID)->pairingData = serial;
        context.commit();
    }

    // The order of these members matters: the model takes a reference to the manager, and the
    // tester watches the model from its construction on. Destruction runs the other way, so the
    // tester goes first and the database last.
    ScratchProjectDatabase database;
    narv_test::FakeProxy proxy;
    BrevanCommsManager manager;
    Model model{manager};
    // In Fatal mode a row signal that does not agree with the model's contents ends the whole test
    // program, so every test here also checks the begin and end calls around row changes.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ProcessorTableTest, RowsFollowTheProxyByInsertionAndRemoval)
{
    EXPECT_EQ(rows(), "PX-7") << "the paired processor has an offline row";
    EXPECT_EQ(model.index(0, Model::DeviceType).data().toString(), QStringLiteral("Unknown"));
    // An offline row has no address at all: the value is an invalid QVariant, not an empty text.
    EXPECT_FALSE(model.index(0, Model::IpAddress).data().isValid());
    EXPECT_TRUE(model.index(0, 0).data(Model::ConfiguredRole).toBool());

    report({processor("M-3", Narv::KessraProcessor, "10.0.0.3")});
    EXPECT_EQ(rows(), "M-3* PX-7");

    // Created after the first report, so the signals of the first filling are not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Each step starts from the rows the step before left behind, so the steps cannot be
    // reordered. The positions are the row numbers at the moment of each signal, not those in the
    // final table.
    struct Step
    {
        std::vector<const char*> reported;
        const char* rows;
        std::vector<int> insertedAt;
        // The third step shows that the merge is a single walk in serial order. From A-1 PX-7 Z-9,
        // A-1 leaves at 0, B-2 enters at 0, PX-7 stays, and Z-9 leaves at 2. Taking out both old
        // rows first would have removed Z-9 at 1.
        std::vector<int> removedAt;
    } steps[] = {
        {{"A-1", "M-3", "Z-9"}, "A-1* M-3* PX-7 Z-9*", {0, 3}, {}},
        {{"A-1", "PX-7", "Z-9"}, "A-1* PX-7* Z-9*", {}, {1}},
        {{"B-2", "PX-7"}, "B-2* PX-7*", {0}, {0, 2}},
        {{"B-2"}, "B-2* PX-7", {}, {}},
    };
    for (const Step& step : steps) {
        inserted.clear();
        removed.clear();
        std::vector<Narv::Processor> reported;
        for (const char* serial : step.reported)
            reported.push_back(processor(QString::fromLatin1(serial), Narv::KessraProcessor, "10.0.0.1"));
        report(reported);
        EXPECT_EQ(rows(), step.rows);
        std::vector<int> insertedAt;
        // Argument 1 of rowsInserted and rowsRemoved is the first row of the range. Each signal
        // gives one number, so two rows changed in a single signal would show up as one entry and
        // fail the comparison.
        for (const auto& arguments : inserted)
            insertedAt.push_back(arguments.at(1).toInt());
        std::vector<int> removedAt;
        for (const auto& arguments : removed)
            removedAt.push_back(arguments.at(1).toInt());
        EXPECT_EQ(insertedAt, step.insertedAt) << step.rows;
        EXPECT_EQ(removedAt, step.removedAt) << step.rows;
    }
    EXPECT_EQ(reset.size(), 0) << "lists that are not empty merge";

    // PX-7 stays because its row comes from the stored pairing and not from the proxy's list. This
    // is the one report in the test that resets the model instead of merging.
    report({});
    EXPECT_EQ(rows(), "PX-7") << "an empty list refills the table";
    EXPECT_EQ(reset.size(), 1);
}

TEST_F(ProcessorTableTest, ColumnsRolesAndHeaders)
{
    Narv::Processor hub = processor("H-1", Narv::TolmHub, "10.0.0.8");
    // The expected text below is built from the same five numbers by softwareVersionText, so this
    // test does not fix how a version is written.
    const uint8_t firmware[5] = {1, 2, 3, 0, 45};
    std::copy(std::begin(firmware), std::end(firmware), hub.firmwareVersion);
    hub.macAddress = QStringLiteral("aa:bb:cc:dd:ee:ff");
    const std::vector<Narv::Processor> reported{hub, processor("K-1", Narv::KessraProcessor, "10.0.0.9"),
                                                processor("U-1", Narv::Qv3LindelMainRepeater, "")};
    // The first call brings the rows over the connection. The second repeats the same processors
    // with the fields that the messages leave out, so the H-1 row gets its firmware version.
    report(reported);
    deliver(reported);
    ASSERT_EQ(rows(), "H-1* K-1* PX-7 U-1*");

    // Rows 0 to 3 are H-1, K-1, the offline PX-7 and U-1. For DisplayRole the column picks the
    // field, while the model's own roles are asked for on column 0. An expected QVariant() means
    // that the model has no value to give, as for the device type and MAC address of the offline
    // row.
    struct Cell
    {
        int row;
        int column;
        int role;
        QVariant expected;
    } cells[] = {
        {0, Model::Serial, Qt::DisplayRole, QStringLiteral("H-1")},
        {0, Model::MacAddress, Qt::DisplayRole, QStringLiteral("aa:bb:cc:dd:ee:ff")},
        {0, Model::IpAddress, Qt::DisplayRole, QStringLiteral("10.0.0.8")},
        {0, Model::FirmwareVersion, Qt::DisplayRole, softwareVersionText(1, 2, 3, 0, 45)},
        {0, Model::DeviceType, Qt::DisplayRole, QStringLiteral("Tolm Hub")},
        {1, Model::DeviceType, Qt::DisplayRole, QStringLiteral("Kessra Processor")},
        {3, Model::DeviceType, Qt::DisplayRole, QStringLiteral("Unknown")},
        {1, Model::FirmwareVersion, Qt::DisplayRole, QStringLiteral("Invalid")},
        {0, 0, Model::SerialRole, QStringLiteral("H-1")},
        {0, 0, Model::IpAddressRole, QStringLiteral("10.0.0.8")},
        {0, 0, Model::ExtraRole, 0},
        {0, 0, Model::DeviceTypeRole, int(Narv::TolmHub)},
        {2, 0, Model::DeviceTypeRole, QVariant()},
        {2, 0, Model::MacAddressRole, QVariant()},
        {2, 0, Model::OnlineRole, false},
        {2, 0, Model::ConfiguredRole, true},
        {1, 0, Model::ConfiguredRole, false},
        {0, 0, Qt::DecorationRole, QVariant()},
        {0, 0, Model::DeviceTypeRole + 1, QVariant()},
    };
    for (const Cell& cell : cells) {
        const QVariant value = model.index(cell.row, cell.column).data(cell.role);
        // Whole numbers are compared through toInt, so the type in which the model wraps an enum
        // or a byte does not matter. The expected booleans have the type Bool and go to the exact
        // comparison with the texts and the missing values.
        if (cell.expected.typeId() == QMetaType::Int)
            EXPECT_EQ(value.toInt(), cell.expected.toInt()) << cell.row << "," << cell.column << " role " << cell.role;
        else
            EXPECT_EQ(value, cell.expected) << cell.row << "," << cell.column << " role " << cell.role;
    }

    const char* titles[] = {"Serial Number", "MAC Address", "IP Address", "Firmware Version", "Device Type"};
    ASSERT_EQ(model.columnCount(), 5);
    for (int section = 0; section < 5; ++section) {
        // The titles depend on the section alone, so a vertical header gets the same five texts as
        // a horizontal one.
        for (const auto orientation : {Qt::Horizontal, Qt::Vertical})
            EXPECT_EQ(model.headerData(section, orientation).toString(), QString::fromLatin1(titles[section]));
    }
    EXPECT_FALSE(model.headerData(5, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Offline rows count too: PX-7 takes row 2, which puts U-1 at 3. An unknown serial gives -1 as
    // its row and an invalid index.
    EXPECT_EQ(model.rowOfSerial(QStringLiteral("U-1")), 3);
    EXPECT_EQ(model.rowOfSerial(QStringLiteral("PX-7")), 2);
    EXPECT_EQ(model.rowOfSerial(QStringLiteral("nope")), -1);
    EXPECT_FALSE(model.indexOfSerial(QStringLiteral("nope")).isValid());
}

TEST_F(ProcessorTableTest, ARefillDropsEmptySerials)
{
    report({processor("", Narv::KessraProcessor, "10.0.0.1"), processor("A-1", Narv::KessraProcessor, "10.0.0.2")});
    // A row for the empty serial would show up in this text as a lone "*".
    EXPECT_EQ(rows(), "A-1* PX-7");
}

TEST_F(ProcessorTableTest, ThePairingInTheProjectMovesItsRow)
{
    report({processor("A-1", Narv::KessraProcessor, "10.0.0.1"), processor("C-3", Narv::KessraProcessor, "10.0.0.3")});
    ASSERT_EQ(rows(), "A-1* C-3* PX-7");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // C-3 already has a row as a reported processor, so it just gains the configured mark, at row
    // 1. PX-7 was in the table only because it was paired, so its row has no reason to stay.
    storeSerial("C-3");
    EXPECT_EQ(rows(), "A-1* C-3*") << "paired with a reported processor: the offline row goes";
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{Model::ConfiguredRole});
    EXPECT_TRUE(model.index(1, 0).data(Model::ConfiguredRole).toBool());

    // C-3 loses the mark but keeps its row, since the proxy still reports it. B-2 goes in between
    // and moves it from row 1 to row 2. The spies are not cleared, and the one insertion counted
    // is B-2's.
    storeSerial("B-2");
    EXPECT_EQ(rows(), "A-1* B-2 C-3*") << "an unreported processor gets a row in serial order";
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_FALSE(model.index(2, 0).data(Model::ConfiguredRole).toBool());

    storeSerial("");
    EXPECT_EQ(rows(), "A-1* C-3*") << "an empty serial names no processor";
    // QString treats null and empty text as equal here, so this comparison does not tell which of
    // the two the model keeps.
    EXPECT_EQ(model.configuredSerial(), QString());

    // Pairs again so that there is an offline row for the removal of the object to take away.
    storeSerial("B-2");
    // The transponder inside storeSerial ended with its call, so the removal needs one of its own
    // to reach the model.
    Archive::ObjectTransponder transponder(
        0, BrevanConfigData::OBJECT_ID,
        [this](const Archive::ObjectChangeSignal& signal) { model.onConfigDataChanged(signal); });
    Archive::EditContext context;
    Archive::remove(0, Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID));
    context.commit();
    EXPECT_EQ(rows(), "A-1* C-3*") << "without the configuration object there is no pairing";
}

// The list over the table, with a check that follows its serial.
class ProcessorListTest : public ProcessorTableTest
{
protected:
    QString statusOf(int row) const { return list.index(row, 0).data(Proxy::StatusRole).toString(); }

    // The fixture's base, with the table in it, is built first and destroyed last, so the list
    // never outlives its source. The second tester checks that the list passes on row changes in a
    // consistent way.
    Proxy list{model};
    QAbstractItemModelTester listTester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ProcessorListTest, RowsReadAsSerialAndStatus)
{
    report({processor("A-1", Narv::TolmHub, "10.0.0.1")});
    // The reported A-1 and the paired PX-7 each have a row; an offline processor is listed as
    // well, with "Offline" in place of its type and address.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0, 0).data().toString(), QStringLiteral("Serial A-1"));
    EXPECT_EQ(statusOf(0), QStringLiteral("Tolm Hub - 10.0.0.1"));
    EXPECT_EQ(statusOf(1), QStringLiteral("Offline"));
    EXPECT_TRUE(list.index(1, 0).data(Proxy::ConfiguredRole).toBool());
    EXPECT_EQ(list.index(0, 0).data(Proxy::DeviceTypeRole).toInt(), int(Narv::TolmHub));
    EXPECT_TRUE(list.flags(list.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(list.index(0, 0).data(Qt::DecorationRole).isValid());

    // A-1 is unchecked at this point, and a refused call must leave it so, because the fourth case
    // relies on it. Each case breaks one condition: the role, the presence of a value, a state
    // other than checked or unchecked, a change that changes nothing, and a valid index.
    struct Refusal
    {
        const char* what;
        QModelIndex index;
        QVariant value;
        int role;
    } refusals[] = {
        {"another role", list.index(0, 0), int(Qt::Checked), Qt::EditRole},
        {"no value", list.index(0, 0), QVariant(), Qt::CheckStateRole},
        {"partly checked", list.index(0, 0), int(Qt::PartiallyChecked), Qt::CheckStateRole},
        {"unchecking what is not checked", list.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole},
        {"no row", QModelIndex(), int(Qt::Checked), Qt::CheckStateRole},
    };
    for (const Refusal& refusal : refusals)
        EXPECT_FALSE(list.setData(refusal.index, refusal.value, refusal.role)) << refusal.what;
}

TEST_F(ProcessorListTest, OneCheckAtATimeThatSurvivesARefillAndGoesWithItsRow)
{
    report({processor("A-1", Narv::KessraProcessor, "10.0.0.1"), processor("B-2", Narv::TolmHub, "10.0.0.2")});
    QSignalSpy checks(&list, &Proxy::checkedProcessorChanged);
    ASSERT_TRUE(list.setData(list.index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_FALSE(list.setData(list.index(0, 0), int(Qt::Checked), Qt::CheckStateRole)) << "already checked";
    EXPECT_EQ(list.checkedSerial(), QStringLiteral("A-1"));
    EXPECT_EQ(list.checkedDeviceType(), int(Narv::KessraProcessor));
    // Checking B-2 takes the check from A-1 first, so there is never more than one. That makes the
    // three signals counted below: A-1 on, A-1 off, B-2 on. The refused second check of A-1 adds
    // none.
    ASSERT_TRUE(list.checkSerial(QStringLiteral("B-2")));
    EXPECT_EQ(list.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(list.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(checks.size(), 3) << "check, uncheck, check";
    EXPECT_FALSE(list.checkSerial(QStringLiteral("nope")));

    // The refill resets the table, so a check remembered by row number or index would be lost. The
    // list keeps it by serial and finds the row again.
    model.rebuild(true);
    EXPECT_EQ(list.checkedSerial(), QStringLiteral("B-2")) << "a refill keeps the serial checked";

    // B-2 is neither reported any longer nor the paired processor, so its row is removed and the
    // check goes with it. The device type then falls back to 0.
    report({processor("A-1", Narv::KessraProcessor, "10.0.0.1")});
    EXPECT_TRUE(list.checkedSerial().isNull()) << "its row went";
    EXPECT_EQ(list.checkedDeviceType(), 0);

    ASSERT_TRUE(list.checkSerial(QStringLiteral("A-1")));
    list.clearCheck();
    EXPECT_TRUE(list.checkedSerial().isNull());
}

TEST_F(ProcessorListTest, SourceChangesReachTheListWithTheirRoles)
{
    // The edits below add up in this one copy: the address set by the first change is still there
    // in the last status text.
    Narv::Processor a = processor("A-1", Narv::KessraProcessor, "10.0.0.1");
    report({a, processor("B-2", Narv::KessraProcessor, "10.0.0.2")});
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    // The roles are those of the list, not of the table. A firmware change touches no role that
    // the list names, yet it is passed on with an empty role list, which Qt defines as any role
    // may have changed.
    struct Change
    {
        const char* what;
        std::function<void(Narv::Processor&)> edit;
        QList<int> roles;
    } changes[] = {
        {"address", [](Narv::Processor& p) { p.ipAddress = QStringLiteral("10.0.0.9"); }, {Proxy::StatusRole}},
        {"firmware only", [](Narv::Processor& p) { p.firmwareVersion[0] = 2; }, {}},
        {"MAC and extra", [](Narv::Processor& p) { p.macAddress = QStringLiteral("x"); p.extra = 4; }, {Proxy::StatusRole}},
    };
    for (const Change& change : changes) {
        changed.clear();
        change.edit(a);
        // B-2 is delivered unchanged each time, so exactly one signal is due and it is for row 0.
        // The call goes straight to the model because the proxy's messages would not carry the
        // firmware.
        deliver({a, processor("B-2", Narv::KessraProcessor, "10.0.0.2")});
        ASSERT_EQ(changed.size(), 1) << change.what;
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0) << change.what;
        EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), change.roles) << change.what;
    }
    EXPECT_EQ(statusOf(0), QStringLiteral("Kessra Processor - 10.0.0.9"));

    changed.clear();
    storeSerial("B-2");
    // The number of signals is left open, as the old pairing's row also goes in this step. Only
    // the last signal is checked for its roles, and it includes DisplayRole besides
    // ConfiguredRole.
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.back().at(2).value<QList<int>>(), (QList<int>{Qt::DisplayRole, Proxy::ConfiguredRole}));
}

} // namespace
} // namespace brevan_processor_integration_model_test
