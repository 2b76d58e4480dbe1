/*
 * Checks that an Art-Net record holds its port address high byte first, 0x1234 as 0x12 then 0x34,
 * with levels from byte 68.
 */
#include <gtest/gtest.h>

#include "drivers/driver_record_test_support.h"
#include "output/universe.h"

using output_test::expectedRecord;

TEST(OutputDrivers, ArtNetRecordCarriesKindMaskPortAddressAndLevels)
{
    // 00 04 | 64 x FF | 12 34 | AB 00 ... 00 01 (channel 511 at 579) | 00 ... (to 586)
    output_test::expectFirstAndLastChannelRecord(
        UniverseAddress(UniverseAddress::ArtNet, 0x1234),
        expectedRecord(4, {{66, 0x12}, {67, 0x34}, {68, 0xAB}, {579, 0x01}}));
}
