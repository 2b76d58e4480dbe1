/*
 * Drives the usage records for remote devices and universes through their update, remove, patch
 * and unpatch calls, then reads the lookups and feature counts back once the edit context has
 * ended. The objects are built in memory and handed straight to these calls without being stored
 * in the archive, so what the lookups return comes from the records alone. Several cases let two
 * objects compete for one key, serial, interface or address, to fix who holds the entry and who
 * may erase it.
 */
#include <gtest/gtest.h>

#include <set>

#include "output/remote_device.h"
#include "output/universe.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;
using usage_test::withId;

std::shared_ptr<RemoteDevice> device(Archive::ObjectId id, char type, uint8_t number, int32_t owner = 0)
{
    RemoteDevice d(RDKey(uint8_t(type), number));
    d.setControllerId(owner);
    return withId(d, id);
}

// The owner is unsigned here while the lookups take a signed one: 0xFFFFFFFF is the -1 that stands
// for no owner.
std::shared_ptr<Universe> universe(Archive::ObjectId id, uint32_t owner, UniverseAddress address)
{
    return withId(Universe(owner, address), id);
}

class UsageDeviceMaintenanceTest : public usage_test::UsageFixture
{
protected:
    // Returned by value, so a result does not depend on the record staying alive; each call reads
    // the state committed at that moment.
    static std::map<int32_t, int32_t> noted() { return committedRecord<GuiFeatureUsage>()->notedCounts; }
    static std::map<int32_t, int32_t> inUse() { return committedRecord<GuiFeatureUsage>()->inUseCounts; }
};

TEST_F(UsageDeviceMaintenanceTest, DevicesAreRecordedByKeyOwnerSerialStationAndFeatures)
{
    const auto io = device(3, 'e', 2, 1);
    io->setSerialNumber("S-100");
    // A device can hold several serials, each at its own position. The lookup returns the device
    // id and that position, here (3, 4), while S-100 sits at the default position.
    io->setSerialNumber("S-200", 4);
    const auto link = device(4, 'o', 1, 1);
    link->setPrimaryValue(9);
    const auto touch = device(5, 't', 1, -1);
    inContext([&] {
        updateRemoteDevice(*io);
        updateRemoteDevice(*link);
        updateRemoteDevice(*touch);
    });
    EXPECT_TRUE(isRemoteDeviceNumberUsed(RDKey('e', 2).value()));
    EXPECT_FALSE(isRemoteDeviceNumberUsed(RDKey('e', 3).value()));
    EXPECT_EQ(remoteDevicesOfOwner(1), (UsageIdSet{3, 4}));
    // The touch device was given owner -1, which forms no set of its own.
    EXPECT_TRUE(remoteDevicesOfOwner(-1).empty());
    EXPECT_EQ(deviceOfSerial('e', "S-200"), std::make_pair(3, 4));
    // The type character is part of the serial lookup, so the same text under another type finds
    // nothing.
    EXPECT_EQ(deviceOfSerial('f', "S-200"), std::make_pair(-1, -1));
    EXPECT_EQ(remoteDeviceOfStation(9), 4);
    // Feature 17 stands at 3 with three devices recorded. Removing all three must leave both maps
    // empty, not filled with zero counts, since an entry goes when its count reaches zero.
    EXPECT_EQ(noted(), (std::map<int32_t, int32_t>{{4, 1}, {9, 1}, {10, 1}, {17, 3}}));
    EXPECT_EQ(inUse(), (std::map<int32_t, int32_t>{{8, 1}}));

    inContext([&] {
        removeRemoteDevice(*io);
        removeRemoteDevice(*link);
        removeRemoteDevice(*touch);
    });
    EXPECT_FALSE(isRemoteDeviceNumberUsed(RDKey('e', 2).value()));
    EXPECT_TRUE(remoteDevicesOfOwner(1).empty());
    EXPECT_EQ(deviceOfSerial('e', "S-100"), std::make_pair(-1, -1));
    EXPECT_EQ(remoteDeviceOfStation(9), -1);
    EXPECT_TRUE(noted().empty());
    EXPECT_TRUE(inUse().empty());
}

TEST_F(UsageDeviceMaintenanceTest, SerialsAndKeysByTheirOwnOperations)
{
    // An empty serial is not indexed, so four calls leave three entries. A key has one holder and
    // the later call wins, so device 8 replaces device 7.
    inContext([] {
        addRemoteDeviceSerial(7, 0, 'j', "");
        addRemoteDeviceSerial(7, 0, 'j', "J1");
        addRemoteDeviceSerial(7, 2, 'j', "J2");
        addRemoteDeviceSerial(8, 0, 'j', "J3");
        setRemoteDeviceKey(RDKey('j', 1).value(), 7);
        setRemoteDeviceKey(RDKey('j', 1).value(), 8);
    });
    EXPECT_EQ(committedRecord<RemoteDeviceUsage>()->serialIndex->size(), 3u);
    EXPECT_EQ(committedRecord<RemoteDeviceUsage>()->devicesByKey->at(RDKey('j', 1).value()), 8);
    // Removal is by device and position: J2 at position 2 goes while J1 at position 0 of the same
    // device stays. Setting a key to -1 frees it.
    inContext([] {
        removeRemoteDeviceSerials(7, 2);
        setRemoteDeviceKey(RDKey('j', 1).value(), -1);
    });
    EXPECT_EQ(deviceOfSerial('j', "J1"), std::make_pair(7, 0));
    EXPECT_EQ(deviceOfSerial('j', "J2"), std::make_pair(-1, -1));
    EXPECT_EQ(deviceOfSerial('j', "J3"), std::make_pair(8, 0));
    EXPECT_FALSE(isRemoteDeviceNumberUsed(RDKey('j', 1).value()));
}

// The first device that names an interface provides it; a second device that names it
// too leaves the entry to the first when it goes.
TEST_F(UsageDeviceMaintenanceTest, OnlyTheProvidingDeviceTakesItsDaliEntryAway)
{
    const auto first = device(3, 's', 1);
    first->setSlotValue(0, 40);
    first->setSlotValue(2, 41);
    const auto second = device(4, 's', 2);
    second->setSlotValue(1, 40);
    const auto gateway = device(5, 'j', 1); // no interface in its slot
    inContext([&] {
        updateRemoteDevice(*first);
        updateRemoteDevice(*second);
        updateRemoteDevice(*gateway);
    });
    // The last two values are the device id and the slot that names the interface: 40 is in slot 0
    // of device 3 and 41 in its slot 2.
    EXPECT_EQ(daliInterfaceHost(40), (DaliInterfaceProvider{20, 3, 0}));
    EXPECT_EQ(daliInterfaceHost(41), (DaliInterfaceProvider{20, 3, 2}));
    EXPECT_EQ(daliInterfaceRange(41), (DaliInterfaceProvider{20, 3, 2})) << "the line is the gateway's slot";
    EXPECT_EQ(inUse().at(5), 3);

    // Device 4 also names interface 40, but the entry carries device 3, so this removal must not
    // touch it. It still lowers the count of feature 5, which ends at 1 for the remaining gateway.
    inContext([&] { removeRemoteDevice(*second); });
    EXPECT_EQ(daliInterfaceHost(40), (DaliInterfaceProvider{20, 3, 0}));
    inContext([&] { removeRemoteDevice(*first); });
    EXPECT_EQ(daliInterfaceHost(40), DaliInterfaceProvider());
    EXPECT_EQ(daliInterfaceHost(41), DaliInterfaceProvider());
    EXPECT_EQ(daliInterfaceRange(41), (DaliInterfaceProvider{-1, -1, -1})) << "not in use";
    EXPECT_EQ(inUse().at(5), 1);
}

// Covers each way a universe is indexed: by owner, by owner and address, by DALI interface, by
// device and by KiNET supply port. The same sACN number 7 under owners 0 and 3 gives two separate
// entries.
TEST_F(UsageDeviceMaintenanceTest, UniversesByOwnerAddressAndKind)
{
    inContext([] {
        universePatched(*universe(1, 0, UniverseAddress(UniverseAddress::Sacn, 7)));
        universePatched(*universe(2, 3, UniverseAddress(UniverseAddress::Sacn, 7)));
        universePatched(*universe(3, 0, UniverseAddress(UniverseAddress::ArtNet, 7)));
        universePatched(*universe(4, 0, UniverseAddress(UniverseAddress::KuvDmx, 20)));
        universePatched(*universe(5, 0xFFFFFFFFu, UniverseAddress(UniverseAddress::Dali, 12)));
        universePatched(*universe(6, 0, UniverseAddress(UniverseAddress::WykDmx, 21, 0)));
        universePatched(*universe(7, 0, UniverseAddress(UniverseAddress::WykDmx, 21, 1)));
        universePatched(*universe(8, 0, UniverseAddress(UniverseAddress::Dvi, 0)));
        universePatched(*universe(9, 0, UniverseAddress(UniverseAddress::Kinet, 2, 0)));
        universePatched(*universe(10, 0, UniverseAddress(UniverseAddress::Kinet, 2, 1)));
    });
    EXPECT_EQ(universesOf(0), (UsageIdSet{1, 3, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(universesOf(3), (UsageIdSet{2}));
    EXPECT_TRUE(universesOf(-1).empty()) << "a universe without owner joins no owner's set";
    EXPECT_EQ(findUniverse(0, UniverseAddress(UniverseAddress::Sacn, 7)), 1);
    EXPECT_EQ(findUniverse(3, UniverseAddress(UniverseAddress::Sacn, 7)), 2);
    EXPECT_EQ(findUniverse(0, UniverseAddress(UniverseAddress::Kinet, 2, 1)), 10);
    // Having no owner keeps the universe out of the owner sets only; its address is still found
    // under -1, and its interface without any owner.
    EXPECT_EQ(findUniverse(-1, UniverseAddress(UniverseAddress::Dali, 12)), 5);
    EXPECT_EQ(universeOfDaliInterface(12), 5);
    // The entry is keyed by device 21 and gathers the universes of both its ports, so unpatching
    // port 0 later leaves universe 7 in it.
    EXPECT_EQ(committedRecord<UniverseUsage>()->kind128Universes->at(21), (UsageIdSet{6, 7}));
    EXPECT_EQ(committedRecord<KinetPowerSupplyUsage>()->kinetUniverses->size(), 2u);
    EXPECT_EQ(inUse(), (std::map<int32_t, int32_t>{{1, 1}, {2, 2}, {3, 2}, {4, 1}, {24, 1}, {36, 2}}));

    // A second universe at the same owner and address takes the entry over.
    inContext([] { universePatched(*universe(11, 0, UniverseAddress(UniverseAddress::Sacn, 7))); });
    EXPECT_EQ(findUniverse(0, UniverseAddress(UniverseAddress::Sacn, 7)), 11);

    // Freshly built objects are enough to unpatch: the id, owner and address identify the entries,
    // and the instance that was patched is not needed.
    inContext([] {
        for (const auto& [id, owner, address] : std::vector<std::tuple<int, uint32_t, UniverseAddress>>{
                 {2, 3, {UniverseAddress::Sacn, 7}},
                 {4, 0, {UniverseAddress::KuvDmx, 20}},
                 {5, 0xFFFFFFFFu, {UniverseAddress::Dali, 12}},
                 {6, 0, {UniverseAddress::WykDmx, 21, 0}},
                 {8, 0, {UniverseAddress::Dvi, 0}},
                 {9, 0, {UniverseAddress::Kinet, 2, 0}}})
            universeUnpatched(*universe(Archive::ObjectId(id), owner, address));
    });
    EXPECT_TRUE(universesOf(3).empty());
    EXPECT_FALSE(isUniverseAddressUsed(3, UniverseAddress(UniverseAddress::Sacn, 7)));
    // Owner 3 gave up its sACN 7 above, but the number stays taken for owner 0, as used numbers
    // are kept for each owner.
    EXPECT_TRUE(isUniverseAddressUsed(0, UniverseAddress(UniverseAddress::Sacn, 7)));
    EXPECT_EQ(universeOfDaliInterface(12), -1);
    EXPECT_FALSE(isUniverseAddressUsed(0, UniverseAddress(UniverseAddress::KuvDmx, 20)));
    EXPECT_FALSE(isUniverseAddressUsed(0, UniverseAddress(UniverseAddress::Dvi, 0)));
    EXPECT_EQ(committedRecord<UniverseUsage>()->kind128Universes->at(21), (UsageIdSet{7}));
    EXPECT_EQ(committedRecord<KinetPowerSupplyUsage>()->kinetUniverses->size(), 1u);
    // Features 4 and 24 have dropped to zero and so have no entry left, while 2 and 36 each went
    // from 2 to 1.
    EXPECT_EQ(inUse(), (std::map<int32_t, int32_t>{{1, 1}, {2, 1}, {3, 2}, {36, 1}}));
}

// Unpatching a universe whose address another universe has taken since leaves the
// other's entries alone.
TEST_F(UsageDeviceMaintenanceTest, UnpatchingErasesOnlyTheUniversesOwnEntries)
{
    const auto old = universe(1, 0, UniverseAddress(UniverseAddress::Sacn, 7));
    const auto taker = universe(2, 0, UniverseAddress(UniverseAddress::Sacn, 7));
    const auto oldDali = universe(3, 0, UniverseAddress(UniverseAddress::Dali, 12));
    const auto newDali = universe(4, 0, UniverseAddress(UniverseAddress::Dali, 12));
    inContext([&] {
        universePatched(*old);
        universePatched(*taker);
        universePatched(*oldDali);
        universePatched(*newDali);
    });
    // The address entry now holds universe 2 and the interface entry universe 4, so unpatching 1
    // and 3 may only take those two ids out of the owner's set.
    inContext([&] {
        universeUnpatched(*old);
        universeUnpatched(*oldDali);
    });
    EXPECT_EQ(findUniverse(0, UniverseAddress(UniverseAddress::Sacn, 7)), 2);
    EXPECT_EQ(universeOfDaliInterface(12), 4);
    EXPECT_EQ(universesOf(0), (UsageIdSet{2, 4}));
}

// Two lookups can differ on one address: the used test rejects number 65535 outright, while the
// address index has stored it and still returns universe 1.
TEST_F(UsageDeviceMaintenanceTest, NumberedKindEdges)
{
    inContext([&] {
        universePatched(*universe(1, 0, UniverseAddress(UniverseAddress::Dmx, 65535)));
        // Clearing a number that was never set, for an owner without a vector, does nothing.
        universeUnpatched(*universe(2, 9, UniverseAddress(UniverseAddress::Dmx, 4)));
    });
    EXPECT_FALSE(isUniverseAddressUsed(0, UniverseAddress(UniverseAddress::Dmx, 65535)))
        << "number 65535 is never used";
    EXPECT_EQ(findUniverse(0, UniverseAddress(UniverseAddress::Dmx, 65535)), 1);
    EXPECT_FALSE(isUniverseAddressUsed(9, UniverseAddress(UniverseAddress::Dmx, 4)));
}

} // namespace
