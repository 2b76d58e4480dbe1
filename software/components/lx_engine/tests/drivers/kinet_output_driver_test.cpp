/*
 * Checks that a KiNET record takes its header from the stored power supply that the universe
 * address names, and that a universe whose supply is absent yields no record while its neighbour
 * is still sent.
 */
#include <gtest/gtest.h>

#include "drivers/driver_record_test_support.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;
using output_test::expectBytes;
using output_test::expectedRecord;

TEST(OutputDrivers, KinetRecordCarriesThePowerSupplyAndNeedsIt)
{
    ProjectDb db;
    const auto controller = db.addController();
    // Power supplies 0..7: the record names supply 7.
    Archive::ObjectId supplyId = 0;
    for (int i = 0; i < 8; ++i) {
        auto* supply = new KinetPowerSupply;
        supply->setIpAddress(0x0A000005);
        supply->setProtocolVersion(2);
        supply->setChromasic(true);
        supplyId = db.addObject(supply);
    }
    ASSERT_EQ(supplyId, 7u);
    const auto id = db.addUniverse(controller, UniverseAddress(UniverseAddress::Kinet, 7, 3));
    const auto missing = db.addUniverse(controller, UniverseAddress(UniverseAddress::Kinet, 9, 1));
    OutputDrivers set(controller);
    set.create(*Archive::get<Universe>(id));
    set.create(*Archive::get<Universe>(missing));
    set.parkChannel(id, 2, 0x77);

    ScopedReceiver live;
    set.flushAll();
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 1u); // supply 9 does not exist: no record
    // Bytes 66 and 67 hold the protocol version and the chromasic flag, 68 the port, 69 and 70 the
    // supply id, and 71 to 74 the IP address, high byte first. Levels start at 75, so channel 2
    // lands at 77.
    expectBytes(live.receiver.records[0], expectedRecord(8, {{66, 2}, {67, 1}, {68, 3}, {69, 0}, {70, 7}, {71, 0x0A},
                                                             {72, 0}, {73, 0}, {74, 5}, {77, 0x77}}));
}
