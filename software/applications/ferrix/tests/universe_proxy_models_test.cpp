/*
 * Checks how universes are grouped, labelled, sorted and filtered for display. Rows pass from the
 * universe model to a proxy, which adds short names, tool tips and owners from the name cache, and
 * then to a model that sorts and filters them. The owner value decides the groups, so its ordering
 * is tested on its own first. The fixture commits the project, rebuilds the name cache and the
 * universe model, and only then connects the proxies. Model testers watch both proxies throughout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QtCore/QCoreApplication>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/universe_name_cache.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "models/zelvo_universe_owner.h"
#include "models/zelvo_universe_proxy_model.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/models/universe_model.h"
#include "scratch_project_database.h"

namespace universe_proxy_models_test {

// The id is the device's object id, while type and number come from its key. Comparisons use type
// and number only, so tests can pass any id.
ZelvoUniverseOwner device(uint32_t id, uint8_t type, int32_t number)
{
    return ZelvoUniverseOwner{ZelvoUniverseOwner::RemoteDevice, id, type, number};
}

// A supply keeps its number in the field where a device has its type, and leaves the last field at
// zero.
ZelvoUniverseOwner supply(uint32_t id, uint32_t number)
{
    return ZelvoUniverseOwner{ZelvoUniverseOwner::PowerSupply, id, number, 0};
}

TEST(ZelvoUniverseOwner, GroupsOrderLocalDevicesProtocolsThenPowerSupplies)
{
    const ZelvoUniverseOwner unset;
    EXPECT_EQ(unset.kind, -1);
    uint8_t rest[12] = {};
    // Compares the 12 bytes behind the four-byte kind directly, so a default owner must have its
    // remaining fields zeroed as well.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&unset) + 4, rest, sizeof rest), 0);

    // Ascending.
    const ZelvoUniverseOwner ordered[] = {
        ZelvoUniverseOwner::local(), device(9, 'r', 2),  device(1, 'r', 3),         device(0, 's', 1),
        ZelvoUniverseOwner::protocol(0), ZelvoUniverseOwner::protocol(4), ZelvoUniverseOwner::protocol(16),
        supply(7, 1),                supply(2, 2),
    };
    // Compares each pair in both directions and each owner with itself. The samples have ids that
    // run against the order: device 9 with number 2 comes before device 1 with number 3, and
    // supply 7 with number 1 before supply 2 with number 2. The type outranks the number, so 's' 1
    // follows 'r' 3.
    for (size_t i = 0; i < std::size(ordered); ++i) {
        for (size_t j = 0; j < std::size(ordered); ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " < " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " == " << j;
        }
    }
    // Equal by what names the group, whatever else the owner holds.
    EXPECT_EQ(device(1, 'r', 3), device(5, 'r', 3));
    EXPECT_EQ(supply(1, 4), supply(2, 4));
    // Stray values in the other fields do not split the local group.
    EXPECT_EQ(ZelvoUniverseOwner::local(), (ZelvoUniverseOwner{ZelvoUniverseOwner::Local, 3, 4, 5}));
    EXPECT_NE(ZelvoUniverseOwner::protocol(4), ZelvoUniverseOwner::protocol(16));
}

class UniverseProxyModelsTest : public ::testing::Test
{
    // Declared first so that the project database exists before the models are built and is
    // destroyed after them.
    ScratchProjectDatabase m_scratch;

protected:
    // Universes by id.
    enum : Archive::ObjectId {
        // The ids deliberately differ from the display order, as with SACN_HIGH before SACN_LOW,
        // so a list sorted by id would fail the sorting test.
        DMX = 0,
        WYK = 1,        // port index 1 of remote device 0
        ART_NET = 2,    // port-address 1
        SACN_HIGH = 3,  // universe number 3
        SACN_LOW = 4,   // universe number 1
        KINET_HIGH = 5, // port index 1 of supply 0
        KINET_LOW = 6,  // port index 0 of supply 0
        DALI = 7,       // an interface of the controller's own
        DALI_REMOTE = 8, // an interface on remote device 0
    };

    void SetUp() override
    {
        // The conversion of an owner to text is registered here, and the tests that call
        // toString() on an owner depend on it.
        ZelvoUniverseOwner::registerMetaType();
        Archive::EditContext context;
        // The usage objects have to exist before the DALI interface provider is added to them
        // further down.
        UsageTracker::getOrCreateAll();
        auto* rack = new RemoteDevice(RDKey('r', 4));
        // The markup in the name lets a test tell escaped text from raw text.
        rack->setName(QStringLiteral("<b>Rack</b>"));
        addNewObject(0, rack);
        auto* power = new KinetPowerSupply();
        UserObjectId number;
        number.setNumber(2);
        number.setName(QStringLiteral("Supply"));
        power->setUserObjectId(number);
        // Device and supply can both have id 0 because each type of object is numbered in its own
        // array.
        addNewObject(0, power);
        const std::pair<Archive::ObjectId, UniverseAddress> addresses[] = {
            {DMX, UniverseAddress(UniverseAddress::Dmx, 0)},
            {WYK, UniverseAddress(UniverseAddress::WykDmx, 0, 1)},
            {ART_NET, UniverseAddress(UniverseAddress::ArtNet, 1)},
            {SACN_HIGH, UniverseAddress(UniverseAddress::Sacn, 3)},
            {SACN_LOW, UniverseAddress(UniverseAddress::Sacn, 1)},
            {KINET_HIGH, UniverseAddress(UniverseAddress::Kinet, 0, 1)},
            {KINET_LOW, UniverseAddress(UniverseAddress::Kinet, 0, 0)},
            {DALI, UniverseAddress(UniverseAddress::Dali, 5)},
            {DALI_REMOTE, UniverseAddress(UniverseAddress::Dali, 6)},
        };
        // Places DALI interface 6 on remote device 0, which moves DALI_REMOTE into that device's
        // group. Interface 5 gets no provider and stays with the controller.
        UsageTracker::addDaliInterfaceProvider(6, DaliInterfaceProvider{RemoteDevice::ARRAY_ID, 0, 1});
        for (const auto& [id, address] : addresses)
            addNewObject(id, new Universe(0, address));
        context.commit();
        // The rebuilds follow the commit so that they read the finished project. The names come
        // first because the proxy takes its texts from them.
        names.rebuild();
        universes.rebuild();
        proxy.setSourceModel(&universes);
        sorted.setSourceModel(&proxy);
    }

    // Uses the source row directly, which works because this proxy keeps the order of its source.
    // It would not work for the sorted model.
    QModelIndex proxyIndex(Archive::ObjectId id) const { return proxy.index(universes.rowOfObject(id), 0); }

    std::vector<Archive::ObjectId> sortedIds() const
    {
        std::vector<Archive::ObjectId> ids;
        for (int row = 0; row < sorted.rowCount(); ++row)
            ids.push_back(sorted.index(row, 0).data(ObjectIdRole).toUInt());
        return ids;
    }

    // The proxy keeps a pointer to the name cache and the testers point to the models, so each
    // member is declared after what it refers to.
    UniverseNameCache names;
    UniverseModel universes{PatchCache::instance(), 0};
    ZelvoUniverseProxyModel proxy{&names};
    ZelvoUniverseSortFilterModel sorted;
    // In fatal mode an inconsistent signal or index aborts the test program at the point where it
    // happens.
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester sortedTester{&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(UniverseProxyModelsTest, RowsShowShortNamesEscapedToolTipsAndOwners)
{
    // The row shows only the port, since the device's name is given by its group. The tool tip
    // carries both.
    EXPECT_EQ(proxyIndex(WYK).data().toString(), QStringLiteral("Port 2"));
    const QString tip = proxyIndex(WYK).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;Rack&lt;/b&gt; Port 2"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>Rack"))) << "project text is not markup";

    const auto owner = [&](Archive::ObjectId id) {
        return proxyIndex(id).data(ZelvoUniverseProxyModel::OwnerRole).value<ZelvoUniverseOwner>();
    };
    EXPECT_EQ(owner(DMX), ZelvoUniverseOwner::local());
    EXPECT_EQ(owner(DALI), ZelvoUniverseOwner::local()) << "an interface of the controller's own";
    EXPECT_EQ(owner(WYK), device(0, 'r', 4));
    EXPECT_EQ(owner(ART_NET), ZelvoUniverseOwner::protocol(UniverseAddress::ArtNet));
    EXPECT_EQ(owner(KINET_LOW), supply(0, 2));
    EXPECT_EQ(owner(DALI_REMOTE), device(0, 'r', 4)) << "an interface on a device sits in the device's group";
    EXPECT_TRUE(proxyIndex(KINET_LOW).data(ZelvoUniverseProxyModel::OwnerRole).toString().contains("Supply"));

    // The owner's text comes through the registered conversion.
    EXPECT_EQ(proxyIndex(DMX).data(ZelvoUniverseProxyModel::OwnerRole).toString(), QStringLiteral("Local"));
    EXPECT_EQ(proxyIndex(SACN_LOW).data(ZelvoUniverseProxyModel::OwnerRole).toString(), QStringLiteral("sACN"));
    EXPECT_EQ(QVariant::fromValue(ZelvoUniverseOwner::protocol(0)).toString(), QStringLiteral("Unknown"));
    // The owner's text is the raw name, unlike the tool tip, so a view that renders rich text has
    // to escape it.
    EXPECT_EQ(proxyIndex(WYK).data(ZelvoUniverseProxyModel::OwnerRole).toString(), QStringLiteral("<b>Rack</b>"));
    // Everything else is the source's.
    EXPECT_EQ(proxyIndex(ART_NET).data(UniverseModel::NumberRole).toUInt(), 1u);
    EXPECT_FALSE(proxy.data(QModelIndex()).isValid());
}

TEST_F(UniverseProxyModelsTest, ListsSortByOwnerThenKindThenNumber)
{
    // Local universes come first, with DMX before DALI, then both universes of the device, then
    // Art-Net and sACN, and the supply last. Within one kind the number decides: sACN 1 before 3,
    // and port index 0 before 1.
    EXPECT_EQ(sortedIds(),
              (std::vector<Archive::ObjectId>{DMX, DALI, WYK, DALI_REMOTE, ART_NET, SACN_LOW, SACN_HIGH, KINET_LOW,
                                              KINET_HIGH}));
    QSignalSpy removed(&sorted, &QAbstractItemModel::rowsRemoved);
    sorted.setOutputType(UniverseAddress::Dali);
    EXPECT_EQ(sortedIds(), (std::vector<Archive::ObjectId>{DALI, DALI_REMOTE}));
    // Filtering has to remove rows instead of resetting the model. The seven rows may go in
    // several runs, so the number of signals is left open.
    EXPECT_GE(removed.count(), 1);
    sorted.setOutputType(UniverseAddress::Dali);
    QSignalSpy inserted(&sorted, &QAbstractItemModel::rowsInserted);
    // Zero lifts the filter, and all nine universes return as inserted rows.
    sorted.setOutputType(0);
    EXPECT_GE(inserted.count(), 1);
    EXPECT_EQ(sorted.rowCount(), 9);
}

TEST_F(UniverseProxyModelsTest, ABurstOfNameChangesIsAnnouncedOnce)
{
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    names.invalidate(DMX);
    names.invalidate(WYK);
    names.invalidate(SACN_LOW);
    EXPECT_EQ(changed.count(), 0) << "not before the event loop runs";
    ASSERT_TRUE(changed.wait(1000));
    // The wait ends at the first signal. Running the remaining events gives a wrongly repeated
    // announcement the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), proxy.index(0, 0));
    // The single announcement spans all nine rows, 0 to 8, although only three names were
    // invalidated.
    EXPECT_EQ(changed[0][1].toModelIndex(), proxy.index(8, 0));
    // In Qt an empty role list means that any role may have changed, which covers the name, tool
    // tip and owner together.
    EXPECT_TRUE(changed[0][2].value<QList<int>>().isEmpty());
}

} // namespace universe_proxy_models_test
