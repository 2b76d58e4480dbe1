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
