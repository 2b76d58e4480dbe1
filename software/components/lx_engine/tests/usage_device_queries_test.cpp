/*
 * Checks the read side of the device usage records: whether an address is taken, which universe
 * sits on a supply port, device or bus, and how much a controller carries. Each case first fills
 * the records, and the arrays where a query needs the object itself, and then asks. Some cases
 * store an object without recording it, or ask inside an open edit context, to show whether an
 * answer comes from the index, the archive, the committed record or the pending one.
 */
#include <gtest/gtest.h>

#include "appengine/tracked_kinet_usage.h"
#include "output/controller.h"
#include "output/kinet_power_supply.h"
#include "output/edmx_pass_through_bus.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;
using usage_test::withId;

// Only builds the object with its id; nothing is recorded until the caller passes it to
// universePatched inside an edit context.
std::shared_ptr<Universe> patchedUniverse(Archive::ObjectId id, uint32_t owner, UniverseAddress address)
{
    return withId(Universe(owner, address), id);
}

class UsageDeviceQueriesTest : public usage_test::UsageFixture
{
};

TEST_F(UsageDeviceQueriesTest, WhetherAnAddressIsTaken)
{
    inContext([] {
        universePatched(*patchedUniverse(1, 0, UniverseAddress(UniverseAddress::ArtNet, 1)));
        universePatched(*patchedUniverse(2, 0, UniverseAddress(UniverseAddress::Dvi, 0)));
        universePatched(*patchedUniverse(3, 0, UniverseAddress(UniverseAddress::KuvDmx, 20)));
        universePatched(*patchedUniverse(4, 0xFFFFFFFFu, UniverseAddress(UniverseAddress::Dali, 12)));
        universePatched(*patchedUniverse(5, 0, UniverseAddress(UniverseAddress::Kinet, 2, 0)));
    });
    // The owner matters for the numbered kinds and for DVI, but not for kinds found by device or
    // interface: DALI 12 was patched without an owner and still counts as taken when asked for
    // owner 0.
    struct Row
    {
        int32_t owner;
        UniverseAddress address;
        bool used;
    };
    for (const Row& row : std::vector<Row>{
             {0, {UniverseAddress::ArtNet, 1}, true},
             {1, {UniverseAddress::ArtNet, 1}, false},   // another owner
             {0, {UniverseAddress::ArtNet, 2}, false},
             {0, {UniverseAddress::Sacn, 1}, false},     // another kind
             {0, {UniverseAddress::ArtNet, 65535}, false}, // no number
             {0, {UniverseAddress::Dvi, 3}, true},        // the owner has one
             {1, {UniverseAddress::Dvi, 0}, false},
             {7, {UniverseAddress::KuvDmx, 20}, true},    // by device, whatever the owner
             {0, {UniverseAddress::KuvDmx, 21}, false},
             {0, {UniverseAddress::Dali, 12}, true},
             {0, {UniverseAddress::Kinet, 2, 0}, false},  // KiNET is asked by kinetUniverseAt
             {0, {UniverseAddress::WykDmx, 1, 0}, false},
         })
        EXPECT_EQ(isUniverseAddressUsed(row.owner, row.address), row.used)
            << row.owner << " kind " << row.address.kind() << " value " << row.address.value();
}

TEST_F(UsageDeviceQueriesTest, KinetUniversesAreFoundByTheSuppliesAddress)
{
    inContext([] {
        updateKinetPowerSupply(0x0A000005, 2, true);
        universePatched(*patchedUniverse(5, 0, UniverseAddress(UniverseAddress::Kinet, 2, 1)));
    });
    // The lookup takes two steps, from the address to supply 2 and from supply 2 with port 1 to
    // universe 5. A miss in either step gives -1.
    EXPECT_EQ(kinetUniverseAt(0x0A000005, 1), 5);
    EXPECT_EQ(kinetUniverseAt(0x0A000005, 0), -1);
    EXPECT_EQ(kinetUniverseAt(0x0A000006, 1), -1);
    EXPECT_TRUE(isKinetPowerSupplyInUse(0x0A000005));
    EXPECT_FALSE(isKinetPowerSupplyInUse(0x0A000006));
    EXPECT_FALSE(isKinetPowerSupplyInUse(0));
}

// The KiNET models' lookup answers from the index alone: a supply and a universe that the
// arrays hold but the index has not recorded are not in use.
TEST_F(UsageDeviceQueriesTest, KinetModelsAskTheIndex)
{
    // Created before anything is recorded, so its answers must come from the records as they stand
    // at each call, not from a copy taken here.
    const TrackedKinetUsage usage;
    inContext([] {
        updateKinetPowerSupply(0x0A000005, 2, true);
        universePatched(*patchedUniverse(5, 0, UniverseAddress(UniverseAddress::Kinet, 2, 1)));
        // Supply 3 and universe 6 go into the arrays only, without the update calls that would
        // record them.
        KinetPowerSupply unrecorded;
        unrecorded.setIpAddress(0x0A000009);
        store(unrecorded, 3);
        store(Universe(0, UniverseAddress(UniverseAddress::Kinet, 3, 0)), 6);
    });
    EXPECT_TRUE(usage.isKinetPowerSupplyInUse(0x0A000005));
    EXPECT_FALSE(usage.isKinetPowerSupplyInUse(0x0A000009)) << "stored but not recorded";
    EXPECT_FALSE(usage.isKinetPowerSupplyInUse(0));
    EXPECT_EQ(usage.universeOnKinetPort(2, 1), 5);
    EXPECT_EQ(usage.universeOnKinetPort(2, 0), -1);
    EXPECT_EQ(usage.universeOnKinetPort(3, 0), -1) << "stored but not recorded";
    // Cut to 16 bits, 0x10001 would become port 1 and wrongly find universe 5, so the range must
    // be tested before any narrowing.
    EXPECT_EQ(usage.universeOnKinetPort(2, 0x10001), -1) << "beyond the 16-bit port numbers";
    EXPECT_EQ(usage.universeOnKinetPort(Archive::INVALID_OBJECT, 1), -1);
}

// How the universes are found depends on the device type. For the 's' device the slot values are
// DALI interfaces, so slots 3, 4 and 7 lead to universes 30, 31 and 32, and universe 33 on
// interface 8 stays out. For the 'e' and 'm' devices the universe address holds the device's own
// id, 11 or 12. The devices are stored because the query is given only an id and must find the
// type from it.
TEST_F(UsageDeviceQueriesTest, TheUniversesOfRemoteDevices)
{
    RemoteDevice gateway(RDKey('s', 1));
    gateway.setSlotValue(0, 3);
    gateway.setSlotValue(1, 4);
    gateway.setSlotValue(3, 7);
    RemoteDevice io(RDKey('e', 1));
    RemoteDevice node(RDKey('m', 1));
    RemoteDevice panel(RDKey('h', 1));
    inContext([&] {
        store(gateway, 10);
        store(io, 11);
        store(node, 12);
        store(panel, 13);
        universePatched(*patchedUniverse(30, 0, UniverseAddress(UniverseAddress::Dali, 3)));
        universePatched(*patchedUniverse(31, 0, UniverseAddress(UniverseAddress::Dali, 4)));
        universePatched(*patchedUniverse(32, 0, UniverseAddress(UniverseAddress::Dali, 7)));
        universePatched(*patchedUniverse(33, 0, UniverseAddress(UniverseAddress::Dali, 8)));
        universePatched(*patchedUniverse(40, 0, UniverseAddress(UniverseAddress::KuvDmx, 11)));
        universePatched(*patchedUniverse(90, 0, UniverseAddress(UniverseAddress::WykDmx, 12, 0)));
        universePatched(*patchedUniverse(91, 0, UniverseAddress(UniverseAddress::WykDmx, 12, 1)));
    });
    const auto ids = [](const bitvector& bits) {
        std::set<size_t> result;
        for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
            result.insert(i);
        return result;
    };
    EXPECT_EQ(ids(universesOfRemoteDevice(10)), (std::set<size_t>{30, 31, 32}));
    EXPECT_EQ(ids(universesOfRemoteDevice(11)), (std::set<size_t>{40}));
    EXPECT_EQ(ids(universesOfRemoteDevice(12)), (std::set<size_t>{90, 91})) << "beyond the first 80 bits";
    EXPECT_TRUE(universesOfRemoteDevice(13).none());
    EXPECT_TRUE(universesOfRemoteDevice(14).none()) << "no such device";
    // The bits are device ids here and universe ids in the result, which is the union over the
    // devices set.
    bitvector devices(16);
    devices.set(10);
    devices.set(11);
    EXPECT_EQ(ids(universesOfRemoteDevices(devices)), (std::set<size_t>{30, 31, 32, 40}));
}

TEST_F(UsageDeviceQueriesTest, BusesLayoutsAndKind1Values)
{
    EdmxPassThroughBus first;
    first.addUniverse(6);
    EdmxPassThroughBus second;
    second.addUniverse(6);
    second.addUniverse(7);
    {
        Archive::EditContext context;
        // Both buses carry universe 6. The one with the higher id is stored first, so the answer 2
        // below follows the lower id and not the order of storing.
        store(second, 4);
        store(first, 2);
        auto record = editRecord<ControllerUsage>();
        record->layoutOwners.write()[5] = 1;
        record->kind1Values.set(3);
        record->kind1ValueIndex.write().insert(1, 3);
        // Before the commit, the flag decides which record is read: true sees the pending value,
        // false still sees the committed record without it. kind1ControllerValues reads the
        // committed record as well.
        EXPECT_EQ(controllerWithKind1Value(3, true), 1);
        EXPECT_EQ(controllerWithKind1Value(3, false), -1);
        EXPECT_FALSE(kind1ControllerValues().test(3));
        context.commit();
    }
    EXPECT_EQ(edmxBusOfUniverse(6), 2);
    EXPECT_EQ(edmxBusOfUniverse(7), 4);
    EXPECT_EQ(edmxBusOfUniverse(8), -1);
    EXPECT_TRUE(isLayoutOfController(5));
    EXPECT_FALSE(isLayoutOfController(6));
    EXPECT_TRUE(kind1ControllerValues().test(3));
    EXPECT_EQ(controllerWithKind1Value(3, false), 1);
    EXPECT_EQ(controllerWithKind1Value(4, true), -1);
}

// The load is computed once and cached until something marks it stale; inside a command
// it is computed every time and the cache is left alone.
TEST_F(UsageDeviceQueriesTest, TheControllerLoadIsCachedOutsideCommands)
{
    Universe patched(0, UniverseAddress(UniverseAddress::Sacn, 1));
    // The records lie end to end: 3 from 0, then 4 from 3, which makes a load of 7. The record
    // added later, 5 from 7, brings it to 12.
    patched.insertPatchRecord(PatchRecord(1, 0, 0, 3));
    patched.insertPatchRecord(PatchRecord(2, 0, 3, 4));
    inContext([&] {
        store(Controller(), 0);
        store(patched, 1);
        // Storing makes the patch records readable; this call makes the universe one of controller
        // 0's.
        universePatched(*withId(patched, 1));
    });
    EXPECT_EQ(controllerLoad(0), 7);
    EXPECT_EQ(committedRecord<ControllerUsage>()->loadCache->at(0), (ControllerLoad{7, false}));

    const auto patchMore = [] {
        auto universe = Archive::edit<Universe>(1);
        universe->insertPatchRecord(PatchRecord(3, 0, 7, 5));
    };
    // Editing the universe alone does not mark the load stale, so whoever changes a patch must
    // also call invalidateControllerLoad or the old 7 keeps being returned.
    inContext(patchMore);
    EXPECT_EQ(controllerLoad(0), 7) << "cached";

    {
        Archive::EditContext context;
        invalidateControllerLoad(0);
        EXPECT_EQ(controllerLoad(0), 12) << "stale: computed, not cached inside the command";
        EXPECT_TRUE(currentRecord<ControllerUsage>()->loadCache->at(0).stale);
        context.commit();
    }
    // The stale mark was committed, so this first call outside a command computes 12 and writes it
    // to the cache with the mark cleared.
    EXPECT_EQ(controllerLoad(0), 12);
    EXPECT_EQ(committedRecord<ControllerUsage>()->loadCache->at(0), (ControllerLoad{12, false}));
    EXPECT_EQ(controllerLoad(-1), 0);
    EXPECT_EQ(controllerLoad(5), 0) << "no such controller";
}

} // namespace
