/*
 * Exercises the universe name cache over a scratch project database, checking its texts and the
 * renames it announces. The fixture stores a controller and four universes, activates usage
 * tracking and rebuilds the cache. The tests then hand hand-built change signals straight to the
 * cache's change handlers. A change has to be in the database or the change set before its handler
 * runs, and a spy created just before that call counts only what the call announces. Names and
 * owner texts are read back afterwards to see that no old text survived.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtTest/QSignalSpy>

#include "appengine/universe_name_cache.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "archive/change_signal.h"
#include "output/controller.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"

namespace universe_name_cache_test {

using appengine_test::store;

// The universe ids run from 1 without a gap. Tests that check the order of announcements rely on
// this, and the retranslate test computes each expected id as its loop index plus one.
constexpr Archive::ObjectId DMX_0 = 1;
constexpr Archive::ObjectId DMX_1 = 2;
constexpr Archive::ObjectId ART_NET = 3;
constexpr Archive::ObjectId SACN = 4;
// This is the id of a remote device, not a universe. SetUp() leaves it unused and addRemoteDmx()
// stores it, so a test starts without remote interfaces unless it adds one.
constexpr Archive::ObjectId REMOTE_DMX = 5;

class UniverseNameCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The objects are stored before usage is activated and the cache rebuilt, so that both
        // steps find them.
        store(0, new Controller());
        store(DMX_0, new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
        store(DMX_1, new Universe(0, UniverseAddress(UniverseAddress::Dmx, 1)));
        // 0x0123 is 291 in decimal, and its last three hex digits give the 1/2/3 of the expected
        // text "Art-Net 1/2/3 (291)".
        store(ART_NET, new Universe(0, UniverseAddress(UniverseAddress::ArtNet, 0x0123)));
        // Shown universe numbers are one above the address here: 6 reads as "sACN universe 7",
        // just as DMX 0 reads as "DMX universe 1".
        store(SACN, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 6)));
        activateUsage();
        cache.rebuild();
    }

    // Tests that store DALI universes or remote devices after SetUp() call this again before their
    // own rebuild, so that the usage data covers the new objects. The activation runs in its own
    // edit context and needs the commit to take effect.
    static void activateUsage()
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        context.commit();
    }

    // The change signal of a remote DMX interface added to the project.
    Archive::ArrayChangeSignal addRemoteDmx()
    {
        store(REMOTE_DMX, new RemoteDevice(RDKey('r', 1)));
        auto changes = std::make_shared<Archive::ArrayChangeSet>();
        // A change holds the object's id, its new state and its old state, in that order. An empty
        // old state means the object was added, and an empty new state means it was removed.
        changes->insert(Archive::ArrayObjectChange{REMOTE_DMX, Archive::get(RemoteDevice::ARRAY_ID, REMOTE_DMX), {}});
        return Archive::ArrayChangeSignal(database.id(), RemoteDevice::ARRAY_ID, changes);
    }

    // Declared before the cache because members are constructed in order and destroyed in reverse,
    // so the database exists for the cache's whole lifetime.
    ScratchProjectDatabase database;
    UniverseNameCache cache;
};


TEST_F(UniverseNameCacheTest, NamesAndOwnersByAddressKind)
{
    struct Row
    {
        Archive::ObjectId universe;
        const char* name;
        const char* owner;
    } rows[] = {
        // The controller's DMX ports are not mirrored: protocol and universe text.
        {DMX_0, "DMX universe 1", "DMX universe 1"},
        {ART_NET, "Art-Net 1/2/3 (291)", "1/2/3 (291)"},
        // The universe text names the protocol already: it is said once.
        {SACN, "sACN universe 7", "sACN universe 7"},
    };
    for (const Row& row : rows) {
        // The universe id is streamed into the failure text to tell which row of the table failed.
        EXPECT_EQ(cache.universeName(row.universe), QString::fromLatin1(row.name)) << row.universe;
        EXPECT_EQ(cache.ownerName(row.universe), QString::fromLatin1(row.owner)) << row.universe;
    }
}

// A KiNET supply added from the library has no address yet: the names of its universes in the
// patch say so until the user gives it one.
TEST_F(UniverseNameCacheTest, AKinetUniverseOfASupplyWithoutAddressIsMarkedUntilItHasOne)
{
    constexpr Archive::ObjectId SUPPLY = 0;
    constexpr Archive::ObjectId KINET = 6;
    KinetPowerSupplyType type;
    type.name = QStringLiteral("PDS-150e");
    type.portCount = 2;
    store(SUPPLY, new KinetPowerSupply(type, UserObjectId(1, QString()), 0));
    // The address names the supply by its object id and the port by an index from zero, so index 1
    // appears as "Port 2" below.
    store(KINET, new Universe(0, UniverseAddress(UniverseAddress::Kinet, SUPPLY, 1)));
    cache.rebuild();
    const QString name = cache.universeName(KINET);
    EXPECT_TRUE(name.endsWith(QStringLiteral(" (no IP address)"))) << name.toStdString();
    EXPECT_EQ(cache.ownerName(KINET), QStringLiteral("Port 2"));

    // The old state has to be fetched before the edit, since the same call returns the new state
    // after the commit. The change set below needs both.
    const auto oldSupply = Archive::get(KinetPowerSupply::ARRAY_ID, SUPPLY);
    {
        Archive::EditContext context;
        Archive::edit<KinetPowerSupply>(SUPPLY)->setIpAddress(0x0A000005);
        context.commit();
    }
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    changes->insert(Archive::ArrayObjectChange{SUPPLY, Archive::get(KinetPowerSupply::ARRAY_ID, SUPPLY), oldSupply});
    cache.onKinetPowerSuppliesChanged(Archive::ArrayChangeSignal(database.id(), KinetPowerSupply::ARRAY_ID, changes));
    // This is an assertion, not an expectation, because the next line reads the first recorded
    // signal and must not run on an empty list.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).value<Archive::ObjectId>(), KINET);
    // Adding the suffix to the new name has to give the old one, which shows that the rest of the
    // name stayed the same.
    EXPECT_EQ(cache.universeName(KINET) + QStringLiteral(" (no IP address)"), name);
}

TEST_F(UniverseNameCacheTest, AnUnknownUniverseHasNoNameAndGetsNoEntry)
{
    EXPECT_EQ(cache.universeName(99), QString());
    EXPECT_EQ(cache.ownerName(99), QString());
    // Checked after the two lookups, so it also shows that asking for an unknown id does not
    // create an entry.
    EXPECT_FALSE(cache.hasEntry(99));
}

TEST_F(UniverseNameCacheTest, ARemoteDmxInterfaceRenamesTheLocalDmxUniverses)
{
    // Reading the name before the change lets the cache build the old text, so the check after the
    // change would reveal a stale one.
    EXPECT_EQ(cache.universeName(DMX_1), QStringLiteral("DMX universe 2"));
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);

    cache.onRemoteDevicesChanged(addRemoteDmx());

    EXPECT_TRUE(cache.remoteDmxPresent());
    EXPECT_FALSE(cache.remoteDaliPresent());
    // Only the two DMX universes are announced. The Art-Net and sACN names do not depend on remote
    // interfaces.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<Archive::ObjectId>(), DMX_0);
    EXPECT_EQ(changed[1][0].value<Archive::ObjectId>(), DMX_1);
    EXPECT_EQ(cache.universeName(DMX_0), QStringLiteral("Local DMX universe 1"));
    EXPECT_EQ(cache.universeName(DMX_1), QStringLiteral("Local DMX universe 2"));
    // The owner text carries no prefix.
    EXPECT_EQ(cache.ownerName(DMX_1), QStringLiteral("DMX universe 2"));
}

TEST_F(UniverseNameCacheTest, MirroredDmxPortsNameTheDmxUniversesByTheirProtocol)
{
    EXPECT_EQ(cache.universeName(DMX_0), QStringLiteral("DMX universe 1"));
    const auto oldController = Archive::get(Controller::ARRAY_ID, 0);
    {
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setKind(Controller::Vgk);
        Archive::edit<Controller>(0)->setDmxMirrored(true);
        context.commit();
    }
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);

    // The signal for a single object takes the new state first and the old one last, like an entry
    // of a change set.
    cache.onControllerChanged(Archive::ObjectChangeSignal(database.id(), Controller::ARRAY_ID, 0,
                                                          Archive::get(Controller::ARRAY_ID, 0), oldController));

    // Every DMX universe's name depends on the port count, not only the first one's.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<Archive::ObjectId>(), DMX_0);
    EXPECT_EQ(changed[1][0].value<Archive::ObjectId>(), DMX_1);
    // With mirrored ports both universes lose their number and share one text.
    EXPECT_EQ(cache.universeName(DMX_0), QStringLiteral("DMX"));
    EXPECT_EQ(cache.universeName(DMX_1), QStringLiteral("DMX"));
}

// The local DMX and DALI universes are renamed when a remote interface appears, whatever
// their numbers: not only DMX 0 and 1 and DALI interface 0.
TEST_F(UniverseNameCacheTest, EveryDmxAndDaliUniverseFollowsTheRemoteInterfaces)
{
    constexpr Archive::ObjectId DMX_2 = 9;
    constexpr Archive::ObjectId DALI = 10;
    constexpr Archive::ObjectId REMOTE_DALI = 11;
    store(DMX_2, new Universe(0, UniverseAddress(UniverseAddress::Dmx, 2)));
    store(DALI, new Universe(0, UniverseAddress(UniverseAddress::Dali, 5)));
    activateUsage();
    cache.rebuild();
    EXPECT_EQ(cache.universeName(DMX_2), QStringLiteral("DMX universe 3"));
    EXPECT_EQ(cache.universeName(DALI), QStringLiteral("DALI"));

    // The key's letter decides the kind of interface: 'r' devices count as remote DMX in these
    // tests and 's' devices as remote DALI.
    store(REMOTE_DALI, new RemoteDevice(RDKey('s', 1)));
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    changes->insert(Archive::ArrayObjectChange{REMOTE_DALI, Archive::get(RemoteDevice::ARRAY_ID, REMOTE_DALI), {}});
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);
    cache.onRemoteDevicesChanged(Archive::ArrayChangeSignal(database.id(), RemoteDevice::ARRAY_ID, changes));

    // Collecting the ids into one vector checks order, count and the absence of the Art-Net and
    // sACN universes in a single comparison. A remote DALI interface announces the DMX universes
    // too, in ascending id order.
    std::vector<Archive::ObjectId> announced;
    for (const QList<QVariant>& arguments : changed)
        announced.push_back(arguments[0].value<Archive::ObjectId>());
    EXPECT_EQ(announced, (std::vector<Archive::ObjectId>{DMX_0, DMX_1, DMX_2, DALI}));
    EXPECT_EQ(cache.universeName(DALI), QStringLiteral("Local DALI"));

    cache.onRemoteDevicesChanged(addRemoteDmx());
    EXPECT_EQ(cache.universeName(DMX_2), QStringLiteral("Local DMX universe 3"));
}

TEST_F(UniverseNameCacheTest, UniverseChangesAddAndRemoveEntriesSilently)
{
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    // Universe 20 exists only in this change set, which borrows the object of DMX_0. The entry
    // therefore has to come from the signal and not from the database.
    changes->insert(Archive::ArrayObjectChange{20, Archive::get(Universe::ARRAY_ID, DMX_0), {}});
    // The reverse case: the sACN universe is still stored, but the empty new state makes the cache
    // drop it.
    changes->insert(Archive::ArrayObjectChange{SACN, {}, Archive::get(Universe::ARRAY_ID, SACN)});
    cache.onUniversesChanged(Archive::ArrayChangeSignal(database.id(), Universe::ARRAY_ID, changes));

    EXPECT_TRUE(cache.hasEntry(20));
    EXPECT_FALSE(cache.hasEntry(SACN));
    EXPECT_EQ(cache.universeName(SACN), QString());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(UniverseNameCacheTest, RetranslateForgetsEveryTextInIdOrder)
{
    // Only this universe has had its name read, yet all four are announced below, so the
    // announcement does not depend on a text having been built.
    cache.universeName(ART_NET);
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);
    cache.retranslate();
    ASSERT_EQ(changed.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(changed[i][0].value<Archive::ObjectId>(), Archive::ObjectId(i + 1));
    EXPECT_EQ(cache.universeName(ART_NET), QStringLiteral("Art-Net 1/2/3 (291)"));
}

TEST_F(UniverseNameCacheTest, ClearRemovesEveryEntry)
{
    cache.clear();
    EXPECT_FALSE(cache.hasEntry(DMX_0));
    // The universe is still in the database, so this also shows that a lookup after clear() does
    // not fall back on it.
    EXPECT_EQ(cache.universeName(DMX_0), QString());
}

TEST_F(UniverseNameCacheTest, ADaliUniverseOfARemoteInterfaceIsNamedAfterTheDeviceAndPort)
{
    // This is a DALI interface number and not an object id, so it does not clash with ART_NET,
    // which is also 3.
    constexpr Archive::ObjectId DALI_INTERFACE = 3;
    constexpr Archive::ObjectId REMOTE_DALI = 6;
    constexpr Archive::ObjectId OWNED = 7;
    constexpr Archive::ObjectId LOCAL = 8;
    auto* device = new RemoteDevice(RDKey('s', 2));
    // The slot ties interface 3 to the device. The universe addressed to interface 3 then becomes
    // "Remote DALI 2 Port 1": 2 is the number in the device's key, and slot 0 is port 1. Interface
    // 9 sits in no slot and stays local.
    device->setSlotValue(0, DALI_INTERFACE);
    store(REMOTE_DALI, device);
    store(OWNED, new Universe(0, UniverseAddress(UniverseAddress::Dali, DALI_INTERFACE)));
    store(LOCAL, new Universe(0, UniverseAddress(UniverseAddress::Dali, 9)));
    activateUsage();
    cache.rebuild();

    EXPECT_TRUE(cache.remoteDaliPresent());
    EXPECT_EQ(cache.universeName(OWNED), QStringLiteral("Remote DALI 2 Port 1"));
    EXPECT_EQ(cache.ownerName(OWNED), QStringLiteral("Port 1"));
    // Another DALI universe is the controller's own, and says so beside the remote one.
    EXPECT_EQ(cache.universeName(LOCAL), QStringLiteral("Local DALI"));
    EXPECT_EQ(cache.ownerName(LOCAL), QStringLiteral("DALI"));
}

// A renamed remote node renames the universes of its ports; an edit that keeps its name and
// number renames nothing.
TEST_F(UniverseNameCacheTest, ARenamedRemoteDeviceRenamesItsUniverses)
{
    constexpr Archive::ObjectId NODE = 6;
    constexpr Archive::ObjectId NODE_PORT = 7;
    auto* node = new RemoteDevice(RDKey('r', 3));
    node->setName(QStringLiteral("Stage left"));
    store(NODE, node);
    store(NODE_PORT, new Universe(0, UniverseAddress(UniverseAddress::WykDmx, NODE, 1)));
    activateUsage();
    cache.rebuild();
    EXPECT_EQ(cache.universeName(NODE_PORT), QStringLiteral("Stage left Port 2"));
    EXPECT_EQ(cache.ownerName(NODE_PORT), QStringLiteral("Port 2"));

    // Commits a new name and then reports it to the cache with the states before and after. The
    // cache can tell a real rename from an edit without effect only by comparing these two.
    const auto edit = [this](const QString& name) {
        const auto before = Archive::get(RemoteDevice::ARRAY_ID, NODE);
        {
            Archive::EditContext context;
            Archive::edit<RemoteDevice>(NODE)->setName(name);
            context.commit();
        }
        auto changes = std::make_shared<Archive::ArrayChangeSet>();
        changes->insert(Archive::ArrayObjectChange{NODE, Archive::get(RemoteDevice::ARRAY_ID, NODE), before});
        cache.onRemoteDevicesChanged(Archive::ArrayChangeSignal(database.id(), RemoteDevice::ARRAY_ID, changes));
    };
    // One spy covers both edits. The first must add nothing, so the count of 1 after the second
    // belongs to the real rename alone.
    QSignalSpy changed(&cache, &UniverseNameCache::universeNameChanged);

    edit(QStringLiteral("Stage left"));
    EXPECT_EQ(changed.count(), 0);

    edit(QStringLiteral("Stage right"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<Archive::ObjectId>(), NODE_PORT);
    EXPECT_EQ(cache.universeName(NODE_PORT), QStringLiteral("Stage right Port 2"));
}

} // namespace universe_name_cache_test
