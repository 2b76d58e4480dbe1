#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include "kinet_library/discovered_kinet_power_supplies.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "kinet_library/kinet_roles.h"
#include "output/kinet_usage_lookup.h"
#include "kinet_test_support.h"

namespace {

// Addresses the test marks as used by the project.
class FakeUsage : public KinetUsageLookup
{
public:
    std::set<uint32_t> used;
    bool isKinetPowerSupplyInUse(uint32_t address) const override { return address != 0 && used.count(address); }
    int32_t universeOnKinetPort(Archive::ObjectId, uint32_t) const override { return -1; }
};

KinetDiscoveryReply supplyReply(uint32_t address, uint16_t typeCode, const char* description = "M:Maker D:Desc #:42")
{
    KinetDiscoveryReply reply;
    reply.kind = KinetDiscoveryReply::PowerSupply;
    reply.ipAddress = address;
    reply.number = 2;
    reply.identifier = uint64_t(typeCode) << 16 | 0x12;
    reply.mac = {0x00, 0x0a, 0xc5, 0x01, 0x02, 0xff};
    reply.description = description;
    reply.name = "Supply";
    return reply;
}

KinetDiscoveryReply deviceReply(uint32_t address, int kind, uint32_t number, int count = 0)
{
    KinetDiscoveryReply reply;
    reply.kind = kind;
    reply.ipAddress = address;
    reply.number = number;
    reply.count = count;
    return reply;
}

// Replies scripted per adapter; the search of an adapter in `blocking` waits for the
// abort flag, as a real search of a silent network would run out its time.
struct ScriptedDiscovery
{
    std::map<int, std::vector<KinetDiscoveryReply>> replies;
    std::set<int> blocking;
    std::vector<int> searched;
    std::mutex mutex;

    void install()
    {
        setKinetDiscoverer([this](int adapter, const KinetReplyCallback& callback, const std::atomic<bool>& abort) {
            std::vector<KinetDiscoveryReply> script;
            bool block = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                searched.push_back(adapter);
                script = replies[adapter];
                block = blocking.count(adapter) != 0;
            }
            for (const KinetDiscoveryReply& reply : script)
                callback(reply);
            if (block) {
                while (!abort.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~ScriptedDiscovery() { setKinetDiscoverer(KinetDiscoverer()); }
};

// Delivers posted events until the model's scan has ended and its events are in.
void finishScan(DiscoveredKinetPowerSupplies& model)
{
    QElapsedTimer timer;
    timer.start();
    while (model.isScanning() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

class DiscoveredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kinet_test::attachTester(&model);
        discovery.install();
    }

    KinetPowerSupplyLibrary library;
    FakeUsage usage;
    DiscoveredKinetPowerSupplies model{&library, &usage};
    ScriptedDiscovery discovery;
};

TEST_F(DiscoveredTest, ScanOverTwoAdaptersReportsProgressAndRows)
{
    const uint32_t known = 0x0A000005;
    const uint32_t unknown = 0x0A000006;
    KinetDiscoveryReply progress = deviceReply(known, KinetDiscoveryReply::Progress, 50);
    discovery.replies[3] = {progress, supplyReply(known, 0x6200), supplyReply(known, 0x6200)};
    discovery.replies[7] = {supplyReply(unknown, 0x1234, "M:Maker D:Mystery box #:17 R:3")};

    QSignalSpy progressSpy(&model, &DiscoveredKinetPowerSupplies::progress);
    EXPECT_EQ(model.currentInterface(), -1);
    model.startScan({3, 7});
    finishScan(model);

    std::vector<std::pair<int, int>> steps;
    for (const QList<QVariant>& step : progressSpy)
        steps.emplace_back(step.at(0).toInt(), step.at(1).toInt());
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 200}, {50, 200}, {100, 200}, {200, 200}}));
    EXPECT_EQ(model.currentInterface(), -1);

    ASSERT_EQ(model.rowCount(), 2) << "a second reply for one address adds nothing";
    EXPECT_EQ(model.columnCount(), 4 + 16);
    EXPECT_EQ(model.headerData(19, Qt::Horizontal).toString(), QStringLiteral("Port 16"));
    EXPECT_FALSE(model.headerData(20, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("sPDS-480ca 7.5V"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Supply"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(model.index(0, 2).data(KinetRole::SortRole), QVariant(uint(known)));
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("00:0a:c5:01:02:ff"));
    EXPECT_EQ(model.index(0, 3).data(KinetRole::SortRole).toULongLong(), 0x000ac50102ffull);
    EXPECT_EQ(model.index(0, 4).data(), QVariant(0));
    EXPECT_EQ(model.index(0, 5).data(KinetRole::PortCountRole), QVariant(16u));
    EXPECT_EQ(model.index(0, 5).data(KinetRole::ProtocolVersionRole), QVariant(2));
    EXPECT_EQ(model.index(0, 5).data(KinetRole::ChromasicRole), QVariant(true));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // The type the library lacks shows the D part and has no ports.
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Mystery box"));
    EXPECT_EQ(model.index(1, 0).data(KinetRole::NameRole).toString(), QStringLiteral("Mystery box"));
    EXPECT_EQ(model.index(1, 0).data(KinetRole::PortCountRole), QVariant(0));
    EXPECT_FALSE(model.index(1, 4).data().isValid());
    EXPECT_EQ(model.index(1, 4).data(Qt::BackgroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Base));
    EXPECT_EQ(model.flags(model.index(1, 0)), Qt::NoItemFlags);
}

TEST_F(DiscoveredTest, DeviceRepliesAddPortColumns)
{
    const uint32_t address = 0x0A000005;
    discovery.replies[1] = {supplyReply(address, 0x6200), deviceReply(address, KinetDiscoveryReply::DeviceOnPort, 0x30014),
                            deviceReply(address, KinetDiscoveryReply::DeviceCount, 3, 4),
                            deviceReply(address, KinetDiscoveryReply::Device, 0), // no port 0
                            deviceReply(0x0B000001, KinetDiscoveryReply::Device, 2)};
    QSignalSpy columns(&model, &QAbstractItemModel::columnsInserted);
    model.startScan({1});
    finishScan(model);
    ASSERT_EQ(columns.count(), 2);
    EXPECT_EQ(columns.at(1).at(1).toInt(), 20);
    EXPECT_EQ(columns.at(1).at(2).toInt(), 23);
    EXPECT_EQ(model.columnCount(), 24);
    EXPECT_EQ(model.index(0, 23).data(), QVariant(1));
    EXPECT_EQ(model.index(0, 6).data(), QVariant(4));
    EXPECT_FALSE(model.index(0, 22).data().isValid()) << "port 19 was never reported";
    EXPECT_EQ(model.index(0, 22).data(Qt::BackgroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Base));
    EXPECT_EQ(model.index(0, 0).data(KinetRole::PortCountRole), QVariant(20u));
    EXPECT_EQ(model.rowCount(), 1);

    // A port list of the supply without ports of its own.
    discovery.replies[1] = {supplyReply(address, 0x1234)};
    KinetDiscoveryReply ports = deviceReply(address, KinetDiscoveryReply::PortList, 0);
    ports.ports = {1, 2};
    discovery.replies[1].push_back(ports);
    model.startScan({1});
    finishScan(model);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.index(0, 5).data(), QVariant(0));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TEST_F(DiscoveredTest, SuppliesInUseAreDisabled)
{
    usage.used = {0x0A000001};
    discovery.replies[1] = {supplyReply(0x0A000001, 0x6200), supplyReply(0x0A000002, 0x6200),
                            supplyReply(0x0A000003, 0x6200)};
    model.startScan({1});
    finishScan(model);
    const QColor disabled = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), disabled);
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::NoItemFlags);
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Active, QPalette::Text));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    usage.used = {0x0A000002, 0x0A000003};
    model.refreshInUse();
    ASSERT_EQ(changed.count(), 1) << "rows 0 to 2 changed as one run";
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), model.index(2, model.columnCount() - 1));
    changed.clear();
    model.clearInUse();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
}

TEST_F(DiscoveredTest, CancelAndRestartStopCooperativelyAndDropTheOldScan)
{
    const uint32_t stale = 0x0A0000FE;
    discovery.replies[1] = {supplyReply(stale, 0x6200)};
    discovery.replies[5] = {supplyReply(0x0A000001, 0x6200)};
    discovery.blocking = {1, 8};
    model.startScan({1, 2});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        std::lock_guard<std::mutex> lock(discovery.mutex);
        if (!discovery.searched.empty())
            break;
    }
    EXPECT_TRUE(model.isScanning());
    EXPECT_EQ(model.currentInterface(), 1);

    // A new scan ends the old one (which still waits on adapter 1) by asking it to stop;
    // the reply it already posted must not reach the new table.
    QSignalSpy progressSpy(&model, &DiscoveredKinetPowerSupplies::progress);
    model.startScan({5});
    finishScan(model);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("10.0.0.1"));
    ASSERT_FALSE(progressSpy.isEmpty());
    EXPECT_EQ(progressSpy.last().at(0).toInt(), 100);
    EXPECT_EQ(progressSpy.last().at(1).toInt(), 100);
    {
        std::lock_guard<std::mutex> lock(discovery.mutex);
        EXPECT_EQ(discovery.searched, (std::vector<int>{1, 5})) << "adapter 2 of the old scan was skipped";
    }

    // Cancelling skips the remaining adapters but still counts their steps.
    progressSpy.clear();
    model.startScan({8, 9});
    while (timer.elapsed() < 20000) {
        std::lock_guard<std::mutex> lock(discovery.mutex);
        if (discovery.searched.back() == 8)
            break;
    }
    model.cancelScan();
    finishScan(model);
    EXPECT_FALSE(model.isScanning());
    EXPECT_EQ(progressSpy.last().at(0).toInt(), 200);
    std::lock_guard<std::mutex> lock(discovery.mutex);
    EXPECT_EQ(discovery.searched.back(), 8);
}

TEST(DiscoveredKinetPowerSupplies, ParseDescription)
{
    struct Row
    {
        const char* text;
        const char* m;
        const char* d;
        const char* number;
        const char* r;
    };
    const Row rows[] = {
        {"M:Maker D:Power unit #:0123 R:7", "Maker", "Power unit", "0123", "7"},
        {"M:Maker D:Power unit #:0123 and more", "Maker", "Power unit", "0123 and more", ""},
        {"no parts at all", "", "", "", ""},
    };
    for (const Row& row : rows) {
        const auto parts = DiscoveredKinetPowerSupplies::parseDescription(QString::fromLatin1(row.text));
        EXPECT_EQ(parts.m, QString::fromLatin1(row.m)) << row.text;
        EXPECT_EQ(parts.d, QString::fromLatin1(row.d)) << row.text;
        EXPECT_EQ(parts.number, QString::fromLatin1(row.number)) << row.text;
        EXPECT_EQ(parts.r, QString::fromLatin1(row.r)) << row.text;
    }
}

} // namespace
