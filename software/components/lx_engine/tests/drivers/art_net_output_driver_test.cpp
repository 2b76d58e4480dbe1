#include <gtest/gtest.h>

#include "drivers/driver_record_test_support.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;
using output_test::expectBytes;
using output_test::expectedRecord;

TEST(OutputDrivers, ArtNetRecordCarriesKindMaskPortAddressAndLevels)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto id = db.addUniverse(controller, UniverseAddress(UniverseAddress::ArtNet, 0x1234));
    OutputDrivers set(controller);
    set.create(*Archive::get<Universe>(id));
    ASSERT_TRUE(set.parkChannel(id, 0, 0xAB));
    ASSERT_TRUE(set.parkChannel(id, 511, 0x01));

    ScopedReceiver live;
    EXPECT_TRUE(set.flushAll());
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 1u);
    EXPECT_EQ(live.receiver.controllers[0], static_cast<int32_t>(controller));
    // 00 04 | 64 x FF | 12 34 | AB 00 ... 00 01 (channel 511 at 579) | 00 ... (to 586)
    expectBytes(live.receiver.records[0], expectedRecord(4, {{66, 0x12}, {67, 0x34}, {68, 0xAB}, {579, 0x01}}));
}
