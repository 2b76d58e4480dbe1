#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "drivers/driver_record_test_support.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;
using output_test::expectBytes;
using output_test::expectedRecord;

// A KUV universe is keyed by the remote device that owns it, and carries as many levels
// as the controller's DMX refresh allows: 512, or 340 on the fast refresh (three
// interfaces), with zeros after them up to 512.
TEST(OutputDrivers, KuvDmxRecordCarriesKindMaskDeviceAndTheControllersLevels)
{
    struct Row
    {
        DmxRefreshRate rate;
        int channels;
        std::vector<std::pair<int, uint8_t>> bytes;
    } rows[] = {
        // 00 40 | 64 x FF | 01 02 (device 258) | 11 00 ... 22 (channel 511 at 579) | 00 ...
        {DmxRefreshRate::Slow, 512, {{66, 0x01}, {67, 0x02}, {68, 0x11}, {579, 0x22}}},
        // 00 40 | 64 x FF | 01 02 | 11 00 ... 22 (channel 339 at 407) | 00 ... (to 586)
        {static_cast<DmxRefreshRate>(3), 340, {{66, 0x01}, {67, 0x02}, {68, 0x11}, {407, 0x22}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channels);
        ProjectDb db;
        const auto controller = db.addController(1, row.rate);
        const auto id = db.addUniverse(controller, UniverseAddress(UniverseAddress::KuvDmx, 258));
        OutputDrivers set(controller);
        const auto universe = Archive::get<Universe>(id);
        set.create(*universe);
        ASSERT_NE(set.channels(*universe), nullptr);
        ASSERT_EQ(set.channels(*universe)->size(), size_t(row.channels));
        ASSERT_TRUE(set.parkChannel(id, 0, 0x11));
        ASSERT_TRUE(set.parkChannel(id, row.channels - 1, 0x22));

        ScopedReceiver live;
        EXPECT_TRUE(set.flushAll());
        live.receiver.deliver();
        ASSERT_EQ(live.receiver.records.size(), 1u);
        EXPECT_EQ(live.receiver.controllers[0], static_cast<int32_t>(controller));
        auto expected = expectedRecord(64, {});
        for (const auto& [offset, value] : row.bytes)
            expected[size_t(offset)] = value;
        expectBytes(live.receiver.records[0], expected);
    }
}

// What the driver writes reads back: the kind and the device from the record's head, as
// the live output builds it for the stored universe, in device order; a controller that
// turns to the fast refresh cuts every universe's levels to 340.
TEST(OutputDrivers, KuvDmxRecordsReadBackAsTheirDevicesAndFollowTheRefresh)
{
    ProjectDb db;
    const auto controller = db.addController();
    const std::vector<uint32_t> devices = {9, 4};
    std::vector<Archive::ObjectId> ids;
    OutputDrivers set(controller);
    for (const uint32_t device : devices) {
        ids.push_back(db.addUniverse(controller, UniverseAddress(UniverseAddress::KuvDmx, device)));
        set.create(*Archive::get<Universe>(ids.back()));
        ASSERT_TRUE(set.parkChannel(ids.back(), 400, static_cast<uint8_t>(device)));
    }

    const auto flushed = [&] {
        ScopedReceiver live;
        EXPECT_TRUE(set.flushAll());
        live.receiver.deliver();
        return live.receiver.records;
    };
    std::vector<LiveOutputRecord> records = flushed();
    ASSERT_EQ(records.size(), 2u);
    for (size_t n = 0; n < 2; ++n) {
        const size_t i = 1 - n; // device 4 first
        SCOPED_TRACE(devices[i]);
        const LiveOutputRecord& record = records[n];
        ASSERT_EQ(record.kind(), UniverseAddress::KuvDmx);
        EXPECT_EQ(uint32_t(record.bytes[66] << 8 | record.bytes[67]), devices[i]);
        LiveOutputRecord built;
        OutputLive::initRecord(built, UniverseAddress::KuvDmx, true);
        OutputLive::fillAddress(built, static_cast<int32_t>(ids[i]), 0);
        for (int b = 0; b < LiveOutputRecord::levelOffset(UniverseAddress::KuvDmx); ++b)
            ASSERT_EQ(record.bytes[size_t(b)], built.bytes[size_t(b)]) << "byte " << b;
        EXPECT_EQ(record.bytes[size_t(LiveOutputRecord::levelOffset(record.kind()) + 400)], devices[i]);
    }

    {
        Archive::EditContext context(db.database);
        Archive::edit<Controller>(controller)->setDmxRefreshRate(static_cast<DmxRefreshRate>(3));
        context.commit();
    }
    set.refreshAll();
    records = flushed();
    ASSERT_EQ(records.size(), 2u);
    for (const LiveOutputRecord& record : records) {
        for (int b = 68; b < LiveOutputRecord::SIZE; ++b)
            ASSERT_EQ(record.bytes[size_t(b)], 0) << "byte " << b << ": channel 400 is past the 340";
    }
}
