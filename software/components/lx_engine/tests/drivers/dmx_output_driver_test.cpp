#include <gtest/gtest.h>

#include "output_test_support.h"
#include "playback/drivers/dmx_output_driver.h"
#include "playback/output_drivers.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;

TEST(OutputDrivers, DmxPortsAreNumberedWithoutGapsAndShrinkWithTheInterfaceCount)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto port2 = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Dmx, 2)));
    const auto port0 = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Dmx, 0)));
    OutputDrivers set(controller);
    set.create(*port2);
    set.create(*port0);
    set.parkChannel(*port2, 400, 3);
    ScopedReceiver live;
    set.flushAll();
    live.receiver.deliver();
    // Two entries give two ports, 0 and 1; port 1 has no universe and outputs zeros.
    ASSERT_EQ(live.receiver.records.size(), 2u);
    EXPECT_EQ(live.receiver.records[1].bytes[67], 1);
    // A universe on the filled gap takes it over and takes it away again.
    const auto port1 = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Dmx, 1)));
    set.create(*port1);
    auto* dmx = static_cast<const DmxOutputDriver*>(set.driver(UniverseAddress::Dmx));
    EXPECT_EQ(dmx->entries().at(1).universeId, static_cast<int32_t>(port1.objectId()));
    set.removeUniverse(*port1);
    EXPECT_EQ(dmx->entries().count(1), 0u);

    {
        Archive::EditContext context(db.database);
        Archive::edit<Controller>(controller)->setDmxRefreshRate(static_cast<DmxRefreshRate>(3));
        context.commit();
    }
    set.refreshAll();
    EXPECT_EQ(set.channels(*port2)->size(), 340u);
    {
        Archive::EditContext context(db.database);
        Archive::edit<Controller>(controller)->setDmxRefreshRate(DmxRefreshRate::Slow);
        context.commit();
    }
    set.refreshAll();
    EXPECT_EQ(set.channels(*port2)->size(), 512u);
    EXPECT_EQ((*set.channels(*port2))[400].flags, 0); // dropped while shrunk, zero when grown
}

// The driver fills its one record anew for each universe: a record of fewer levels after
// one of a full universe holds zeros past its own levels, and nothing of the earlier
// record's bytes stays anywhere.
TEST(OutputDrivers, AShorterRecordAfterAFullOneHoldsZerosPastItsLevels)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto port0 = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Dmx, 0)));
    OutputDrivers set(controller);
    set.create(*port0);
    set.parkChannel(*port0, 0, 0xAB);
    set.parkChannel(*port0, 339, 0x11);
    set.parkChannel(*port0, 400, 0x22);
    set.parkChannel(*port0, 511, 0x33);
    ScopedReceiver live;
    set.flushAll();
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 1u);
    const LiveOutputRecord full = live.receiver.records[0];
    EXPECT_EQ(full.bytes[68], 0xAB);
    EXPECT_EQ(full.bytes[68 + 400], 0x22);
    EXPECT_EQ(full.bytes[68 + 511], 0x33);

    {
        Archive::EditContext context(db.database);
        Archive::edit<Controller>(controller)->setDmxRefreshRate(static_cast<DmxRefreshRate>(3));
        context.commit();
    }
    set.refreshAll();
    ASSERT_EQ(set.channels(*port0)->size(), 340u);
    set.flushAll();
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 2u);
    const LiveOutputRecord& shorter = live.receiver.records[1];
    // The header and the levels it has are those of the full record.
    for (int i = 0; i < 68 + 340; ++i)
        ASSERT_EQ(shorter.bytes[i], full.bytes[i]) << "byte " << i;
    for (int i = 68 + 340; i < LiveOutputRecord::SIZE; ++i)
        ASSERT_EQ(shorter.bytes[i], 0) << "byte " << i;
}
