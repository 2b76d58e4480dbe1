/*
 * Parks one value on the last channel of a WykSdi universe, flushes it to a live receiver and
 * compares the records that arrive byte by byte.
 */
#include <gtest/gtest.h>

#include "output_test_support.h"
#include "playback/output_drivers.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;

TEST(OutputDrivers, WykSdiUniverseGoesOutInBlocksOf512)
{
    struct Row
    {
        DmxRefreshRate rate;
        size_t channels;
        // 1536 channels fill three blocks of 512; 1020 channels fill one and leave 508 for a
        // second.
        size_t records;
    } rows[] = {{DmxRefreshRate::Slow, 1536, 3}, {static_cast<DmxRefreshRate>(3), 1020, 2}};
    for (const Row& row : rows) {
        ProjectDb db;
        const auto controller = db.addController(1, row.rate);
        const auto id = db.addUniverse(controller, UniverseAddress(UniverseAddress::WykSdi, 5, 2));
        OutputDrivers set(controller);
        const auto universe = Archive::get<Universe>(id);
        set.create(*universe);
        ASSERT_EQ(set.channels(*universe)->size(), row.channels);
        set.parkChannel(id, static_cast<int32_t>(row.channels) - 1, 9);
        ScopedReceiver live;
        set.flushAll();
        live.receiver.deliver();
        ASSERT_EQ(live.receiver.records.size(), row.records);
        for (size_t n = 0; n < row.records; ++n) {
            const LiveOutputRecord& r = live.receiver.records[n];
            EXPECT_EQ(r.kind(), 256);
            EXPECT_EQ(r.bytes[66] << 8 | r.bytes[67], 5); // sub-field
            EXPECT_EQ(r.bytes[68] << 8 | r.bytes[69], 2); // port
            EXPECT_EQ(r.bytes[70], n);
        }
        // The last channel is the last level of the last block.
        const size_t last = (row.channels - 1) % 512;
        // Levels start at byte 72: channel 1536 is level 511 of its block, byte 583, and channel
        // 1020 is level 507, byte 579.
        EXPECT_EQ(live.receiver.records.back().bytes[72 + last], 9);
    }
}
