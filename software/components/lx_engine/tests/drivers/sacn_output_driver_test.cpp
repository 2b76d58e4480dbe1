#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drivers/driver_record_test_support.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;
using output_test::expectBytes;
using output_test::expectedRecord;

// The highest universe the driver takes: its number fills both address bytes.
TEST(OutputDrivers, SacnRecordCarriesKindMaskUniverseNumberAndLevels)
{
    // 00 10 | 64 x FF | F9 FE (63998) | AB 00 ... 00 01 (channel 511 at 579) | 00 ... (to 586)
    output_test::expectFirstAndLastChannelRecord(
        UniverseAddress(UniverseAddress::Sacn, 63998),
        expectedRecord(16, {{66, 0xF9}, {67, 0xFE}, {68, 0xAB}, {579, 0x01}}));
}

// What the driver writes reads back: the kind and the universe number from the record's
// head, as the live output builds it for the stored universe, and each universe's levels
// from the kind's level offset. The mailbox tells universes apart by those same bytes, so
// a second flush before the receiver runs replaces each record instead of adding one.
TEST(OutputDrivers, SacnRecordsReadBackAsTheirUniversesInNumberOrder)
{
    ProjectDb db;
    const auto controller = db.addController();
    const std::vector<uint32_t> numbers = {300, 2, 63998};
    std::vector<Archive::ObjectId> ids;
    OutputDrivers set(controller);
    for (const uint32_t number : numbers) {
        ids.push_back(db.addUniverse(controller, UniverseAddress(UniverseAddress::Sacn, number)));
        set.create(*Archive::get<Universe>(ids.back()));
    }
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_TRUE(set.parkChannel(ids[i], static_cast<int32_t>(i * 100), static_cast<uint8_t>(0x10 + i)));

    ScopedReceiver live;
    EXPECT_TRUE(set.flushAll());
    EXPECT_TRUE(set.flushAll());
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 3u);
    const size_t inKeyOrder[] = {1, 0, 2}; // 2, 300, 63998
    for (size_t n = 0; n < 3; ++n) {
        const size_t i = inKeyOrder[n];
        SCOPED_TRACE(numbers[i]);
        const LiveOutputRecord& record = live.receiver.records[n];
        ASSERT_EQ(record.kind(), UniverseAddress::Sacn);
        EXPECT_EQ(uint32_t(record.bytes[66] << 8 | record.bytes[67]), numbers[i]);

        LiveOutputRecord built;
        OutputLive::initRecord(built, UniverseAddress::Sacn, true);
        OutputLive::fillAddress(built, static_cast<int32_t>(ids[i]), 0);
        for (int b = 0; b < LiveOutputRecord::levelOffset(UniverseAddress::Sacn); ++b)
            ASSERT_EQ(record.bytes[size_t(b)], built.bytes[size_t(b)]) << "byte " << b;

        const int levels = LiveOutputRecord::levelOffset(record.kind());
        ASSERT_EQ(LiveOutputRecord::levelCount(record.kind()), 512);
        for (int channel = 0; channel < 512; ++channel) {
            const int expected = channel == int(i * 100) ? int(0x10 + i) : 0;
            ASSERT_EQ(record.bytes[size_t(levels + channel)], expected) << "channel " << channel;
        }
    }
}

TEST(OutputDrivers, SacnPostsNothingWithoutAReceiverYetReportsItsUniverses)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto id = db.addUniverse(controller, UniverseAddress(UniverseAddress::Sacn, 0));
    OutputDrivers set(controller);
    set.create(*Archive::get<Universe>(id));
    OutputLive::setReceiver(nullptr);
    const uint64_t posted = OutputLive::postedCount();
    EXPECT_TRUE(set.flushAll());
    EXPECT_EQ(OutputLive::postedCount(), posted);
}
